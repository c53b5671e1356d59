#pragma once
// The exit status, decided in one place from how the run ended.
//
// 0 at every normal end. 1 when the run could not do what it was asked, so
// that a calling script is never told a copy worked when it did not. The
// reasons are listed for the man page's EXIT STATUS section, which a test
// checks against them.

#include <vector>

namespace dulmo {

struct RunOutcome {
    bool displayReached = true;
    // False when a one-text run's text did not reach the clipboard.
    bool textReachedClipboard = true;
    // False when the server went away while we held the clipboard, or
    // nothing could keep the text after the end.
    bool clipboardKept = true;
    // False when the list window could not be shown (its module missing).
    bool windowShown = true;
};

int exitStatusFor(const RunOutcome& outcome);

// Why a run ends with a status other than 0: one entry per field of
// RunOutcome, each with the words the man page uses for it.
struct ExitReason {
    int status;
    const char* manPageWords;
    bool RunOutcome::*failedWhenFalse;
};
const std::vector<ExitReason>& exitReasons();

}  // namespace dulmo
