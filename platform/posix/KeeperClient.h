#pragma once
// A keeper seen from the program: the small process that goes on serving
// the text once a list run (or a one-shot run that could not serve on in a
// child of its own) has ended. The same for both displays, configured by
// the display's KeeperKind.
//
// start() launches it early, with the text, so it is connected and ready
// while the program still shows its window; takeOver() then has it take the
// clipboard before the program lets go, so the clipboard never goes without
// an owner. It is started as a detached helper (DetachedHelper.h: its file
// opened before a list window shows, a session of its own, none of our
// descriptors, only the variables the kind keeps), and detaches itself as
// every keeper does (Detach.h).

#include <sys/types.h>

#include <string>

#include "platform/posix/DetachedHelper.h"
#include "platform/posix/KeeperChannel.h"
#include "platform/posix/KeeperKind.h"

namespace dulmo::posix {

enum class TakeOverAnswer {
    Holds,     // the keeper holds the clipboard now
    Refused,   // it could not take it (another client's copy came after ours)
    NoAnswer,  // none in time, or no keeper: it may have taken it meanwhile
};

class KeeperClient {
public:
    explicit KeeperClient(const KeeperKind& kind);
    ~KeeperClient();
    KeeperClient(const KeeperClient&) = delete;
    KeeperClient& operator=(const KeeperClient&) = delete;

    // Opens the keeper's file now, before a list window shows: it may stay
    // open while the package is upgraded, and must start the keeper it came
    // with. Otherwise the file is opened when the keeper is first started.
    void prepare() { (void)executable_.open(); }

    // Launches the keeper and hands it the text. False, with a one-line
    // diagnosis, when it cannot be started.
    bool start(const std::string& text, std::string& diagnosis);
    bool started() const { return channel_ >= 0; }
    const char* name() const { return kind_.name; }

    // Has the keeper take the clipboard. A keeper that refuses, or does not
    // answer in time, is ended and collected before this returns (a stalled
    // one would take the clipboard later, with a text we report as not
    // kept), with the diagnosis filled in.
    TakeOverAnswer takeOver(KeeperArgument argument, std::string& diagnosis);

    // The list window's copies: the first starts the keeper and has it take
    // the clipboard with `text`, each later one hands it the new text; so
    // the window's close sets nothing again. False, with the diagnosis, when
    // the keeper did not (then it has been ended, and the next call starts
    // a new one).
    bool holdText(const std::string& text, std::string& diagnosis);
    // The keeper holds the window's last copy and serves it on.
    bool holding() const { return holding_; }

    // The keeper is not needed: it ends without taking anything. Waits for
    // it to be gone, within a bound; one still there after it is killed, so
    // no idle keeper outlives the program. One that holds the window's
    // copy (holdText) is only let go: it serves on.
    void standDown();

private:
    bool handOn(const std::string& text, std::string& diagnosis);

    const KeeperKind& kind_;
    DetachedHelper executable_;
    int channel_ = -1;
    pid_t pid_ = -1;
    bool holding_ = false;
};

}  // namespace dulmo::posix
