#include "platform/x11/KeeperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Messages.h"
#include "platform/x11/keeper/KeeperProtocol.h"

namespace dulmo::x11 {

namespace {

// The keeper has this long for each step: reading the text, taking over.
constexpr int keeperAnswerMilliseconds = 5000;

}  // namespace

KeeperProcess::KeeperProcess() : executable_("dulmo-keeper") {}

KeeperProcess::~KeeperProcess() { standDown(); }

bool KeeperProcess::start(const std::string& text, std::string& diagnosis) {
    standDown();
    switch (executable_.startWithText(text, keeperEnvironment(), keeperAnswerMilliseconds, pid_, channel_)) {
    case posix::DetachedHelper::Start::Started:
        return true;
    case posix::DetachedHelper::Start::NotFound:
        diagnosis = messages::keeperNotInstalled();
        return false;
    case posix::DetachedHelper::Start::DidNotStart:
        break;
    }
    diagnosis = messages::keeperDidNotStart();
    return false;
}

TakeOverAnswer KeeperProcess::takeOver(xcb_timestamp_t time, std::string& diagnosis) {
    char command[1 + sizeof(KeeperTime)] = {KeeperTakeClipboard};
    const KeeperTime keeperTime = time;
    std::memcpy(command + 1, &keeperTime, sizeof keeperTime);
    const char status = started() && posix::sendAll(channel_, command, sizeof command, keeperAnswerMilliseconds)
                            ? posix::receiveByte(channel_, keeperAnswerMilliseconds)
                            : 0;
    const bool owned = status == KeeperOwnsClipboard;
    if (started()) ::close(channel_);
    channel_ = -1;
    // One that owns the clipboard is left to run, and is reparented once we
    // exit. One that refused is ending; one that did not answer in time may
    // be stalled, and would take the clipboard once it goes on, with the
    // text we are about to report as not kept: either is ended and reaped
    // before the failure is reported, so the status says what the
    // clipboard holds.
    if (!owned && pid_ > 0) posix::endNow(pid_);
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
        posix::endNow(pid_);
    pid_ = -1;
}

// What the keeper keeps of our environment: the display's variables and the
// locale's, nothing else. A long-lived process's environment is readable in
// /proc for as long as it runs, and the caller's shell may hold tokens.
// Without XAUTHORITY, xcb reads $HOME/.Xauthority; the keeper gets no HOME,
// so it is given that file by name, as xcb would find it.
std::vector<std::string> keeperEnvironment() {
    std::vector<std::string> variables =
        posix::environmentKeeping({"DISPLAY=", "XAUTHORITY=", "LANG=", "LANGUAGE=", "LC_"});
    const char* authority = std::getenv("XAUTHORITY");
    const char* home = std::getenv("HOME");
    if (!authority && home)
        variables.push_back(std::string("XAUTHORITY=") + home + "/.Xauthority");
    return variables;
}

}  // namespace dulmo::x11
