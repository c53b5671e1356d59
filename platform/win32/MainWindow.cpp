#include "MainWindow.h"

#include <windowsx.h>

#include "AnsiText.h"
#include "ErrorBox.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/ListBox.h"
#include "platform/Messages.h"

namespace {

constexpr wchar_t windowClassName[] = L"DulmoForm";

// The form's colour as a class brush: a system colour by its index (the
// system's convention of index + 1), any other as a solid brush.
HBRUSH backgroundBrush(TColor color) {
    if (isSystemColor(color)) return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(systemColorIndex(color) + 1));
    return CreateSolidBrush(static_cast<COLORREF>(color));
}

bool registerWindowClass(const TForm& form, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    windowClass.hbrBackground = backgroundBrush(form.Color);
    windowClass.lpszClassName = windowClassName;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Where the form appears: centred on the whole desktop (all monitors) for
// poDesktopCenter, on the primary screen for poScreenCenter, where the
// system chooses for the default positions, else at the designed place.
POINT initialPosition(const TForm& form) {
    switch (form.Position) {
    case poDesktopCenter:
        return {GetSystemMetrics(SM_XVIRTUALSCREEN) + (GetSystemMetrics(SM_CXVIRTUALSCREEN) - form.Width) / 2,
                GetSystemMetrics(SM_YVIRTUALSCREEN) + (GetSystemMetrics(SM_CYVIRTUALSCREEN) - form.Height) / 2};
    case poScreenCenter:
    case poMainFormCenter:
    case poOwnerFormCenter:
        return {(GetSystemMetrics(SM_CXSCREEN) - form.Width) / 2, (GetSystemMetrics(SM_CYSCREEN) - form.Height) / 2};
    case poDefault:
    case poDefaultPosOnly:
        return {CW_USEDEFAULT, CW_USEDEFAULT};
    default:
        return {form.Left, form.Top};
    }
}

HFONT createFont(const TFont& font) {
    auto has = [&font](const char* style) {
        for (const std::string& s : font.Style)
            if (s == style) return TRUE;
        return FALSE;
    };
    return CreateFontW(font.Height, 0, 0, 0, has("fsBold") ? FW_BOLD : FW_NORMAL, has("fsItalic"), has("fsUnderline"),
                       has("fsStrikeOut"), static_cast<DWORD>(font.Charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, WideFromUtf8(font.Name).c_str());
}

// The main window is shown as the process was asked at its start (the
// STARTUPINFO of whoever started it): maximized or minimized when asked so,
// otherwise normally. Other requests, such as hidden, are not followed: a
// main window that never shows would never paint, and a run that closes at
// its first paint would never end.
int startupShowCommand() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if (!(startup.dwFlags & STARTF_USESHOWWINDOW)) return SW_SHOWNORMAL;
    switch (startup.wShowWindow) {
    case SW_SHOWMAXIMIZED:
        return SW_SHOWMAXIMIZED;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        return startup.wShowWindow;
    default:
        return SW_SHOWNORMAL;
    }
}

int selectedIndex(HWND list) {
    LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    return selected == LB_ERR ? -1 : static_cast<int>(selected);
}

}  // namespace

MainWindow::MainWindow(TApplication& app, TForm& form) : app_(app), form_(form) {}

MainWindow::~MainWindow() {
    if (handle_) DestroyWindow(handle_);
    if (font_) DeleteObject(font_);
}

bool MainWindow::create() {
    if (!registerWindowClass(form_, &MainWindow::windowProcedure)) return false;
    HMENU menuBar = form_.Menu ? menus_.buildMenuBar(*form_.Menu) : nullptr;
    POINT position = initialPosition(form_);
    // No WS_CLIPCHILDREN: the list covers the whole client area, and the form
    // must still get its paint when it is shown.
    handle_ = CreateWindowExW(0, windowClassName, WideFromUtf8(form_.Caption).c_str(), WS_OVERLAPPEDWINDOW, position.x,
                              position.y, form_.Width, form_.Height, nullptr, menuBar, GetModuleHandleW(nullptr), this);
    if (!handle_) return false;
    if (menuBar) menus_.releaseMenuBar(menuBar);
    font_ = createFont(form_.Font);
    createLists();
    RECT client;
    GetClientRect(handle_, &client);
    layoutLists(client.right, client.bottom);
    for (const NativeList& list : lists_) fillList(list);
    return true;
}

void MainWindow::show() {
    ShowWindow(handle_, startupShowCommand());
    if (!handle_) return;
    // A minimized window gets no paint until the user restores it, so a run
    // that closes at its first paint would sit in the taskbar; its form gets
    // the paint of being shown all the same.
    if (IsIconic(handle_)) run([this] { form_.Paint(); });
    else UpdateWindow(handle_);
}

void MainWindow::createLists() {
    for (const auto& component : form_.Components()) {
        auto* model = dynamic_cast<TListBox*>(component.get());
        if (!model) continue;
        // Single selection, unsorted, as the model keeps it; LBS_NOTIFY for
        // the double-click; no integral height, so the list fills its place.
        HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS |
                                        LBS_NOINTEGRALHEIGHT,
                                    model->Left, model->Top, model->Width, model->Height, handle_, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        if (!list) continue;
        SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        HMENU shortcut = model->PopupMenu ? menus_.buildShortcutMenu(*model->PopupMenu) : nullptr;
        lists_.push_back({model, list, shortcut});
    }
}

void MainWindow::fillList(const NativeList& list) {
    app_.Dispatch([&list] {
        for (const std::string& entry : list.model->Items.All()) {
            // The A message: the entry's bytes are text in the ANSI code page,
            // which the list converts for display; the model keeps the bytes.
            LRESULT added = SendMessageA(list.handle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
            if (added == LB_ERR || added == LB_ERRSPACE) throw EListError(SInsertLineError);
        }
    });
}

void MainWindow::layoutLists(int clientWidth, int clientHeight) {
    for (const NativeList& list : lists_) {
        if (list.model->Align == alClient) MoveWindow(list.handle, 0, 0, clientWidth, clientHeight, TRUE);
    }
}

LRESULT CALLBACK MainWindow::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->handle_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->handleMessage(message, wParam, lParam);
}

LRESULT MainWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_SIZE:
        layoutLists(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_SETFOCUS:
        // The list is the first control in the tab order.
        if (!lists_.empty()) SetFocus(lists_.front().handle);
        return 0;
    case WM_COMMAND:
        command(wParam, lParam);
        return 0;
    case WM_CONTEXTMENU:
        // Elsewhere (the caption, the frame) the system's own menu opens.
        if (openShortcutMenu(reinterpret_cast<HWND>(wParam), lParam)) return 0;
        return DefWindowProcW(handle_, message, wParam, lParam);
    case WM_CLOSE:
        // The close box closes the form as the menu commands do.
        form_.Close();
        DestroyWindow(handle_);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY: {
        HWND window = handle_;
        handle_ = nullptr;
        lists_.clear();
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    default:
        return DefWindowProcW(handle_, message, wParam, lParam);
    }
}

void MainWindow::paint() {
    PAINTSTRUCT paintStruct;
    BeginPaint(handle_, &paintStruct);
    EndPaint(handle_, &paintStruct);
    // The form's paint handler draws nothing; it may close the form.
    run([this] { form_.Paint(); });
}

void MainWindow::command(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0) {
        // A menu command (the menu bar, a shortcut menu, or its access key).
        if (TMenuItem* item = menus_.item(LOWORD(wParam))) run([item] { item->Click(); });
        return;
    }
    if (NativeList* list = findList(reinterpret_cast<HWND>(lParam))) listNotification(*list, HIWORD(wParam));
}

void MainWindow::listNotification(NativeList& list, WORD notification) {
    if (notification == LBN_SELCHANGE) list.model->ItemIndex = selectedIndex(list.handle);
    if (notification != LBN_DBLCLK) return;
    list.model->ItemIndex = selectedIndex(list.handle);
    TListBox* model = list.model;
    run([model] { model->DblClick(); });
}

bool MainWindow::openShortcutMenu(HWND control, LPARAM screenPoint) {
    NativeList* list = findList(control);
    if (!list || !list->shortcutMenu) return false;
    POINT at{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
    if (at.x == -1 && at.y == -1) {
        // From the keyboard (Shift+F10, the menu key): at the list's corner.
        at = {0, 0};
        ClientToScreen(control, &at);
    }
    // The chosen command arrives as WM_COMMAND.
    TrackPopupMenu(list->shortcutMenu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, handle_, nullptr);
    return true;
}

MainWindow::NativeList* MainWindow::findList(HWND control) {
    for (NativeList& list : lists_)
        if (list.handle == control) return &list;
    return nullptr;
}

void MainWindow::run(const std::function<void()>& handler) {
    app_.Dispatch(handler);
    ShowPendingErrors(app_, handle_);
    if (form_.Closed() && handle_) DestroyWindow(handle_);
}
