#pragma once
// What a keeper and the program say to each other over the socket that is
// the keeper's standard input and output until it has answered; the same
// for both displays:
//
//   program -> keeper: the text's size (KeeperTextSize, native byte order)
//                      and its bytes; later the command KeeperTake with its
//                      argument (KeeperArgument, native byte order: what
//                      the display's part needs to take the clipboard, the
//                      X11 ownership time; 0 when it needs nothing);
//   keeper -> program: one status byte, once it has carried out the
//                      command; its standard input and output are then
//                      /dev/null.
//
// The keeper gets ready (a connection, what takes the clipboard) as soon as
// it has the text, so taking over at the end costs one round trip. If the
// socket ends instead of a command, the keeper was not needed and ends
// without a word. The program may be gone before the status byte: the
// keeper's write then fails (SIGPIPE is ignored, Detach.h) and it goes on.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace dulmo::posix {

using KeeperTextSize = std::uint64_t;
using KeeperArgument = std::uint32_t;

// A text larger than this is not from our command line: refused unread.
inline constexpr KeeperTextSize KeeperTextLimit = KeeperTextSize{256} << 20;

inline constexpr char KeeperTake = 'T';
// Take, then go on listening on the channel: each KeeperReplace (followed
// by a text framed as the first) makes that text the clipboard, answered by
// a status byte, so that a list window's every copy is set once, by the
// keeper that will keep it. The channel's end leaves the keeper serving the
// last one.
inline constexpr char KeeperTakeAndListen = 'L';
inline constexpr char KeeperReplace = 'R';
inline constexpr char KeeperHolds = '1';
inline constexpr char KeeperFailed = '0';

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

// The keeper's side: the command and its argument; false when the channel
// ended instead (not needed after all) or brought something else.
inline bool readKeeperCommand(char& command, KeeperArgument& argument) {
    return readExactly(0, &command, 1) && (command == KeeperTake || command == KeeperTakeAndListen) &&
           readExactly(0, reinterpret_cast<char*>(&argument), sizeof argument);
}

// The keeper's side, while it listens: a replacement's text; false when the
// channel ended or brought something else.
inline bool readKeeperReplacement(std::string& text) {
    char command = 0;
    return readExactly(0, &command, 1) && command == KeeperReplace && readKeeperText(text);
}

// The keeper's side: its standard input and output become /dev/null.
inline void endKeeperChannel() {
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull < 0) return;
    ::dup2(devNull, 0);
    ::dup2(devNull, 1);
    if (devNull > 2) ::close(devNull);
}

// The keeper's side: ends the conversation with the program; from here on
// the streams are /dev/null.
inline void answerKeeperStatus(char status) {
    (void)!::write(1, &status, 1);
    endKeeperChannel();
}

}  // namespace dulmo::posix
