#include "ClipboardText.h"

#include <cstring>

namespace {

// Another program may hold the clipboard for a moment (a clipboard viewer
// reading the new content, Wine's bridge to X11 answering a request), so a
// few tries over about a tenth of a second. A program that keeps it open
// longer makes the copy fail.
constexpr int openAttempts = 10;
constexpr DWORD pauseBetweenAttempts = 10;  // milliseconds

bool openClipboard(HWND owner) {
    for (int attempt = 0; attempt < openAttempts; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(pauseBetweenAttempts);
    }
    return false;
}

// Movable global memory, as SetClipboardData requires; the clipboard owns it
// once it is set.
HGLOBAL copyToGlobalMemory(const std::string& text) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!memory) return nullptr;
    auto* bytes = static_cast<char*>(GlobalLock(memory));
    if (!bytes) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = '\0';
    GlobalUnlock(memory);
    return memory;
}

}  // namespace

bool PutClipboardText(HWND owner, const std::string& text) {
    // The memory comes first: if it cannot be had, the clipboard is never
    // emptied, so it is never left half written.
    HGLOBAL memory = copyToGlobalMemory(text);
    if (!memory) return false;
    if (!openClipboard(owner)) {
        GlobalFree(memory);
        return false;
    }
    bool stored = EmptyClipboard() && SetClipboardData(CF_TEXT, memory) != nullptr;
    CloseClipboard();
    if (!stored) GlobalFree(memory);
    return stored;
}
