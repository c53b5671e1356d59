#pragma once
// The one way a process becomes a keeper of the text: the keeper
// executables at their start, and the child in which a one-shot run serves
// on once the program has ended (ServeOnAfterExit.h). Either then holds
// nothing of its caller's:
//
// - a session of its own (no terminal, no signal meant for the caller's
//   process group), from "/";
// - every signal as a fresh program has it, none blocked, but SIGPIPE
//   ignored: a reader or a dulmo that has gone must end one write, not the
//   keeper and the text with it;
// - /dev/null for each standard stream it is not told to keep, and no
//   other descriptor than those it is told to keep (so `$(dulmo x)` ends at
//   once); its soft limit of descriptors raised to the hard one, for the
//   readers it serves at once (DescriptorRoom.h);
// - named after its kind (/proc/PID/comm), with a command line of that name
//   alone: no text of ours in ps for as long as it serves (the text lives in
//   memory of its own: the owner's or the source's copy);
// - of the environment only what the kind keeps (the display's variables
//   and the locale's), in /proc/PID/environ as in getenv().

#include <vector>

#include "platform/posix/KeeperKind.h"

namespace dulmo::posix {

// `keep`: the descriptors that stay open, standard streams among them.
void detachAsKeeper(const KeeperKind& kind, const std::vector<int>& keep);

}  // namespace dulmo::posix
