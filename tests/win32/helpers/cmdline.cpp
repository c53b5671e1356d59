// cmdline.exe [ARGUMENT...]
//
// What an ANSI program gets from whoever started it, as the program did
// before it read its command line wide: prints the ANSI code page (acp=),
// and each argument of GetCommandLineA split by the program's own rule
// (splitCommandLine), its bytes in hex (arg.1=, arg.2=, ...). For a
// one-argument line arg.1 is what that program put on the clipboard as
// CF_TEXT.

#include <windows.h>

#include <cstdio>

#include "platform/CommandLine.h"

int main() {
    std::printf("acp=%u\n", GetACP());
    std::vector<std::string> arguments = splitCommandLine(GetCommandLineA());
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::printf("arg.%zu=", i);
        for (char c : arguments[i]) std::printf("%02x", static_cast<unsigned char>(c));
        std::printf("\n");
    }
    return 0;
}
