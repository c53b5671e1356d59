// The splitting rule for a raw command line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CommandLine.h"

namespace {

// The name becomes part of the generated test's name, so it has to be unique in the table and made
// of characters googletest accepts there.
struct SplitCase {
    const char* name;
    std::string line;
    std::vector<std::string> expected;
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitCommandLineCases : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineCases, Splits) {
    const SplitCase& c = GetParam();
    // Comparing whole vectors checks count, order and text at once; the brackets make white space
    // at either end of the line visible.
    EXPECT_EQ(splitCommandLine(c.line), c.expected) << "line: [" << c.line << "]";
}

using Args = std::vector<std::string>;

// In p a"b c"d the quotes only shield the space, so the pieces join to "ab cd". The control
// character row passes length 8 for seven written characters: the eighth byte is the literal's
// terminating NUL, which must split off like the others. Its literal is cut into pieces because a
// hex escape would otherwise take in a following a, b or c.
INSTANTIATE_TEST_SUITE_P(
    Rule, SplitCommandLineCases,
    testing::Values(
        SplitCase{"Plain", "p a b", Args{"p", "a", "b"}},
        SplitCase{"EmptyLine", "", Args{}},
        SplitCase{"OnlyWhiteSpace", " \t \r\n", Args{}},
        SplitCase{"RunsOfWhiteSpace", "  p   a  ", Args{"p", "a"}},
        SplitCase{"QuotedWhiteSpaceStaysWhole", "p \"a  b\"", Args{"p", "a  b"}},
        SplitCase{"QuotedProgramPath", "\"C:\\Program Files\\dulmo.exe\" x", Args{"C:\\Program Files\\dulmo.exe", "x"}},
        SplitCase{"BackslashBeforeClosingQuoteStays", "p \"a b\\\" c", Args{"p", "a b\\", "c"}},
        SplitCase{"BackslashBeforeOpeningQuoteStays", "p a\\\"b c\"", Args{"p", "a\\b c"}},
        SplitCase{"QuotesInsideAWordJoin", "p a\"b c\"d", Args{"p", "ab cd"}},
        SplitCase{"EmptyPairInsideAWordIsDropped", "p a\"\"b", Args{"p", "ab"}},
        SplitCase{"EmptyPairsAtTheStartAreSkipped", "p \"\"x \"\"\"\"y", Args{"p", "x", "y"}},
        SplitCase{"EmptyPairAloneDoesNotCount", "p \"\" x \"\"", Args{"p", "x"}},
        SplitCase{"UnclosedQuoteRunsToTheEnd", "p \"a b", Args{"p", "a b"}},
        SplitCase{"LoneQuoteComesOutEmpty", "p x \"", Args{"p", "x"}},
        SplitCase{"ThreeQuotesComeOutEmpty", "p \"\"\"", Args{"p"}},
        SplitCase{"ControlCharactersAreWhiteSpace", std::string("p\x01" "a\x1f" "b\x7f" "c", 8), Args{"p", "a", "b\x7f" "c"}},
        SplitCase{"QuotedControlCharactersStay", "p \"a\tb\"", Args{"p", "a\tb"}},
        SplitCase{"EightBitBytesPassWhole", "p \x82\xa0 \xe6\x97\xa5", Args{"p", "\x82\xa0", "\xe6\x97\xa5"}},
        SplitCase{"ShiftJisSecondByteBackslash", "p \x95\x5c", Args{"p", "\x95\x5c"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

}  // namespace
