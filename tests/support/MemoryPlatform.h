#pragma once
// A native platform without a display, for tests of the class library and
// the main form: the clipboard is a string, the event loop paints once and
// then acts as a user who closes the window.

#include <optional>
#include <string>
#include <vector>

#include "platform/NativePlatform.h"

class MemoryPlatform : public NativePlatform {
public:
    // What the tests set.
    bool clipboardFails = false;
    bool keepFails = false;

    // What the tests read.
    std::optional<std::string> clipboard;
    std::vector<std::string> errorBoxes;
    int paints = 0;
    bool closedByUser = false;

    bool setClipboardText(std::string_view text) override;
    void runEventLoop(TApplication& app, TForm& mainForm) override;
    bool keepClipboardAfterExit(std::string& diagnosis) override;
};
