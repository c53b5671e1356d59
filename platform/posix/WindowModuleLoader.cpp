#include "platform/posix/WindowModuleLoader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstring>

#include "platform/Messages.h"
#include "platform/posix/HelperLocator.h"

namespace dulmo::posix {

namespace {

// Descriptors the window may open beyond those the run holds: Qt's own
// connection to the display, its event loop's wake-ups and the shared
// memory of its drawing (five, measured under Xvfb: the window ran with
// five free, not with four), and room for a screen reader's bus. Qt takes
// a failed open badly: GLib aborts (SIGTRAP), xcb waits for good for a
// reply whose descriptor never came.
constexpr long windowDescriptors = 8;
// A limit this high leaves room whatever the run holds; below it, the open
// descriptors are counted.
constexpr rlim_t roomyDescriptorLimit = 4096;

void* doNothing(void*) { return nullptr; }

// Qt needs threads (its display's reader, D-Bus) and waits for good on one
// that could not start: find out first whether one can.
bool threadCanStart(std::string& diagnosis) {
    pthread_t thread;
    if (const int error = ::pthread_create(&thread, nullptr, doNothing, nullptr); error != 0) {
        diagnosis = messages::windowNeedsThread(std::strerror(error));
        return false;
    }
    ::pthread_join(thread, nullptr);
    return true;
}

bool descriptorsSuffice(std::string& diagnosis) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur >= roomyDescriptorLimit)
        return true;
    const long total = static_cast<long>(limit.rlim_cur);
    long free = 0;
    for (int descriptor = 0; descriptor < total; ++descriptor)
        if (::fcntl(descriptor, F_GETFD) < 0) ++free;
    if (free >= windowDescriptors) return true;
    diagnosis = messages::windowNeedsDescriptors(free, windowDescriptors, total);
    return false;
}

}  // namespace

bool runWindowModule(TApplication& app, TForm& form, dulmo::qt::WindowHost& host, std::string& diagnosis) {
    // dulmo execs this program for the window, in the same process: it goes
    // on by the name the user started it with, as ps and pgrep show it.
    ::prctl(PR_SET_NAME, "dulmo");
    const std::string path = findHelper(dulmoWindowModuleName);
    if (path.empty()) {
        diagnosis = messages::windowModuleMissing(dulmoWindowModuleName);
        return false;
    }
    if (!threadCanStart(diagnosis) || !descriptorsSuffice(diagnosis)) return false;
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
