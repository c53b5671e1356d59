#include "KeeperLauncher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "HelperLocator.h"
#include "KeeperProtocol.h"

namespace {

// The keeper has this long to read the text and take the selection.
constexpr int keeperAnswerMilliseconds = 5000;

// In the forked children: only async-signal-safe calls until exec.
[[noreturn]] void BecomeKeeper(const std::string& path, int channel) {
    if (::setsid() < 0) ::_exit(127);
    // The second fork leaves a process that is not our child and, not being
    // a session leader, can never acquire a terminal.
    if (::fork() != 0) ::_exit(0);
    if (::chdir("/") != 0) ::_exit(127);
    const int devNull = ::open("/dev/null", O_RDWR);
    // The channel stands in for standard input (the text) and output (the
    // status byte) until the keeper has answered; then both become /dev/null.
    if (devNull < 0 || ::dup2(channel, 0) < 0 || ::dup2(channel, 1) < 0 || ::dup2(devNull, 2) < 0) ::_exit(127);
    ::close_range(3, ~0U, 0);
    ::execl(path.c_str(), "dulmo-keeper", static_cast<char*>(nullptr));
    ::_exit(127);
}

bool SendAll(int socket, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        pollfd writable{socket, POLLOUT, 0};
        if (::poll(&writable, 1, keeperAnswerMilliseconds) <= 0) return false;
        const ssize_t n = ::send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (n > 0) sent += static_cast<std::size_t>(n);
    }
    return ::shutdown(socket, SHUT_WR) == 0;
}

char ReceiveStatus(int socket) {
    pollfd readable{socket, POLLIN, 0};
    char status = KeeperFailed;
    if (::poll(&readable, 1, keeperAnswerMilliseconds) > 0 && ::read(socket, &status, 1) == 1) return status;
    return KeeperFailed;
}

}  // namespace

bool StartKeeper(const std::string& text, std::string& diagnosis) {
    const std::string path = FindHelper("dulmo-keeper");
    if (path.empty()) {
        diagnosis = "dulmo: the clipboard could not be kept: dulmo-keeper is not installed beside dulmo";
        return false;
    }
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
        diagnosis = "dulmo: the clipboard could not be kept: no channel to dulmo-keeper";
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) BecomeKeeper(path, channel[1]);
    ::close(channel[1]);
    bool owned = false;
    if (child > 0) {
        ::waitpid(child, nullptr, 0);  // the intermediate process ends at once
        owned = SendAll(channel[0], text) && ReceiveStatus(channel[0]) == KeeperOwnsClipboard;
    }
    ::close(channel[0]);
    if (!owned) diagnosis = "dulmo: the clipboard could not be kept: dulmo-keeper did not take it over";
    return owned;
}
