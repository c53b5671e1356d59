#include "platform/x11/ClipboardManagerHandoff.h"

#include "platform/x11/clipboard/Serving.h"

namespace dulmo::x11 {

namespace {

// Peers wait between one and five seconds for a manager.
constexpr auto managerAnswerLimit = std::chrono::seconds(2);

bool managerRuns(XConnection& x) {
    xcb_connection_t* c = x.raw();
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, x.atoms().CLIPBOARD_MANAGER), nullptr);
    const bool runs = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return runs;
}

bool isManagerReply(const XConnection& x, const SelectionOwner& owner, const xcb_generic_event_t& event) {
    if (eventType(event) != XCB_SELECTION_NOTIFY) return false;
    const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
    return notify.requestor == owner.window() && notify.selection == x.atoms().CLIPBOARD_MANAGER;
}

}  // namespace

ManagerAnswer handOffToClipboardManager(XConnection& x, SelectionOwner& owner) {
    if (!managerRuns(x)) return ManagerAnswer::Absent;
    const Atoms& atoms = x.atoms();
    xcb_convert_selection(x.raw(), owner.window(), atoms.CLIPBOARD_MANAGER, atoms.SAVE_TARGETS, atoms.DULMO_SAVE,
                          owner.ownershipTime());
    EventPointer reply = serve(x, owner, Clock::now() + managerAnswerLimit,
                               [&](const xcb_generic_event_t& event) { return isManagerReply(x, owner, event); }, always);
    if (!reply) return ManagerAnswer::Refused;
    const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(*reply);
    if (notify.property == XCB_ATOM_NONE) return ManagerAnswer::Refused;
    // Pieces of a large text may still be on their way to the manager.
    finishTransfers(x, owner);
    return ManagerAnswer::Saved;
}

}  // namespace dulmo::x11
