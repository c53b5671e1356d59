#pragma once
// The contract between a Linux backend (platform/x11, platform/wayland) and
// the list window module (dulmo-qt.so, built with Qt 6 Widgets). This header
// is all the two share; it includes no Qt and no display system.
//
// The backend loads the module with dlopen only when a window must stay
// open or an error box must be shown, so the runs that close at their first
// paint never load Qt. The module builds the real window from the form's
// model (its list with the items, the menu bar, the list's shortcut menu),
// runs Qt's event loop on the Qt platform the backend names, and returns
// when the form has closed. The program's executable exports its symbols,
// so the module calls the model directly.

#include <functional>
#include <string>

class TApplication;
class TForm;

namespace dulmo::qt {

// What the backend lends the module while its loop runs: the clipboard is
// served from the backend's own connection to the display, which Qt's loop
// must keep serving on the same thread.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    // The Qt platform plugin that shares the backend's display ("xcb" for
    // X11, "wayland" for Wayland), so the window and the clipboard live on
    // one display.
    virtual const char* qtPlatformName() = 0;

    // The descriptor of the backend's connection, to watch for input.
    virtual int clipboardConnectionDescriptor() = 0;
    // Handles everything that has arrived on that connection, without
    // blocking. Called when the descriptor is readable and each time the
    // loop is about to block.
    virtual void processClipboardEvents() = 0;
    // True once the connection is gone: the window must close.
    virtual bool connectionLost() = 0;
    // True while answers are still being written outside that connection
    // (Wayland pastes go through pipes that Qt's loop does not watch): the
    // loop then calls processClipboardEvents() again soon.
    virtual bool transfersUnderWay() { return false; }

    // The window's native id (Qt's winId()), given again whenever Qt
    // replaces it. The backend watches it, on its own connection, for an
    // end that Qt itself takes no notice of: another client destroying it.
    virtual void watchWindow(unsigned long long nativeId) = 0;
    // True once that window was destroyed by someone else: the run ends as
    // a close does.
    virtual bool windowDestroyed() = 0;

    // The window is about to close and is still shown (with the focus it
    // had). A backend whose display hands the clipboard on only while one of
    // our windows has focus does that here.
    virtual void windowClosing() {}

    // The toolkit's own clipboard, lent by the module once its application
    // exists: it sets the clipboard from Qt's connection, with the serial of
    // the input that Qt's window received. A backend whose own connection
    // cannot set it while this window is open (Wayland without data-control,
    // where only the focused surface's client may) copies through it.
    virtual void lendToolkitClipboard(std::function<bool(const std::string&)> /*setText*/) {}

    // A descriptor that turns readable when the process is asked to end
    // (SIGINT, SIGTERM, SIGHUP), to watch beside the connection; -1 when
    // the backend watches none. Asked for by the thread whose loop will
    // watch it, as it starts to: until then those signals end the process
    // at once, whatever stage of its start the toolkit is in.
    virtual int endRequestDescriptor() { return -1; }
    // Takes what has arrived there, without blocking; true once the run has
    // been asked to end. It then ends as a close does, and the backend hands
    // the last copy off as after a close.
    virtual bool endRequested() { return false; }

    // The display is gone, found by the backend's connection or by Qt's:
    // nothing can be handed off, and Qt, which cannot end cleanly without
    // its display (its own and Xlib's last words would follow, then its
    // exit), must not go on. The backend says so in its one line and ends
    // the process. A backend that does not returns, and the run ends as
    // the window closes.
    virtual void displayGone() {}
};

}  // namespace dulmo::qt

// The module's one exported function. Shows the queued error messages
// (app.TakePendingErrors()) in error boxes, then the window, and delivers
// events through app.Dispatch() until `form` is closed. Returns 0, or
// non-zero when the window could not be created at all.
extern "C" int dulmo_run_interactive_window(TApplication& app, TForm& form, dulmo::qt::WindowHost& host);
using DulmoRunInteractiveWindow = int (*)(TApplication&, TForm&, dulmo::qt::WindowHost&);
inline constexpr const char* dulmoWindowModuleSymbol = "dulmo_run_interactive_window";
inline constexpr const char* dulmoWindowModuleName = "dulmo-qt.so";
