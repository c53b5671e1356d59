// dialog.exe TITLE WAIT [PRESS]
// dialog.exe settingchange
// dialog.exe close CLASS
// dialog.exe tick TITLE WAIT on|off
//
// Drives another program's dialogs (an installer's pages, its message
// boxes) as a user would, and prints what they show as "key=value" lines
// in UTF-8:
//
//   TITLE WAIT [PRESS]  waits for an enabled, visible top-level window titled
//                   TITLE (and any spaces after it) that shows a control
//                   whose text is WAIT (a page's own label or button;
//                   "&Next >" is on several pages, so wait for something
//                   of the page itself); prints each
//                   visible control's text (control=CLASS|TEXT, in window
//                   order) and, for a message box, text=; then presses the
//                   button whose text is PRESS
//   settingchange   a top-level window that prints "ready" and then, when a
//                   WM_SETTINGCHANGE for "Environment" reaches it (as a
//                   program that changed the environment broadcasts),
//                   "changed=Environment"
//   close CLASS     closes the top-level window of class CLASS as its close
//                   box does (WM_CLOSE) and waits until it is gone
//   tick TITLE WAIT on|off  on that page (found as above), the first item
//                   of its tree of check boxes (an installer's components):
//                   prints "ticked=yes|no" as shown, and presses Space on it
//                   when that differs from on|off; then "ticked=" again
//
// Every wait is bounded; exits 1 when what it waits for does not come.

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Utf8.h"

namespace {

constexpr DWORD patience = 30000;  // milliseconds

std::wstring windowText(HWND window) {
    wchar_t text[2048] = L"";
    // WM_GETTEXT reaches another process's edit controls too.
    SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
    return text;
}

std::wstring className(HWND window) {
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

struct Search {
    std::wstring title, wanted;
    HWND found = nullptr;
};

BOOL CALLBACK childHasText(HWND child, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (IsWindowVisible(child) && windowText(child) == search->wanted) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

// A title without the spaces it ends in: NSIS puts one after its captions.
std::wstring trimmed(std::wstring text) {
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text;
}

BOOL CALLBACK topLevel(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (!IsWindowVisible(window) || !IsWindowEnabled(window) || trimmed(windowText(window)) != search->title) return TRUE;
    Search inner{search->title, search->wanted};
    EnumChildWindows(window, childHasText, reinterpret_cast<LPARAM>(&inner));
    if (!inner.found) return TRUE;
    search->found = window;
    return FALSE;
}

HWND waitForPage(const std::wstring& title, const std::wstring& wanted) {
    for (DWORD waited = 0; waited < patience; waited += 50) {
        Search search{title, wanted};
        EnumWindows(topLevel, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        Sleep(50);
    }
    return nullptr;
}

BOOL CALLBACK collect(HWND child, LPARAM data) {
    if (IsWindowVisible(child)) reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
    return TRUE;
}

int drive(const std::wstring& title, const std::wstring& wanted, const std::wstring& press) {
    HWND page = waitForPage(title, wanted);
    if (!page) {
        std::fprintf(stderr, "no window titled %s shows %s\n", utf8(title).c_str(), utf8(wanted).c_str());
        return 1;
    }
    std::vector<HWND> controls;
    EnumChildWindows(page, collect, reinterpret_cast<LPARAM>(&controls));
    HWND button = nullptr;
    for (HWND control : controls) {
        std::wstring text = windowText(control);
        std::printf("control=%s|%s\n", utf8(className(control)).c_str(), utf8(text).c_str());
        if (!press.empty() && text == press && IsWindowEnabled(control)) button = control;
    }
    // A message box's text is its static control with identifier 0xFFFF.
    if (HWND text = GetDlgItem(page, 0xFFFF)) std::printf("text=%s\n", utf8(windowText(text)).c_str());
    std::fflush(stdout);
    if (press.empty()) return 0;
    if (!button) {
        std::fprintf(stderr, "no enabled button %s\n", utf8(press).c_str());
        return 1;
    }
    // Posted: a press that opens a modal box must not hold this helper.
    PostMessageW(button, BM_CLICK, 0, 0);
    return 0;
}

LRESULT CALLBACK listener(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTINGCHANGE && lParam && std::wstring(reinterpret_cast<const wchar_t*>(lParam)) == L"Environment") {
        std::printf("changed=Environment\n");
        std::fflush(stdout);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int listenForSettingChange() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = listener;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"DialogHelperListener";
    RegisterClassW(&windowClass);
    // A top-level window (broadcasts pass message-only windows by), never shown.
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"listener", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    if (!window) return 1;
    SetTimer(window, 1, 90000, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER) return 1;
        DispatchMessageW(&message);
    }
    return 0;
}

int closeWindow(const std::wstring& windowClass) {
    HWND window = nullptr;
    for (DWORD waited = 0; !window && waited < patience; waited += 50) {
        window = FindWindowW(windowClass.c_str(), nullptr);
        if (!window) Sleep(50);
    }
    if (!window) {
        std::fprintf(stderr, "no window of class %s\n", utf8(windowClass).c_str());
        return 1;
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
    for (DWORD waited = 0; waited < patience; waited += 50) {
        if (!IsWindow(window)) return 0;
        Sleep(50);
    }
    std::fprintf(stderr, "the window of class %s stays open\n", utf8(windowClass).c_str());
    return 1;
}

// Whether a tree item's state image is the ticked box (image 2; 1 is the
// empty box). TVM_GETITEMSTATE passes no pointer: it works across processes.
bool ticked(HWND tree, HTREEITEM item) {
    LRESULT state = SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK);
    return ((state & TVIS_STATEIMAGEMASK) >> 12) == 2;
}

int tick(const std::wstring& title, const std::wstring& wanted, bool on) {
    HWND page = waitForPage(title, wanted);
    HWND tree = page ? FindWindowExW(page, nullptr, WC_TREEVIEWW, nullptr) : nullptr;
    // MUI's pages are child dialogs of the installer's window.
    for (HWND child = page ? FindWindowExW(page, nullptr, nullptr, nullptr) : nullptr; !tree && child;
         child = FindWindowExW(page, child, nullptr, nullptr))
        tree = FindWindowExW(child, nullptr, WC_TREEVIEWW, nullptr);
    auto item = tree ? reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)) : nullptr;
    if (!item) {
        std::fprintf(stderr, "no tree of check boxes on the window titled %s\n", utf8(title).c_str());
        return 1;
    }
    std::printf("ticked=%s\n", ticked(tree, item) ? "yes" : "no");
    if (ticked(tree, item) != on) {
        // As the keyboard does it: the item selected, then Space.
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        SendMessageW(tree, WM_KEYDOWN, VK_SPACE, 0);
        SendMessageW(tree, WM_CHAR, L' ', 0);
        SendMessageW(tree, WM_KEYUP, VK_SPACE, 0);
    }
    std::printf("ticked=%s\n", ticked(tree, item) ? "yes" : "no");
    std::fflush(stdout);
    return ticked(tree, item) == on ? 0 : 1;
}

}  // namespace

int main() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    int status = 2;
    if (count == 2 && std::wstring(arguments[1]) == L"settingchange") status = listenForSettingChange();
    else if (count == 3 && std::wstring(arguments[1]) == L"close") status = closeWindow(arguments[2]);
    else if (count == 5 && std::wstring(arguments[1]) == L"tick")
        status = tick(arguments[2], arguments[3], std::wstring(arguments[4]) == L"on");
    else if (count == 3 || count == 4) status = drive(arguments[1], arguments[2], count == 4 ? arguments[3] : L"");
    else std::fprintf(stderr, "usage: dialog TITLE WAIT [PRESS] | dialog settingchange | dialog close CLASS | dialog tick TITLE WAIT on|off\n");
    LocalFree(arguments);
    return status;
}
