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

#include "platform/wayland/clipboard/Transfers.h"
#include "platform/wayland/clipboard/WaylandConnection.h"

namespace dulmo::wayland {

inline bool always() { return true; }

void serve(WaylandConnection& connection, Transfers& transfers, Clock::time_point until,
           const std::function<bool()>& keepServing);

// Handles what has arrived, without blocking.
inline void serveArrived(WaylandConnection& connection, Transfers& transfers) {
    serve(connection, transfers, Clock::now(), always);
}

// Once we no longer hold the selection: the pastes already asked for still
// go out, each bounded by the stall limit.
void finishTransfers(WaylandConnection& connection, Transfers& transfers);

}  // namespace dulmo::wayland
