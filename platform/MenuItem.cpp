/*
 * Interprets the ampersands of a caption, once for display and once for the access key.
 */
#include "platform/MenuItem.h"

std::string TMenuItem::DisplayCaption() const {
    std::string shown;
    for (std::size_t i = 0; i < Caption.size(); ++i) {
        // An '&' in last place marks nothing and is shown.
        if (Caption[i] == '&' && i + 1 < Caption.size()) ++i;
        shown += Caption[i];
    }
    return shown;
}

char TMenuItem::AccessKey() const {
    for (std::size_t i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != '&') continue;
        // The first marked character wins: "A&&B&C" gives 'C'.
        if (Caption[i + 1] != '&') return Caption[i + 1];
        ++i;  // "&&" is a literal ampersand
    }
    return 0;
}
