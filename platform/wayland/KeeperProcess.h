#pragma once
// dulmo-wl-keeper, seen from the program: the small process that goes
// on serving the selection once a list run has ended. (The one-shot runs
// need none: the process that set the selection goes on serving it, see
// WaylandPlatform.) A process that has loaded Qt must not fork, so the list
// run hands its last copy to this separate executable.
//
// start() launches it with the text; takeOver() has it set its own source
// as the selection before we let go of ours, so the selection never goes
// without an owner. The keeper is started as a detached helper (see
// posix/DetachedHelper.h: opened before the list window shows, a session of
// its own, none of our descriptors); of our environment it gets only the
// compositor's variables and the locale's.

#include <sys/types.h>

#include <string>

#include "platform/posix/DetachedHelper.h"

namespace dulmo::wayland {

class KeeperProcess {
public:
    KeeperProcess();
    ~KeeperProcess() { standDown(); }
    KeeperProcess(const KeeperProcess&) = delete;
    KeeperProcess& operator=(const KeeperProcess&) = delete;

    // Opens the keeper's file now, before a list window shows: it may stay
    // open while the package is upgraded, and must start the keeper it came
    // with. Otherwise the file is opened when the keeper is first started.
    void prepare() { (void)executable_.open(); }

    // Launches the keeper and hands it the text. False, with a one-line
    // diagnosis, when it cannot be started.
    bool start(const std::string& text, std::string& diagnosis);
    // Has the keeper set its source as the selection; true once it reports
    // that it holds it. One that refuses is collected; one that does not
    // answer in time is ended and collected before this returns, so it
    // cannot set the selection after we have reported that it did not.
    bool takeOver(std::string& diagnosis);
    // The keeper is not needed: it ends without taking anything.
    void standDown();

private:
    posix::DetachedHelper executable_;
    int channel_ = -1;
    pid_t pid_ = -1;
};

}  // namespace dulmo::wayland
