#pragma once
// The exit status, decided in one place from how the run ended.
//
// 0 at every normal end. 1 when the run could not do what it was asked, so
// that a calling script is never told a copy worked when it did not. A run
// that SIGINT, SIGTERM or SIGHUP ended, once its text is handed off, ends
// by that signal: 128 + its number, as a shell reports it. The reasons are
// listed for the man page's EXIT STATUS section, which a test checks
// against them.

#include <vector>

namespace dulmo {

struct RunOutcome {
    bool displayReached = true;
    // False when a one-text run's text did not reach the clipboard.
    bool textReachedClipboard = true;
    // False when the server went away during the run, or nothing could
    // keep the text after the end.
    bool clipboardKept = true;
    // False when the list window could not be shown (its module missing).
    bool windowShown = true;
    // The signal that asked the run to end, 0 when none did.
    int endingSignal = 0;
};

// A failure's 1 comes before a signal's status: the caller learns that the
// text was not kept, whatever ended the run.
int exitStatusFor(const RunOutcome& outcome);

// Why a run ends with a status other than 0, in the order they are decided,
// each with the status and the words the man page uses for it.
struct ExitReason {
    // As the man page writes it: "1", or "128+N" for signal number N.
    const char* manPageStatus;
    const char* manPageWords;
    // The status this reason gives `outcome`, 0 when it does not apply.
    int (*statusFor)(const RunOutcome& outcome);
};
const std::vector<ExitReason>& exitReasons();

}  // namespace dulmo
