#include "platform/x11/XwaylandFocus.h"

#include <xcb/xcbext.h>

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
    x.flush();
}

void XwaylandDetection::step(bool wait) {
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
    xwayland_ = reply && static_cast<xcb_query_extension_reply_t*>(reply.get())->present;
}

bool waitForFocus(XConnection& x, SelectionOwner& owner, PlainWindow& window, Clock::time_point until) {
    serve(
        x, owner, until,
        [&](const xcb_generic_event_t& event) {
            window.noteFocus(event);
            return false;
        },
        [&] { return !window.focused(); });
    return window.focused();
}

bool waitForTargetsRequest(XConnection& x, SelectionOwner& owner, Clock::time_point until) {
    bool asked = false;
    serve(
        x, owner, until,
        [&](const xcb_generic_event_t& event) {
            if (eventType(event) == XCB_SELECTION_REQUEST) {
                const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(event);
                asked = asked || (request.owner == owner.window() && request.target == x.atoms().TARGETS);
            }
            return false;
        },
        [&] { return !asked; });
    return asked;
}

}  // namespace dulmo::x11
