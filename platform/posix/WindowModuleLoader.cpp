#include "platform/posix/WindowModuleLoader.h"

#include <dlfcn.h>
#include <sys/prctl.h>

#include "platform/Messages.h"
#include "platform/posix/HelperLocator.h"

namespace dulmo::posix {

bool runWindowModule(TApplication& app, TForm& form, dulmo::qt::WindowHost& host, std::string& diagnosis) {
    // dulmo execs this program for the window, in the same process: it goes
    // on by the name the user started it with, as ps and pgrep show it.
    ::prctl(PR_SET_NAME, "dulmo");
    const std::string path = findHelper(dulmoWindowModuleName);
    if (path.empty()) {
        diagnosis = messages::windowModuleMissing(dulmoWindowModuleName);
        return false;
    }
    // Never closed: Qt does not support being unloaded.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        diagnosis = messages::windowModuleNotLoadable(::dlerror());
        return false;
    }
    auto run = reinterpret_cast<DulmoRunInteractiveWindow>(::dlsym(module, dulmoWindowModuleSymbol));
    if (!run) {
        diagnosis = messages::windowModuleLacksEntry(path, dulmoWindowModuleSymbol);
        return false;
    }
    if (run(app, form, host) != 0) {
        diagnosis = messages::windowNotCreated();
        return false;
    }
    return true;
}

}  // namespace dulmo::posix
