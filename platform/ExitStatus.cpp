/*
 * Turns a run's outcome into its exit status by walking an ordered table of reasons; the first
 * that gives a non-zero status decides.
 */
#include "platform/ExitStatus.h"

namespace dulmo {

namespace {

// The flag is a template argument so that each instance is a plain function, whose address fits
// statusFor.
template <bool RunOutcome::*succeeded>
int oneUnless(const RunOutcome& outcome) {
    return outcome.*succeeded ? 0 : 1;
}

int signalStatus(const RunOutcome& outcome) { return outcome.endingSignal ? 128 + outcome.endingSignal : 0; }

}  // namespace

const std::vector<ExitReason>& exitReasons() {
    // The order of rows matters: text not kept plus signal 15 gives 1, not 143.
    static const std::vector<ExitReason> reasons = {
        {"1", "neither a Wayland compositor nor an X display could be reached", oneUnless<&RunOutcome::displayReached>},
        {"1", "a single text could not be put on the clipboard", oneUnless<&RunOutcome::textReachedClipboard>},
        {"1", "nothing could keep the text after the end", oneUnless<&RunOutcome::clipboardKept>},
        {"1", "the list window's module is missing", oneUnless<&RunOutcome::windowShown>},
        {"128+N", "ended by signal N (SIGINT, SIGTERM or SIGHUP)", signalStatus},
    };
    return reasons;
}

int exitStatusFor(const RunOutcome& outcome) {
    for (const ExitReason& reason : exitReasons())
        if (const int status = reason.statusFor(outcome)) return status;
    return 0;
}

}  // namespace dulmo
