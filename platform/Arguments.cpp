#include "platform/Arguments.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/CommandLine.h"
#endif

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

#ifdef _WIN32
// Windows hands a process one command line; the C runtime's argv splits it by
// other rules (backslash escapes), so the line is split here by the
// platform's own rule. The program's path is the module's file name, as the
// program name on the line may be anything its starter wrote.
void setProgramArguments(int, char* const[]) {
    std::vector<std::string> arguments = splitCommandLine(GetCommandLineA());
    if (!arguments.empty()) arguments.erase(arguments.begin());
    char path[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    setProgramArguments(path, arguments);
}
#else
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
