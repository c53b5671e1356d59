#pragma once
// The text as both keepers receive it over their channel (their standard
// input): its size (KeeperTextSize, native byte order), then its bytes; and
// the keeper's one status byte back, after which its standard input and
// output are /dev/null. The commands that follow the text are each
// display's own (x11/keeper/KeeperProtocol.h, wayland/keeper/KeeperProtocol.h).

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace dulmo::posix {

using KeeperTextSize = std::uint64_t;

// A text larger than this is not from our command line: refused unread.
inline constexpr KeeperTextSize KeeperTextLimit = KeeperTextSize{256} << 20;

inline bool readExactly(int descriptor, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(descriptor, data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The keeper's side: the text from standard input; false when the channel
// ended early or announced more than a command line can hold.
inline bool readKeeperText(std::string& text) {
    KeeperTextSize size = 0;
    if (!readExactly(0, reinterpret_cast<char*>(&size), sizeof size) || size > KeeperTextLimit) return false;
    text.resize(size);
    return readExactly(0, text.data(), text.size());
}

// The keeper's side: ends the conversation with dulmo; from here on the
// streams are /dev/null.
inline void answerKeeperStatus(char status) {
    (void)!::write(1, &status, 1);
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull < 0) return;
    ::dup2(devNull, 0);
    ::dup2(devNull, 1);
    if (devNull > 2) ::close(devNull);
}

}  // namespace dulmo::posix
