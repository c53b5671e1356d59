#include "handoff/EntryCopy.h"

#include <optional>

namespace dulmo::handoff {

void copySelectedEntry(Operations& ops) {
    std::optional<std::string_view> text;
    // The last selected entry in list order wins; single selection has one.
    const int count = ops.entryCount();
    for (int index = 0; index < count; ++index)
        if (ops.isEntrySelected(index)) text = ops.entryText(index);
    if (text) ops.setClipboardText(*text);
}

}  // namespace dulmo::handoff
