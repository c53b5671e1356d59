#include "platform/posix/SignalWatch.h"

#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace dulmo::posix {

namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

bool ignoredAtStart(int signal) {
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// The thread whose loop reads the descriptor, or 0 while none does.
std::atomic<pid_t> watchingThread{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

pid_t currentThread() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// Runs only in a thread that does not block the signal: one started while
// the signals ended the process at once, or the starting thread itself in
// that time. Async-signal-safe throughout.
void onEndingSignal(int signal) {
    const pid_t watcher = watchingThread.load();
    if (watcher != 0) {
        // Pending for the watching thread, which blocks it: its descriptor
        // reads it as any other.
        ::syscall(SYS_tgkill, ::getpid(), watcher, signal);
        return;
    }
    // The default action, ending the process by the signal. It is blocked
    // while this handler runs and arrives as the handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// The ending signals that the process does not ignore (a run under nohup
// keeps ignoring SIGHUP).
sigset_t watchedSet() {
    sigset_t watched;
    sigemptyset(&watched);
    for (int signal : endingSignals)
        if (!ignoredAtStart(signal)) sigaddset(&watched, signal);
    return watched;
}

}  // namespace

SignalWatch::~SignalWatch() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

bool SignalWatch::start() {
    if (descriptor_ >= 0) return true;
    const sigset_t watched = watchedSet();
    const int descriptor = ::signalfd(-1, &watched, SFD_NONBLOCK | SFD_CLOEXEC);
    if (descriptor < 0) return false;
    // Blocked only once the descriptor exists: without it they must still
    // end the process.
    if (::sigprocmask(SIG_BLOCK, &watched, nullptr) != 0) {
        ::close(descriptor);
        return false;
    }
    descriptor_ = descriptor;
    watchingThread.store(currentThread());
    return true;
}

void SignalWatch::endAtOnce() {
    if (descriptor_ < 0) return;
    const sigset_t watched = watchedSet();
    watchingThread.store(0);
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : endingSignals)
        if (sigismember(&watched, signal)) ::sigaction(signal, &action, nullptr);
    // What arrived before, unread, ends the process here.
    ::pthread_sigmask(SIG_UNBLOCK, &watched, nullptr);
}

int SignalWatch::watch() {
    if (descriptor_ < 0) return descriptor_;
    // Blocked before the handler passes anything here: a signal passed to a
    // thread that does not block it would come back to the handler.
    const sigset_t watched = watchedSet();
    ::pthread_sigmask(SIG_BLOCK, &watched, nullptr);
    watchingThread.store(currentThread());
    return descriptor_;
}

int SignalWatch::endingSignal() {
    if (descriptor_ < 0) return first_;
    signalfd_siginfo received;
    while (::read(descriptor_, &received, sizeof received) == static_cast<ssize_t>(sizeof received))
        if (!first_) first_ = static_cast<int>(received.ssi_signo);
    return first_;
}

}  // namespace dulmo::posix
