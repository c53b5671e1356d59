/*
 * Walks the model's menu tree recursively, the same way for the menu bar and the shortcut menu,
 * and ties each leaf's Qt action back to its model item through the runner.
 */
#include "platform/qt/MenuBuilder.h"

#include <QMenu>
#include <QMenuBar>

#include "platform/qt/HandlerRunner.h"
#include "platform/Menu.h"

namespace dulmo::qt {

namespace {

QString captionOf(const TMenuItem& item) { return QString::fromUtf8(item.Caption); }

void bindClick(QAction* action, TMenuItem* item, HandlerRunner& runner) {
    // The lambda holds the bare item pointer and a reference to the runner, so both must outlive
    // the action.
    QObject::connect(action, &QAction::triggered, action, [item, &runner] { runner.run([item] { item->Click(); }); });
}

// Adds `item` to `menu` (a QMenu or a QMenuBar): a command, or a sub-menu
// with its own items.
template <class Menu>
void addItem(Menu& menu, TMenuItem* item, HandlerRunner& runner) {
    // Only leaves are bound: the Click() of an item with sub-items is not run from here.
    if (item->Items.empty()) {
        bindClick(menu.addAction(captionOf(*item)), item, runner);
        return;
    }
    QMenu* sub = menu.addMenu(captionOf(*item));
    for (TMenuItem* child : item->Items) addItem(*sub, child, runner);
}

}  // namespace

void fillMenuBar(QMenuBar& bar, const TMainMenu& menu, HandlerRunner& runner) {
    for (TMenuItem* item : menu.Items) addItem(bar, item, runner);
}

QMenu* buildShortcutMenu(const TPopupMenu& menu, HandlerRunner& runner, QWidget* parent) {
    // A non-null parent deletes the menu with itself; with null the caller must.
    auto* shortcutMenu = new QMenu(parent);
    for (TMenuItem* item : menu.Items) addItem(*shortcutMenu, item, runner);
    return shortcutMenu;
}

}  // namespace dulmo::qt
