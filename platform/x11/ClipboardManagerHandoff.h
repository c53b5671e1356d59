#pragma once
// Hands the clipboard's text to a running clipboard manager, by the
// freedesktop ClipboardManager protocol: convert CLIPBOARD_MANAGER to
// SAVE_TARGETS, keep answering the manager's requests for the text, and wait
// (bounded) for its SelectionNotify.

#include "SelectionOwner.h"
#include "XConnection.h"

enum class ManagerAnswer {
    Absent,   // no clipboard manager runs
    Saved,    // the manager has taken the text
    Refused,  // it said no, did not answer in time, or the server went away
};

ManagerAnswer HandOffToClipboardManager(XConnection& x, SelectionOwner& owner);
