#include "platform/wayland/clipboard/Serving.h"

#include <algorithm>
#include <cerrno>

#include "platform/posix/DescriptorRoom.h"

namespace dulmo::wayland {

namespace {

// Whether the compositor's events may be read now. One read takes in every
// descriptor that has arrived: libwayland 1.23 reads the socket until
// it is empty, and even a single recvmsg brings all those the compositor
// sent at once (up to 28), several pastes' pipes when it forwarded several
// requests together. Those that find no room below the limit are closed by
// the kernel: their readers get an empty paste, and the event without its
// descriptor ends the connection. So while pastes are under way the events
// are read only when the descriptors waiting in the socket fit with a
// margin for those that arrive during the read; otherwise new pastes wait
// there until pastes under way end. With no paste under way nothing would
// make room: the events are read.
constexpr long descriptorMargin = 4;

bool roomForMorePastes(const Transfers& transfers, int socket) {
    if (transfers.empty()) return true;
    const long left = posix::descriptorsLeft();
    // A system that does not say what is queued: at least one message's.
    const long queued = std::max(posix::descriptorsQueued(socket), 0L);
    return left - queued > descriptorMargin;
}

// Dispatches the events already read; false once the connection is gone.
bool dispatchArrived(WaylandConnection& connection) {
    if (wl_display_dispatch_pending(connection.display()) < 0) connection.markLost();
    return !connection.lost();
}

}  // namespace

void serve(WaylandConnection& connection, Transfers& transfers, Clock::time_point until,
           const std::function<bool()>& keepServing) {
    wl_display* display = connection.display();
    std::vector<pollfd> fds;
    while (dispatchArrived(connection) && keepServing()) {
        // A full socket leaves the rest of our requests queued: wait until
        // it can take them as well.
        const bool moreToSend = wl_display_flush(display) < 0 && errno == EAGAIN;
        if (connection.lost()) return;
        // Events read by someone else's call meanwhile: dispatch them first.
        if (wl_display_prepare_read(display) != 0) continue;
        fds.clear();
        // Past the descriptors' bound the compositor's events are left
        // unread (a paste asked for meanwhile waits there), but a hang-up
        // still shows.
        const bool reading = roomForMorePastes(transfers, connection.descriptor());
        fds.push_back({connection.descriptor(),
                       static_cast<short>((reading ? POLLIN : 0) | (moreToSend ? POLLOUT : 0)), 0});
        const int also = connection.alsoWatched();
        if (also >= 0) fds.push_back({also, POLLIN, 0});
        transfers.appendPollDescriptors(fds);
        const int ready =
            ::poll(fds.data(), fds.size(), posix::millisecondsUntil(std::min(until, transfers.nextDeadline())));
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
            if (wl_display_read_events(display) < 0) connection.markLost();
        } else {
            wl_display_cancel_read(display);
        }
        transfers.progress();
        // After the read: what it does may talk to the compositor.
        if (ready > 0 && also >= 0 && fds[1].revents) connection.alsoWatchedReadable();
        if (Clock::now() >= until) {
            dispatchArrived(connection);
            return;
        }
    }
}

void ServedSelection::endTransfersWithoutDisplay() {
    while (!transfers.empty()) {
        std::vector<pollfd> fds;
        transfers.appendPollDescriptors(fds);
        ::poll(fds.data(), fds.size(), 1000);
        transfers.progress();
    }
}

}  // namespace dulmo::wayland
