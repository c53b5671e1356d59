#pragma once
// Builds Qt menus from the model's menus, in one place. An item with
// sub-items becomes a sub-menu; an item without any acts directly, also on
// the menu bar. Captions keep their '&' markers: Qt takes the character
// after one as the access key (Alt+key on the menu bar) and shows "&&" as
// one ampersand, as the model does.

class QMenu;
class QMenuBar;
class QWidget;
class TMainMenu;
class TPopupMenu;

namespace dulmo::qt {

class HandlerRunner;

void fillMenuBar(QMenuBar& bar, const TMainMenu& menu, HandlerRunner& runner);
QMenu* buildShortcutMenu(const TPopupMenu& menu, HandlerRunner& runner, QWidget* parent);

}  // namespace dulmo::qt
