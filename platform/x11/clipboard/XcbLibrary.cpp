#include "platform/x11/clipboard/XcbLibrary.h"

#include <dlfcn.h>

#include "platform/Messages.h"

namespace dulmo::x11 {

XcbLibrary xcbLibrary;

namespace {

template <class Pointer>
bool resolve(void* library, const char* name, Pointer& pointer, std::string& missing) {
    pointer = reinterpret_cast<Pointer>(dlsym(library, name));
    if (!pointer && missing.empty()) missing = name;
    return pointer != nullptr;
}

}  // namespace

bool loadXcbLibrary(std::string& diagnosis) {
    static constexpr const char* libraryName = "libxcb.so.1";
    static bool loaded = false;
    if (loaded) return true;
    // Never closed: the connection lives as long as the process. A process
    // that has libxcb already (the list window's, through Qt) gets that one.
    void* library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        diagnosis = messages::x11LibraryMissing(libraryName, error ? error : "");
        return false;
    }
    XcbLibrary& l = xcbLibrary;
    std::string missing;
    bool all = resolve(library, "xcb_big_requests_id", l.big_requests_id, missing);
    // #name is not macro-expanded: the library's own names.
#define DULMO_XCB_RESOLVE(name) all = resolve(library, "xcb_" #name, l.name, missing) && all;
    DULMO_XCB_FUNCTIONS(DULMO_XCB_RESOLVE)
#undef DULMO_XCB_RESOLVE
    if (!all) {
        diagnosis = messages::x11LibraryMissing(libraryName, "no " + missing);
        return false;
    }
    loaded = true;
    return true;
}

}  // namespace dulmo::x11
