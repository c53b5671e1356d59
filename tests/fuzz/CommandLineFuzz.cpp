// libFuzzer target for the command-line splitting rule: any line splits
// without a crash into non-empty arguments, never longer in total than the
// line, and arguments written back in quotes split into the same list.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto arguments = splitCommandLine(line);

    std::size_t total = 0;
    bool quotable = true;
    for (const std::string& argument : arguments) {
        if (argument.empty()) std::abort();
        total += argument.size();
        quotable = quotable && argument.find('"') == std::string::npos;
    }
    if (total > size) std::abort();

    // With no quote inside, "argument" written back reads as the argument.
    if (quotable) {
        std::string rebuilt;
        for (const std::string& argument : arguments) rebuilt += "\"" + argument + "\" ";
        if (splitCommandLine(rebuilt) != arguments) std::abort();
    }
    return 0;
}
