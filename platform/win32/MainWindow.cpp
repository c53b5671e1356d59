#include "platform/win32/MainWindow.h"

#include <windowsx.h>

#include <tuple>

#include "platform/win32/Appearance.h"
#include "platform/win32/ErrorBox.h"
#include "platform/win32/Resources.h"
#include "platform/win32/WideText.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/ListBox.h"
#include "platform/Messages.h"

namespace dulmo::win32 {

namespace {

constexpr wchar_t windowClassName[] = L"DulmoForm";

bool registerWindowClass(const TForm& form, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // The program's own icon; the window sets its sizes for its dpi.
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(DULMO_ICON));
    windowClass.hbrBackground = backgroundBrush(form.Color);
    windowClass.lpszClassName = windowClassName;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// A top-level window with a caption, a system menu, a sizing border and the
// minimize and maximize boxes.
constexpr DWORD windowStyle = WS_OVERLAPPEDWINDOW;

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
    // Placed first for the system's dpi; the monitor it lands on may have
    // another, known once the window exists.
    dpi_ = static_cast<int>(GetDpiForSystem());
    SIZE frame = frameSize(form_, windowStyle, 0, menuBar != nullptr, dpi_);
    POINT position = initialPosition(form_, frame);
    // No WS_CLIPCHILDREN: the list covers the whole client area, and the form
    // must still get its paint when it is shown.
    handle_ = CreateWindowExW(0, windowClassName, wideFromUtf8(form_.Caption).c_str(), windowStyle, position.x,
                              position.y, frame.cx, frame.cy, nullptr, menuBar, GetModuleHandleW(nullptr), this);
    if (!handle_) return false;
    if (menuBar) menus_.releaseMenuBar(menuBar);
    if (int monitorDpi = static_cast<int>(GetDpiForWindow(handle_)); monitorDpi != 0 && monitorDpi != dpi_) {
        dpi_ = monitorDpi;
        frame = frameSize(form_, windowStyle, 0, menuBar != nullptr, dpi_);
        position = initialPosition(form_, frame);
        SetWindowPos(handle_, nullptr, position.x, position.y, frame.cx, frame.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    font_ = createFont(form_.Font, dpi_);
    setIcons();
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
        // the double-click; the keys it is given, for the copy keys; no
        // integral height, so the list fills its place.
        HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS |
                                        LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT,
                                    scaledForDpi(model->Left, dpi_), scaledForDpi(model->Top, dpi_),
                                    scaledForDpi(model->Width, dpi_), scaledForDpi(model->Height, dpi_), handle_, nullptr,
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
            // The list shows the wide text; a copy takes the model's own
            // string, which converts back to the same wide text.
            std::wstring text = wideFromUtf8(entry);
            LRESULT added = SendMessageW(list.handle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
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
    case WM_DPICHANGED:
        // Moved to a monitor of another dpi, or that monitor's scale changed:
        // the font for the new dpi, and the frame the system suggests, which
        // keeps the client area's size in design units.
        changeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_SETFOCUS:
        // The list is the first control in the tab order.
        if (!lists_.empty()) SetFocus(lists_.front().handle);
        return 0;
    case WM_COMMAND:
        command(wParam, lParam);
        return 0;
    case WM_VKEYTOITEM:
        return listKey(reinterpret_cast<HWND>(lParam), LOWORD(wParam));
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
        // The icons set on the window are not destroyed with it.
        for (WPARAM which : {ICON_SMALL, ICON_BIG})
            if (auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0))) DestroyIcon(icon);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    default:
        return DefWindowProcW(handle_, message, wParam, lParam);
    }
}

void MainWindow::setIcons() {
    // The caption's and taskbar's small icon and Alt+Tab's large one, each
    // drawn from the icon's image of the nearest size for the window's dpi.
    for (auto [which, width, height] : {std::tuple{ICON_SMALL, SM_CXSMICON, SM_CYSMICON}, std::tuple{ICON_BIG, SM_CXICON, SM_CYICON}}) {
        auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(DULMO_ICON), IMAGE_ICON,
                                                  GetSystemMetricsForDpi(width, static_cast<UINT>(dpi_)),
                                                  GetSystemMetricsForDpi(height, static_cast<UINT>(dpi_)), 0));
        if (!icon) continue;
        auto previous = reinterpret_cast<HICON>(SendMessageW(handle_, WM_SETICON, which, reinterpret_cast<LPARAM>(icon)));
        if (previous) DestroyIcon(previous);
    }
}

void MainWindow::changeDpi(int dpi, const RECT& suggested) {
    dpi_ = dpi;
    setIcons();
    HFONT font = createFont(form_.Font, dpi_);
    for (const NativeList& list : lists_) SendMessageW(list.handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (font_) DeleteObject(font_);
    font_ = font;
    SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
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

namespace {

bool held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Ctrl+C and Ctrl+Insert (the system's copy keys); Enter, without a
// modifier.
bool isCopyKey(WORD key) {
    const bool control = held(VK_CONTROL), shift = held(VK_SHIFT), alt = held(VK_MENU);
    if (control && !shift && !alt && (key == 'C' || key == VK_INSERT)) return true;
    return key == VK_RETURN && !control && !shift && !alt;
}

}  // namespace

LRESULT MainWindow::listKey(HWND control, WORD key) {
    NativeList* list = findList(control);
    if (!list || !isCopyKey(key)) return -1;
    // Only a selected entry is copied; moving the selection copies nothing.
    list->model->ItemIndex = selectedIndex(list->handle);
    if (list->model->ItemIndex >= 0) {
        TListBox* model = list->model;
        run([model] { model->DblClick(); });
    }
    return -2;
}

bool MainWindow::openShortcutMenu(HWND control, LPARAM screenPoint) {
    NativeList* list = findList(control);
    if (!list || !list->shortcutMenu) return false;
    POINT at{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
    if (at.x == -1 && at.y == -1) {
        // From the keyboard (Shift+F10, the menu key): on the selected entry
        // (or the one with the focus), brought into view; at the list's
        // corner without one.
        at = {0, 0};
        LRESULT row = SendMessageW(control, LB_GETCURSEL, 0, 0);
        if (row == LB_ERR) row = SendMessageW(control, LB_GETCARETINDEX, 0, 0);
        RECT item, shown;
        GetClientRect(control, &shown);
        auto itemRect = [&] {
            return SendMessageW(control, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) !=
                   LB_ERR;
        };
        if (row != LB_ERR && itemRect()) {
            if (item.top < shown.top || item.bottom > shown.bottom) {
                SendMessageW(control, LB_SETTOPINDEX, static_cast<WPARAM>(row), 0);
                itemRect();
            }
            at = {item.left + (item.bottom - item.top), (item.top + item.bottom) / 2};
        }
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
    showPendingErrors(app_, handle_);
    if (form_.Closed() && handle_) DestroyWindow(handle_);
}

}  // namespace dulmo::win32
