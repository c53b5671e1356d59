#include "platform/posix/Detach.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <valgrind/valgrind.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix/DescriptorRoom.h"

namespace dulmo::posix {

namespace {

void resetSignals() {
    // A signal still pending here came while this process was in the
    // caller's process group, blocked as the caller had it (Ctrl+C, or a
    // hang-up, right after the run): it was meant for the caller, which has
    // handled it. Ignoring a signal discards its pending instances, so none
    // of them ends the keeper once its signals are unblocked.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&pending, signal) == 1) ::sigaction(signal, &ignore, nullptr);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &defaults, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

bool kept(const std::vector<int>& keep, int descriptor) {
    return std::find(keep.begin(), keep.end(), descriptor) != keep.end();
}

void closeAllBut(const std::vector<int>& keep) {
    // The streams go first: /dev/null then takes one of their places, so
    // that it opens even with no descriptor left below the limit (a
    // caller's pipe kept open would hold `$(dulmo x)` until the next copy).
    int devNull = -1;
    for (int stream = 0; stream <= 2; ++stream)
        if (!kept(keep, stream)) {
            ::close(stream);
            if (devNull < 0) devNull = ::open("/dev/null", O_RDWR);
        }
    for (int stream = 0; stream <= 2; ++stream)
        if (!kept(keep, stream) && devNull >= 0 && devNull != stream) ::dup2(devNull, stream);
    std::vector<int> open(keep.begin(), keep.end());
    open.push_back(2);
    std::sort(open.begin(), open.end());
    // Every gap between the descriptors that stay, and all above the last.
    unsigned from = 3;
    for (int descriptor : open) {
        if (descriptor < static_cast<int>(from)) continue;
        if (static_cast<unsigned>(descriptor) > from) ::close_range(from, static_cast<unsigned>(descriptor) - 1, 0);
        from = static_cast<unsigned>(descriptor) + 1;
    }
    ::close_range(from, UINT_MAX, 0);
}

// The process's argument and environment areas, as the kernel shows them
// in /proc/PID/cmdline and environ: fields 48 to 51 of /proc/self/stat.
struct Areas {
    std::uintptr_t argStart = 0, argEnd = 0, envStart = 0, envEnd = 0;
};

bool readAreas(Areas& areas) {
    // Read with plain read(): the streams of the C++ library would bring its
    // whole locale machinery into the program for this one line.
    char buffer[4096];
    const int descriptor = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    const ssize_t length = ::read(descriptor, buffer, sizeof buffer - 1);
    ::close(descriptor);
    if (length <= 0) return false;
    buffer[length] = '\0';
    // The command name, in parentheses, may hold spaces: fields are counted
    // after its closing one, which ends the 2nd.
    const char* field = std::strrchr(buffer, ')');
    if (!field) return false;
    ++field;
    std::uintptr_t* wanted[] = {&areas.argStart, &areas.argEnd, &areas.envStart, &areas.envEnd};
    for (int number = 3; number <= 51; ++number) {
        while (*field == ' ') ++field;
        if (!*field) return false;
        if (number >= 48) *wanted[number - 48] = std::strtoull(field, nullptr, 10);
        while (*field && *field != ' ') ++field;
    }
    return areas.argEnd > areas.argStart && areas.envEnd >= areas.envStart;
}

// Clears [begin, end): the pages wholly inside go back to the system (a long
// text's argument is many of them), the edges are written over.
void clear(std::uintptr_t begin, std::uintptr_t end) {
    if (end <= begin) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1), last = end & ~(page - 1);
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
        std::memset(reinterpret_cast<void*>(begin), 0, first - begin);
        std::memset(reinterpret_cast<void*>(last), 0, end - last);
    } else {
        std::memset(reinterpret_cast<void*>(begin), 0, end - begin);
    }
}

// The command line becomes the name alone. When the area has room for it,
// its last byte is left non-zero: the kernel then reads the command line up
// to the first NUL (as after setproctitle), so it is exactly the name and
// its NUL, as a keeper's own is. (An area too small, "dulmo x" run from the
// PATH, shows as much of the name as fits.)
void showNameAlone(const Areas& areas, const char* name) {
    char* area = reinterpret_cast<char*>(areas.argStart);
    const std::size_t size = areas.argEnd - areas.argStart;
    clear(areas.argStart, areas.argEnd);
    const std::size_t length = std::min(std::strlen(name), size - 1);
    std::memcpy(area, name, length);
    if (size >= length + 2) area[size - 1] = ' ';
}

// The kept variables are written over the environment's own area, the rest
// of it cleared (the environment is never seen empty), and getenv() reads
// them there from now on.
void keepOnly(const Areas& areas, const std::vector<std::string>& variables) {
    std::string block;
    for (const std::string& variable : variables) block += variable + '\0';
    char* area = reinterpret_cast<char*>(areas.envStart);
    const std::size_t size = areas.envEnd - areas.envStart;
    const std::size_t length = block.size() <= size ? block.size() : 0;
    std::memcpy(area, block.data(), length);
    clear(areas.envStart + length, areas.envEnd);
    // Never freed: the environment lives as long as the process.
    char** pointers = new char*[variables.size() + 1];
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < length; offset += std::strlen(area + offset) + 1)
        pointers[count++] = area + offset;
    pointers[count] = nullptr;
    environ = pointers;
}

}  // namespace

void detachAsKeeper(const KeeperKind& kind, const std::vector<int>& keep) {
    ::setsid();
    (void)!::chdir("/");
    resetSignals();
    closeAllBut(keep);
    raiseDescriptorLimit();
    ::prctl(PR_SET_NAME, kind.name);
    // What the kind keeps, read before the areas are written over.
    const std::vector<std::string> environment = kind.environment();
    Areas areas;
    // Under valgrind the areas the kernel shows are valgrind's own, not
    // the program's: left alone.
    if (!RUNNING_ON_VALGRIND && readAreas(areas)) {
        keepOnly(areas, environment);
        showNameAlone(areas, kind.name);
    }
    // What the program freed on its way here goes back to the system.
    ::malloc_trim(0);
}

}  // namespace dulmo::posix
