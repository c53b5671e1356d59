/*
 * Tells whether the X server is Xwayland, and supplies the bounded waits and the ownership check
 * used when it is. Detection settles at once from the connection's setup, or else by one extension
 * question whose reply is polled or awaited later. Both waits run inside serve(), so that the
 * clipboard is still answered meanwhile, and end early once their own condition is met. The
 * refusal check compares the client that owns CLIPBOARD with the one behind the window manager's
 * check window.
 */
#include "platform/x11/XwaylandFocus.h"

#include "platform/x11/clipboard/XcbLibrary.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/x11/clipboard/Serving.h"

namespace dulmo::x11 {

namespace {

constexpr std::string_view xwaylandExtension = "XWAYLAND";
bool isXwaylandRelease(const xcb_setup_t& setup) {
    const std::string_view vendor(xcb_setup_vendor(&setup), static_cast<std::size_t>(xcb_setup_vendor_length(&setup)));
    return isXwaylandOnlyRelease(vendor, setup.release_number);
}

}  // namespace

void XwaylandDetection::begin(XConnection& x) {
    x_ = &x;
    if (isXwaylandRelease(*xcb_get_setup(x.raw()))) {
        xwayland_ = true;
        return;
    }
    question_ = xcb_query_extension(x.raw(), xwaylandExtension.size(), xwaylandExtension.data()).sequence;
    asked_ = true;
    // Pushes the question out now, so that its answer can arrive while the run does other work.
    x.flush();
}

void XwaylandDetection::step(bool wait) {
    // xcb hands out a reply only once, so later calls stop here and keep the verdict already
    // found.
    if (!asked_) return;
    xcb_connection_t* c = x_->raw();
    void* answer = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (wait)
        answer = xcb_wait_for_reply(c, question_, &error);
    else if (!xcb_poll_for_reply(c, question_, &answer, &error))
        return;
    asked_ = false;
    std::unique_ptr<void, FreeDeleter> reply(answer);
    std::free(error);
    // No reply, from an error or a lost connection, counts as not Xwayland.
    xwayland_ = reply && static_cast<xcb_query_extension_reply_t*>(reply.get())->present;
}

bool waitForFocus(XConnection& x, SelectionOwner& owner, PlainWindow& window, Clock::time_point until) {
    for (;;) {
        // Each round ends at the limit or 300 ms from its start, whichever is earlier: with a
        // limit one second away, a window that gets no focus is mapped again after about 300, 600
        // and 900 ms.
        const auto mapAgainAt = Clock::now() + xwaylandMapAgainAfter;
        serve(
            x, owner, std::min(until, mapAgainAt),
            [&](const xcb_generic_event_t& event) {
                window.noteFocus(event);
                return false;
            },
            [&] { return !window.focused(); });
        if (window.focused() || x.lost() || Clock::now() >= until) break;
        window.mapAgain();
    }
    return window.focused();
}

bool waitForTargetsRequest(XConnection& x, SelectionOwner& owner, Clock::time_point until) {
    bool asked = false;
    serve(
        x, owner, until,
        [&](const xcb_generic_event_t& event) {
            if (eventType(event) == XCB_SELECTION_REQUEST) {
                const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(event);
                // Only a request for this take counts. The compositor's request
                // for an earlier take of ours (one its own take of the
                // clipboard came between, as wlroots' does when it focuses an
                // X11 window) reaches us after we took it again: it is refused,
                // and the compositor takes nothing from it.
                asked = asked || (request.owner == owner.window() && request.target == x.atoms().TARGETS &&
                                  owner.isForCurrentOwnership(request.time));
            }
            return false;
        },
        [&] { return !asked && owner.owns(); });
    // The clipboard can be lost after the request was seen, so ownership is checked once more.
    return asked && owner.owns();
}

bool sameClient(const XConnection& x, xcb_window_t a, xcb_window_t b) {
    // The bits outside the mask name the client: with mask 0x1fffff, 0x400001 and 0x400007 match,
    // 0x600001 does not.
    const uint32_t clientBits = ~xcb_get_setup(x.raw())->resource_id_mask;
    return (a & clientBits) == (b & clientBits);
}

xcb_get_property_cookie_t askWindowManagerCheckWindow(XConnection& x) {
    return xcb_get_property(x.raw(), 0, x.screen().root, x.atoms().NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 0, 1);
}

xcb_window_t windowManagerCheckWindow(XConnection& x, xcb_get_property_cookie_t cookie) {
    std::unique_ptr<xcb_get_property_reply_t, FreeDeleter> check(xcb_get_property_reply(x.raw(), cookie, nullptr));
    // A property that does not exist comes back with type None and is turned away here too.
    if (!check || check->type != XCB_ATOM_WINDOW || check->format != 32 ||
        xcb_get_property_value_length(check.get()) != 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(check.get()));
}

bool clipboardRefusedByCompositor(XConnection& x) {
    xcb_connection_t* c = x.raw();
    // Both questions go out before either reply is awaited, so the check costs one round trip.
    const auto ownerCookie = xcb_get_selection_owner(c, x.atoms().CLIPBOARD);
    const auto checkCookie = askWindowManagerCheckWindow(x);
    std::unique_ptr<xcb_get_selection_owner_reply_t, FreeDeleter> owner(
        xcb_get_selection_owner_reply(c, ownerCookie, nullptr));
    const xcb_window_t windowManager = windowManagerCheckWindow(x, checkCookie);
    // An unanswered question about the owner is not taken for a refusal.
    if (!owner) return false;
    return owner->owner == XCB_WINDOW_NONE ||
           (windowManager != XCB_WINDOW_NONE && sameClient(x, owner->owner, windowManager));
}

}  // namespace dulmo::x11
