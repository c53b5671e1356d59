#pragma once
// The model's UTF-8 strings as the W API's wide strings, and back. On
// Windows wchar_t is a UTF-16 code unit; see Utf16.h for lone surrogates.

#include <string>
#include <string_view>

#include "platform/win32/Utf16.h"

namespace dulmo::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the W API's wchar_t is a UTF-16 code unit");

inline std::wstring wideFromUtf8(std::string_view text) {
    std::u16string wide = utf16FromUtf8(text);
    return {wide.begin(), wide.end()};
}

inline std::string utf8FromWide(std::wstring_view text) {
    return utf8FromUtf16({reinterpret_cast<const char16_t*>(text.data()), text.size()});
}

}  // namespace dulmo::win32
