#include "platform/qt/EntryListModel.h"

#include "platform/Strings.h"

namespace dulmo::qt {

EntryListModel::EntryListModel(const TStrings& items, QObject* parent) : QAbstractListModel(parent), items_(items) {}

int EntryListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : items_.Count(); }

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= items_.Count()) return {};
    // An entry keeps the argument's bytes; only the display decodes them, from
    // the locale's encoding, showing bytes that do not decode as U+FFFD.
    const std::string& entry = items_[index.row()];
    return QString::fromLocal8Bit(entry.data(), static_cast<qsizetype>(entry.size()));
}

}  // namespace dulmo::qt
