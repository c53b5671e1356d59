#pragma once
// The seam between the portable class library and one native system.
//
// The model objects (TApplication, TForm, TListBox, TClipboard, ...) are plain
// data and know nothing about X11, Qt or Win32. Everything that needs the real
// system goes through one NativePlatform, opened once by TApplication. Each
// platform provides openNativePlatform() in its own folder, chosen in CMake.

#include <memory>
#include <string>
#include <string_view>

class TApplication;
class TForm;

class NativePlatform {
public:
    virtual ~NativePlatform() = default;

    // Replaces the clipboard's whole content by `text`, byte for byte; the
    // platform keeps a copy of its own if it needs one.
    // Returns false when the clipboard cannot be taken; the caller raises the
    // clipboard error. A copy made by another program at the same moment,
    // and found newer, is left in place: no failure.
    virtual bool setClipboardText(std::string_view text) = 0;

    // Shows the application's main form and delivers its events (paint,
    // double-click, menu commands, close box) until the form is closed.
    // Handlers run through app.Dispatch(), which catches what they raise and
    // queues the message. The loop shows every queued message in the standard
    // error box (titled app.Title()): those queued during creation before the
    // window appears, the others right after the handler that raised them.
    virtual void runEventLoop(TApplication& app, TForm& mainForm) = 0;

    // Called once at the end of the run. While the process still owns the
    // clipboard, hands its text to something that outlives the process.
    // Returns false, with a one-line diagnosis, when nothing could take it.
    virtual bool keepClipboardAfterExit(std::string& diagnosis) = 0;

    // The signal (SIGINT, SIGTERM, SIGHUP) that asked the run to end, 0 when
    // none did. The event loop ends at such a signal as at a close, and the
    // text is handed off as after one; the process then ends by it.
    virtual int endingSignal() { return 0; }

    // True once keepClipboardAfterExit() has left the text to a process
    // that goes on in this one's memory after it ends: the platform is then
    // that process's, and this one ends without destroying it.
    virtual bool servedOnAfterExit() const { return false; }
};

// Reaches the display and returns the platform that speaks to it. On failure
// returns null and fills `diagnosis` with one line that names what was tried
// (for X11: the DISPLAY value) and what to check. Defined by the platform
// backend linked into the program (on Linux, by the choice between its two).
std::unique_ptr<NativePlatform> openNativePlatform(std::string& diagnosis);
