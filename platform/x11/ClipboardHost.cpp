#include "platform/x11/ClipboardHost.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ExitStatus.h"

#include "platform/Messages.h"
#include "platform/x11/clipboard/Serving.h"

namespace dulmo::x11 {

void ClipboardHost::processClipboardEvents() {
    while (serve(x_, owner_, Clock::now(), [this](const xcb_generic_event_t& event) { return isWatchedWindowsEnd(event); },
                 always))
        windowDestroyed_ = true;
}

void ClipboardHost::watchWindow(unsigned long long nativeId) {
    // Each client selects its own events on a window: selecting
    // StructureNotify on Qt's window from our connection changes nothing
    // for Qt, and brings us its DestroyNotify.
    watched_ = static_cast<xcb_window_t>(nativeId);
    const uint32_t mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_change_window_attributes(x_.raw(), watched_, XCB_CW_EVENT_MASK, mask);
    x_.flush();
}

bool ClipboardHost::isWatchedWindowsEnd(const xcb_generic_event_t& event) const {
    // Only the window as it is now: Qt may replace its native window, and
    // the notice of the old one's end arrives after the new one exists.
    return eventType(event) == XCB_DESTROY_NOTIFY &&
           reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == watched_;
}

void ClipboardHost::displayGone() {
    // Qt's connection and ours end with the same server: whatever we held
    // is gone with it, and there is nothing to hand off or to tidy up on
    // the display. Ended here, before Qt's teardown talks to a dead server.
    std::fprintf(stderr, "%s\n", messages::connectionLost(owner_.owns()).c_str());
    std::fflush(stderr);
    RunOutcome outcome;
    outcome.clipboardKept = false;
    std::_Exit(exitStatusFor(outcome));
}

}  // namespace dulmo::x11
