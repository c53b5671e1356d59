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
    if (!dulmo::posix::readKeeperText(text)) return 1;
    // Ready before dulmo asks: a connection and a window.
    std::string diagnosis;
    std::unique_ptr<XConnection> x = XConnection::open(diagnosis);
    std::unique_ptr<SelectionOwner> owner;
    if (x) owner = std::make_unique<SelectionOwner>(*x, x->createHiddenWindow());
    char command = 0;
    KeeperTime time = XCB_CURRENT_TIME;
    // The socket's end instead of a command: not needed after all.
    if (!dulmo::posix::readExactly(0, &command, 1) || command != KeeperTakeClipboard ||
        !dulmo::posix::readExactly(0, reinterpret_cast<char*>(&time), sizeof time))
        return 0;
    bool owned = false;
    if (owner)
        owned = (time == XCB_CURRENT_TIME ? owner->take(std::move(text)) : owner->take(std::move(text), time)) ==
                TakeResult::Taken;
    dulmo::posix::answerKeeperStatus(owned ? KeeperOwnsClipboard : KeeperFailed);
    if (!owned) return 1;
    serveUntilReplaced(*x, *owner);
    return 0;
}
