#include "platform/win32/ClipboardText.h"

#include <cstring>

namespace dulmo::win32 {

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

// Movable global memory holding `size` bytes from `data` and then `zeros`
// zero bytes, as SetClipboardData requires; the clipboard owns it once it is
// set.
HGLOBAL copyToGlobalMemory(const void* data, std::size_t size, std::size_t zeros = 0) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size + zeros);
    if (!memory) return nullptr;
    auto* bytes = static_cast<unsigned char*>(GlobalLock(memory));
    if (!bytes) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(bytes, data, size);
    std::memset(bytes + size, 0, zeros);
    GlobalUnlock(memory);
    return memory;
}

}  // namespace

bool putClipboardText(HWND owner, std::wstring_view text) {
    // The memory comes first: if it cannot be had, the clipboard is never
    // emptied, so it is never left half written.
    HGLOBAL memory = copyToGlobalMemory(text.data(), text.size() * sizeof(wchar_t), sizeof(wchar_t));
    if (!memory) return false;
    const LCID systemLocale = GetSystemDefaultLCID();
    HGLOBAL locale = copyToGlobalMemory(&systemLocale, sizeof systemLocale);

    if (!openClipboard(owner)) {
        GlobalFree(memory);
        if (locale) GlobalFree(locale);
        return false;
    }
    bool stored = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!stored) GlobalFree(memory);
    // Without CF_LOCALE the system takes the active keyboard layout's
    // language; the text is on the clipboard either way.
    if (stored && locale && SetClipboardData(CF_LOCALE, locale)) locale = nullptr;
    if (locale) GlobalFree(locale);
    CloseClipboard();
    return stored;
}

}  // namespace dulmo::win32
