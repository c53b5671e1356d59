#pragma once
// Qt's own messages, kept from standard error while the list window runs:
// a user can act on none of them (a missing XDG_RUNTIME_DIR, a font Qt
// falls back from, ...). The program speaks for itself, one line per
// failure: when Qt's connection to the display breaks, the host says so in
// its line and ends the process (WindowHost::displayGone); a fatal message
// of Qt's is told as the list window's failure before Qt aborts.

#include "platform/posix/ModuleContract.h"

namespace dulmo::qt {

class ToolkitMessages {
public:
    // Filters from now until destroyed; before QApplication exists, so that
    // what Qt says while it starts is filtered too.
    explicit ToolkitMessages(WindowHost& host);
    ~ToolkitMessages();
    ToolkitMessages(const ToolkitMessages&) = delete;
    ToolkitMessages& operator=(const ToolkitMessages&) = delete;
};

}  // namespace dulmo::qt
