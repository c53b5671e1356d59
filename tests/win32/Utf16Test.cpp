// The Windows build's text conversion, between the W API's UTF-16 and the
// model's UTF-8, and the splitting rule on the UTF-8 form of a wide command
// line. Plain C++, so it runs here without Wine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CommandLine.h"
#include "platform/win32/Utf16.h"

namespace {

using dulmo::win32::utf16FromUtf8;
using dulmo::win32::utf8FromUtf16;

struct RoundTrip {
    const char* name;
    std::u16string wide;
    std::string utf8;
};
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class Utf16RoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(Utf16RoundTrip, ConvertsBothWays) {
    const RoundTrip& c = GetParam();
    EXPECT_EQ(utf8FromUtf16(c.wide), c.utf8);
    EXPECT_EQ(utf16FromUtf8(c.utf8), c.wide);
}

INSTANTIATE_TEST_SUITE_P(
    Text, Utf16RoundTrip,
    testing::Values(
        RoundTrip{"Empty", u"", ""},
        RoundTrip{"Ascii", u"a \"b\"\\", "a \"b\"\\"},
        RoundTrip{"ZeroInside", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        RoundTrip{"TwoBytes", u"na\u00efve \u0142", "na\xc3\xafve \xc5\x82"},
        RoundTrip{"ThreeBytes", u"\u65e5\u672c\u8a9e\uff02\u3000\uffff", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xef\xbc\x82\xe3\x80\x80\xef\xbf\xbf"},
        RoundTrip{"SurrogatePair", u"\U0001F600", "\xf0\x9f\x98\x80"},
        RoundTrip{"LastCodePoint", u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
        // Lone surrogates, legal in Windows file names, keep their own code.
        RoundTrip{"LoneHighSurrogate", u"x\xd800y", "x\xed\xa0\x80y"},
        RoundTrip{"LoneHighSurrogateAtTheEnd", u"x\xdbff", "x\xed\xaf\xbf"},
        RoundTrip{"LoneLowSurrogate", u"\xdc00", "\xed\xb0\x80"},
        RoundTrip{"LowBeforeHigh", u"\xdc00\xd83d", "\xed\xb0\x80\xed\xa0\xbd"},
        RoundTrip{"HighHighLow", u"\xd83d\xd83d\xde00", "\xed\xa0\xbd\xf0\x9f\x98\x80"}));

struct Malformed {
    const char* name;
    std::string utf8;
    std::u16string wide;
};
void PrintTo(const Malformed& c, std::ostream* os) { *os << c.name; }

class Utf8Malformed : public testing::TestWithParam<Malformed> {};

// Text that never came from UTF-16: each byte that begins no valid sequence
// shows as U+FFFD, and the text around it stays.
TEST_P(Utf8Malformed, EachBadByteIsAReplacementCharacter) {
    const Malformed& c = GetParam();
    EXPECT_EQ(utf16FromUtf8(c.utf8), c.wide);
}

INSTANTIATE_TEST_SUITE_P(
    Text, Utf8Malformed,
    testing::Values(Malformed{"StrayContinuation", "a\x80" "b", u"a\ufffdb"},
                    Malformed{"InvalidLead", "\xff\xfe", u"\ufffd\ufffd"},
                    Malformed{"Overlong", "\xc0\xaf", u"\ufffd\ufffd"},
                    Malformed{"OverlongThreeBytes", "\xe0\x80\xaf", u"\ufffd\ufffd\ufffd"},
                    Malformed{"CutShortAtTheEnd", "a\xe6\x97", u"a\ufffd\ufffd"},
                    Malformed{"CutShortBeforeAscii", "\xe6\x97z", u"\ufffd\ufffdz"},
                    Malformed{"BeyondTheLastCodePoint", "\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"}));

struct WideLine {
    const char* name;
    std::u16string line;
    std::vector<std::u16string> expected;
};
void PrintTo(const WideLine& c, std::ostream* os) { *os << c.name; }

class WideCommandLine : public testing::TestWithParam<WideLine> {};

// The rule looks only at white space and quotes. On the UTF-8 form it splits
// a wide line where the wide line itself has them, and never where a code
// unit merely has the byte of a space or a quote in it (U+0120, U+2022,
// U+FF02, U+3000): the split the ANSI form got wrong.
TEST_P(WideCommandLine, SplitsOnTheUtf8Form) {
    const WideLine& c = GetParam();
    std::vector<std::u16string> arguments;
    for (const std::string& argument : splitCommandLine(utf8FromUtf16(c.line)))
        arguments.push_back(utf16FromUtf8(argument));
    EXPECT_EQ(arguments, c.expected);
}

using Args = std::vector<std::u16string>;

INSTANTIATE_TEST_SUITE_P(
    Rule, WideCommandLine,
    testing::Values(
        WideLine{"Cyrillic", u"p \u041f\u0440\u0438\u0432\u0435\u0442", Args{u"p", u"\u041f\u0440\u0438\u0432\u0435\u0442"}},
        WideLine{"FullwidthQuoteIsNoQuote", u"p \"a\uff02 b\"", Args{u"p", u"a\uff02 b"}},
        WideLine{"FullwidthQuoteUnquoted", u"p a\uff02 b", Args{u"p", u"a\uff02", u"b"}},
        WideLine{"IdeographicSpaceIsNoSpace", u"p \u5168\u89d2\u3000\u7a7a\u767d", Args{u"p", u"\u5168\u89d2\u3000\u7a7a\u767d"}},
        WideLine{"LowByteOfASpaceOrQuote", u"p \u0120\u2022\u0122 \u2220", Args{u"p", u"\u0120\u2022\u0122", u"\u2220"}},
        WideLine{"NoBreakSpaceIsNoSpace", u"p a\u00a0b", Args{u"p", u"a\u00a0b"}},
        WideLine{"EmojiBesideQuotes", u"p \"\U0001F600\"\U0001F600", Args{u"p", u"\U0001F600\U0001F600"}},
        WideLine{"LoneSurrogatesBesideQuotes", u"p \"\xd800\" \xdc00\"\"x", Args{u"p", u"\xd800", u"\xdc00x"}},
        WideLine{"DroppedPath", u"\"C:\\dulmo.exe\" \"C:\\\u65e5\u672c\\\u041f \U0001F600.txt\"",
                 Args{u"C:\\dulmo.exe", u"C:\\\u65e5\u672c\\\u041f \U0001F600.txt"}}));

}  // namespace
