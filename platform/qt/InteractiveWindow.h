#pragma once
// The interface between the X11 backend and the interactive window module
// (dulmo-qt.so, built with Qt 6 Widgets). The X11 backend loads the module
// with dlopen only when a window must stay open or an error box must be
// shown, so the runs that close at their first paint never load Qt.
//
// The module builds the real window from the form's model (its list with the
// items, the menu bar, the list's shortcut menu), runs Qt's event loop on
// the xcb platform and returns when the form has closed. The program's
// executable exports its symbols, so the module calls the model directly.

class TApplication;
class TForm;

namespace dulmo::qt {

// What the X11 backend lends the module while its loop runs: the clipboard
// owner lives on its own xcb connection, which Qt's loop must keep serving
// on the same thread.
class InteractiveHost {
public:
    virtual ~InteractiveHost() = default;
    // The descriptor of the clipboard's X connection, to watch for input.
    virtual int clipboardConnectionDescriptor() = 0;
    // Handles every event already received on that connection, without
    // blocking. Call when the descriptor is readable and before the loop
    // blocks (events read into xcb's buffer do not wake a watcher).
    virtual void processClipboardEvents() = 0;
    // True once the X connection is gone: the window must close.
    virtual bool connectionLost() = 0;
};

}  // namespace dulmo::qt

// The module's one exported function. Shows the queued error messages
// (app.TakePendingErrors()) in error boxes, then the window, and delivers
// events through app.Dispatch() until `form` is closed. Returns 0, or
// non-zero when the window could not be created at all.
extern "C" int dulmo_run_interactive_window(TApplication& app, TForm& form, dulmo::qt::InteractiveHost& host);
using DulmoRunInteractiveWindow = int (*)(TApplication&, TForm&, dulmo::qt::InteractiveHost&);
inline constexpr const char* DulmoInteractiveWindowSymbol = "dulmo_run_interactive_window";
inline constexpr const char* DulmoInteractiveWindowModule = "dulmo-qt.so";
