#pragma once
// The owner's one serving loop. Every wait on the X connection while we own
// the clipboard goes through it: the one-shot window waiting for its paint,
// the hand-off to a clipboard manager, the keeper, and the list window's
// service inside Qt's loop (with a deadline of now: it never blocks).
//
// Each turn waits for the next event (no longer than the nearest INCR
// deadline, see XConnection::nextEvent for the queue that a flush fills),
// gives up stalled transfers, and offers the event to `claim` first: an
// event the caller is waiting for ends the loop and is returned. Every other
// event goes to the owner. The loop also ends at `until`, when `keepServing`
// turns false, or when the server is gone (then null).

#include "platform/posix/Serving.h"
#include "platform/x11/clipboard/SelectionOwner.h"
#include "platform/x11/clipboard/XConnection.h"

namespace dulmo::x11 {

inline bool claimNothing(const xcb_generic_event_t&) { return false; }
using posix::always;

template <class Claim, class KeepServing>
EventPointer serve(XConnection& x, SelectionOwner& owner, Clock::time_point until, Claim claim,
                   KeepServing keepServing) {
    while (keepServing() && !x.lost()) {
        EventPointer event = x.nextEvent(std::min(until, owner.nextDeadline()));
        owner.dropExpiredTransfers();
        if (event) {
            if (claim(*event)) return event;
            owner.handle(*event);
        } else if (Clock::now() >= until) {
            break;
        }
    }
    return nullptr;
}

// The clipboard as the routines every end of a run uses take it
// (posix::serveArrived, posix::finishTransfers).
struct ServedClipboard {
    XConnection& x;
    SelectionOwner& owner;
    template <class KeepServing>
    void serve(Clock::time_point until, KeepServing keepServing) {
        x11::serve(x, owner, until, claimNothing, keepServing);
    }
    // INCR transfers need the server: with it gone, they are over.
    bool transferring() const { return owner.transferring(); }
    bool lost() const { return x.lost(); }
    void endTransfersWithoutDisplay() {}
};

}  // namespace dulmo::x11
