// The program's arguments as the platform records them: which count, their
// exact bytes, and that the argv form keeps argv's own text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Arguments.h"

namespace {

TEST(ProgramArguments, ArgvIsKeptExactlyWithoutTheEmptyOnes) {
    std::string large(131071, 'a');
    large[0] = '\xff';
    char program[] = "/usr/bin/dulmo", empty[] = "", option[] = "--help", quoted[] = "say \"hi\"\\";
    char* argv[] = {program, empty, option, large.data(), empty, quoted, nullptr};
    setProgramArguments(6, argv);
    ASSERT_EQ(ParamCount(), 3);
    EXPECT_EQ(ParamStr(0), "/usr/bin/dulmo");
    EXPECT_EQ(ParamStr(1), "--help");
    EXPECT_EQ(ParamStr(2), large);
    EXPECT_EQ(ParamStr(3), "say \"hi\"\\");
    // A long text is read where argv holds it, not from a copy.
    EXPECT_EQ(argumentView(2).data(), large.data());
    EXPECT_EQ(argumentView(2).size(), large.size());
    for (int outside : {-1, 4}) {
        EXPECT_EQ(ParamStr(outside), "") << outside;
        EXPECT_TRUE(argumentView(outside).empty()) << outside;
    }
}

TEST(ProgramArguments, StringsGivenAreKeptAfterTheCallersAreGone) {
    char program[] = "dulmo", first[] = "from argv";
    char* argv[] = {program, first, nullptr};
    setProgramArguments(2, argv);
    // Longer than any short-string buffer, from a vector that ends with the call.
    const std::string text(1000, 'x');
    setProgramArguments("/usr/bin/dulmo", std::vector<std::string>{"", text, text + "y"});
    std::vector<std::string> other(100, std::string(1000, 'z'));  // reuses the freed memory
    ASSERT_EQ(ParamCount(), 2);
    EXPECT_EQ(argumentView(1), text);
    EXPECT_EQ(argumentView(2), text + "y");
    EXPECT_EQ(ParamStr(0), "/usr/bin/dulmo");
}

}  // namespace
