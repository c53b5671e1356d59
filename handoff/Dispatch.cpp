/*
 * Picks the run by argument count and records in autoClose whether it may close itself, for the
 * other two functions to act on.
 */
#include "handoff/Dispatch.h"

namespace dulmo::handoff {

void dispatch(Operations& ops, bool& autoClose) {
    autoClose = false;
    const int count = ops.argumentCount();
    if (count == 0) {
        autoClose = true;
    } else if (count == 1) {
        ops.setClipboardText(ops.argument(1));
        autoClose = true;  // only once the text is on the clipboard
    } else {
        for (int i = 1; i <= count; ++i) ops.addEntry(ops.argument(i));
        ops.showForm();
    }
}

void closeIfAutoClose(Operations& ops, bool autoClose) {
    if (autoClose) ops.closeForm();
}

// A list run leaves autoClose false too, hence the count check.
bool copyFailed(int argumentCount, bool autoClose) { return argumentCount == 1 && !autoClose; }

}  // namespace dulmo::handoff
