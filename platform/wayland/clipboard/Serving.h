#pragma once
// The one serving loop of the Wayland side. Every wait on the connection
// while we hold the selection goes through it: the one-shot window waiting
// for its configure, the process that goes on serving after the window, the
// keeper, and the list window's service inside Qt's loop (with a deadline
// of now: it never blocks).
//
// Each turn dispatches what has arrived (a paste request becomes a
// transfer), sends what is queued, and waits for the compositor or for a
// pipe that can take more of a paste under way, no longer than `until` or
// the nearest stall limit. It ends at `until`, when `keepServing` turns
// false (checked after each dispatch), or when the connection is lost.

#include <functional>

#include "platform/posix/Serving.h"
#include "platform/wayland/clipboard/Transfers.h"
#include "platform/wayland/clipboard/WaylandConnection.h"

namespace dulmo::wayland {

using posix::always;

void serve(WaylandConnection& connection, Transfers& transfers, Clock::time_point until,
           const std::function<bool()>& keepServing);

// The selection as the routines every end of a run uses take it
// (posix::serveArrived, posix::finishTransfers).
struct ServedSelection {
    WaylandConnection& connection;
    Transfers& transfers;
    template <class KeepServing>
    void serve(Clock::time_point until, KeepServing keepServing) {
        wayland::serve(connection, transfers, until, keepServing);
    }
    bool transferring() const { return !transfers.empty(); }
    bool lost() const { return connection.lost(); }
    // Without the compositor the pipes are still ours to fill.
    void endTransfersWithoutDisplay();
};

}  // namespace dulmo::wayland
