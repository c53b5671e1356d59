#include "platform/Arguments.h"

namespace {
std::string programPath;
std::vector<std::string> programArguments;
}

void setProgramArguments(std::string path, const std::vector<std::string>& arguments) {
    programPath = std::move(path);
    programArguments.clear();
    for (const std::string& argument : arguments)
        if (!argument.empty()) programArguments.push_back(argument);
}

// On Windows the process's command line is read in platform/win32.
#ifndef _WIN32
void setProgramArguments(int argc, char* const argv[]) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    setProgramArguments(argc > 0 ? argv[0] : "", arguments);
}
#endif

int ParamCount() { return static_cast<int>(programArguments.size()); }

std::string ParamStr(int index) {
    if (index == 0) return programPath;
    if (index < 1 || index > ParamCount()) return {};
    return programArguments[static_cast<std::size_t>(index - 1)];
}
