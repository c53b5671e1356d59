/*
 * Turns the failure switches a test sets into failing clipboard calls, and records what a run did
 * so that the test can check it afterwards.
 */
#include "MemoryPlatform.h"

#include "platform/Application.h"

bool MemoryPlatform::setClipboardText(std::string_view text) {
    if (clipboardFails) return false;
    clipboard = std::string(text);
    return true;
}

void MemoryPlatform::runEventLoop(TApplication& app, TForm& form) {
    // Errors queued before the loop, such as while the form was created, are recorded ahead of
    // those the paint adds.
    for (std::string& message : app.TakePendingErrors()) errorBoxes.push_back(std::move(message));
    ++paints;
    app.Dispatch([&] { form.Paint(); });
    for (std::string& message : app.TakePendingErrors()) errorBoxes.push_back(std::move(message));
    // A form that closed itself while painting leaves closedByUser false.
    if (!form.Closed()) {
        closedByUser = true;
        form.Close();
    }
}

bool MemoryPlatform::keepClipboardAfterExit(std::string& diagnosis) {
    if (keepFails) diagnosis = "nothing took the clipboard";
    return !keepFails;
}

// Programs built for the tests run on the memory platform unless a test
// installs another.
std::unique_ptr<NativePlatform> openNativePlatform(std::string&) { return std::make_unique<MemoryPlatform>(); }
