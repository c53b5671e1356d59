#include "platform/qt/EntryListView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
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

bool EntryListView::isCopyKey(QKeyEvent* event) {
    // Ctrl+C and Ctrl+Insert (the platform's copy keys); Enter on the main
    // keyboard or the keypad, without a modifier.
    if (event->matches(QKeySequence::Copy)) return true;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    return enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void EntryListView::keyPressEvent(QKeyEvent* event) {
    // The view's own copy key would put the row's shown text (its marks and
    // isolates) on the clipboard, past the program's own copy: the copy keys
    // copy the entry's bytes as a double-click does, and only a selected
    // entry. Moving the selection copies nothing.
    if (!isCopyKey(event)) return QListView::keyPressEvent(event);
    event->accept();
    if (selectionModel() && selectionModel()->hasSelection() && onCopyKey) onCopyKey();
}

void EntryListView::contextMenuEvent(QContextMenuEvent* event) {
    if (!onShortcutMenu) return QListView::contextMenuEvent(event);
    onShortcutMenu(event->globalPos());
    event->accept();
}

}  // namespace dulmo::qt
