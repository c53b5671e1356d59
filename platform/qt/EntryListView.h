#pragma once
// The list control: single selection over an EntryListModel, rows of one
// height. It reports a double-click anywhere in its area, on an entry or on
// the empty space below the last one, a copy asked for from the keyboard
// (Enter, Ctrl+C, Ctrl+Insert) while an entry is selected, and a request for
// its shortcut menu: by the mouse where it points, by the keyboard (the
// Menu key, Shift+F10) at the selected row.

#include <QListView>
#include <functional>

namespace dulmo::qt {

class EntryDelegate;

class EntryListView : public QListView {
public:
    explicit EntryListView(QWidget* parent);

    std::function<void()> onDoubleClick;
    // The selected entry is to be copied, as by a double-click on it.
    std::function<void()> onCopyKey;
    std::function<void(const QPoint& globalPosition)> onShortcutMenu;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    static bool isCopyKey(QKeyEvent* event);
    // Where a shortcut menu asked for from the keyboard opens, on the
    // screen: on the selected row (or the row with the focus), brought into
    // view; at the list's top left when there is none.
    QPoint keyboardMenuPosition();
    void openShortcutMenuFromKeyboard();

    EntryDelegate* delegate_ = nullptr;
};

}  // namespace dulmo::qt
