#pragma once
// The entries of a TListBox as a Qt list model. The model reads the list's
// own strings and copies nothing: a view with uniform row sizes asks only
// for the rows it shows, so opening 100,000 entries costs one pass.
//
// A user picks what to copy by what a row shows, while the copy is the
// entry's bytes: each row shows its entry on one line, with nothing hidden
// or reordered (displayTextOf).

#include <QAbstractListModel>

class TStrings;

namespace dulmo::qt {

// What a row shows for an entry decoded to `entry`: line breaks and tabs as
// symbols (⏎, ␍, →), the other C0 controls as their pictures (␀, ␛, ...),
// invisible and direction-changing characters as their code points
// (⟨U+202E⟩), all of it inside a direction isolate (U+2068 ... U+2069).
QString displayTextOf(const QString& entry);

class EntryListModel : public QAbstractListModel {
public:
    EntryListModel(const TStrings& items, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const TStrings& items_;
};

}  // namespace dulmo::qt
