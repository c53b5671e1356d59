#include "platform/qt/EntryListView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/qt/EntryDelegate.h"

namespace dulmo::qt {

EntryListView::EntryListView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row has the sample row's size: the view lays out any number of
    // entries without measuring each one. The delegate makes that size as
    // wide as the widest entry, once measured.
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideNone);
    delegate_ = new EntryDelegate(this);
    setItemDelegate(delegate_);
    // Shift+F10 is the keyboard's right-click on Windows and the desktops
    // alike; the Menu key comes as a context menu event of its own.
    auto* menuKey = new QAction(this);
    menuKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    menuKey->setShortcutContext(Qt::WidgetShortcut);
    connect(menuKey, &QAction::triggered, this, [this] { openShortcutMenuFromKeyboard(); });
    addAction(menuKey);
}

void EntryListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    // The first rows are on screen: the others are measured from now on.
    delegate_->startMeasuring();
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
    onShortcutMenu(event->reason() == QContextMenuEvent::Keyboard ? keyboardMenuPosition() : event->globalPos());
    event->accept();
}

void EntryListView::openShortcutMenuFromKeyboard() {
    if (onShortcutMenu) onShortcutMenu(keyboardMenuPosition());
}

QPoint EntryListView::keyboardMenuPosition() {
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    const QModelIndex row = selected.isEmpty() ? currentIndex() : selected.first();
    if (!row.isValid()) return viewport()->mapToGlobal(QPoint(0, 0));
    scrollTo(row);
    const QRect shown = visualRect(row).intersected(viewport()->rect());
    return viewport()->mapToGlobal(QPoint(shown.left() + shown.height(), shown.center().y()));
}

}  // namespace dulmo::qt
