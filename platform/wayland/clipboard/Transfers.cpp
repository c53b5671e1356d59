#include "platform/wayland/clipboard/Transfers.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace dulmo::wayland {

namespace {
// A reader that has taken nothing for this long is given up.
constexpr auto stallLimit = std::chrono::seconds(30);
}

void ignoreBrokenPipes() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

Transfers::~Transfers() {
    for (const Paste& paste : pending_) ::close(paste.descriptor);
}

void Transfers::add(int descriptor, std::shared_ptr<const std::string> data) {
    // Before our first write into a reader's pipe, not at start-up: a run
    // that the X11 path serves keeps the signal's default.
    ignoreBrokenPipes();
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) < 0) {
        ::close(descriptor);
        return;
    }
    Paste paste{descriptor, std::move(data), 0, Clock::now()};
    if (write(paste))
        pending_.push_back(std::move(paste));
    else
        ::close(descriptor);
}

bool Transfers::write(Paste& paste) {
    while (paste.written < paste.data->size()) {
        const ssize_t n = ::write(paste.descriptor, paste.data->data() + paste.written,
                                  paste.data->size() - paste.written);
        if (n > 0) {
            paste.written += static_cast<std::size_t>(n);
            paste.lastProgress = Clock::now();
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // EAGAIN: the pipe is full, the rest waits. Anything else
            // (EPIPE: the reader has gone) ends this paste.
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }
    return false;
}

void Transfers::appendPollDescriptors(std::vector<pollfd>& fds) const {
    for (const Paste& paste : pending_) fds.push_back({paste.descriptor, POLLOUT, 0});
}

void Transfers::progress() {
    const Clock::time_point now = Clock::now();
    auto ended = std::remove_if(pending_.begin(), pending_.end(), [now](Paste& paste) {
        if (write(paste) && now - paste.lastProgress < stallLimit) return false;
        ::close(paste.descriptor);
        return true;
    });
    pending_.erase(ended, pending_.end());
}

Clock::time_point Transfers::nextDeadline() const {
    Clock::time_point next = Clock::time_point::max();
    for (const Paste& paste : pending_) next = std::min(next, paste.lastProgress + stallLimit);
    return next;
}

}  // namespace dulmo::wayland
