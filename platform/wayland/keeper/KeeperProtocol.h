#pragma once
// dulmo-wl-keeper's part of the keepers' channel (posix/KeeperChannel.h):
// the kind of keeper it is. The take-over command's argument is not used
// (a data-control source is set without a serial or a time).

#include <string>
#include <vector>

#include "platform/posix/KeeperKind.h"

namespace dulmo::wayland {

// What a process that keeps the text keeps of our environment: the
// compositor's variables and the locale's.
inline std::vector<std::string> keeperEnvironment() {
    return posix::localeAnd({"WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="});
}

inline constexpr posix::KeeperKind keeperKind = {"dulmo-wl-keeper", &keeperEnvironment};

}  // namespace dulmo::wayland
