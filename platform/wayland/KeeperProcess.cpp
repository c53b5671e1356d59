#include "platform/wayland/KeeperProcess.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Messages.h"
#include "platform/wayland/keeper/KeeperProtocol.h"

namespace dulmo::wayland {

namespace {

// The keeper has this long for each step: reading the text, taking over.
constexpr int answerMilliseconds = 5000;

// What the keeper keeps of our environment: the compositor's variables and
// the locale's. A long-lived process's environment is readable in /proc for
// as long as it runs, and the caller's shell may hold tokens.
std::vector<std::string> keeperEnvironment() {
    return posix::environmentKeeping({"WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=", "LANG=", "LANGUAGE=", "LC_"});
}

}  // namespace

KeeperProcess::KeeperProcess() : executable_(KeeperExecutable) {}

bool KeeperProcess::start(const std::string& text, std::string& diagnosis) {
    standDown();
    switch (executable_.startWithText(text, keeperEnvironment(), answerMilliseconds, pid_, channel_)) {
    case posix::DetachedHelper::Start::Started:
        return true;
    case posix::DetachedHelper::Start::NotFound:
        diagnosis = messages::waylandKeeperNotInstalled();
        return false;
    case posix::DetachedHelper::Start::DidNotStart:
        break;
    }
    diagnosis = messages::waylandKeeperDidNotStart();
    return false;
}

bool KeeperProcess::takeOver(std::string& diagnosis) {
    char status = 0;
    if (channel_ >= 0 && posix::sendAll(channel_, &KeeperTakeSelection, 1, answerMilliseconds))
        status = posix::receiveByte(channel_, answerMilliseconds);
    const bool taken = status == KeeperOwnsSelection;
    if (channel_ >= 0) ::close(channel_);
    channel_ = -1;
    // A keeper that holds the selection is left to run (it is reparented
    // once we exit); one that refused is ending and is collected; one that
    // gave no answer may be stalled and is ended first.
    if (!taken && pid_ > 0) {
        if (status == 0) posix::endNow(pid_);
        else ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    if (!taken) diagnosis = messages::waylandKeeperDidNotTakeOver();
    return taken;
}

void KeeperProcess::standDown() {
    if (channel_ < 0) return;
    // The socket's end tells the keeper it is not needed and it exits at
    // once; one that is stalled must not hold us, and it holds nothing.
    ::close(channel_);
    channel_ = -1;
    if (pid_ > 0) posix::endNow(pid_);
    pid_ = -1;
}

}  // namespace dulmo::wayland
