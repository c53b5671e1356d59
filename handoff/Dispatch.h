#pragma once
// Start-up dispatch: from the arguments, chooses the run.
//   N = 0: nothing to hand off; the window closes itself at its first paint.
//   N = 1: argument 1 goes to the clipboard; the window closes itself.
//   N >= 2: the arguments are listed, in order, and the window stays.
// An error raised by an operation leaves dispatch() at once, with autoClose
// still false: the clipboard keeps what it held, or the list keeps the
// entries added so far and the window is not shown here.

#include "handoff/Operations.h"

namespace dulmo::handoff {

void dispatch(Operations& ops, bool& autoClose);

// At every paint: closes the form when dispatch asked for it.
void closeIfAutoClose(Operations& ops, bool autoClose);

// Once the window has closed: true when a one-argument run's text did not
// reach the clipboard (dispatch never got to set autoClose). The run then
// ends with a failure status, so that a calling script is not told the copy
// worked.
bool copyFailed(int argumentCount, bool autoClose);

}  // namespace dulmo::handoff
