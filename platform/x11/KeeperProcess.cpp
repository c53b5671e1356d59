#include "platform/x11/KeeperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Messages.h"
#include "platform/posix/HelperLocator.h"
#include "platform/x11/keeper/KeeperProtocol.h"

namespace dulmo::x11 {

namespace {

// The keeper has this long for each step: reading the text, taking over.
constexpr int keeperAnswerMilliseconds = 5000;

// What the keeper keeps of our environment: the display's variables and the
// locale's, nothing else. A long-lived process's environment is readable in
// /proc for as long as it runs, and the caller's shell may hold tokens.
// Without XAUTHORITY, xcb reads $HOME/.Xauthority; the keeper gets no HOME,
// so it is given that file by name, as xcb would find it.
bool isKeptForKeeper(std::string_view variable) {
    static constexpr std::string_view kept[] = {"DISPLAY=", "XAUTHORITY=", "LANG=", "LANGUAGE=", "LC_"};
    for (std::string_view prefix : kept)
        if (variable.starts_with(prefix)) return true;
    return false;
}


// The keeper's process: a child in a session of its own, so that it holds
// no terminal and no signal meant for our process group reaches it; it opens
// no terminal, so as the session's leader it never gets one. It runs from
// "/" and keeps none of our descriptors: the channel stands in for standard
// input and output until it has answered (then both become /dev/null), and
// standard error is /dev/null. posix_spawn starts it without copying our
// address space, as fork would.
pid_t spawnKeeper(const char* path, int channel) {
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
    pid_t child = -1;
    char* const arguments[] = {const_cast<char*>("dulmo-keeper"), nullptr};
    std::vector<std::string> variables = keeperEnvironment();
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    if (posix_spawn_file_actions_adddup2(&actions, channel, 0) == 0 &&
        posix_spawn_file_actions_adddup2(&actions, channel, 1) == 0 &&
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
        posix_spawn_file_actions_addchdir_np(&actions, "/") == 0 &&
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) ==
            0 &&
        posix_spawnattr_setsigmask(&attributes, &none) == 0 && posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
        posix_spawn(&child, path, &actions, &attributes, arguments, environment.data()) != 0)
        child = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

bool sendAll(int socket, const char* data, std::size_t size) {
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

bool sendText(int socket, const std::string& text) {
    const KeeperTextSize size = text.size();
    return sendAll(socket, reinterpret_cast<const char*>(&size), sizeof size) &&
           sendAll(socket, text.data(), text.size());
}

// The keeper's answer, or 0 when none came in time.
char receiveStatus(int socket) {
    pollfd readable{socket, POLLIN, 0};
    char status = 0;
    if (::poll(&readable, 1, keeperAnswerMilliseconds) > 0 && ::read(socket, &status, 1) == 1) return status;
    return 0;
}

// Ends a keeper that must not go on (SIGKILL reaches a stopped one too) and
// collects it, so that it neither acts later nor lingers as a dead child.
void endNow(pid_t keeper) {
    ::kill(keeper, SIGKILL);
    while (::waitpid(keeper, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The path that executes the file open at `descriptor` in this process, for
// a child that has closed its own copy (it runs before the child execs):
// the file itself, even once its name is unlinked or replaced.
std::string openFilePath(int descriptor) {
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(descriptor);
}

}  // namespace

KeeperProcess::KeeperProcess() {
    const std::string path = posix::findHelper("dulmo-keeper");
    if (!path.empty()) executable_ = ::open(path.c_str(), O_PATH | O_CLOEXEC);
}

KeeperProcess::~KeeperProcess() {
    standDown();
    if (executable_ >= 0) ::close(executable_);
}

bool KeeperProcess::start(const std::string& text, std::string& diagnosis) {
    standDown();
    int channel[2];
    if (executable_ < 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
        diagnosis = messages::keeperNotInstalled();
        return false;
    }
    // The keeper's end goes to its descriptors 0 and 1: it must not be one
    // of them already, or a dup2 onto itself would leave it close-on-exec.
    if (channel[1] <= 2) {
        const int moved = ::fcntl(channel[1], F_DUPFD_CLOEXEC, 3);
        ::close(channel[1]);
        channel[1] = moved;
    }
    const pid_t child = channel[1] < 0 ? -1 : spawnKeeper(openFilePath(executable_).c_str(), channel[1]);
    ::close(channel[1]);
    if (child < 0 || !sendText(channel[0], text)) {
        ::close(channel[0]);
        // One that did not take the text in time may be stuck: it must not
        // go on later with it.
        if (child > 0) endNow(child);
        diagnosis = messages::keeperDidNotStart();
        return false;
    }
    channel_ = channel[0];
    pid_ = child;
    return true;
}

TakeOverAnswer KeeperProcess::takeOver(xcb_timestamp_t time, std::string& diagnosis) {
    char command[1 + sizeof(KeeperTime)] = {KeeperTakeClipboard};
    const KeeperTime keeperTime = time;
    std::memcpy(command + 1, &keeperTime, sizeof keeperTime);
    const char status = started() && sendAll(channel_, command, sizeof command) ? receiveStatus(channel_) : 0;
    const bool owned = status == KeeperOwnsClipboard;
    if (started()) ::close(channel_);
    channel_ = -1;
    // One that owns the clipboard is left to run, and is reparented once we
    // exit. One that refused is ending; one that did not answer in time may
    // be stalled, and would take the clipboard once it goes on, with the
    // text we are about to report as not kept: either is ended and reaped
    // before the failure is reported, so the status says what the
    // clipboard holds.
    if (!owned && pid_ > 0) endNow(pid_);
    pid_ = -1;
    if (owned) return TakeOverAnswer::Owns;
    diagnosis = messages::keeperDidNotTakeOver();
    return status == KeeperFailed ? TakeOverAnswer::Refused : TakeOverAnswer::NoAnswer;
}

void KeeperProcess::standDown() {
    if (!started()) return;
    ::shutdown(channel_, SHUT_WR);
    // The keeper's end closes when it exits.
    pollfd gone{channel_, POLLIN, 0};
    char ignored;
    ssize_t received = -1;
    while (::poll(&gone, 1, keeperAnswerMilliseconds) > 0 && (received = ::read(channel_, &ignored, 1)) > 0) {
    }
    ::close(channel_);
    channel_ = -1;
    // One that has closed its end is exiting: waiting for it is brief. One
    // that has not, in all that time, is stuck, and is ended.
    if (received == 0)
        ::waitpid(pid_, nullptr, 0);
    else
        endNow(pid_);
    pid_ = -1;
}

std::vector<std::string> keeperEnvironment() {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        if (isKeptForKeeper(*variable)) variables.emplace_back(*variable);
    const char* authority = std::getenv("XAUTHORITY");
    const char* home = std::getenv("HOME");
    if (!authority && home)
        variables.push_back(std::string("XAUTHORITY=") + home + "/.Xauthority");
    return variables;
}

}  // namespace dulmo::x11
