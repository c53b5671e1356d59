/*
 * Starts a helper executable as a detached process and hands it a text over a socket pair. The
 * helper gets its end of the pair as standard input and output, while the caller keeps the other
 * end to talk to it. The executable is looked up once and held open as a descriptor, from which
 * each start runs it. If starting or sending fails, the socket is closed and a child already
 * running is killed and reaped.
 */
#include "platform/posix/DetachedHelper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/HelperLocator.h"
#include "platform/posix/KeeperChannel.h"

namespace dulmo::posix {

namespace {

// The path that executes the file open at `descriptor` in this process, for
// a child that has closed its own copy (it runs before the child execs):
// the file itself, even once its name is unlinked or replaced.
std::string openFilePath(int descriptor) {
    // Spells out this process's pid because /proc/self would mean the child once the child
    // resolves the path.
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(descriptor);
}

}  // namespace

// Keeps the pointer, not a copy, so the name must outlive this object. The search waits for the
// first open().
DetachedHelper::DetachedHelper(const char* name) : name_(name) {}

bool DetachedHelper::open() const {
    if (!looked_) {
        // Set before the search, so a helper that was not found is not searched for again.
        looked_ = true;
        const std::string path = findHelper(name_);
        if (!path.empty()) executable_ = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    }
    return executable_ >= 0;
}

DetachedHelper::~DetachedHelper() {
    if (executable_ >= 0) ::close(executable_);
}

// Returns the child's pid, or -1 with nothing left running. `channel` must be above 2, as
// startWithText ensures.
pid_t DetachedHelper::spawn(int channel, const std::vector<std::string>& environment) const {
    if (!open()) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    // posix_spawn wants pointers to writable strings, so the pointers below lead into this copy,
    // which must not change before the call.
    std::vector<std::string> variables = environment;
    std::vector<char*> pointers;
    for (std::string& variable : variables) pointers.push_back(variable.data());
    pointers.push_back(nullptr);
    char* const arguments[] = {const_cast<char*>(name_), nullptr};
    const std::string path = openFilePath(executable_);
    pid_t child = -1;
    // The file actions run in the child in the order added. Both dup2 calls must precede the
    // closefrom, which closes the channel's original descriptor. The helper starts in its own
    // session with no signal blocked and default handling.
    const bool prepared =
        posix_spawn_file_actions_adddup2(&actions, channel, 0) == 0 &&
        posix_spawn_file_actions_adddup2(&actions, channel, 1) == 0 &&
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
        posix_spawn_file_actions_addchdir_np(&actions, "/") == 0 &&
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) ==
            0 &&
        posix_spawnattr_setsigmask(&attributes, &none) == 0 && posix_spawnattr_setsigdefault(&attributes, &defaults) == 0;
    if (!prepared || posix_spawn(&child, path.c_str(), &actions, &attributes, arguments, pointers.data()) != 0)
        child = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// `pid` and `channel` are set only on Started; the caller then owns the socket and has the child
// to reap.
DetachedHelper::Start DetachedHelper::startWithText(const std::string& text,
                                                   const std::vector<std::string>& environment, int milliseconds,
                                                   pid_t& pid, int& channel) const {
    int ends[2];
    if (!open() || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return Start::NotFound;
    // The helper's end becomes its descriptors 0 and 1: it must not be one
    // of them already, or a dup2 onto itself would leave it close-on-exec.
    if (ends[1] <= 2) {
        const int moved = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 3);
        ::close(ends[1]);
        // If the duplication failed this is -1, which the next lines read as a child that did not
        // start.
        ends[1] = moved;
    }
    const pid_t child = ends[1] < 0 ? -1 : spawn(ends[1], environment);
    // With this copy closed, the helper holds the other end alone, so its exit shows on ends[0] as
    // a closed connection.
    if (ends[1] >= 0) ::close(ends[1]);
    if (child < 0 || !sendKeeperText(ends[0], text, milliseconds)) {
        ::close(ends[0]);
        if (child > 0) endNow(child);
        return Start::DidNotStart;
    }
    pid = child;
    channel = ends[0];
    return Start::Started;
}

// The time limit applies to each wait for room, not to the whole transfer, so a long text may take
// longer as long as the reader keeps draining it.
bool sendAll(int socket, const char* data, std::size_t size, int milliseconds) {
    for (std::size_t sent = 0; sent < size;) {
        pollfd writable{socket, POLLOUT, 0};
        if (::poll(&writable, 1, milliseconds) <= 0) return false;
        // MSG_DONTWAIT keeps a large send from blocking past the poll's limit, and MSG_NOSIGNAL
        // turns a vanished reader into an error instead of SIGPIPE.
        const ssize_t n = ::send(socket, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (n > 0) sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The size goes first, in this machine's byte order, so the reader knows where the text ends while
// the socket stays open. An empty text sends the size alone.
bool sendKeeperText(int socket, const std::string& text, int milliseconds) {
    const KeeperTextSize size = text.size();
    return sendAll(socket, reinterpret_cast<const char*>(&size), sizeof size, milliseconds) &&
           sendAll(socket, text.data(), text.size(), milliseconds);
}

// Returns 0 on timeout, error or a closed connection, so a zero byte cannot serve as an answer.
char receiveByte(int socket, int milliseconds) {
    pollfd readable{socket, POLLIN, 0};
    char byte = 0;
    if (::poll(&readable, 1, milliseconds) > 0 && ::read(socket, &byte, 1) == 1) return byte;
    return 0;
}

void endNow(pid_t child) {
    ::kill(child, SIGKILL);
    // Waiting collects the killed child so that it does not stay a zombie; a signal arriving
    // meanwhile just repeats the wait.
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace dulmo::posix
