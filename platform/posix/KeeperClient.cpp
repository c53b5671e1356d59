#include "platform/posix/KeeperClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/Messages.h"

namespace dulmo::posix {

namespace {

// The keeper has this long for each step: reading the text, taking over,
// ending when it is not needed.
constexpr int answerMilliseconds = 5000;

}  // namespace

KeeperClient::KeeperClient(const KeeperKind& kind) : kind_(kind), executable_(kind.name) {}

KeeperClient::~KeeperClient() { standDown(); }

bool KeeperClient::start(const std::string& text, std::string& diagnosis) {
    standDown();
    switch (executable_.startWithText(text, kind_.environment(), answerMilliseconds, pid_, channel_)) {
    case DetachedHelper::Start::Started:
        return true;
    case DetachedHelper::Start::NotFound:
        diagnosis = messages::keeperNotInstalled(kind_.name);
        return false;
    case DetachedHelper::Start::DidNotStart:
        break;
    }
    diagnosis = messages::keeperDidNotStart(kind_.name);
    return false;
}

TakeOverAnswer KeeperClient::takeOver(KeeperArgument argument, std::string& diagnosis) {
    char command[1 + sizeof argument] = {KeeperTake};
    std::memcpy(command + 1, &argument, sizeof argument);
    const char status = started() && sendAll(channel_, command, sizeof command, answerMilliseconds)
                            ? receiveByte(channel_, answerMilliseconds)
                            : 0;
    const bool holds = status == KeeperHolds;
    if (started()) ::close(channel_);
    channel_ = -1;
    // One that holds the clipboard is left to run, and is reparented once we
    // exit. One that refused is ending; one that did not answer in time may
    // be stalled: either is ended and collected before the failure is
    // reported, so that the status says what the clipboard holds.
    if (!holds && pid_ > 0) endNow(pid_);
    pid_ = -1;
    if (holds) return TakeOverAnswer::Holds;
    diagnosis = messages::keeperDidNotTakeOver(kind_.name);
    return status == KeeperFailed ? TakeOverAnswer::Refused : TakeOverAnswer::NoAnswer;
}

bool KeeperClient::holdText(const std::string& text, std::string& diagnosis) {
    const bool wasHolding = holding_;
    if (handOn(text, diagnosis)) return true;
    // The keeper that held the last copy may have ended since (another
    // client's copy replaced it): a new one takes this copy.
    return wasHolding && handOn(text, diagnosis);
}

bool KeeperClient::handOn(const std::string& text, std::string& diagnosis) {
    char status = 0;
    if (!holding_) {
        if (!start(text, diagnosis)) return false;
        char command[1 + sizeof(KeeperArgument)] = {KeeperTakeAndListen};
        if (sendAll(channel_, command, sizeof command, answerMilliseconds))
            status = receiveByte(channel_, answerMilliseconds);
    } else if (sendAll(channel_, &KeeperReplace, 1, answerMilliseconds) &&
               sendKeeperText(channel_, text, answerMilliseconds)) {
        status = receiveByte(channel_, answerMilliseconds);
    }
    holding_ = status == KeeperHolds;
    if (holding_) return true;
    // One that refused or gave no answer is ended, so that it cannot set an
    // older text later.
    ::close(channel_);
    channel_ = -1;
    if (pid_ > 0) endNow(pid_);
    pid_ = -1;
    diagnosis = messages::keeperDidNotTakeOver(kind_.name);
    return false;
}

void KeeperClient::standDown() {
    if (holding_) {
        // Our end's close leaves it serving; it is reparented once we exit.
        ::close(channel_);
        channel_ = -1;
        pid_ = -1;
        holding_ = false;
        return;
    }
    if (!started()) return;
    // The socket's end tells the keeper it is not needed; its own end closes
    // when it exits.
    ::shutdown(channel_, SHUT_WR);
    pollfd gone{channel_, POLLIN, 0};
    char ignored;
    ssize_t received = -1;
    while (::poll(&gone, 1, answerMilliseconds) > 0 && (received = ::read(channel_, &ignored, 1)) > 0) {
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

}  // namespace dulmo::posix
