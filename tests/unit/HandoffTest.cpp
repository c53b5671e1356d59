// The hand-off rules against a recording fake of the platform operations.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "handoff/Dispatch.h"
#include "handoff/EntryCopy.h"

namespace {

// Records every operation that changes something, in order. An operation
// told to fail raises before recording, as the platform's would.
class RecordingOperations : public dulmo::handoff::Operations {
public:
    // Numbered from 1 for the code under test, as argument() shows: argument(1) is arguments[0].
    std::vector<std::string> arguments;
    // Filled by addEntry in the dispatch tests and set directly as the list's content in the copy
    // tests.
    std::vector<std::string> entries;
    // Indices into entries, from 0 and in any order; the order here does not reach the code under
    // test, which can only ask about one index at a time.
    std::vector<int> selected;
    bool clipboardFails = false;
    // The default of -1 never equals a size, so no entry is refused.
    int addFailsAt = -1;  // index of the entry the list refuses
    std::vector<std::string> log;

    int argumentCount() const override { return static_cast<int>(arguments.size()); }
    // at() makes a wrong number throw instead of reading outside the vector: 0 becomes a huge
    // index after the cast. The view points into arguments, so a test must not change that vector
    // while dispatch runs.
    std::string_view argument(int i) const override { return arguments.at(static_cast<std::size_t>(i - 1)); }
    void setClipboardText(std::string_view text) override {
        if (clipboardFails) throw std::runtime_error("clipboard");
        log.push_back("clipboard " + std::string(text));
    }
    void addEntry(std::string_view text) override {
        // The size before adding is the index the new entry would get. With addFailsAt at 1 the
        // first entry is taken and the second refused.
        if (static_cast<int>(entries.size()) == addFailsAt) throw std::runtime_error("entry");
        entries.emplace_back(text);
        log.push_back("add " + std::string(text));
    }
    int entryCount() const override { return static_cast<int>(entries.size()); }
    bool isEntrySelected(int index) const override {
        for (int s : selected)
            if (s == index) return true;
        return false;
    }
    std::string_view entryText(int index) const override { return entries.at(static_cast<std::size_t>(index)); }
    void showForm() override { log.push_back("show"); }
    void closeForm() override { log.push_back("close"); }
};

using Log = std::vector<std::string>;

struct DispatchCase {
    const char* name;
    std::vector<std::string> arguments;
    // Compared whole, so an operation that is extra, absent or out of order fails the case.
    Log expectedLog;
    bool expectedAutoClose;
};
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class DispatchRuns : public testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchRuns, ChoosesTheRunFromTheArguments) {
    const DispatchCase& c = GetParam();
    RecordingOperations ops;
    ops.arguments = c.arguments;
    // Starting from the opposite of the expected value exposes a dispatch that leaves the flag
    // alone.
    bool autoClose = !c.expectedAutoClose;  // dispatch must set it either way
    dulmo::handoff::dispatch(ops, autoClose);
    EXPECT_EQ(ops.log, c.expectedLog);
    EXPECT_EQ(autoClose, c.expectedAutoClose);
}

// The number of arguments alone picks the run: none does nothing, one goes to the clipboard, two
// or more fill the list and show the form. Only the last kind leaves autoClose false. Equal
// arguments still count separately, so {"x", "x"} is a list and not a copy.
INSTANTIATE_TEST_SUITE_P(
    Runs, DispatchRuns,
    testing::Values(DispatchCase{"NoArgument", {}, {}, true},
                    DispatchCase{"OneArgumentGoesToTheClipboard", {"a b\\"}, {"clipboard a b\\"}, true},
                    DispatchCase{"TwoArgumentsAreListedThenShown", {"a", "b"}, {"add a", "add b", "show"}, false},
                    DispatchCase{"EqualArgumentsAreBothListed", {"x", "x"}, {"add x", "add x", "show"}, false},
                    DispatchCase{"ManyArgumentsKeepTheirOrder",
                                 {"3", "1", "2"},
                                 {"add 3", "add 1", "add 2", "show"},
                                 false}),
    [](const testing::TestParamInfo<DispatchCase>& info) { return info.param.name; });

// The flag starts true, so dispatch itself must make it false when the copy fails. copyFailed
// relies on this: one argument with autoClose false is how it recognises the failure.
TEST(DispatchErrors, ClipboardErrorLeavesAutoCloseFalseAndDoesNothingElse) {
    RecordingOperations ops;
    ops.arguments = {"x"};
    ops.clipboardFails = true;
    bool autoClose = true;
    EXPECT_THROW(dulmo::handoff::dispatch(ops, autoClose), std::runtime_error);
    EXPECT_FALSE(autoClose);
    EXPECT_TRUE(ops.log.empty());
}

// "a" gets index 0 and is kept, "b" is refused at index 1, and the error leaves dispatch before
// "c" or the show is reached. The entry already added is not taken back.
TEST(DispatchErrors, RefusedEntryStopsTheListAndSkipsTheShow) {
    RecordingOperations ops;
    ops.arguments = {"a", "b", "c"};
    ops.addFailsAt = 1;
    bool autoClose = true;
    EXPECT_THROW(dulmo::handoff::dispatch(ops, autoClose), std::runtime_error);
    EXPECT_FALSE(autoClose);
    EXPECT_EQ(ops.log, (Log{"add a"}));
}

// closeIfAutoClose remembers nothing between calls, so two calls with true give two closes.
TEST(AutoClose, ClosesAtEveryPaintOnlyWhenAsked) {
    RecordingOperations ops;
    dulmo::handoff::closeIfAutoClose(ops, false);
    EXPECT_TRUE(ops.log.empty());
    dulmo::handoff::closeIfAutoClose(ops, true);
    dulmo::handoff::closeIfAutoClose(ops, true);  // a later paint asks again
    EXPECT_EQ(ops.log, (Log{"close", "close"}));
}

struct CopyCase {
    const char* name;
    std::vector<std::string> entries;
    // Indices in the order the fake stores them, which need not be list order.
    std::vector<int> selected;
    Log expectedLog;
};
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class EntryCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(EntryCopy, CopiesTheSelectedEntry) {
    const CopyCase& c = GetParam();
    RecordingOperations ops;
    ops.entries = c.entries;
    ops.selected = c.selected;
    // Selection and entries are read through the same fake that records writes, so the log holds
    // nothing but what the copy changed.
    dulmo::handoff::copySelectedEntry(ops);
    EXPECT_EQ(ops.log, c.expectedLog);
}

// With {2, 0} selected, the entry furthest down the list wins, here "c" at index 2, although 0 is
// stored last. The single log line also requires one clipboard write in total, not one for each
// selected entry.
INSTANTIATE_TEST_SUITE_P(
    Selections, EntryCopy,
    testing::Values(CopyCase{"TheSelectedOne", {"a", "b", "c"}, {1}, {"clipboard b"}},
                    CopyCase{"FirstOfEqualEntries", {"x", "x"}, {0}, {"clipboard x"}},
                    CopyCase{"LastSelectedWinsInListOrder", {"a", "b", "c"}, {2, 0}, {"clipboard c"}},
                    // Nothing selected: the clipboard keeps what the user had.
                    CopyCase{"NothingSelectedLeavesTheClipboard", {"a", "b"}, {}, {}},
                    CopyCase{"EmptyListLeavesTheClipboard", {}, {}, {}}),
    [](const testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

TEST(EntryCopyErrors, ClipboardErrorPropagatesAndChangesNothing) {
    RecordingOperations ops;
    ops.entries = {"a", "b"};
    ops.selected = {0};
    ops.clipboardFails = true;
    EXPECT_THROW(dulmo::handoff::copySelectedEntry(ops), std::runtime_error);
    EXPECT_TRUE(ops.log.empty());
    // The failed copy must leave the list as it was, so the user's entries are still there.
    EXPECT_EQ(ops.entries, (std::vector<std::string>{"a", "b"}));
}

TEST(CopyFailed, OnlyAOneArgumentRunThatDidNotCopy) {
    struct Case {
        int arguments;
        bool autoClose;
        bool failed;
    };
    // No argument means there was nothing to copy, and with two or more a false flag is the normal
    // result of showing the list. Only the pair of one argument and false counts as a failure.
    for (const Case& c : {Case{0, true, false}, Case{1, true, false}, Case{1, false, true}, Case{2, false, false},
                          Case{5, false, false}})
        EXPECT_EQ(dulmo::handoff::copyFailed(c.arguments, c.autoClose), c.failed)
            << c.arguments << " arguments, autoClose " << c.autoClose;
}

}  // namespace
