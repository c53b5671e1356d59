#pragma once
// The Windows clipboard's plain text (CF_TEXT).

#include <windows.h>

#include <string>

// Replaces the clipboard's whole content, in every format, by `text` as
// CF_TEXT: the bytes unchanged (they are already in the ANSI code page) and
// a terminating zero. `owner` becomes the clipboard's owner. Returns false,
// leaving the clipboard as it was, when the clipboard cannot be opened.
bool PutClipboardText(HWND owner, const std::string& text);
