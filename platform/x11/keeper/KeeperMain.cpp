// dulmo-keeper: keeps the clipboard's text alive after dulmo has ended.
//
// dulmo starts it with a socket as standard input and output (see
// KeeperProtocol.h). It reads the text and connects to the display, then
// waits for the command to take CLIPBOARD. Once it has answered, it holds
// nothing but /dev/null and its X connection, and serves the text until
// another client takes CLIPBOARD (or destroys the keeper's window, which
// takes it too) or the X connection ends.

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include "platform/x11/keeper/KeeperProtocol.h"
#include "platform/x11/clipboard/Serving.h"
#include "platform/x11/clipboard/SelectionOwner.h"
#include "platform/x11/clipboard/XConnection.h"

namespace dulmo::x11 {
namespace {

bool readExactly(int descriptor, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(descriptor, data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readText(std::string& text) {
    KeeperTextSize size = 0;
    if (!readExactly(0, reinterpret_cast<char*>(&size), sizeof size) || size > KeeperTextLimit) return false;
    text.resize(size);
    return readExactly(0, text.data(), text.size());
}

// Ends the conversation with dulmo; from here on the streams are /dev/null.
void answer(char status) {
    (void)!::write(1, &status, 1);
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull < 0) return;
    ::dup2(devNull, 0);
    ::dup2(devNull, 1);
    if (devNull > 2) ::close(devNull);
}

void serveUntilReplaced(XConnection& x, SelectionOwner& owner) {
    serve(x, owner, Clock::time_point::max(), claimNothing, [&] { return owner.owns(); });
    // Pieces already promised to a requestor still go out.
    finishTransfers(x, owner);
}

}  // namespace
}  // namespace dulmo::x11

using namespace dulmo::x11;

int main() {
    // dulmo starts the keeper through its open file (/proc/PID/fd/N), which
    // names the process after the descriptor: it goes by its own name.
    ::prctl(PR_SET_NAME, "dulmo-keeper");
    // dulmo may have gone before the status byte: no reason to die for it.
    std::signal(SIGPIPE, SIG_IGN);
    std::string text;
    if (!readText(text)) return 1;
    // Ready before dulmo asks: a connection and a window.
    std::string diagnosis;
    std::unique_ptr<XConnection> x = XConnection::open(diagnosis);
    std::unique_ptr<SelectionOwner> owner;
    if (x) owner = std::make_unique<SelectionOwner>(*x, x->createHiddenWindow());
    char command = 0;
    KeeperTime time = XCB_CURRENT_TIME;
    // The socket's end instead of a command: not needed after all.
    if (!readExactly(0, &command, 1) || command != KeeperTakeClipboard ||
        !readExactly(0, reinterpret_cast<char*>(&time), sizeof time))
        return 0;
    bool owned = false;
    if (owner)
        owned = (time == XCB_CURRENT_TIME ? owner->take(std::move(text)) : owner->take(std::move(text), time)) ==
                TakeResult::Taken;
    answer(owned ? KeeperOwnsClipboard : KeeperFailed);
    if (!owned) return 1;
    serveUntilReplaced(*x, *owner);
    return 0;
}
