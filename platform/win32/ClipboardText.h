#pragma once
// The Windows clipboard's text.

#include <windows.h>

#include <string_view>

namespace dulmo::win32 {

// Replaces the clipboard's whole content, in every format, by `text` as
// CF_UNICODETEXT with a terminating zero, and CF_LOCALE set to the system's
// locale. `owner` becomes the clipboard's owner. Returns false, leaving the
// clipboard as it was, when the clipboard cannot be opened.
//
// Windows makes CF_TEXT (and CF_OEMTEXT) from the Unicode text for a reader
// that asks for it, in the code page of CF_LOCALE: with the system's locale
// that is the ANSI code page, so an old reader of CF_TEXT gets the text in
// the ANSI code page, whatever keyboard layout is active.
bool putClipboardText(HWND owner, std::wstring_view text);

}  // namespace dulmo::win32
