// The exit status: decided from the run's outcome alone, and described by
// the man page's EXIT STATUS section exactly as the program decides it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/ExitStatus.h"

namespace {

using dulmo::exitReasons;
using dulmo::exitStatusFor;
using dulmo::RunOutcome;

// Each way a run can end, with the status it must get.
struct Ending {
    const char* name;
    // Edits a default RunOutcome, which stands for a normal end, so a row states just what went
    // differently. The lambdas must stay without captures to convert to this pointer type.
    void (*make)(RunOutcome&);
    int status;
};

// Both tests below that loop over endings depend on this table: a reason added to exitReasons()
// needs a row here that triggers it. Signal rows follow the shell's convention, so SIGINT, number
// 2, gives 130.
const Ending endings[] = {
    {"normal end", [](RunOutcome&) {}, 0},
    {"no display", [](RunOutcome& o) { o.displayReached = false; }, 1},
    {"text not on the clipboard", [](RunOutcome& o) { o.textReachedClipboard = false; }, 1},
    {"text not kept", [](RunOutcome& o) { o.clipboardKept = false; }, 1},
    {"window module missing", [](RunOutcome& o) { o.windowShown = false; }, 1},
    {"SIGINT", [](RunOutcome& o) { o.endingSignal = SIGINT; }, 128 + SIGINT},
    {"SIGTERM", [](RunOutcome& o) { o.endingSignal = SIGTERM; }, 128 + SIGTERM},
    {"SIGHUP", [](RunOutcome& o) { o.endingSignal = SIGHUP; }, 128 + SIGHUP},
    // A signal does not hide that the text was lost.
    {"SIGTERM, text not kept",
     [](RunOutcome& o) {
         // The signal alone would give 143; the lost text takes precedence and gives 1.
         o.endingSignal = SIGTERM;
         o.clipboardKept = false;
     },
     1},
};

TEST(ExitStatus, EachEndingGetsItsStatus) {
    for (const Ending& ending : endings) {
        // A fresh outcome for each row keeps one row's changes out of the next.
        RunOutcome outcome;
        ending.make(outcome);
        EXPECT_EQ(exitStatusFor(outcome), ending.status) << ending.name;
    }
}

TEST(ExitStatus, EveryReasonAppliesToSomeEndingAndToNoNormalEnd) {
    for (const auto& reason : exitReasons()) {
        // A reason that applied to an untouched outcome would turn a successful run into a
        // failure.
        EXPECT_EQ(reason.statusFor(RunOutcome{}), 0) << reason.manPageWords;
        bool applies = false;
        for (const Ending& ending : endings) {
            RunOutcome outcome;
            ending.make(outcome);
            // One matching row is enough, and a later row cannot clear the flag again.
            applies = applies || reason.statusFor(outcome) != 0;
        }
        EXPECT_TRUE(applies) << reason.manPageWords << ": no ending above gives it";
    }
}

// Lower case, runs of white space as one space, roff's escapes and font
// requests dropped: the words as a reader sees them.
std::string readerText(const std::string& roff) {
    std::string text;
    // Requests act on whole lines, so the text is taken apart by line before the escapes are
    // handled.
    std::istringstream lines(roff);
    for (std::string line; std::getline(lines, line);) {
        // The text after .B is printed in bold, so only the request goes and its words stay. Any
        // other line that starts with a dot is left out whole.
        if (line.rfind(".B ", 0) == 0) line = line.substr(3);
        else if (!line.empty() && line[0] == '.') continue;
        std::string plain;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // The backslash and the character after it are skipped together, except that \- leaves
            // a plain hyphen. A backslash that ends the line has nothing to escape and is kept.
            if (line[i] == '\\' && i + 1 < line.size()) {
                if (line[i + 1] == '-') plain += '-';
                ++i;
                continue;
            }
            // tolower is undefined for negative values, which a plain char can hold for bytes
            // above 127, hence the cast.
            plain += static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
        }
        // The added space stands for the line break; without it the last word of one line would
        // run into the first of the next.
        text += plain + ' ';
    }
    std::string squeezed;
    // A space is taken only after a character that is not a space, which also removes leading
    // ones: "  a  b " becomes "a b " here, and the step below drops the last space.
    for (char c : text)
        if (!(c == ' ' && (squeezed.empty() || squeezed.back() == ' '))) squeezed += c;
    if (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
    return squeezed;
}

// The EXIT STATUS section: each status (.TP, then .B 1 or .B 128+N) with its
// paragraph.
std::map<std::string, std::string> manPageStatuses() {
    // If the page cannot be opened, the loop below reads nothing and the map comes back empty,
    // which the caller's first assertion reports.
    std::ifstream page(DULMO_SOURCE_DIR "/data/dulmo.1");
    std::map<std::string, std::string> statuses;
    bool inSection = false;
    std::string current;
    std::string paragraph;
    // Stores the paragraph gathered so far under its status. Text ahead of the first status has no
    // key yet and is thrown away.
    auto finish = [&] {
        if (!current.empty()) statuses[current] = readerText(paragraph);
        paragraph.clear();
    };
    for (std::string line; std::getline(page, line);) {
        if (line.rfind(".SH", 0) == 0) {
            // The next section heading ends the search, so bold numbers elsewhere in the page are
            // not taken for statuses.
            if (inSection) break;
            inSection = line.find("EXIT STATUS") != std::string::npos;
            continue;
        }
        if (!inSection || line == ".TP") continue;
        // Only digits, + and N may follow the request, and at least one must. So ".B 128+N" opens
        // an entry, while a bold word inside a paragraph stays part of its text.
        const bool isStatus = line.size() > 3 && line.rfind(".B ", 0) == 0 &&
                              std::all_of(line.begin() + 3, line.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == 'N'; });
        if (isStatus) {
            finish();
            current = line.substr(3);
            continue;
        }
        paragraph += line + '\n';
    }
    // No further status follows the last one to trigger the store, so it is done here.
    finish();
    return statuses;
}

TEST(ExitStatus, ManPageListsEveryStatusAndReason) {
    const std::map<std::string, std::string> page = manPageStatuses();
    ASSERT_FALSE(page.empty()) << "no EXIT STATUS section in data/dulmo.1";
    // A normal end matches no reason, so its status is put in by hand.
    std::set<std::string> decided = {"0"};
    for (const auto& reason : exitReasons()) decided.insert(reason.manPageStatus);
    std::set<std::string> described;
    for (const auto& [status, text] : page) described.insert(status);
    // Equal sets catch both a status the page leaves out and one it describes that the program
    // does not give.
    EXPECT_EQ(described, decided);
    for (const auto& reason : exitReasons()) {
        auto it = page.find(reason.manPageStatus);
        // The comparison above has already failed for a missing status; this only avoids reading
        // through end().
        if (it == page.end()) continue;
        // Both sides pass through readerText, so a phrase still matches when the page breaks it
        // across lines or sets it in other case.
        EXPECT_NE(it->second.find(readerText(reason.manPageWords)), std::string::npos)
            << "status " << reason.manPageStatus << " of the man page does not say \"" << reason.manPageWords << "\":\n"
            << it->second;
    }
}

}  // namespace
