#include "platform/qt/EntryListView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace dulmo::qt {

EntryListView::EntryListView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row has the height of the first: the view lays out any number of
    // entries without measuring each one.
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideNone);
}

void EntryListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The view's own handling first: the first click of the pair has already
    // selected the entry under the pointer, and this keeps it so.
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && onDoubleClick) onDoubleClick();
}

void EntryListView::contextMenuEvent(QContextMenuEvent* event) {
    if (!onShortcutMenu) return QListView::contextMenuEvent(event);
    onShortcutMenu(event->globalPos());
    event->accept();
}

}  // namespace dulmo::qt
