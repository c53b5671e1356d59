/*
 * Splits in one pass: skips white space and empty quote pairs, then collects characters up to
 * white space outside quotes.
 */
#include "platform/CommandLine.h"

namespace {

// The cast keeps UTF-8 bytes above 127, negative where char is signed, from counting as white
// space.
bool isWhiteSpace(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> arguments;
    std::size_t pos = 0;
    const std::size_t end = line.size();
    while (pos < end) {
        // Skip white space and empty quote pairs that open an argument.
        while (true) {
            while (pos < end && isWhiteSpace(line[pos])) ++pos;
            if (pos + 1 < end && line[pos] == '"' && line[pos + 1] == '"') pos += 2;
            else break;
        }
        // Quoted runs join the text they touch: a"b c"d becomes the one argument ab cd.
        std::string argument;
        while (pos < end && !isWhiteSpace(line[pos])) {
            if (line[pos] != '"') {
                argument += line[pos++];
                continue;
            }
            ++pos;  // opening quote
            while (pos < end && line[pos] != '"') argument += line[pos++];
            if (pos < end) ++pos;  // closing quote
        }
        // Empty after trailing white space or a lone final quote.
        if (!argument.empty()) arguments.push_back(std::move(argument));
    }
    return arguments;
}
