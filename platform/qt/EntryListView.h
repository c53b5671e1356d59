#pragma once
// The list control: single selection over an EntryListModel, rows of one
// height. It reports a double-click anywhere in its area, on an entry or on
// the empty space below the last one, and a request for its shortcut menu.

#include <QListView>
#include <functional>

namespace dulmo::qt {

class EntryListView : public QListView {
public:
    explicit EntryListView(QWidget* parent);

    std::function<void()> onDoubleClick;
    std::function<void(const QPoint& globalPosition)> onShortcutMenu;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace dulmo::qt
