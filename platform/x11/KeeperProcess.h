#pragma once
// dulmo-keeper, seen from the program: the small process that keeps serving
// the clipboard's text once the program has ended.
//
// start() launches it early, with the text, so it is connected and ready
// while the program is still showing its window; takeOver() then makes it
// own CLIPBOARD before the program exits, so the clipboard never goes
// without an owner. The keeper runs in a session of its own (holding no
// terminal), from "/", and keeps none of our descriptors: its standard
// streams are /dev/null once it has answered, so a caller reading our
// output (`out=$(dulmo x)`) sees the end at once. Of our environment it
// gets only the display's variables and the locale's.
//
// The keeper's file is opened before the list window shows and started from
// that descriptor, so a list window open while the package is removed or
// upgraded still hands its copy, at close, to the keeper it came with.

#include <sys/types.h>
#include <xcb/xcb.h>

#include <string>
#include <vector>

#include "platform/posix/DetachedHelper.h"

namespace dulmo::x11 {

// What a process that keeps the text keeps of our environment (the display's
// variables and the locale's; see KeeperProcess.cpp), as "NAME=value".
std::vector<std::string> keeperEnvironment();

enum class TakeOverAnswer {
    Owns,      // the keeper owns CLIPBOARD now
    Refused,   // it could not take it: another client took it after our time
    NoAnswer,  // none in time (or no keeper): it may have taken it meanwhile
};

class KeeperProcess {
public:
    KeeperProcess();
    ~KeeperProcess();
    KeeperProcess(const KeeperProcess&) = delete;
    KeeperProcess& operator=(const KeeperProcess&) = delete;

    // Opens the keeper's file now, before a list window shows: it may stay
    // open while the package is upgraded, and must start the keeper it came
    // with. Otherwise the file is opened when the keeper is first started.
    void prepare() { (void)executable_.open(); }

    // Launches the keeper and hands it the text. False, with a one-line
    // diagnosis, when it cannot be started.
    bool start(const std::string& text, std::string& diagnosis);
    bool started() const { return channel_ >= 0; }

    // Has the keeper take CLIPBOARD with our ownership `time`. A keeper that
    // refuses, or does not answer in time, is ended and reaped before this
    // returns, with the diagnosis filled in.
    TakeOverAnswer takeOver(xcb_timestamp_t time, std::string& diagnosis);

    // The keeper is not needed: it ends without taking anything. Waits for
    // it to be gone (bounded; one still there after the bound is killed), so
    // no idle keeper outlives the program.
    void standDown();

private:
    posix::DetachedHelper executable_;
    int channel_ = -1;
    pid_t pid_ = -1;
};

}  // namespace dulmo::x11
