#include "platform/posix/WindowModuleLoader.h"

#include <dlfcn.h>

#include "platform/posix/HelperLocator.h"

namespace dulmo::posix {

bool runWindowModule(TApplication& app, TForm& form, dulmo::qt::WindowHost& host, std::string& diagnosis) {
    const std::string path = findHelper(dulmoWindowModuleName);
    if (path.empty()) {
        diagnosis = std::string("dulmo: the list window module ") + dulmoWindowModuleName +
                    " is missing beside the program and in ../lib/dulmo and ../libexec/dulmo: check the installation";
        return false;
    }
    // Never closed: Qt does not support being unloaded.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        diagnosis = std::string("dulmo: the list window cannot be loaded: ") + ::dlerror();
        return false;
    }
    auto run = reinterpret_cast<DulmoRunInteractiveWindow>(::dlsym(module, dulmoWindowModuleSymbol));
    if (!run) {
        diagnosis = "dulmo: the list window cannot be loaded: " + path + " lacks " + dulmoWindowModuleSymbol;
        return false;
    }
    if (run(app, form, host) != 0) {
        diagnosis = "dulmo: the list window could not be created";
        return false;
    }
    return true;
}

}  // namespace dulmo::posix
