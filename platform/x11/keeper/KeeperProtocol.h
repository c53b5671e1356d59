#pragma once
// dulmo-keeper's part of the keepers' channel (posix/KeeperChannel.h): the
// kind of keeper it is, and what the take-over command's argument means.
//
// The argument is the program's own ownership time (xcb_timestamp_t): the
// keeper goes on with the program's ownership, and a client that took the
// clipboard after it keeps it (the server ignores a take older than the last
// change). Time 0 (CurrentTime) has the keeper fetch a fresh server time
// instead.

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix/KeeperKind.h"

namespace dulmo::x11 {

// What a process that keeps the text keeps of our environment: the
// display's variables and the locale's. Without XAUTHORITY, xcb reads
// $HOME/.Xauthority; a keeper gets no HOME, so it is given that file by
// name, as xcb would find it.
inline std::vector<std::string> keeperEnvironment() {
    std::vector<std::string> variables = posix::localeAnd({"DISPLAY=", "XAUTHORITY="});
    const char* authority = std::getenv("XAUTHORITY");
    const char* home = std::getenv("HOME");
    if (!authority && home) variables.push_back(std::string("XAUTHORITY=") + home + "/.Xauthority");
    return variables;
}

inline constexpr posix::KeeperKind keeperKind = {"dulmo-keeper", &keeperEnvironment};

}  // namespace dulmo::x11
