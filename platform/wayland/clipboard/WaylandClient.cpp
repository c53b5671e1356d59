#include "platform/wayland/clipboard/WaylandClient.h"

#include <dlfcn.h>

#include <type_traits>

#include "platform/Messages.h"

namespace dulmo::wayland {

ClientLibrary clientLibrary;

// Each function of the list is called through its pointer: wl_`name`
// names the pointer here (the define in WaylandClient.h), not the library's
// function, which has another type.
#define DULMO_REDIRECTED(name)                                                                      \
    static_assert(std::is_same_v<std::remove_reference_t<decltype(wl_##name)>, decltype(ClientLibrary::name)>, \
                  "wl_" #name " is not sent through clientLibrary");
DULMO_WAYLAND_CLIENT_FUNCTIONS(DULMO_REDIRECTED)
#undef DULMO_REDIRECTED

namespace {

template <class Pointer>
bool resolve(void* library, const char* name, Pointer& pointer, std::string& missing) {
    pointer = reinterpret_cast<Pointer>(dlsym(library, name));
    if (!pointer && missing.empty()) missing = name;
    return pointer != nullptr;
}

}  // namespace

bool loadClientLibrary(std::string& diagnosis) {
    static constexpr const char* libraryName = "libwayland-client.so.0";
    static bool loaded = false;
    if (loaded) return true;
    // Never closed: the library's objects live as long as the process.
    void* library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        diagnosis = messages::waylandLibraryMissing(libraryName, error ? error : "");
        return false;
    }
    std::string missing;
    bool all = true;
    // #symbol is not macro-expanded: the library's own names.
#define DULMO_RESOLVE(name) all &= resolve(library, "wl_" #name, clientLibrary.name, missing);
    DULMO_WAYLAND_CLIENT_FUNCTIONS(DULMO_RESOLVE)
#undef DULMO_RESOLVE
    if (!all) {
        diagnosis = messages::waylandLibraryMissing(libraryName, "no " + missing);
        return false;
    }
    loaded = true;
    return true;
}

}  // namespace dulmo::wayland
