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

// The text a row reads as for an entry decoded to `entry`: line breaks and
// tabs as symbols (⏎, ␍, →), the other C0 controls as their pictures (␀, ␛,
// ...), invisible and direction-changing characters as their code points
// (⟨U+202E⟩).
QString shownTextOf(const QString& entry);

// What a row draws: its shown text inside a direction isolate (U+2068 ...
// U+2069), which only keeps the row's own direction from reordering
// anything around it.
QString displayTextOf(const QString& entry);

// Rows draw their display text; what a row is read as, by a screen reader
// (Qt::AccessibleTextRole, an entry's accessible name) and by type-to-find,
// is its shown text, without the isolates that no one types or hears.
class EntryListModel : public QAbstractListModel {
public:
    EntryListModel(const TStrings& items, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // A search by the display text (a view's keyboard search) compares the
    // shown text instead.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;

    // The entry of `row` decoded for the screen, as the user sees it.
    QString shownText(int row) const;

private:
    const TStrings& items_;
};

}  // namespace dulmo::qt
