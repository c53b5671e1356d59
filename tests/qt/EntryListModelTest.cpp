// The list model shows each entry decoded from the locale's encoding (UTF-8
// here, as Qt takes local 8-bit text on Linux), with bytes that do not decode
// shown as U+FFFD, while the list keeps the bytes themselves.

#include <gtest/gtest.h>

#include "platform/Strings.h"
#include "platform/qt/EntryListModel.h"

namespace {

struct Shown {
    const char* name;
    std::string entry;
    QString display;
};

QString shownAt(const dulmo::qt::EntryListModel& model, int row) {
    return model.data(model.index(row), Qt::DisplayRole).toString();
}

TEST(EntryListModel, ShowsEachEntryDecodedAndKeepsItsBytes) {
    const Shown cases[] = {
        {"ASCII", "alpha", QStringLiteral("alpha")},
        {"Japanese", "日本語のテキスト", QStringLiteral("日本語のテキスト")},
        {"invalid byte", "caf\xe9", QStringLiteral("caf\uFFFD")},
        {"lone bytes", "\xff\xfe", QStringLiteral("\uFFFD\uFFFD")},
        {"white space", "  a\tb ", QStringLiteral("  a\tb ")},
    };
    TStrings items;
    for (const Shown& shown : cases) items.Add(shown.entry);
    dulmo::qt::EntryListModel model(items, nullptr);
    ASSERT_EQ(model.rowCount(), static_cast<int>(std::size(cases)));
    for (int row = 0; row < model.rowCount(); ++row) {
        SCOPED_TRACE(cases[row].name);
        EXPECT_EQ(shownAt(model, row), cases[row].display);
        EXPECT_EQ(items[row], cases[row].entry);
    }
}

TEST(EntryListModel, KeepsOrderAndDuplicates) {
    TStrings items;
    for (const char* entry : {"b", "a", "b"}) items.Add(entry);
    dulmo::qt::EntryListModel model(items, nullptr);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(shownAt(model, 0), "b");
    EXPECT_EQ(shownAt(model, 1), "a");
    EXPECT_EQ(shownAt(model, 2), "b");
}

}  // namespace
