/*
 * Passes text to the native clipboard and turns a refusal into EClipboardException.
 */
#include "platform/Clipboard.h"

#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/Messages.h"

void TClipboard::SetAsText(std::string_view text) {
    if (!Application->Native().setClipboardText(text)) throw EClipboardException(SCannotOpenClipboard);
}

TClipboard* Clipboard() {
    // Built at the first call; callers must not delete it.
    static TClipboard clipboard;
    return &clipboard;
}
