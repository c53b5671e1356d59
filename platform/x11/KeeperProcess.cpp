#include "KeeperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "HelperLocator.h"
#include "KeeperProtocol.h"

namespace {

// The keeper has this long for each step: reading the text, taking over.
constexpr int keeperAnswerMilliseconds = 5000;

// In the forked children: only async-signal-safe calls until exec.
[[noreturn]] void BecomeKeeper(const char* path, int channel) {
    if (::setsid() < 0) ::_exit(127);
    // The second fork leaves a process that is not our child and, not being
    // a session leader, can never acquire a terminal.
    if (::fork() != 0) ::_exit(0);
    if (::chdir("/") != 0) ::_exit(127);
    // Above the standard descriptors, so that the dup2 calls below never act
    // on the channel itself (a dup2 onto itself would keep its close-on-exec).
    if (channel <= 2 && (channel = ::fcntl(channel, F_DUPFD, 3)) < 0) ::_exit(127);
    const int devNull = ::open("/dev/null", O_RDWR);
    // The channel stands in for standard input and output until the keeper
    // has answered; then both become /dev/null.
    if (devNull < 0 || ::dup2(channel, 0) < 0 || ::dup2(channel, 1) < 0 || ::dup2(devNull, 2) < 0) ::_exit(127);
    ::close_range(3, ~0U, 0);
    ::execl(path, "dulmo-keeper", static_cast<char*>(nullptr));
    ::_exit(127);
}

bool SendAll(int socket, const char* data, std::size_t size) {
    std::size_t sent = 0;
    while (sent < size) {
        pollfd writable{socket, POLLOUT, 0};
        if (::poll(&writable, 1, keeperAnswerMilliseconds) <= 0) return false;
        const ssize_t n = ::send(socket, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (n > 0) sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool SendText(int socket, const std::string& text) {
    const KeeperTextSize size = text.size();
    return SendAll(socket, reinterpret_cast<const char*>(&size), sizeof size) &&
           SendAll(socket, text.data(), text.size());
}

char ReceiveStatus(int socket) {
    pollfd readable{socket, POLLIN, 0};
    char status = KeeperFailed;
    if (::poll(&readable, 1, keeperAnswerMilliseconds) > 0 && ::read(socket, &status, 1) == 1) return status;
    return KeeperFailed;
}

}  // namespace

bool KeeperProcess::start(const std::string& text, std::string& diagnosis) {
    standDown();
    const std::string path = FindHelper("dulmo-keeper");
    int channel[2];
    if (path.empty() || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
        diagnosis = "dulmo: the clipboard could not be kept: dulmo-keeper is not installed beside dulmo";
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) BecomeKeeper(path.c_str(), channel[1]);
    ::close(channel[1]);
    if (child > 0) ::waitpid(child, nullptr, 0);  // the intermediate process ends at once
    if (child < 0 || !SendText(channel[0], text)) {
        ::close(channel[0]);
        diagnosis = "dulmo: the clipboard could not be kept: dulmo-keeper did not start";
        return false;
    }
    channel_ = channel[0];
    return true;
}

bool KeeperProcess::takeOver(std::string& diagnosis) {
    const bool owned = started() && SendAll(channel_, &KeeperTakeClipboard, 1) &&
                       ReceiveStatus(channel_) == KeeperOwnsClipboard;
    if (started()) ::close(channel_);
    channel_ = -1;
    if (!owned) diagnosis = "dulmo: the clipboard could not be kept: dulmo-keeper did not take it over";
    return owned;
}

void KeeperProcess::standDown() {
    if (!started()) return;
    ::shutdown(channel_, SHUT_WR);
    // The keeper's end closes when it exits.
    pollfd gone{channel_, POLLIN, 0};
    char ignored;
    while (::poll(&gone, 1, keeperAnswerMilliseconds) > 0 && ::read(channel_, &ignored, 1) > 0) {
    }
    ::close(channel_);
    channel_ = -1;
}
