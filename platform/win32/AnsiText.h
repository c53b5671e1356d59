#pragma once
// Conversions to the UTF-16 text of the W API. The program's own texts
// (captions, messages, the font's face name) are UTF-8 in the source, so they
// show the same whatever the ANSI code page of the machine; the arguments and
// the executable's path are text in the ANSI code page.

#include <string>
#include <string_view>

std::wstring WideFromUtf8(std::string_view text);
std::wstring WideFromAnsi(std::string_view text);
