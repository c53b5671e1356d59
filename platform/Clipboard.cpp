#include "Clipboard.h"

#include "Application.h"
#include "Exception.h"
#include "Messages.h"

void TClipboard::SetAsText(const std::string& text) {
    if (!Application->Native().setClipboardText(text)) throw EClipboardException(SCannotOpenClipboard);
}

TClipboard* Clipboard() {
    static TClipboard clipboard;
    return &clipboard;
}
