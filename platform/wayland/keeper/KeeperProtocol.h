#pragma once
// What dulmo and dulmo-wl-keeper say to each other over the socket
// that is the keeper's standard input and output until it has answered:
//
//   dulmo -> keeper: the text's size (KeeperTextSize, native byte order),
//                    the text, and later the command KeeperTakeSelection;
//   keeper -> dulmo: one status byte, once it has carried out the command.
//
// The keeper connects to the compositor and makes its data-control source
// as soon as it has the text, so taking over at exit costs one round trip.
// If the socket ends instead of a command, the keeper was not needed and
// ends without a word.

#include <cstdint>

#include "platform/posix/KeeperText.h"

namespace dulmo::wayland {

using posix::KeeperTextLimit;
using posix::KeeperTextSize;

inline constexpr char KeeperTakeSelection = 'T';

inline constexpr char KeeperOwnsSelection = '1';
inline constexpr char KeeperFailed = '0';

inline constexpr const char* KeeperExecutable = "dulmo-wl-keeper";

}  // namespace dulmo::wayland
