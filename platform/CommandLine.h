#pragma once
// The splitting rule for a raw command line, as one string (the form Windows
// hands a process). Used by the Windows build; on Linux argv comes split.
//
// - White space is every character code up to and including the space.
// - A double quote opens or closes a quoted run, inside which white space
//   does not split; the quotes themselves are dropped. An unclosed run lasts
//   to the end of the line.
// - A backslash is an ordinary character, also right before a quote: there
//   is no escape character.
// - Pairs of quotes with nothing between them at the start of an argument are
//   skipped.
// - An argument that comes out empty does not count.
//
// The result holds every argument, the program's name first.

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> splitCommandLine(std::string_view commandLine);
