/*
 * Copies chosen variables out of this process's environment by prefix, the display's first and
 * then the locale's.
 */
#include "platform/posix/KeeperKind.h"

#include <unistd.h>

namespace dulmo::posix {

std::vector<std::string> environmentKeeping(std::initializer_list<std::string_view> prefixes) {
    std::vector<std::string> kept;
    for (char** variable = environ; *variable; ++variable)
        for (std::string_view prefix : prefixes)
            if (std::string_view(*variable).starts_with(prefix)) {
                kept.emplace_back(*variable);
                // A variable matching two prefixes is kept once.
                break;
            }
    return kept;
}

std::vector<std::string> localeAnd(std::initializer_list<std::string_view> displayPrefixes) {
    std::vector<std::string> kept = environmentKeeping(displayPrefixes);
    // The "=" keeps "LANG=" from matching LANGUAGE, while "LC_" matches both LC_ALL and LC_CTYPE.
    for (std::string& variable : environmentKeeping({"LANG=", "LANGUAGE=", "LC_"})) kept.push_back(std::move(variable));
    return kept;
}

}  // namespace dulmo::posix
