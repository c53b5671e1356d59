#include "platform/ExitStatus.h"

namespace dulmo {

const std::vector<ExitReason>& exitReasons() {
    static const std::vector<ExitReason> reasons = {
        {1, "neither a Wayland compositor nor an X display could be reached", &RunOutcome::displayReached},
        {1, "a single text could not be put on the clipboard", &RunOutcome::textReachedClipboard},
        {1, "nothing could keep the text after the end", &RunOutcome::clipboardKept},
        {1, "the list window's module is missing", &RunOutcome::windowShown},
    };
    return reasons;
}

int exitStatusFor(const RunOutcome& outcome) {
    for (const ExitReason& reason : exitReasons())
        if (!(outcome.*reason.failedWhenFalse)) return reason.status;
    return 0;
}

}  // namespace dulmo
