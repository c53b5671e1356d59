#include "platform/posix/EndOfRun.h"

#include <unistd.h>

#include "platform/Messages.h"
#include "platform/posix/ServeOnAfterExit.h"

namespace dulmo::posix {

namespace {

using Check = KeptClipboard::Check;

// The clipboard is not ours any more: the pastes already asked for still go
// out, and a newer copy stands.
bool notOursAnyMore(KeptClipboard& clipboard, std::string& diagnosis) {
    clipboard.finishTransfers();
    return clipboard.newerCopyStands(diagnosis);
}

}  // namespace

bool keepAfterExit(KeptClipboard& clipboard, KeeperClient& keeper, bool oneShot, std::string& diagnosis) {
    // A run that never tried to take the clipboard has nothing to hand on
    // and no request to answer. It ends at once, and unless the toolkit may
    // be loaded (threads), the teardown of its memory is left to a child.
    if (!clipboard.attempted()) {
        if (oneShot) clipboard.endOneShot();
        return true;
    }
    if (clipboard.cannotKeep(diagnosis)) return false;
    if (clipboard.lost()) return clipboard.reportLost(diagnosis);
    if (oneShot) {
        // What has arrived is looked at; a loss still on its way reaches
        // the serving child, which then ends.
        if (!clipboard.stillHeld(Check::Arrived)) {
            const bool stands = notOursAnyMore(clipboard, diagnosis);
            if (stands) clipboard.endOneShot();
            return stands;
        }
        // The clipboard manager is asked by the child, after the caller has
        // its status (a silent one would hold the caller for its whole
        // bound); without a child, by handToKeeper() below, here.
        if (clipboard.serveOnInChild()) return true;
    }
    return handToKeeper(clipboard, keeper, diagnosis);
}

bool handToKeeper(KeptClipboard& clipboard, KeeperClient& keeper, std::string& diagnosis) {
    if (clipboard.lost()) return clipboard.reportLost(diagnosis);
    if (!clipboard.stillHeld(Check::RoundTrip) || clipboard.keptElsewhere()) {
        keeper.standDown();
        return notOursAnyMore(clipboard, diagnosis);
    }
    // A keeper of the first process of a PID namespace ends with it.
    if (::getpid() == 1) {
        keeper.standDown();
        clipboard.finishTransfers();
        diagnosis = messages::keeperEndsWithNamespace(keeper.name());
        return false;
    }
    if (!keeper.started() && !keeper.start(clipboard.text(), diagnosis)) return false;
    // Right before the keeper takes over: a client that took the clipboard
    // meanwhile keeps it. A display that went away meanwhile is what
    // failed, not the keeper.
    if (!clipboard.stillHeld(Check::RoundTrip)) {
        keeper.standDown();
        return clipboard.lost() ? clipboard.reportLost(diagnosis) : notOursAnyMore(clipboard, diagnosis);
    }
    const TakeOverAnswer answer = keeper.takeOver(clipboard.takeOverArgument(), diagnosis);
    // Requests that reached us before the keeper took over are still ours
    // to answer; unanswered, their requestors would wait forever.
    const bool stillOurs = clipboard.stillHeld(Check::RoundTrip);
    clipboard.finishTransfers();
    if (answer == TakeOverAnswer::Holds) {
        clipboard.keeperAnswered(true);
        return true;
    }
    if (clipboard.lost()) return clipboard.reportLost(diagnosis);
    if (answer == TakeOverAnswer::NoAnswer) clipboard.keeperAnswered(false);
    // A keeper that refused because a client took the clipboard after it
    // got ready leaves that client's copy, which stands. One that did not
    // answer in time may have taken it from us meanwhile, and then, ended,
    // from everyone: the text is not kept, whoever holds the clipboard now.
    return answer == TakeOverAnswer::Refused && !stillOurs;
}

}  // namespace dulmo::posix
