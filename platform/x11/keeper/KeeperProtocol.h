#pragma once
// What dulmo and dulmo-keeper say to each other over the socket that is the
// keeper's standard input and output until it has answered:
//
//   dulmo -> keeper: the text's size (KeeperTextSize, native byte order),
//                    the text, and later the command: KeeperTakeClipboard
//                    and the server time to take it with (xcb_timestamp_t,
//                    native byte order);
//   keeper -> dulmo: one status byte, once it has carried out the command.
//
// The keeper connects to the display and stands by as soon as it has the
// text, so taking over at exit costs one round trip. The time is dulmo's own
// ownership time: the keeper goes on with dulmo's ownership, and a client
// that took the clipboard after it keeps it (the server ignores a take older
// than the last change). Time 0 (CurrentTime) has the keeper fetch a fresh
// server time instead. If the socket ends instead of a command, the keeper
// was not needed and ends without a word.

#include <cstdint>

#include "platform/posix/KeeperText.h"

namespace dulmo::x11 {

using posix::KeeperTextLimit;
using posix::KeeperTextSize;

inline constexpr char KeeperTakeClipboard = 'T';
using KeeperTime = std::uint32_t;

inline constexpr char KeeperOwnsClipboard = '1';
inline constexpr char KeeperFailed = '0';

}  // namespace dulmo::x11
