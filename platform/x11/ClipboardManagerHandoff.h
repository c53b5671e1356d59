#pragma once
// Hands the clipboard's text to a running clipboard manager, by the
// freedesktop ClipboardManager protocol: convert CLIPBOARD_MANAGER to
// SAVE_TARGETS, keep answering the manager's requests for the text, and wait
// (bounded) for its SelectionNotify. A manager of the window manager's own
// client is not asked: it is not trusted to keep anything.

#include "platform/x11/clipboard/SelectionOwner.h"
#include "platform/x11/clipboard/XConnection.h"

namespace dulmo::x11 {

enum class ManagerAnswer {
    Absent,   // no clipboard manager runs, or none to trust
    Saved,    // the manager has taken the text
    Refused,  // it said no, did not answer in time, or the server went away
};

ManagerAnswer handOffToClipboardManager(XConnection& x, SelectionOwner& owner);

}  // namespace dulmo::x11
