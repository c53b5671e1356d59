#include "AnsiText.h"

#include <windows.h>

namespace {

std::wstring wideFrom(UINT codePage, std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // No MB_ERR_INVALID_CHARS: a byte that does not decode is shown as a
    // replacement character rather than losing the whole text.
    int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view text) { return wideFrom(CP_UTF8, text); }
std::wstring WideFromAnsi(std::string_view text) { return wideFrom(CP_ACP, text); }
