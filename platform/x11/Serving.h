#pragma once
// The owner's serving loop: waits for the next event (no longer than the
// nearest INCR deadline), gives up stalled transfers, and handles what
// arrived, for as long as a condition holds and the server is there.

#include "SelectionOwner.h"
#include "XConnection.h"

template <class Condition>
void ServeWhile(XConnection& x, SelectionOwner& owner, Condition keepServing) {
    while (keepServing() && !x.lost()) {
        XEvent event = x.nextEvent(owner.nextDeadline());
        owner.dropExpiredTransfers();
        if (event) owner.handle(*event);
    }
}

// Serves until every INCR transfer under way has ended or given up; each
// gives up after its own stall limit, so this ends.
inline void FinishTransfers(XConnection& x, SelectionOwner& owner) {
    ServeWhile(x, owner, [&] { return owner.transferring(); });
}
