#pragma once
// How the list sizes and explains its rows. Every row has one height, and
// the view lays out any number of entries from one sample row, so the
// first rows show at once however long the list is. The rows' width, and
// with it the horizontal scroll range, is the widest entry's: measured
// after the first paint, a slice at a time between events, and the range
// grows as wider entries are found. An entry cut off at the list's edge
// shows whole in its tooltip.

#include <QStyledItemDelegate>
#include <QTimer>

class QAbstractItemView;

namespace dulmo::qt {

class EntryDelegate : public QStyledItemDelegate {
public:
    explicit EntryDelegate(QAbstractItemView* view);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Starts measuring the entries (once; the view calls it at its first paint).
    void startMeasuring();

private:
    void measureSlice();

    QAbstractItemView* view_;
    QTimer measuring_;
    int nextRow_ = 0;
    int widest_ = 0;
    bool started_ = false;
    mutable QStyleOptionViewItem option_;
    mutable bool haveOption_ = false;
};

}  // namespace dulmo::qt
