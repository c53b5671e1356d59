#include "platform/wayland/KeeperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Messages.h"
#include "platform/posix/HelperLocator.h"
#include "platform/wayland/keeper/KeeperProtocol.h"

namespace dulmo::wayland {

namespace {

// The keeper has this long for each step: reading the text, taking over.
constexpr int answerMilliseconds = 5000;

// A child in a session of its own (no terminal, none of our process
// group's signals), from "/", its standard input and output the channel and
// its standard error /dev/null, every other descriptor closed.
pid_t spawnDetached(const char* path, int channel) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    char* const arguments[] = {const_cast<char*>(KeeperExecutable), nullptr};
    pid_t child = -1;
    const bool prepared =
        posix_spawn_file_actions_adddup2(&actions, channel, 0) == 0 &&
        posix_spawn_file_actions_adddup2(&actions, channel, 1) == 0 &&
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
        posix_spawn_file_actions_addchdir_np(&actions, "/") == 0 &&
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) ==
            0 &&
        posix_spawnattr_setsigmask(&attributes, &none) == 0 && posix_spawnattr_setsigdefault(&attributes, &all) == 0;
    if (!prepared || posix_spawn(&child, path, &actions, &attributes, arguments, environ) != 0) child = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

bool sendAll(int socket, const char* data, std::size_t size) {
    for (std::size_t sent = 0; sent < size;) {
        pollfd writable{socket, POLLOUT, 0};
        if (::poll(&writable, 1, answerMilliseconds) <= 0) return false;
        const ssize_t n = ::send(socket, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (n > 0) sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool KeeperProcess::start(const std::string& text, std::string& diagnosis) {
    standDown();
    const std::string path = posix::findHelper(KeeperExecutable);
    int channel[2];
    if (path.empty() || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
        diagnosis = messages::waylandKeeperNotInstalled();
        return false;
    }
    // The keeper's end becomes its descriptors 0 and 1: it must not be one
    // of them already, or the dup2 onto itself would leave it close-on-exec.
    if (channel[1] <= 2) {
        const int moved = ::fcntl(channel[1], F_DUPFD_CLOEXEC, 3);
        ::close(channel[1]);
        channel[1] = moved;
    }
    const pid_t child = channel[1] < 0 ? -1 : spawnDetached(path.c_str(), channel[1]);
    if (channel[1] >= 0) ::close(channel[1]);
    const KeeperTextSize size = text.size();
    if (child < 0 || !sendAll(channel[0], reinterpret_cast<const char*>(&size), sizeof size) ||
        !sendAll(channel[0], text.data(), text.size())) {
        ::close(channel[0]);
        if (child > 0) ::waitpid(child, nullptr, 0);
        diagnosis = messages::waylandKeeperDidNotStart();
        return false;
    }
    channel_ = channel[0];
    pid_ = child;
    return true;
}

bool KeeperProcess::takeOver(std::string& diagnosis) {
    char status = KeeperFailed;
    if (channel_ >= 0 && sendAll(channel_, &KeeperTakeSelection, 1)) {
        pollfd readable{channel_, POLLIN, 0};
        if (::poll(&readable, 1, answerMilliseconds) <= 0 || ::read(channel_, &status, 1) != 1) status = KeeperFailed;
    }
    const bool taken = status == KeeperOwnsSelection;
    if (channel_ >= 0) ::close(channel_);
    channel_ = -1;
    // A keeper that holds the selection is left to run (it is reparented
    // once we exit); one that refused is ending.
    if (!taken && pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    if (!taken) diagnosis = messages::waylandKeeperDidNotTakeOver();
    return taken;
}

void KeeperProcess::standDown() {
    if (channel_ < 0) return;
    // The socket's end tells the keeper it is not needed; it exits at once.
    ::close(channel_);
    channel_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace dulmo::wayland
