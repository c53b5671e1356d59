#include "platform/Arguments.h"

namespace {
std::string programPath;
// The arguments that count, as views: of argv, or of ownedArguments when
// they were given as strings. A one-argument run's text is then copied once
// only, where the clipboard takes it, however long it is.
std::vector<std::string> ownedArguments;
std::vector<std::string_view> programArguments;
}

void setProgramArguments(std::string path, std::vector<std::string> arguments) {
    programPath = std::move(path);
    ownedArguments = std::move(arguments);
    programArguments.clear();
    for (const std::string& argument : ownedArguments)
        if (!argument.empty()) programArguments.emplace_back(argument);
}

// On Windows the process's command line is read in platform/win32.
#ifndef _WIN32
void setProgramArguments(int argc, char* const argv[]) {
    programPath = argc > 0 ? argv[0] : "";
    ownedArguments.clear();
    programArguments.clear();
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '\0') programArguments.emplace_back(argv[i]);
}
#endif

int ParamCount() { return static_cast<int>(programArguments.size()); }

std::string_view argumentView(int index) {
    if (index == 0) return programPath;
    if (index < 1 || index > ParamCount()) return {};
    return programArguments[static_cast<std::size_t>(index - 1)];
}

std::string ParamStr(int index) { return std::string(argumentView(index)); }
