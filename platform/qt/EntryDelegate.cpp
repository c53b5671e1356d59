#include "platform/qt/EntryDelegate.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QToolTip>

namespace dulmo::qt {

namespace {
// How long one slice of measuring may hold the loop: input is handled
// between slices.
constexpr qint64 sliceMilliseconds = 4;
}

EntryDelegate::EntryDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {
    measuring_.setInterval(0);
    connect(&measuring_, &QTimer::timeout, this, [this] { measureSlice(); });
}

QSize EntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!haveOption_) {
        option_ = option;
        haveOption_ = true;
    }
    const QSize own = QStyledItemDelegate::sizeHint(option, index);
    return {std::max(own.width(), widest_), own.height()};
}

void EntryDelegate::startMeasuring() {
    if (started_) return;
    started_ = true;
    measuring_.start();
}

void EntryDelegate::measureSlice() {
    QAbstractItemModel* model = view_->model();
    if (!model || !haveOption_) return measuring_.stop();
    const int rows = model->rowCount();
    int widest = widest_;
    QElapsedTimer slice;
    slice.start();
    while (nextRow_ < rows && !slice.hasExpired(sliceMilliseconds))
        widest = std::max(widest, QStyledItemDelegate::sizeHint(option_, model->index(nextRow_++, 0)).width());
    if (nextRow_ >= rows) measuring_.stop();
    if (widest > widest_) {
        widest_ = widest;
        // The view lays its rows out again from the sample, now this wide.
        emit sizeHintChanged(QModelIndex());
    }
}

bool EntryDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                              const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The text's own width from where the row starts, against what of it
    // the list shows.
    const QRect row = view->visualRect(index);
    const int textRight = row.left() + QStyledItemDelegate::sizeHint(option, index).width();
    if (row.left() >= 0 && textRight <= view->viewport()->width()) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // Wrapped where it has spaces, keeping every character as shown.
    const QString text = index.data(Qt::DisplayRole).toString().toHtmlEscaped();
    QToolTip::showText(event->globalPos(), QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(text), view,
                       row);
    return true;
}

}  // namespace dulmo::qt
