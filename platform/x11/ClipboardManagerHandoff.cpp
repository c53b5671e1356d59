#include "platform/x11/ClipboardManagerHandoff.h"

#include "platform/x11/XwaylandFocus.h"
#include "platform/x11/clipboard/Serving.h"

namespace dulmo::x11 {

namespace {

// Peers wait between one and five seconds for a manager.
constexpr auto managerAnswerLimit = std::chrono::seconds(2);
// A manager that has fetched what it wanted answers at once (xfsettingsd
// here: 0.1 to 0.2 ms after its last request, on a machine busy with other
// builds). One that stays silent after its requests (xfce4-clipman does, on
// every run) is given up this long after the last of them instead of after
// the whole limit: over a thousand times what a working manager needs, so a
// busy machine's scheduling does not make us give up on one, and a run
// beside a silent one ends after 0.3 s instead of 2 s.
constexpr auto managerSilenceLimit = std::chrono::milliseconds(300);

bool isManagerReply(const XConnection& x, const SelectionOwner& owner, const xcb_generic_event_t& event) {
    if (eventType(event) != XCB_SELECTION_NOTIFY) return false;
    const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
    return notify.requestor == owner.window() && notify.selection == x.atoms().CLIPBOARD_MANAGER;
}

// A request of the manager's client for the clipboard, or its taking of a
// piece of an INCR transfer: it is still at work.
bool isManagerAtWork(const XConnection& x, xcb_window_t manager, const xcb_generic_event_t& event) {
    switch (eventType(event)) {
        case XCB_SELECTION_REQUEST:
            return sameClient(x, reinterpret_cast<const xcb_selection_request_event_t&>(event).requestor, manager);
        case XCB_PROPERTY_NOTIFY:
            return sameClient(x, reinterpret_cast<const xcb_property_notify_event_t&>(event).window, manager);
        default:
            return false;
    }
}

}  // namespace

ManagerQuestion::ManagerQuestion(XConnection& x)
    : x_(x),
      ownerCookie_(xcb_get_selection_owner(x.raw(), x.atoms().CLIPBOARD_MANAGER)),
      checkCookie_(askWindowManagerCheckWindow(x)) {}

ManagerQuestion::~ManagerQuestion() {
    if (answer_) return;
    xcb_discard_reply(x_.raw(), ownerCookie_.sequence);
    xcb_discard_reply(x_.raw(), checkCookie_.sequence);
}

// None when no manager runs, or when it is a window of the window manager's
// own client (the window of _NET_SUPPORTING_WM_CHECK): wlroots' X11 window
// manager owns CLIPBOARD_MANAGER and answers SAVE_TARGETS with success at
// once without keeping anything, or, before Xwayland has a seat, never
// answers.
xcb_window_t ManagerQuestion::answer() {
    if (answer_) return *answer_;
    std::unique_ptr<xcb_get_selection_owner_reply_t, FreeDeleter> owner(
        xcb_get_selection_owner_reply(x_.raw(), ownerCookie_, nullptr));
    const xcb_window_t windowManager = windowManagerCheckWindow(x_, checkCookie_);
    answer_ = XCB_WINDOW_NONE;
    if (owner && owner->owner != XCB_WINDOW_NONE &&
        !(windowManager != XCB_WINDOW_NONE && sameClient(x_, windowManager, owner->owner)))
        answer_ = owner->owner;
    return *answer_;
}

ManagerAnswer handOffToClipboardManager(XConnection& x, SelectionOwner& owner, ManagerQuestion* question) {
    std::optional<ManagerQuestion> askedNow;
    if (!question) question = &askedNow.emplace(x);
    const xcb_window_t manager = question->answer();
    if (manager == XCB_WINDOW_NONE) return ManagerAnswer::Absent;
    const Atoms& atoms = x.atoms();
    xcb_convert_selection(x.raw(), owner.window(), atoms.CLIPBOARD_MANAGER, atoms.SAVE_TARGETS, atoms.DULMO_SAVE,
                          owner.ownershipTime());
    const auto limit = Clock::now() + managerAnswerLimit;
    auto until = limit;
    for (;;) {
        // Once another client's copy is the clipboard's, the manager saves
        // that one: there is nothing of ours left to wait for.
        EventPointer event = serve(x, owner, until, [&](const xcb_generic_event_t& e) {
            return isManagerReply(x, owner, e) || isManagerAtWork(x, manager, e);
        }, [&] { return owner.owns(); });
        if (!event) return ManagerAnswer::Refused;
        if (isManagerReply(x, owner, *event)) {
            const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(*event);
            if (notify.property == XCB_ATOM_NONE) return ManagerAnswer::Refused;
            // Pieces of a large text may still be on their way to the manager.
            posix::finishTransfers(ServedClipboard{x, owner});
            return ManagerAnswer::Saved;
        }
        owner.handle(*event);
        until = std::min(limit, Clock::now() + managerSilenceLimit);
    }
}

}  // namespace dulmo::x11
