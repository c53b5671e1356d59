// probe.exe QUESTION [ARGUMENT]
//
// Looks at dulmo's windows from the Windows side, as another program on the
// same desktop, and prints what it finds as "key=value" lines in UTF-8:
//
//   window         the main window: caption, frame and client size, position,
//                  desktop, dpi awareness, icons, the list with
//                  its style, place, item height and entries (as text and as
//                  UTF-16 code units in hex)
//   errorbox TITLE the message box titled TITLE: its text and buttons, and
//                  whether the main window is visible meanwhile; then presses
//                  its OK button
//   itempoint I    screen coordinates of the centre of the list's entry I
//   menupoint      screen coordinates of the centre of the menu bar's item
//   listpoint      screen coordinates of the centre of the list
//   popup          where the open shortcut menu's first item is
//   resize W H     resizes the main window's frame to W x H, as any program
//                  may, and answers once it has taken the new size
//   dpichange OLD NEW
//                  gives the main window, made for OLD dpi, the WM_DPICHANGED
//                  of a move to a monitor of NEW dpi (through dpihook.dll,
//                  beside probe.exe), and answers as "window" does once the
//                  window has handled it, with the frame size suggested
//                  to it (suggested=W H)
//
// Every question waits, for a bounded time, for the window it is about.
// Exits 1 when that window does not appear.

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "Utf8.h"

namespace {

constexpr DWORD patience = 20000;  // milliseconds
constexpr wchar_t mainWindowClass[] = L"DulmoForm";

// Argument `index` as given, in any script: argv holds it only in the ANSI
// code page.
std::wstring wideArgument(int index) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring argument = arguments && index < count ? arguments[index] : L"";
    LocalFree(arguments);
    return argument;
}

std::wstring windowText(HWND window) {
    wchar_t buffer[1024] = {};
    GetWindowTextW(window, buffer, 1024);
    return buffer;
}

void print(const char* key, const std::string& value) { std::printf("%s=%s\n", key, value.c_str()); }
void print(const char* key, long a, long b) { std::printf("%s=%ld %ld\n", key, a, b); }
void print(const char* key, long a, long b, long c, long d) { std::printf("%s=%ld %ld %ld %ld\n", key, a, b, c, d); }

template <class Find>
HWND waitFor(Find find) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < patience) {
        if (HWND window = find()) return window;
        Sleep(50);
    }
    return nullptr;
}

HWND findVisible(const wchar_t* className, const wchar_t* title) {
    HWND window = FindWindowW(className, title);
    return window && IsWindowVisible(window) ? window : nullptr;
}

HWND mainWindow() {
    return waitFor([] { return findVisible(mainWindowClass, nullptr); });
}

HWND listOf(HWND window) { return FindWindowExW(window, nullptr, L"LISTBOX", nullptr); }

void describeList(HWND window, HWND list) {
    LONG style = GetWindowLongW(list, GWL_STYLE);
    std::printf("list.style=%s%s%s\n", style & LBS_NOTIFY ? "notify " : "", style & LBS_SORT ? "sorted " : "",
                style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL) ? "multi" : "single");
    RECT client, listRect;
    GetClientRect(window, &client);
    GetWindowRect(list, &listRect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&listRect), 2);
    print("client", client.right, client.bottom);
    print("list.rect", listRect.left, listRect.top, listRect.right - listRect.left, listRect.bottom - listRect.top);
    int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    std::printf("list.count=%d\nlist.selected=%d\n", count, static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)));
    // The height the list gives its entries follows the font it was given.
    std::printf("list.itemheight=%d\n", static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)));
    for (int i = 0; i < count; ++i) {
        std::wstring entry(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), L'\0');
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(entry.data()));
        std::printf("list.%d=%s\n", i, utf8(entry).c_str());
        std::printf("list.%d.units=", i);
        for (wchar_t unit : entry) std::printf("%04x", static_cast<unsigned>(unit));
        std::printf("\n");
    }
}

int describeWindow() {
    HWND window = mainWindow();
    if (!window) return 1;
    print("caption", utf8(windowText(window)));
    RECT frame;
    GetWindowRect(window, &frame);
    print("frame", frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
    print("desktop", GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
          GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    DPI_AWARENESS_CONTEXT awareness = GetWindowDpiAwarenessContext(window);
    print("awareness", AreDpiAwarenessContextsEqual(awareness, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ? "per-monitor-v2"
                       : AreDpiAwarenessContextsEqual(awareness, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE)  ? "per-monitor"
                       : AreDpiAwarenessContextsEqual(awareness, DPI_AWARENESS_CONTEXT_SYSTEM_AWARE)       ? "system"
                                                                                                            : "unaware");
    // The icons of the caption and Alt+Tab: none, the system's generic one,
    // or the program's own.
    for (auto [key, which] : {std::pair{"icon.small", ICON_SMALL}, std::pair{"icon.big", ICON_BIG}}) {
        auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
        print(key, !icon ? "none" : icon == LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION)) ? "generic" : "own");
    }
    if (HWND list = listOf(window)) describeList(window, list);
    std::printf("state=%s\n", IsZoomed(window) ? "maximized" : IsIconic(window) ? "minimized" : "normal");
    return 0;
}

int describeErrorBox(const std::wstring& wantedTitle) {
    HWND box = waitFor([&] { return findVisible(L"#32770", wantedTitle.c_str()); });
    if (!box) return 1;
    // The message text is the box's static control with identifier 0xFFFF.
    print("text", utf8(windowText(GetDlgItem(box, 0xFFFF))));
    std::printf("buttons=%s%s%s\n", GetDlgItem(box, IDOK) ? "OK" : "", GetDlgItem(box, IDCANCEL) ? " Cancel" : "",
                GetDlgItem(box, IDYES) ? " Yes" : "");
    print("main", findVisible(mainWindowClass, nullptr) ? "visible" : "hidden");
    std::fflush(stdout);
    SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    return 0;
}

void printCentre(const char* key, RECT rect) { print(key, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }

int entryPoint(int index) {
    HWND window = mainWindow();
    HWND list = window ? listOf(window) : nullptr;
    RECT item;
    if (!list || SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)) == LB_ERR) return 1;
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&item), 2);
    printCentre("point", item);
    return 0;
}

int menuPoint() {
    // Menus and fonts are the owning process's own objects under Wine, out of
    // another process's reach; the menu bar lies right above the client area,
    // and its one item starts at its left.
    HWND window = mainWindow();
    if (!window) return 1;
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    print("point", origin.x + 16, origin.y - GetSystemMetrics(SM_CYMENU) / 2);
    return 0;
}

int listPoint() {
    HWND window = mainWindow();
    HWND list = window ? listOf(window) : nullptr;
    RECT rect;
    if (!list || !GetWindowRect(list, &rect)) return 1;
    printCentre("point", rect);
    return 0;
}

int popupPoint() {
    // A shortcut menu is a window of the system's menu class.
    HWND popup = waitFor([] { return findVisible(L"#32768", nullptr); });
    if (!popup) return 1;
    RECT rect;
    GetWindowRect(popup, &rect);
    // Its only item fills it, but for its frame.
    printCentre("point", rect);
    return 0;
}

int resize(int width, int height) {
    HWND window = mainWindow();
    // The window belongs to another thread: SetWindowPos returns once that
    // thread has handled the move, WM_SIZE included.
    if (!window || !SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER)) return 1;
    return describeWindow();
}

int changeDpi(int oldDpi, int newDpi) {
    HWND window = mainWindow();
    if (!window) return 1;
    wchar_t here[MAX_PATH];
    GetModuleFileNameW(nullptr, here, MAX_PATH);
    std::wstring library(here);
    library.resize(library.find_last_of(L'\\') + 1);
    library += L"dpihook.dll";
    HMODULE hook = LoadLibraryW(library.c_str());
    auto procedure = hook ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(hook, "getMessageHook"))) : nullptr;
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    HHOOK installed = procedure ? SetWindowsHookExW(WH_GETMESSAGE, procedure, hook, thread) : nullptr;
    if (!installed) {
        std::fprintf(stderr, "probe: cannot hook the window's thread (error %lu)\n", GetLastError());
        return 1;
    }
    RemovePropW(window, L"DulmoTestDpiChanged");
    PostMessageW(window, RegisterWindowMessageW(L"DulmoTestDpiChange"), static_cast<WPARAM>(newDpi),
                 static_cast<LPARAM>(oldDpi));
    HWND done = waitFor([&] {
        return reinterpret_cast<INT_PTR>(GetPropW(window, L"DulmoTestDpiChanged")) == newDpi ? window : nullptr;
    });
    UnhookWindowsHookEx(installed);
    if (!done) {
        std::fprintf(stderr, "probe: the window did not handle WM_DPICHANGED\n");
        return 1;
    }
    print("suggested", static_cast<long>(reinterpret_cast<INT_PTR>(GetPropW(window, L"DulmoTestSuggestedWidth"))),
          static_cast<long>(reinterpret_cast<INT_PTR>(GetPropW(window, L"DulmoTestSuggestedHeight"))));
    return describeWindow();
}

}  // namespace

int main(int argc, char* argv[]) {
    // Sizes and points in the screen's own pixels, as xdotool clicks them:
    // a program unaware of dpi gets them scaled to 96 dpi (Wine 10 does so).
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    std::string question = argc > 1 ? argv[1] : "";
    int status = 2;
    if (question == "window") status = describeWindow();
    else if (question == "errorbox" && argc > 2) status = describeErrorBox(wideArgument(2));
    else if (question == "itempoint" && argc > 2) status = entryPoint(std::atoi(argv[2]));
    else if (question == "menupoint") status = menuPoint();
    else if (question == "listpoint") status = listPoint();
    else if (question == "popup") status = popupPoint();
    else if (question == "resize" && argc > 3) status = resize(std::atoi(argv[2]), std::atoi(argv[3]));
    else if (question == "dpichange" && argc > 3) status = changeDpi(std::atoi(argv[2]), std::atoi(argv[3]));
    else std::fprintf(stderr, "usage: probe window|errorbox TITLE|itempoint I|menupoint|listpoint|popup|resize W H|dpichange OLD NEW\n");
    std::fflush(stdout);
    return status;
}
