#pragma once
// What the serving loops of both displays share: the clock their deadlines
// are on, the wait a poll is given, and the two ways of serving that every
// end of a run uses (what has arrived, without waiting; the transfers under
// way, to their end).
//
// Each display's serving (x11/clipboard/Serving.h, wayland/clipboard/
// Serving.h) is a type with
//   void serve(Clock::time_point until, KeepServing keepServing);
//       waits for the display and the transfers, handles what comes, and
//       returns at `until`, when keepServing() turns false, or when the
//       display has gone;
//   bool transferring() const;   pastes under way
//   bool lost() const;           the display has gone
//   void endTransfersWithoutDisplay();   what can still go out once it has

#include <algorithm>
#include <chrono>
#include <climits>

namespace dulmo::posix {

using Clock = std::chrono::steady_clock;

inline bool always() { return true; }

// A poll's wait until `deadline`: 0 once it has passed (a look at what has
// arrived must not wait), otherwise rounded up (a wait that woke just before
// its deadline would spin on a zero time-out), and never more than a
// minute, so that a loop waiting "forever" looks at its conditions again now
// and then (a clock that jumped, a condition that changed without an event).
inline int millisecondsUntil(Clock::time_point deadline) {
    constexpr long long cap = 60'000;
    if (deadline == Clock::time_point::max()) return static_cast<int>(cap);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, cap));
}

// Serves, without waiting, what has arrived.
template <class Served>
void serveArrived(Served&& served) {
    served.serve(Clock::now(), always);
}

// Once the selection is no longer ours (or at the end): the transfers
// already under way still go out, each bounded by its own stall limit, so
// this ends.
template <class Served>
void finishTransfers(Served&& served) {
    while (served.transferring() && !served.lost())
        served.serve(Clock::time_point::max(), [&] { return served.transferring(); });
    served.endTransfersWithoutDisplay();
}

}  // namespace dulmo::posix
