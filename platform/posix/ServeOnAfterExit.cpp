#include "platform/posix/ServeOnAfterExit.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <valgrind/valgrind.h>

#include <cerrno>
#include <cstddef>

namespace dulmo::posix {

namespace {

// The child's stack: reserved, not committed; the pages it touches are all
// it costs.
constexpr std::size_t childStackBytes = std::size_t{8} << 20;

// This process's thread id until it has ended. The kernel writes zero here,
// and wakes a futex waiter, when a process whose memory is shared ends
// (set_tid_address).
pid_t parentRunning = 0;

struct Start {
    void (*body)(void*);
    void* argument;
};
Start start;

int childMain(void*) {
    // Until the parent has gone, the child runs system calls only, none of
    // which fails here (so not even errno, in the shared thread block, is
    // written): the wait below returns early only once the parent's thread
    // id has been cleared, and the ending signals are blocked in both.
    // The child that only ends keeps none of our descriptors open.
    if (!start.body) ::syscall(SYS_close_range, 0U, ~0U, 0U);
    for (;;) {
        const pid_t running = __atomic_load_n(&parentRunning, __ATOMIC_ACQUIRE);
        if (running == 0) break;
        ::syscall(SYS_futex, &parentRunning, FUTEX_WAIT, running, nullptr, nullptr, 0);
    }
    if (start.body) start.body(start.argument);
    ::_exit(0);
}

// Where clone with CLONE_VM is refused, a plain fork serves instead: a copy
// of our memory, so it need not wait for this process's end to run, but it
// does (a pipe whose writing end only this process holds ends when it
// does), so that the two never use the connection at once.
bool forkChild(void (*body)(void*), void* argument) {
    int ended[2];
    if (::pipe2(ended, O_CLOEXEC) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ended[0]);
        ::close(ended[1]);
        return false;
    }
    if (child > 0) {
        // Ours until we end.
        ::close(ended[0]);
        return true;
    }
    ::close(ended[1]);
    char ignored;
    while (::read(ended[0], &ignored, 1) != 0 && errno == EINTR) {
    }
    ::close(ended[0]);
    body(argument);
    ::_exit(0);
}

bool startChild(void (*body)(void*), void* argument) {
    // Valgrind ends the process at a clone with CLONE_VM (it runs only
    // threads, fork and vfork): a copy serves there.
    if (RUNNING_ON_VALGRIND) return body && forkChild(body, argument);
    void* stack = ::mmap(nullptr, childStackBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) return false;
    start = {body, argument};
    parentRunning = static_cast<pid_t>(::syscall(SYS_gettid));
    ::syscall(SYS_set_tid_address, &parentRunning);
    // SIGCHLD: a child as fork makes it, reparented when this process ends.
    const pid_t child = ::clone(childMain, static_cast<char*>(stack) + childStackBytes, CLONE_VM | SIGCHLD, nullptr);
    if (child < 0) {
        // Refused (a seccomp filter, a sandbox).
        ::munmap(stack, childStackBytes);
        // A run that ends has nothing to gain from a copy of its memory.
        return body && forkChild(body, argument);
    }
    return true;
}

}  // namespace

void endWithoutTeardown() { (void)startChild(nullptr, nullptr); }

bool serveOnAfterExit(const KeeperKind& kind, void (*body)(void*), void* argument) {
    // The first process of a PID namespace takes every other one in it
    // along when it ends: it serves in the foreground, until replaced.
    if (::getpid() == 1) {
        ::prctl(PR_SET_NAME, kind.name);
        body(argument);
    }
    char name[16] = {};
    ::prctl(PR_GET_NAME, name);
    ::prctl(PR_SET_NAME, kind.name);
    if (startChild(body, argument)) return true;
    ::prctl(PR_SET_NAME, name);
    return false;
}

}  // namespace dulmo::posix
