#pragma once
// Finds the program's helpers (the keeper, the interactive window module)
// relative to the running executable, so a build tree and an installed tree
// work alike: beside the executable, then ../lib/dulmo/ and ../libexec/dulmo/.

#include <string>

namespace dulmo::posix {

// The helper's full path, or "" when none of the places holds it.
std::string findHelper(const std::string& name);

}  // namespace dulmo::posix
