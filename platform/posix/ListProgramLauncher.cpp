// runWindowModule() of the program a user starts: it does the one-shot runs
// itself and holds neither the toolkit nor the shared C++ runtime, which the
// window module needs. A run whose window must stay open (the list, or an
// error to show) is handed to the full program, dulmo-list, by exec: the
// same process, the same arguments and program name, so the full program
// goes through the whole run from its start and shows the window. Nothing
// has been handed on yet when this is called: no keeper runs, and the
// clipboard we may own goes with our X connection, which does not outlive
// the exec.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Arguments.h"
#include "platform/Messages.h"
#include "platform/posix/HelperLocator.h"
#include "platform/posix/WindowModuleLoader.h"

namespace dulmo::posix {

bool runWindowModule(TApplication&, TForm&, dulmo::qt::WindowHost&, std::string& diagnosis) {
    const std::string path = findHelper(dulmoListProgramName);
    if (path.empty()) {
        diagnosis = messages::windowModuleMissing(dulmoListProgramName);
        return false;
    }
    // Each argument ends in a zero byte where it is kept (see Arguments.h).
    std::vector<char*> arguments;
    for (int i = 0; i <= ParamCount(); ++i) arguments.push_back(const_cast<char*>(argumentView(i).data()));
    arguments.push_back(nullptr);
    std::fflush(nullptr);
    ::execv(path.c_str(), arguments.data());
    diagnosis = messages::windowModuleNotLoadable(path + ": " + std::strerror(errno));
    return false;
}

}  // namespace dulmo::posix
