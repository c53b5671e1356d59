#pragma once
// Hands the clipboard's text to a running clipboard manager, by the
// freedesktop ClipboardManager protocol: convert CLIPBOARD_MANAGER to
// SAVE_TARGETS, keep answering the manager's requests for the text, and wait
// (bounded) for its SelectionNotify. A manager of the window manager's own
// client is not asked: it is not trusted to keep anything.

#include <optional>

#include "platform/x11/clipboard/SelectionOwner.h"
#include "platform/x11/clipboard/XConnection.h"

namespace dulmo::x11 {

enum class ManagerAnswer {
    Absent,   // no clipboard manager runs, or none to trust
    Saved,    // the manager has taken the text
    Refused,  // it said no, did not answer in time, or the server went away
};

// Who would keep the clipboard after us: the owner of CLIPBOARD_MANAGER, if
// it is to be trusted. The questions are sent at construction and their
// replies read only at answer(), so that they ride on a round trip made
// meanwhile (the one-shot run asks with its take of the clipboard, whose
// replies precede its window's Expose): when no manager runs, its exit
// then costs no round trip of its own.
class ManagerQuestion {
public:
    explicit ManagerQuestion(XConnection& x);
    ~ManagerQuestion();
    ManagerQuestion(const ManagerQuestion&) = delete;
    ManagerQuestion& operator=(const ManagerQuestion&) = delete;

    // The manager's window, or none; waits for the replies if they have not
    // arrived yet. The same answer every time.
    xcb_window_t answer();

private:
    XConnection& x_;
    xcb_get_selection_owner_cookie_t ownerCookie_;
    xcb_get_property_cookie_t checkCookie_;
    std::optional<xcb_window_t> answer_;
};

// Asks `question`, or, without one, asks now.
ManagerAnswer handOffToClipboardManager(XConnection& x, SelectionOwner& owner, ManagerQuestion* question = nullptr);

}  // namespace dulmo::x11
