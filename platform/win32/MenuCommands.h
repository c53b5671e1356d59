#pragma once
// The native menus of a form: its menu bar and its controls' shortcut menus,
// built from the model's items. Each item gets a command identifier; a
// WM_COMMAND carrying it is mapped back to the item.

#include <windows.h>

#include <vector>

class TMenu;
class TMenuItem;

namespace dulmo::win32 {

class MenuCommands {
public:
    MenuCommands() = default;
    MenuCommands(const MenuCommands&) = delete;
    MenuCommands& operator=(const MenuCommands&) = delete;
    ~MenuCommands();

    // A menu bar: a top-level item without sub-items is a command of the bar
    // itself (MF_STRING), run directly when clicked or by its access key.
    HMENU buildMenuBar(const TMenu& menu);
    HMENU buildShortcutMenu(const TMenu& menu);

    // The item that `command` identifies, or nullptr.
    TMenuItem* item(UINT command) const;

    // Gives up the ownership of a menu bar once it is set on a window, which
    // destroys it with itself.
    void releaseMenuBar(HMENU menuBar);

private:
    void appendItems(HMENU target, const std::vector<TMenuItem*>& items);

    std::vector<TMenuItem*> commands_;
    std::vector<HMENU> owned_;
};

}  // namespace dulmo::win32
