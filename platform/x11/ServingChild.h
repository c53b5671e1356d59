#pragma once
// The one-shot run's own process goes on serving the clipboard once the
// program has ended, as xclip and xsel do: a child started when the
// window's work is done keeps the X connection and the window that took the
// clipboard, so each copy changes the clipboard's owner once (history tools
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

#include "platform/x11/clipboard/SelectionOwner.h"
#include "platform/x11/clipboard/XConnection.h"

namespace dulmo::x11 {

// In this process, true once the child exists: `x` and `owner` are then the
// child's, and this process must end without using or destroying them.
// False if no child could be started; nothing has changed then.
bool startServingChild(XConnection& x, SelectionOwner& owner);

}  // namespace dulmo::x11
