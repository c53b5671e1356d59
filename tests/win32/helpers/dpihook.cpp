// dpihook.dll: delivers WM_DPICHANGED to a window inside its own process.
//
// Windows sends WM_DPICHANGED when a per-monitor aware window moves to a
// monitor of another dpi, or when that monitor's scale changes. Wine has one
// dpi for all of its screen and never sends it, and another process cannot
// send it either: its lParam points to a rectangle in the receiver's memory.
// So probe.exe installs getMessageHook on the window's thread; the system
// loads this library into that process, and when the thread picks up the
// registered message below the hook sends WM_DPICHANGED there, with the
// rectangle the system suggests: the window's top-left corner kept, its
// client area grown by new dpi / old dpi, its frame that of the new dpi.

#include <windows.h>

namespace {

constexpr wchar_t requestMessageName[] = L"DulmoTestDpiChange";
constexpr wchar_t doneProperty[] = L"DulmoTestDpiChanged";

RECT suggestedRect(HWND window, int oldDpi, int newDpi) {
    RECT frame, client;
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    RECT suggested{0, 0, MulDiv(client.right, newDpi, oldDpi), MulDiv(client.bottom, newDpi, oldDpi)};
    AdjustWindowRectExForDpi(&suggested, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), GetMenu(window) != nullptr,
                             static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)), static_cast<UINT>(newDpi));
    OffsetRect(&suggested, frame.left - suggested.left, frame.top - suggested.top);
    return suggested;
}

}  // namespace

// The message's wParam is the new dpi, its lParam the old one. Once the
// window has handled WM_DPICHANGED, the properties DulmoTestSuggestedWidth
// and DulmoTestSuggestedHeight on it hold the size it was suggested, and
// DulmoTestDpiChanged the new dpi, for probe.exe to wait on.
extern "C" __declspec(dllexport) LRESULT CALLBACK getMessageHook(int code, WPARAM removal, LPARAM lParam) {
    static const UINT requestMessage = RegisterWindowMessageW(requestMessageName);
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && removal == PM_REMOVE && message->message == requestMessage && message->hwnd) {
        const int newDpi = static_cast<int>(message->wParam);
        const int oldDpi = static_cast<int>(message->lParam);
        RECT suggested = suggestedRect(message->hwnd, oldDpi, newDpi);
        SendMessageW(message->hwnd, WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi), reinterpret_cast<LPARAM>(&suggested));
        SetPropW(message->hwnd, L"DulmoTestSuggestedWidth",
                 reinterpret_cast<HANDLE>(static_cast<INT_PTR>(suggested.right - suggested.left)));
        SetPropW(message->hwnd, L"DulmoTestSuggestedHeight",
                 reinterpret_cast<HANDLE>(static_cast<INT_PTR>(suggested.bottom - suggested.top)));
        SetPropW(message->hwnd, doneProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(newDpi)));
        message->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, removal, lParam);
}
