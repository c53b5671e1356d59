#pragma once
// Text between the model's strings and the UTF-16 of the Windows W API.
//
// The model keeps text as 8-bit strings; on Windows these hold UTF-8. Windows
// text (the command line, file names, the clipboard's CF_UNICODETEXT) is
// UTF-16 that need not be well formed: a file name may hold a lone surrogate.
// So a lone surrogate is kept as the three bytes that UTF-8's scheme gives its
// code (the "generalized UTF-8" that WTF-8 names), and converting back gives
// the same code unit again: every UTF-16 string survives the round trip.
//
// Plain C++ without windows.h, so the Linux build tests it as well.

#include <string>
#include <string_view>

namespace dulmo::win32 {

std::string utf8FromUtf16(std::u16string_view text);

// The inverse of utf8FromUtf16. A byte that begins no valid sequence
// (possible only in text that did not come from UTF-16) becomes U+FFFD.
std::u16string utf16FromUtf8(std::string_view text);

}  // namespace dulmo::win32
