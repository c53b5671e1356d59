#include "platform/x11/XwaylandFocus.h"

#include <xcb/randr.h>
#include <xcb/xcbext.h>

#include <cstring>
#include <string_view>

#include "platform/x11/clipboard/Serving.h"

namespace dulmo::x11 {

namespace {

constexpr std::string_view xwaylandExtension = "XWAYLAND";
// Xwayland before 23.1 names its outputs XWAYLAND<number>.
constexpr std::string_view xwaylandOutputPrefix = "XWAYLAND";

}  // namespace

void XwaylandDetection::begin(XConnection& x) {
    x_ = &x;
    xcb_connection_t* c = x.raw();
    // RandR's QueryExtension first: its answer is in once the XWAYLAND one is.
    xcb_prefetch_extension_data(c, &xcb_randr_id);
    pending_ = xcb_query_extension(c, xwaylandExtension.size(), xwaylandExtension.data()).sequence;
    stage_ = Stage::Extensions;
    x.flush();
}

void* XwaylandDetection::reply(unsigned int sequence, bool wait, bool& answered) {
    xcb_connection_t* c = x_->raw();
    void* answer = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (wait) {
        answer = xcb_wait_for_reply(c, sequence, &error);
        answered = true;
    } else {
        answered = xcb_poll_for_reply(c, sequence, &answer, &error) != 0;
    }
    std::free(error);
    return answer;
}

void XwaylandDetection::step(bool wait) {
    while (stage_ == Stage::Extensions || stage_ == Stage::Resources || stage_ == Stage::Output) {
        bool answered = false;
        std::unique_ptr<void, FreeDeleter> answer(reply(pending_, wait, answered));
        if (!answered) return;
        xcb_connection_t* c = x_->raw();
        const Stage stage = stage_;
        // A question left unanswered (an error) means a plain server.
        stage_ = Stage::Known;
        if (!answer) return;
        if (stage == Stage::Extensions) {
            if (static_cast<xcb_query_extension_reply_t*>(answer.get())->present) {
                xwayland_ = true;
                return;
            }
            // Answered already: it was asked before the XWAYLAND question.
            const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
            if (!randr || !randr->present) return;
            pending_ = xcb_randr_get_screen_resources_current(c, x_->screen().root).sequence;
            stage_ = Stage::Resources;
        } else if (stage == Stage::Resources) {
            auto* resources = static_cast<xcb_randr_get_screen_resources_current_reply_t*>(answer.get());
            if (xcb_randr_get_screen_resources_current_outputs_length(resources) == 0) return;
            const xcb_randr_output_t first = xcb_randr_get_screen_resources_current_outputs(resources)[0];
            pending_ = xcb_randr_get_output_info(c, first, resources->config_timestamp).sequence;
            stage_ = Stage::Output;
        } else {
            auto* output = static_cast<xcb_randr_get_output_info_reply_t*>(answer.get());
            const std::string_view name(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(output)),
                                        static_cast<std::size_t>(xcb_randr_get_output_info_name_length(output)));
            xwayland_ = name.starts_with(xwaylandOutputPrefix);
            return;
        }
        x_->flush();
    }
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
