#pragma once
// What the list window module gets from the X11 backend to keep the
// clipboard served from its own (Qt's) event loop: our connection's
// descriptor to watch, a call that handles what has arrived there without
// blocking, a watch on the window for its destruction by another client,
// and the hand-over of the text while the window is still shown.

#include <functional>

#include "platform/posix/SignalWatch.h"
#include "platform/posix/ModuleContract.h"
#include "platform/x11/clipboard/SelectionOwner.h"
#include "platform/x11/clipboard/XConnection.h"

namespace dulmo::x11 {

class ClipboardHost : public dulmo::qt::WindowHost {
public:
    // `beforeClose` runs when the window is about to close, still shown.
    ClipboardHost(XConnection& x, SelectionOwner& owner, posix::SignalWatch& signals,
                  std::function<void()> beforeClose)
        : x_(x), owner_(owner), signals_(signals), beforeClose_(std::move(beforeClose)) {}

    // Qt's window and our clipboard owner must be on the same X display.
    const char* qtPlatformName() override { return "xcb"; }
    int clipboardConnectionDescriptor() override { return x_.descriptor(); }
    void processClipboardEvents() override;
    bool connectionLost() override { return x_.lost(); }
    void watchWindow(unsigned long long nativeId) override;
    bool windowDestroyed() override { return windowDestroyed_; }
    void windowClosing() override { beforeClose_(); }
    int endRequestDescriptor() override { return signals_.watch(); }
    bool endRequested() override { return signals_.endingSignal() != 0; }
    [[noreturn]] void displayGone() override;

private:
    bool isWatchedWindowsEnd(const xcb_generic_event_t& event) const;

    XConnection& x_;
    SelectionOwner& owner_;
    posix::SignalWatch& signals_;
    std::function<void()> beforeClose_;
    xcb_window_t watched_ = XCB_WINDOW_NONE;
    bool windowDestroyed_ = false;
};

}  // namespace dulmo::x11
