/*
 * Gives Qt's accessibility layer a list interface for an EntryListView and one child interface per
 * row that is asked for. The factory makes the list's interface; the list makes its entries on
 * demand, registers them with Qt and remembers their ids by row. Entries store no text or state:
 * each answer is read from the view and its model at the time of the call.
 */
#include "platform/qt/EntryListAccessible.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include "platform/qt/EntryListView.h"

namespace dulmo::qt {

namespace {

// Stands for a row number, not for a particular entry: if the model's contents change, it
// describes whatever is at that row now.
class EntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    EntryAccessible(EntryListView* view, int row) : view_(view), row_(row) {}

    // An interface can be asked after its view is gone or its row no longer exists. QPointer turns
    // null in the first case, and index() relies on this check having passed.
    bool isValid() const override { return view_ && view_->model() && row_ < view_->model()->rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        return index().data(Qt::AccessibleTextRole).toString();
    }

    QRect rect() const override {
        if (!isValid()) return {};
        const QRect row = view_->visualRect(index());
        // visualRect answers in viewport coordinates, while accessibility rectangles are in screen
        // coordinates.
        return QRect(view_->viewport()->mapToGlobal(row.topLeft()), row.size());
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) return state;
        state.selectable = true;
        state.focusable = true;
        state.selected = view_->selectionModel()->isSelected(index());
        state.focused = view_->hasFocus() && view_->currentIndex() == index();
        if (!view_->visualRect(index()).intersects(view_->viewport()->rect())) state.offscreen = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: the action interface is the second base, so its address differs from
        // `this`, and a void pointer could not be adjusted later.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    void doAction(const QString& name) override {
        if (!isValid()) return;
        if (name == pressAction()) {
            // Chosen and copied, as the two clicks of a double-click do.
            view_->setCurrentIndex(index());
            // Must follow setCurrentIndex: the selection change is what writes the row into the
            // list box's ItemIndex, which has to be current when the copy is asked for.
            if (view_->onCopyKey) view_->onCopyKey();
        } else if (name == toggleAction()) {
            view_->selectionModel()->select(index(), QItemSelectionModel::Toggle);
        }
    }

private:
    QModelIndex index() const { return view_->model()->index(row_, 0); }

    QPointer<EntryListView> view_;
    int row_;
};

class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(EntryListView* view) : QAccessibleWidget(view, QAccessible::List) {}

    // The entries are registered under their own ids and have no QObject whose end would remove
    // them, so the list deletes them.
    ~ListAccessible() override {
        for (const QAccessible::Id id : std::as_const(entries_)) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return view()->model() ? view()->model()->rowCount() : 0; }

    // Made as a screen reader asks for them: a list of 100,000 entries makes
    // only those it reads.
    QAccessibleInterface* child(int row) const override {
        if (row < 0 || row >= childCount()) return nullptr;
        // A row gets the same interface each time, which indexOfChild needs, since it compares
        // pointers.
        if (const auto found = entries_.constFind(row); found != entries_.cend())
            return QAccessible::accessibleInterface(*found);
        auto* entry = new EntryAccessible(view(), row);
        // Registering hands the entry to Qt's cache; only the id is kept here.
        entries_.insert(row, QAccessible::registerAccessibleInterface(entry));
        return entry;
    }

    // Searches only the entries made so far, so the cost grows with the rows read, not with the
    // list's length. An interface that this list did not make gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = entries_.cbegin(); it != entries_.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QModelIndex at = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        // A point below the last row has no valid index and so no child.
        return at.isValid() ? child(at.row()) : nullptr;
    }

private:
    EntryListView* view() const { return static_cast<EntryListView*>(widget()); }

    mutable QHash<int, QAccessible::Id> entries_;
};

// Chooses by the object's type, not by the class name passed in. Null for other objects lets Qt go
// on to its other factories.
QAccessibleInterface* entryListFactory(const QString&, QObject* object) {
    if (auto* view = dynamic_cast<EntryListView*>(object)) return new ListAccessible(view);
    return nullptr;
}

}  // namespace

void installEntryListAccessibility() { QAccessible::installFactory(entryListFactory); }

}  // namespace dulmo::qt
