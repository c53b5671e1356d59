// dulmo-keeper: keeps the clipboard's text alive after dulmo has ended.
//
// dulmo starts it with the text on standard input and a reply channel on
// standard output (the two ends of one socket). It reads the text, takes
// CLIPBOARD with its own timestamp, answers one status byte, and from then on
// holds nothing but /dev/null and its X connection. It serves the text until
// another client takes CLIPBOARD or the X connection ends.

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "ClipboardManagerHandoff.h"
#include "KeeperProtocol.h"
#include "SelectionOwner.h"
#include "XConnection.h"

namespace {

bool ReadAll(int descriptor, std::string& text) {
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) return false;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

void Answer(char status) {
    (void)!::write(1, &status, 1);
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull < 0) return;
    ::dup2(devNull, 0);
    ::dup2(devNull, 1);
    if (devNull > 2) ::close(devNull);
}

void ServeUntilReplaced(XConnection& x, SelectionOwner& owner) {
    while (owner.owns() && !x.lost()) {
        XEvent event = x.nextEvent(owner.nextDeadline());
        owner.dropExpiredTransfers();
        if (event) owner.handle(*event);
    }
    // Pieces already promised to a requestor still go out.
    FinishTransfers(x, owner);
}

}  // namespace

int main() {
    // dulmo may have gone before the status byte: no reason to die for it.
    std::signal(SIGPIPE, SIG_IGN);
    std::string text;
    std::string diagnosis;
    std::unique_ptr<XConnection> x;
    std::unique_ptr<SelectionOwner> owner;
    if (ReadAll(0, text) && (x = XConnection::open(diagnosis))) {
        owner = std::make_unique<SelectionOwner>(*x, x->createHiddenWindow());
        if (!owner->take(std::move(text))) owner.reset();
    }
    Answer(owner ? KeeperOwnsClipboard : KeeperFailed);
    if (!owner) return 1;
    ServeUntilReplaced(*x, *owner);
    return 0;
}
