#pragma once
// The native window of the application's main form: a top-level window with
// the form's caption, size, position, colour and menu bar, and a LISTBOX
// child for each list of the form, with its items and shortcut menu. Its
// sizes and font are the form's design values scaled for the dpi of its
// monitor, at creation and whenever that dpi changes. Events
// reach the model's handlers through the application's dispatch; the queued
// errors are shown right after the handler that raised them, and the window
// is destroyed as soon as a handler has closed the form.

#include <windows.h>

#include <functional>
#include <vector>

#include "platform/win32/MenuCommands.h"

class TApplication;
class TForm;
class TListBox;

namespace dulmo::win32 {

class MainWindow {
public:
    MainWindow(TApplication& app, TForm& form);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    // Creates the window, hidden, with its lists filled from the model. A list
    // that refuses an entry raises the list error through the dispatch: the
    // entries added until then stay. False when the window cannot be created.
    bool create();
    // Shows the window as the process was asked to show its main window, and
    // paints it at once (a minimized one too: its form's paint handler runs).
    void show();
    bool exists() const { return handle_ != nullptr; }

private:
    struct NativeList {
        TListBox* model;
        HWND handle;
        HMENU shortcutMenu;  // nullptr when the list has none
    };

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void createLists();
    void fillList(const NativeList& list);
    void layoutLists(int clientWidth, int clientHeight);
    void setIcons();
    void changeDpi(int dpi, const RECT& suggested);
    void paint();
    void command(WPARAM wParam, LPARAM lParam);
    void listNotification(NativeList& list, WORD notification);
    // A key pressed in a list (WM_VKEYTOITEM): the copy keys copy its
    // selected entry as a double-click does. -2 when handled, -1 for the
    // list's own handling.
    LRESULT listKey(HWND control, WORD key);
    // False when `control` has no shortcut menu.
    bool openShortcutMenu(HWND control, LPARAM screenPoint);
    NativeList* findList(HWND control);

    // Runs a model handler; then shows what it raised and, when it closed the
    // form, destroys the window, which ends the event loop.
    void run(const std::function<void()>& handler);

    TApplication& app_;
    TForm& form_;
    HWND handle_ = nullptr;
    HFONT font_ = nullptr;
    int dpi_ = 96;  // of the monitor the window is on
    MenuCommands menus_;
    std::vector<NativeList> lists_;
};

}  // namespace dulmo::win32
