#pragma once
// The one-shot run's own process goes on serving the clipboard once the
// program has ended, as xclip and xsel do: a child started once the text is
// owned keeps the X connection and the window that took the clipboard, so each copy changes the clipboard's owner once (history tools
// that watch owners see one change, not our window's and then a keeper's).
// Only a process that never loaded the toolkit does so: the list window's
// hand-off at its close starts dulmo-keeper instead. The child shares this
// process's memory and runs once this process has ended
// (platform/posix/ServeOnAfterExit.h).
//
// The child is the keeper in all but its start: detached as every keeper is
// (platform/posix/Detach.h: named dulmo-keeper, with no text in its command
// line, /dev/null as its standard streams and no other descriptor than its
// X connection, so a caller reading our output (`out=$(dulmo x)`) sees the
// end at once); it holds the text once, in the owner, as argv's pages go
// back to the system. It serves until another client takes the clipboard or
// the server goes, then exits.

#include <functional>

#include "platform/x11/clipboard/SelectionOwner.h"
#include "platform/x11/clipboard/XConnection.h"

namespace dulmo::x11 {

// In this process, true once the child exists: `x` and `owner` (and what
// `beforeServing` uses) are then the child's, and this process must end
// without using or destroying them. False if no child could be started;
// nothing has changed then.
// `beforeServing` runs first in the child, detached: what was left to it
// once the caller has its status (the rest of the run's window, a
// clipboard manager's hand-off); false when the text needs no serving any
// more, and the child then ends.
bool startServingChild(XConnection& x, SelectionOwner& owner, std::function<bool()> beforeServing);

// For a run that leaves nothing to serve but the rest of its window: the
// same child, detached, under the program's own name, runs `finish` and
// ends.
bool startWindowChild(XConnection& x, SelectionOwner& owner, const std::function<void()>& finish);

}  // namespace dulmo::x11
