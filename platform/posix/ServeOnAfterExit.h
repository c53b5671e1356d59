#pragma once
// A one-shot run that goes on serving the clipboard after the program has
// ended does so in a child process. The child is made with clone(CLONE_VM),
// not fork(): it runs in this process's own memory instead of a copy of it.
// The page tables are neither copied at the split nor torn down when this
// process ends (the child keeps them); on a desktop's X server that is about
// a fifth of the whole run.
//
// Two processes on one memory must never run at once: the child waits until
// this process has ended (the kernel wakes it as this process's memory is
// let go) and only then runs `body`. This process, for its part, must end
// without changing anything that `body` goes on using: it may run its
// remaining code (and free what is its own), but it destroys none of the
// objects handed to the child, and uses no connection of theirs.
//
// The child starts with this process's descriptors (copies, as with fork)
// and signal dispositions, on a stack of its own; `body` never returns (it
// ends the process with _exit).
//
// The first process of a PID namespace (unshare -fp) makes no child, which
// would end with it: it runs `body` itself, so the run serves in the
// foreground until the text is replaced.
//
// Where clone with CLONE_VM is refused (a seccomp filter, a sandbox) or
// would end the process (valgrind), the child is a plain fork: a copy of
// this process, which also waits for this process's end before `body`.

#include "platform/posix/KeeperKind.h"

namespace dulmo::posix {

// True in this process once the child exists; false, with nothing started,
// when none could be made. The child is named after `kind` from its first
// moment (a script that looks for the keeper once we have returned finds it
// even before it has run); `body` detaches it as a keeper of that kind
// (Detach.h) before it serves.
bool serveOnAfterExit(const KeeperKind& kind, void (*body)(void*), void* argument);

// For a run that leaves nothing to serve: the same child, which ends as soon
// as this process has. The teardown of the memory is then the child's, and
// whoever waits for this process (the caller's shell) no longer waits for
// it; that is most of what ending costs. The child closes its copies of our
// descriptors at once, so nothing of ours (a caller's pipe, the display's
// connection) stays open for it. Nothing changes when no child can be made.
void endWithoutTeardown();

}  // namespace dulmo::posix
