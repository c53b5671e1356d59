#include "Arguments.h"

namespace {
std::string programPath;
std::vector<std::string> programArguments;
}

void SetProgramArguments(std::string path, const std::vector<std::string>& arguments) {
    programPath = std::move(path);
    programArguments.clear();
    for (const std::string& argument : arguments)
        if (!argument.empty()) programArguments.push_back(argument);
}

void SetProgramArguments(int argc, char* const argv[]) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    SetProgramArguments(argc > 0 ? argv[0] : "", arguments);
}

int ParamCount() { return static_cast<int>(programArguments.size()); }

std::string ParamStr(int index) {
    if (index == 0) return programPath;
    if (index < 1 || index > ParamCount()) return {};
    return programArguments[static_cast<std::size_t>(index - 1)];
}
