#include "platform/win32/MenuCommands.h"

#include <algorithm>

#include "platform/win32/WideText.h"
#include "platform/Menu.h"

namespace dulmo::win32 {

namespace {
// Below this the identifiers belong to the system and to dialog buttons.
constexpr UINT firstCommand = 100;
}  // namespace

MenuCommands::~MenuCommands() {
    for (HMENU menu : owned_) DestroyMenu(menu);
}

HMENU MenuCommands::buildMenuBar(const TMenu& menu) {
    HMENU bar = CreateMenu();
    appendItems(bar, menu.Items);
    owned_.push_back(bar);
    return bar;
}

HMENU MenuCommands::buildShortcutMenu(const TMenu& menu) {
    HMENU popup = CreatePopupMenu();
    appendItems(popup, menu.Items);
    owned_.push_back(popup);
    return popup;
}

void MenuCommands::releaseMenuBar(HMENU menuBar) { owned_.erase(std::remove(owned_.begin(), owned_.end(), menuBar), owned_.end()); }

TMenuItem* MenuCommands::item(UINT command) const {
    if (command < firstCommand || command - firstCommand >= commands_.size()) return nullptr;
    return commands_[command - firstCommand];
}

void MenuCommands::appendItems(HMENU target, const std::vector<TMenuItem*>& items) {
    for (TMenuItem* item : items) {
        // The caption keeps its ampersand: Windows marks the access key itself.
        std::wstring caption = wideFromUtf8(item->Caption);
        if (item->Items.empty()) {
            commands_.push_back(item);
            UINT command = firstCommand + static_cast<UINT>(commands_.size() - 1);
            AppendMenuW(target, MF_STRING, command, caption.c_str());
            continue;
        }
        // A sub-menu is destroyed with the menu that holds it.
        HMENU sub = CreatePopupMenu();
        appendItems(sub, item->Items);
        AppendMenuW(target, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), caption.c_str());
    }
}

}  // namespace dulmo::win32
