#include "platform/posix/SignalWatch.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>

namespace dulmo::posix {

namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

bool ignoredAtStart(int signal) {
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

SignalWatch::~SignalWatch() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

bool SignalWatch::start() {
    if (descriptor_ >= 0) return true;
    sigset_t watched;
    sigemptyset(&watched);
    for (int signal : endingSignals)
        if (!ignoredAtStart(signal)) sigaddset(&watched, signal);
    const int descriptor = ::signalfd(-1, &watched, SFD_NONBLOCK | SFD_CLOEXEC);
    if (descriptor < 0) return false;
    // Blocked only once the descriptor exists: without it they must still
    // end the process.
    if (::sigprocmask(SIG_BLOCK, &watched, nullptr) != 0) {
        ::close(descriptor);
        return false;
    }
    descriptor_ = descriptor;
    return true;
}

int SignalWatch::endingSignal() {
    if (descriptor_ < 0) return first_;
    signalfd_siginfo received;
    while (::read(descriptor_, &received, sizeof received) == static_cast<ssize_t>(sizeof received))
        if (!first_) first_ = static_cast<int>(received.ssi_signo);
    return first_;
}

}  // namespace dulmo::posix
