#pragma once
// The entries of a TListBox as a Qt list model. The model reads the list's
// own strings and copies nothing: a view with uniform row sizes asks only
// for the rows it shows, so opening 100,000 entries costs one pass.

#include <QAbstractListModel>

class TStrings;

namespace dulmo::qt {

class EntryListModel : public QAbstractListModel {
public:
    EntryListModel(const TStrings& items, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const TStrings& items_;
};

}  // namespace dulmo::qt
