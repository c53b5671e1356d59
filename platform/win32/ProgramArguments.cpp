// The program's arguments on Windows.
//
// Windows hands a process one command line; the C runtime's argv splits it by
// other rules (backslash escapes) and, as narrow text, loses every character
// outside the ANSI code page. So the wide command line is read, converted to
// UTF-8 and split by the platform's own rule (splitCommandLine). The rule
// looks only at white space and double quotes, all below 0x80, and no byte of
// a multi-byte UTF-8 sequence is below 0x80: splitting the UTF-8 form gives
// the arguments that splitting the UTF-16 line would.

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/WideText.h"
#include "platform/Arguments.h"
#include "platform/CommandLine.h"

namespace {

// The module's file name, of any length (a long path may exceed MAX_PATH).
std::wstring modulePath() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

// The program's path is the module's file name, as the program name on the
// line may be anything its starter wrote.
void setProgramArguments(int, char* const[]) {
    using dulmo::win32::utf8FromWide;
    std::vector<std::string> arguments = splitCommandLine(utf8FromWide(GetCommandLineW()));
    if (!arguments.empty()) arguments.erase(arguments.begin());
    setProgramArguments(utf8FromWide(modulePath()), arguments);
}
