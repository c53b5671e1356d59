#pragma once
// The program's command-line arguments. Argument 0 is the program's path;
// arguments 1 to ParamCount() are the text the user passed, each exactly as
// given. An empty argument does not count.

#include <string>
#include <string_view>
#include <vector>

// Records the arguments as the process received them (argv on Linux; on
// Windows the wide process command line as UTF-8, split by splitCommandLine).
// On Linux argv itself is kept, not a copy of it: it lasts as long as the
// process. Each argument ends in a zero byte, as argv's and std::string's do.
void setProgramArguments(int argc, char* const argv[]);
void setProgramArguments(std::string programPath, std::vector<std::string> arguments);

int ParamCount();
// Argument i for 0 <= i <= ParamCount(); "" outside that range.
std::string ParamStr(int index);
// The same without a copy: valid until the arguments are set again.
std::string_view argumentView(int index);
