#pragma once
// The pastes under way: each is the text (in the form its MIME type asked
// for) written into the pipe a reader gave the compositor. Every descriptor
// is non-blocking, so a reader that never reads holds up only its own
// paste; one that closes early ends only its own (the write fails with
// EPIPE: SIGPIPE is ignored from the first paste on, see
// ignoreBrokenPipes()). A paste that makes no progress for a long time is
// given up, so no reader keeps us forever.

#include <poll.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/Serving.h"

namespace dulmo::wayland {

using posix::Clock;

// A write into a pipe whose reader has gone must fail, not end the process.
void ignoreBrokenPipes();

class Transfers {
public:
    Transfers() = default;
    ~Transfers();
    Transfers(const Transfers&) = delete;
    Transfers& operator=(const Transfers&) = delete;

    // Takes `descriptor` (closed once the paste ends) and writes `data` into
    // it, as much as it takes at once; the rest goes out from the loop.
    void add(int descriptor, std::shared_ptr<const std::string> data);

    bool empty() const { return pending_.empty(); }
    // The descriptors to wait on (POLLOUT), appended to `fds`.
    void appendPollDescriptors(std::vector<pollfd>& fds) const;
    // Writes what each pipe takes now; ends pastes that are done, whose
    // reader is gone, or that have stalled beyond the limit.
    void progress();
    // When the oldest stall will be given up.
    Clock::time_point nextDeadline() const;

private:
    struct Paste {
        int descriptor;
        std::shared_ptr<const std::string> data;
        std::size_t written;
        Clock::time_point lastProgress;
    };
    // False once the paste has ended (written, failed).
    static bool write(Paste& paste);

    std::vector<Paste> pending_;
};

}  // namespace dulmo::wayland
