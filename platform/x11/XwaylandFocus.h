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

#include "platform/x11/clipboard/XcbLibrary.h"

#include <cstdint>
#include <string_view>

#include "platform/x11/PlainWindow.h"
#include "platform/x11/clipboard/SelectionOwner.h"
#include "platform/x11/clipboard/XConnection.h"

namespace dulmo::x11 {

// Whether the server is Xwayland: it has the XWAYLAND extension (Xwayland
// 23.1 and later), or it is X.Org's server at release 22.1 up to 23.0, which
// only Xwayland has reached (Xorg, Xvfb and Xephyr stay at 21.1). The
// release is in the connection's setup; the extension's question goes out
// at once and its answer is taken in with the run's next round trip, so on a
// plain X server the verdict costs no wait.
// The release rule on its own: X.Org's vendor string, release 22.0.0 up to
// (not including) 23.1.0, as X.Org writes it (22.1.9 is 12201009).
constexpr bool isXwaylandOnlyRelease(std::string_view vendor, uint32_t release) {
    return vendor == "The X.Org Foundation" && release >= 12200000 && release < 12301000;
}

class XwaylandDetection {
public:
    // Looks at the setup and sends the question.
    void begin(XConnection& x);
    // Takes in the answer if it has arrived; never waits.
    void advance() { step(false); }
    // The verdict, waiting for the answer if it is still missing. False
    // when begin() was never called.
    bool isXwayland() {
        step(true);
        return xwayland_;
    }

private:
    void step(bool wait);

    XConnection* x_ = nullptr;
    bool asked_ = false;
    unsigned int question_ = 0;
    bool xwayland_ = false;
};

// How long a one-shot run under Xwayland waits, from its first paint, for
// focus. The compositors here focus a new window within 1 to 25 ms when
// idle; on a busy machine sway took 100 to 170 ms in one run of a hundred,
// and more than 200 ms in Debian 13's sway, and then the Wayland side never
// got the text. Only a compositor that never focuses the window costs the
// whole bound.
inline constexpr auto xwaylandFocusLimit = std::chrono::seconds(1);
// Under load sway (1.10) can lose a new X11 window: Xwayland has mapped it,
// the compositor never manages it, and no focus comes however long the run
// waits. Mapping it again makes the compositor manage it as a new window. A
// window without focus this long after its paint is mapped again, until the
// limit above.
inline constexpr auto xwaylandMapAgainAfter = std::chrono::milliseconds(300);
// Once the window has focus, how long the compositor may take to accept our
// clipboard: kwin refuses it, and puts its own back, while it does not yet
// count our window as active, which on a busy machine outlasted 200 ms in
// one run of 60. Only a run whose text would otherwise be lost waits that long.
inline constexpr auto xwaylandAcceptLimit = std::chrono::seconds(1);

// Serves the clipboard until `window` has keyboard focus or `until` passes;
// true when it has focus.
bool waitForFocus(XConnection& x, SelectionOwner& owner, PlainWindow& window, Clock::time_point until);

// Serves the clipboard until a request for our TARGETS, made for our latest
// take, has been answered (the compositor has looked at the new owner), the
// clipboard is lost, or `until` passes; true in the first case.
bool waitForTargetsRequest(XConnection& x, SelectionOwner& owner, Clock::time_point until);

// True when CLIPBOARD, lost by us, has no owner or one of the window
// manager's own client (the window of _NET_SUPPORTING_WM_CHECK), under
// Xwayland the compositor's bridge: nobody's newer copy. kwin, refusing an
// owner that came before it counts our window as active, clears CLIPBOARD
// and takes it back with the Wayland side's older content.
bool clipboardRefusedByCompositor(XConnection& x);

// Whether two resource ids were made by one client.
bool sameClient(const XConnection& x, xcb_window_t a, xcb_window_t b);
// The window of _NET_SUPPORTING_WM_CHECK, or none; `cookie` was sent before.
xcb_window_t windowManagerCheckWindow(XConnection& x, xcb_get_property_cookie_t cookie);
xcb_get_property_cookie_t askWindowManagerCheckWindow(XConnection& x);

}  // namespace dulmo::x11
