#include "platform/qt/EntryListModel.h"

#include <QStringDecoder>

#include "platform/Strings.h"

namespace dulmo::qt {

namespace {

// Marks for the characters a row must not hide: a line break or a tab is
// shown as a symbol, so each entry stays one row and its shape shows.
constexpr char16_t lineFeedMark = u'\u23CE';        // ⏎
constexpr char16_t carriageReturnMark = u'\u240D';  // ␍
constexpr char16_t tabMark = u'\u2192';             // →
constexpr char16_t deleteMark = u'\u2421';          // ␡
// The other C0 controls have pictures of their own from U+2400 on.
constexpr char16_t controlPicturesStart = u'\u2400';
// Around each entry: a first-strong isolate, so that its own direction
// cannot reorder anything outside it.
constexpr char16_t isolateStart = u'\u2068';
constexpr char16_t isolateEnd = u'\u2069';

// A character that would be invisible or would change the direction of what
// follows: bidirectional embeddings, overrides, isolates and marks,
// zero-width and other format characters, C1 controls, the line and
// paragraph separators.
bool isHiddenOrReordering(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// Such a character is shown by its code point, as ⟨U+202E⟩.
void appendCodePoint(QString& shown, char32_t c) {
    shown += u'\u27E8';
    shown += QStringLiteral("U+");
    shown += QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, u'0');
    shown += u'\u27E9';
}

QString isolated(const QString& shown) { return QChar(isolateStart) + shown + QChar(isolateEnd); }

}  // namespace

QString shownTextOf(const QString& entry) {
    QString shown;
    shown.reserve(entry.size());
    for (const char32_t c : entry.toUcs4()) {
        if (c == u'\n')
            shown += lineFeedMark;
        else if (c == u'\r')
            shown += carriageReturnMark;
        else if (c == u'\t')
            shown += tabMark;
        else if (c == 0x7F)
            shown += deleteMark;
        else if (c < 0x20)
            shown += QChar(static_cast<char16_t>(controlPicturesStart + c));
        else if (isHiddenOrReordering(c))
            appendCodePoint(shown, c);
        else
            shown += QChar::fromUcs4(c);
    }
    return shown;
}

QString displayTextOf(const QString& entry) { return isolated(shownTextOf(entry)); }

EntryListModel::EntryListModel(const TStrings& items, QObject* parent) : QAbstractListModel(parent), items_(items) {}

int EntryListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : items_.Count(); }

QString EntryListModel::shownText(int row) const {
    // An entry keeps the argument's bytes; only the display decodes them, from
    // the locale's encoding, showing bytes that do not decode as U+FFFD. A
    // byte order mark at the start is kept, to be shown like any other.
    const std::string& entry = items_[row];
    QStringDecoder decode(QStringDecoder::System,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return shownTextOf(decode(QByteArrayView(entry.data(), static_cast<qsizetype>(entry.size()))));
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= items_.Count()) return {};
    switch (role) {
    case Qt::DisplayRole: return isolated(shownText(index.row()));
    case Qt::AccessibleTextRole: return shownText(index.row());
    default: return {};
    }
}

QModelIndexList EntryListModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                      Qt::MatchFlags flags) const {
    return QAbstractListModel::match(start, role == Qt::DisplayRole ? Qt::AccessibleTextRole : role, value, hits,
                                     flags);
}

}  // namespace dulmo::qt
