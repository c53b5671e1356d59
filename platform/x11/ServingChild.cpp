#include "platform/x11/ServingChild.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Arguments.h"
#include "platform/posix/ServeOnAfterExit.h"
#include "platform/x11/KeeperProcess.h"
#include "platform/x11/clipboard/Serving.h"

namespace dulmo::x11 {

namespace {

// Keeps nothing of the caller's: a session of its own (no terminal, no
// signal meant for the caller's process group), "/", /dev/null for the
// standard streams and no descriptor but the connection; signals as a fresh
// program has them, but a server that goes away ends it without SIGPIPE.
void detach(int connection) {
    ::setsid();
    (void)!::chdir("/");
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &defaults, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        for (int stream = 0; stream <= 2; ++stream)
            if (devNull != stream) ::dup2(devNull, stream);
        if (devNull > 2 && devNull != connection) ::close(devNull);
    }
    if (connection > 3) ::close_range(3, static_cast<unsigned>(connection) - 1, 0);
    ::close_range(static_cast<unsigned>(connection) + 1, UINT_MAX, 0);
    // What the program freed on its way here goes back to the system.
    ::malloc_trim(0);
}

// The arguments are not read here again, and the owner serves a copy of its
// own: the pages that lie wholly inside an argument (argv's copy of a long
// text) go back to the system, so the child holds the text once.
void dropArguments() {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    for (int i = 1; i <= ParamCount(); ++i) {
        const std::string_view argument = argumentView(i);
        const auto start = reinterpret_cast<std::uintptr_t>(argument.data());
        const std::uintptr_t begin = (start + page - 1) & ~(page - 1), end = (start + argument.size()) & ~(page - 1);
        if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    }
}

// The environment, readable in /proc for as long as the child runs, keeps
// what dulmo-keeper's does and nothing else (the caller's shell may hold
// tokens): the kept variables are written over the environment's own
// memory, and the rest of it is cleared.
void keepOnlyKeeperEnvironment() {
    std::string block;
    for (const std::string& variable : keeperEnvironment()) block += variable + '\0';
    // Read with plain read(): the streams of the C++ library would bring its
    // whole locale machinery into the program for this one line.
    char buffer[4096];
    const int descriptor = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return;
    const ssize_t length = ::read(descriptor, buffer, sizeof buffer - 1);
    ::close(descriptor);
    if (length <= 0) return;
    buffer[length] = '\0';
    // The command name, in parentheses, may hold spaces: fields are counted
    // after its closing one. env_start and env_end are the 50th and 51st
    // fields; the state is the 3rd.
    const char* field = std::strrchr(buffer, ')');
    if (!field) return;
    ++field;
    std::uintptr_t start = 0, end = 0;
    for (int number = 3; number <= 51; ++number) {
        while (*field == ' ') ++field;
        if (!*field) return;
        if (number == 50) start = std::strtoull(field, nullptr, 10);
        if (number == 51) end = std::strtoull(field, nullptr, 10);
        while (*field && *field != ' ') ++field;
    }
    if (start == 0 || end <= start) return;
    char* area = reinterpret_cast<char*>(start);
    const std::size_t size = end - start;
    // The kept variables first, then the rest cleared: the environment is
    // never seen empty.
    const std::size_t kept = block.size() <= size ? block.size() : 0;
    std::memcpy(area, block.data(), kept);
    std::memset(area + kept, 0, size - kept);
}

// The child's part, once the program's process has ended: the serving loop
// on the connection and the window that took the clipboard.
// Static: the child reads it once this process, and its stack, are gone.
struct Served {
    XConnection* x;
    SelectionOwner* owner;
};
Served served;

void serveAfterExit(void* argument) {
    const Served& what = *static_cast<const Served*>(argument);
    XConnection& x = *what.x;
    SelectionOwner& owner = *what.owner;
    // The program's signal descriptor is closed here: the child watches its
    // connection alone, and its signals act as a fresh program's do.
    x.watchAlso(-1, {});
    detach(x.descriptor());
    keepOnlyKeeperEnvironment();
    dropArguments();
    serve(x, owner, Clock::time_point::max(), claimNothing, [&] { return owner.owns(); });
    // Pieces already promised to a requestor still go out.
    finishTransfers(x, owner);
    if (!x.lost()) x.sync();
    ::_exit(0);
}

}  // namespace

bool startServingChild(XConnection& x, SelectionOwner& owner) {
    // What is still in xcb's buffer goes now, not once the child runs.
    x.flush();
    // Named before the split, so that the child is a dulmo-keeper from its
    // first moment: a script that looks for it once we have returned finds
    // it even before it has run.
    char name[16] = {};
    ::prctl(PR_GET_NAME, name);
    ::prctl(PR_SET_NAME, "dulmo-keeper");
    served = {&x, &owner};
    if (posix::serveOnAfterExit(serveAfterExit, &served)) return true;
    ::prctl(PR_SET_NAME, name);
    return false;
}

}  // namespace dulmo::x11
