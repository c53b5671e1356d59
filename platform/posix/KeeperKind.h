#pragma once
// What tells one display's keeping from the other's, given once by each
// backend (x11/keeper/KeeperProtocol.h, wayland/keeper/KeeperProtocol.h):
// the name its keepers go by (the keeper executable, and the one-shot run's
// child that serves on) and the variables of our environment they keep.
// Everything else of keeping is the same for both and lives in this folder.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dulmo::posix {

struct KeeperKind {
    // The keeper executable's file name, and the name every process that
    // keeps this display's text goes by (ps, /proc/PID/comm and cmdline).
    const char* name;
    // What a keeper keeps of our environment, as "NAME=value": the
    // display's variables and the locale's (localeAnd() below), nothing
    // else. A long-lived process's environment is readable in /proc for as
    // long as it runs, and the caller's shell may hold tokens.
    std::vector<std::string> (*environment)();
};

// The kind of a one-shot run's child that only finishes the run's window
// (there is no text to serve): it keeps what `keeper` keeps of the
// environment, and goes by the program's own name, not a keeper's.
constexpr KeeperKind windowFinisher(const KeeperKind& keeper) { return {"dulmo", keeper.environment}; }

// Those of our environment's variables that start with one of `prefixes`.
std::vector<std::string> environmentKeeping(std::initializer_list<std::string_view> prefixes);

// The locale's variables and those of the display's that start with one of
// `displayPrefixes` ("DISPLAY=", ...).
std::vector<std::string> localeAnd(std::initializer_list<std::string_view> displayPrefixes);

}  // namespace dulmo::posix
