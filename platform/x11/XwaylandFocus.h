#pragma once
// What the X11 path does differently when the X server is Xwayland, a
// Wayland compositor's X server.
//
// wlroots compositors (sway and others) and kwin carry an X11 client's
// clipboard over to Wayland applications only while an X11 window has
// keyboard focus: the compositor looks when the owner changes (kwin) or when
// the owner's TARGETS reach it (wlroots), and ignores the owner otherwise.
// A one-shot run takes the clipboard before its window exists, and the
// keeper that serves the text afterwards has no window at all. So under
// Xwayland the one-shot window waits for focus, the clipboard is taken again
// then with a fresh time, the compositor's look at our TARGETS is awaited,
// and the keeper takes over while the window still has focus. All of it is
// bounded: a compositor that never focuses us costs that bound, no more.

#include <xcb/xcb.h>

#include "platform/x11/PlainWindow.h"
#include "platform/x11/clipboard/SelectionOwner.h"
#include "platform/x11/clipboard/XConnection.h"

namespace dulmo::x11 {

// Whether the server is Xwayland: it has the XWAYLAND extension (Xwayland
// 23.1 and later), or, before that, its RandR outputs are named XWAYLAND0,
// XWAYLAND1, ... The questions go out at once and their answers are taken in
// whenever they have arrived, between the run's other round trips, so that
// on a plain X server the verdict is known without waiting for it.
class XwaylandDetection {
public:
    // Sends the first questions.
    void begin(XConnection& x);
    // Takes in the answers that have arrived and sends the next question;
    // never waits.
    void advance() { step(false); }
    // The verdict, waiting for the answers still missing. False when begin()
    // was never called.
    bool isXwayland() {
        step(true);
        return xwayland_;
    }

private:
    enum class Stage { NotAsked, Extensions, Resources, Output, Known };
    void step(bool wait);
    // The reply to request `sequence` once it is there (waiting when
    // `wait`), or null; `answered` tells whether it came (a failed request
    // answers with no reply).
    void* reply(unsigned int sequence, bool wait, bool& answered);

    XConnection* x_ = nullptr;
    Stage stage_ = Stage::NotAsked;
    unsigned int pending_ = 0;
    bool xwayland_ = false;
};

// How long a one-shot run under Xwayland waits, from its first paint, for
// focus and then for the compositor's look at what it offers. The
// compositors here focus a new window within 1 to 25 ms.
inline constexpr auto xwaylandFocusLimit = std::chrono::milliseconds(200);

// Serves the clipboard until `window` has keyboard focus or `until` passes;
// true when it has focus.
bool waitForFocus(XConnection& x, SelectionOwner& owner, PlainWindow& window, Clock::time_point until);

// Serves the clipboard until a request for our TARGETS has been answered
// (the compositor has looked at the new owner) or `until` passes.
bool waitForTargetsRequest(XConnection& x, SelectionOwner& owner, Clock::time_point until);

}  // namespace dulmo::x11
