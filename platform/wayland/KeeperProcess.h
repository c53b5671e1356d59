#pragma once
// dulmo-wl-keeper, seen from the program: the small process that goes
// on serving the selection once a list run has ended. (The one-shot runs
// need none: the process that set the selection goes on serving it, see
// WaylandPlatform.) A process that has loaded Qt must not fork, so the list
// run hands its last copy to this separate executable.
//
// start() launches it with the text; takeOver() has it set its own source
// as the selection before we let go of ours, so the selection never goes
// without an owner. The keeper runs in a session of its own, from "/", and
// keeps none of our descriptors.

#include <sys/types.h>

#include <string>

namespace dulmo::wayland {

class KeeperProcess {
public:
    KeeperProcess() = default;
    ~KeeperProcess() { standDown(); }
    KeeperProcess(const KeeperProcess&) = delete;
    KeeperProcess& operator=(const KeeperProcess&) = delete;

    // Launches the keeper and hands it the text. False, with a one-line
    // diagnosis, when it cannot be started.
    bool start(const std::string& text, std::string& diagnosis);
    // Has the keeper set its source as the selection; true once it reports
    // that it holds it.
    bool takeOver(std::string& diagnosis);
    // The keeper is not needed: it ends without taking anything.
    void standDown();

private:
    int channel_ = -1;
    pid_t pid_ = -1;
};

}  // namespace dulmo::wayland
