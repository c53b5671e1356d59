// The list model shows each entry decoded from the locale's encoding (UTF-8
// here, as Qt takes local 8-bit text on Linux), with bytes that do not decode
// shown as U+FFFD, while the list keeps the bytes themselves. What a row
// shows is one line in which no character is hidden and none can reorder
// what the user reads.

#include <gtest/gtest.h>

#include "platform/Strings.h"
#include "platform/qt/EntryListModel.h"

namespace {

struct Shown {
    const char* name;
    std::string entry;
    QString display;  // inside the isolate that every row adds
};

QString shownAt(const dulmo::qt::EntryListModel& model, int row) {
    return model.data(model.index(row), Qt::DisplayRole).toString();
}

QString isolated(const QString& text) { return QChar(u'\u2068') + text + QChar(u'\u2069'); }

TEST(EntryListModel, ShowsEachEntryVisiblyAndKeepsItsBytes) {
    const Shown cases[] = {
        {"ASCII", "alpha", QStringLiteral("alpha")},
        {"Japanese", "日本語のテキスト", QStringLiteral("日本語のテキスト")},
        {"invalid byte", "caf\xe9", QStringLiteral("caf\uFFFD")},
        {"lone bytes", "\xff\xfe", QStringLiteral("\uFFFD\uFFFD")},
        {"outside the BMP", "\xf0\x9f\x98\x80!", QStringLiteral("\U0001F600!")},
        {"right-to-left letters keep their own order", "שלום abc", QStringLiteral("שלום abc")},
        {"tab", "  a\tb ", QStringLiteral("  a\u2192b ")},
        {"several lines", "first\nsecond\n", QStringLiteral("first\u23CEsecond\u23CE")},
        {"CR LF", "a\r\nb", QStringLiteral("a\u240D\u23CEb")},
        {"escape and delete", "\x1b[31m\x7f", QStringLiteral("\u241B[31m\u2421")},
        // The override would show "reportexe.pdf".
        {"right-to-left override", "report\u202Efdp.exe", QStringLiteral("report\u27E8U+202E\u27E9fdp.exe")},
        // A row starting with a line separator showed only an ellipsis.
        {"leading line separator", "\u2028secret", QStringLiteral("\u27E8U+2028\u27E9secret")},
        {"paragraph separator", "a\u2029b", QStringLiteral("a\u27E8U+2029\u27E9b")},
        {"next line (C1)", "a\u0085b", QStringLiteral("a\u27E8U+0085\u27E9b")},
        {"zero width space", "pay\u200Bpal", QStringLiteral("pay\u27E8U+200B\u27E9pal")},
        {"isolate left open", "\u2067abc", QStringLiteral("\u27E8U+2067\u27E9abc")},
        {"byte order mark", "\uFEFFx", QStringLiteral("\u27E8U+FEFF\u27E9x")},
        {"tag character", "a\U000E0041", QStringLiteral("a\u27E8U+E0041\u27E9")},
    };
    TStrings items;
    for (const Shown& shown : cases) items.Add(shown.entry);
    dulmo::qt::EntryListModel model(items, nullptr);
    ASSERT_EQ(model.rowCount(), static_cast<int>(std::size(cases)));
    for (int row = 0; row < model.rowCount(); ++row) {
        SCOPED_TRACE(cases[row].name);
        EXPECT_EQ(shownAt(model, row), isolated(cases[row].display));
        EXPECT_EQ(items[row], cases[row].entry);
    }
}

// Whatever an entry holds, its row is one line whose characters all show:
// between the row's own isolates, no control, format character or line or
// paragraph separator is left, and the visible characters around each one
// are shown in place.
TEST(EntryListModel, NoCharacterIsHiddenOrReordersTheRow) {
    auto hides = [](char32_t c) {
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return false;
        }
    };
    int checked = 0;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (QChar::isSurrogate(c)) continue;
        const char32_t entry[] = {u'<', c, u'>'};
        const QString shown = dulmo::qt::displayTextOf(QString::fromUcs4(entry, 3));
        const QList<uint> characters = shown.toUcs4();
        ASSERT_GE(characters.size(), 5) << std::hex << static_cast<uint>(c);
        ASSERT_EQ(characters.front(), 0x2068u);
        ASSERT_EQ(characters.back(), 0x2069u);
        ASSERT_EQ(characters[1], static_cast<uint>(u'<'));
        ASSERT_EQ(characters[characters.size() - 2], static_cast<uint>(u'>')) << std::hex << static_cast<uint>(c);
        for (qsizetype i = 1; i + 1 < characters.size(); ++i)
            ASSERT_FALSE(hides(characters[i])) << "U+" << std::hex << static_cast<uint>(c) << " leaves U+"
                                               << characters[i] << " in the row";
        if (!hides(c) && c >= 0x20 && c != 0x7F) {
            // A character that shows as itself is not marked.
            ASSERT_EQ(characters.size(), 5) << std::hex << static_cast<uint>(c);
            ASSERT_EQ(characters[2], static_cast<uint>(c));
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(EntryListModel, KeepsOrderAndDuplicates) {
    TStrings items;
    for (const char* entry : {"b", "a", "b"}) items.Add(entry);
    dulmo::qt::EntryListModel model(items, nullptr);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(shownAt(model, 0), isolated("b"));
    EXPECT_EQ(shownAt(model, 1), isolated("a"));
    EXPECT_EQ(shownAt(model, 2), isolated("b"));
}

// A view's type-to-find asks the model to match the typed text against the
// display role from the current row on; it must find the row as the user
// reads it, not miss every row for the isolate that starts each one.
TEST(EntryListModel, TypeToFindMatchesTheShownText) {
    TStrings items;
    for (const char* entry : {"one", "two", "three", "Zeta", "\xff\xfe" "abc", "a\tb", "日本語", "\u202Eevil"})
        items.Add(entry);
    dulmo::qt::EntryListModel model(items, nullptr);
    struct Find {
        const char* typed;
        int from;
        int found;  // -1: no row
    };
    const Find cases[] = {
        {"t", 0, 1},      {"th", 0, 2},  {"t", 2, 2},   {"o", 1, 0},      {"z", 0, 3},
        {"\uFFFD\uFFFDa", 0, 4},    {"a\u2192", 0, 5}, {"a", 6, 5}, {"日本", 0, 6},
        {"\u27E8U+202E", 0, 7}, {"\u2068", 0, -1}, {"x", 0, -1},
    };
    for (const Find& find : cases) {
        SCOPED_TRACE(find.typed);
        const QModelIndexList hits = model.match(model.index(find.from), Qt::DisplayRole, QString::fromUtf8(find.typed),
                                                 1, Qt::MatchStartsWith | Qt::MatchWrap);
        EXPECT_EQ(hits.isEmpty() ? -1 : hits.first().row(), find.found);
    }
}

// A screen reader reads an entry by its shown text alone.
TEST(EntryListModel, AccessibleTextIsTheShownTextWithoutIsolates) {
    TStrings items;
    items.Add("a\tb\xff");
    dulmo::qt::EntryListModel model(items, nullptr);
    EXPECT_EQ(model.data(model.index(0), Qt::AccessibleTextRole).toString(), QStringLiteral("a\u2192b\uFFFD"));
    EXPECT_EQ(shownAt(model, 0), isolated(QStringLiteral("a\u2192b\uFFFD")));
}

}  // namespace
