// The exit status: decided from the run's outcome alone, and described by
// the man page's EXIT STATUS section exactly as the program decides it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

TEST(ExitStatus, ZeroOnlyWhenNothingFailed) {
    EXPECT_EQ(exitStatusFor(RunOutcome{}), 0);
    for (const auto& reason : exitReasons()) {
        RunOutcome outcome;
        outcome.*reason.failedWhenFalse = false;
        EXPECT_EQ(exitStatusFor(outcome), reason.status) << reason.manPageWords;
        EXPECT_NE(reason.status, 0) << reason.manPageWords;
    }
}

// Lower case, runs of white space as one space, roff's escapes and font
// requests dropped: the words as a reader sees them.
std::string readerText(const std::string& roff) {
    std::string text;
    std::istringstream lines(roff);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(".B ", 0) == 0) line = line.substr(3);
        else if (!line.empty() && line[0] == '.') continue;
        std::string plain;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                if (line[i + 1] == '-') plain += '-';
                ++i;
                continue;
            }
            plain += static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
        }
        text += plain + ' ';
    }
    std::string squeezed;
    for (char c : text)
        if (!(c == ' ' && (squeezed.empty() || squeezed.back() == ' '))) squeezed += c;
    if (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
    return squeezed;
}

// The EXIT STATUS section: each status (.TP, then .B N) with its paragraph.
std::map<int, std::string> manPageStatuses() {
    std::ifstream page(DULMO_SOURCE_DIR "/data/dulmo.1");
    std::map<int, std::string> statuses;
    bool inSection = false;
    int current = -1;
    std::string paragraph;
    auto finish = [&] {
        if (current >= 0) statuses[current] = readerText(paragraph);
        paragraph.clear();
    };
    for (std::string line; std::getline(page, line);) {
        if (line.rfind(".SH", 0) == 0) {
            if (inSection) break;
            inSection = line.find("EXIT STATUS") != std::string::npos;
            continue;
        }
        if (!inSection || line == ".TP") continue;
        if (line.rfind(".B ", 0) == 0 && std::all_of(line.begin() + 3, line.end(), ::isdigit)) {
            finish();
            current = std::stoi(line.substr(3));
            continue;
        }
        paragraph += line + '\n';
    }
    finish();
    return statuses;
}

TEST(ExitStatus, ManPageListsEveryStatusAndReason) {
    const std::map<int, std::string> page = manPageStatuses();
    ASSERT_FALSE(page.empty()) << "no EXIT STATUS section in data/dulmo.1";
    std::set<int> decided = {0};
    for (const auto& reason : exitReasons()) decided.insert(reason.status);
    std::set<int> described;
    for (const auto& [status, text] : page) described.insert(status);
    EXPECT_EQ(described, decided);
    for (const auto& reason : exitReasons()) {
        auto it = page.find(reason.status);
        if (it == page.end()) continue;
        EXPECT_NE(it->second.find(readerText(reason.manPageWords)), std::string::npos)
            << "status " << reason.status << " of the man page does not say \"" << reason.manPageWords << "\":\n"
            << it->second;
    }
}

}  // namespace
