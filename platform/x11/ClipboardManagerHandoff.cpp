#include "ClipboardManagerHandoff.h"

#include "Serving.h"

namespace {

// Peers wait between one and five seconds for a manager.
constexpr auto managerAnswerLimit = std::chrono::seconds(2);

bool ManagerRuns(XConnection& x) {
    xcb_connection_t* c = x.raw();
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, x.atoms().CLIPBOARD_MANAGER), nullptr);
    const bool runs = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return runs;
}

bool IsManagerReply(const XConnection& x, const SelectionOwner& owner, const xcb_generic_event_t& event) {
    if (EventType(event) != XCB_SELECTION_NOTIFY) return false;
    const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
    return notify.requestor == owner.window() && notify.selection == x.atoms().CLIPBOARD_MANAGER;
}

// Serves until `until`, or until `done` says so for an event; returns that event.
template <class Done>
XEvent ServeUntil(XConnection& x, SelectionOwner& owner, Clock::time_point until, Done done) {
    while (Clock::now() < until && !x.lost()) {
        XEvent event = x.nextEvent(std::min(until, owner.nextDeadline()));
        owner.dropExpiredTransfers();
        if (!event) continue;
        if (done(*event)) return event;
        owner.handle(*event);
    }
    return nullptr;
}

}  // namespace

ManagerAnswer HandOffToClipboardManager(XConnection& x, SelectionOwner& owner) {
    if (!ManagerRuns(x)) return ManagerAnswer::Absent;
    const Atoms& atoms = x.atoms();
    xcb_convert_selection(x.raw(), owner.window(), atoms.CLIPBOARD_MANAGER, atoms.SAVE_TARGETS, atoms.DULMO_SAVE,
                          owner.ownershipTime());
    XEvent reply = ServeUntil(x, owner, Clock::now() + managerAnswerLimit,
                              [&](const xcb_generic_event_t& event) { return IsManagerReply(x, owner, event); });
    if (!reply) return ManagerAnswer::Refused;
    const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(*reply);
    if (notify.property == XCB_ATOM_NONE) return ManagerAnswer::Refused;
    // Pieces of a large text may still be on their way to the manager.
    FinishTransfers(x, owner);
    return ManagerAnswer::Saved;
}
