#pragma once
// Entry copy: on a double-click, the selected entry's text replaces the
// clipboard's content. With no entry selected the clipboard is left as it
// is: copying an empty text would destroy what the user had there for
// nothing.

#include "handoff/Operations.h"

namespace dulmo::handoff {

void copySelectedEntry(Operations& ops);

}  // namespace dulmo::handoff
