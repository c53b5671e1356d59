#include "platform/wayland/clipboard/WaylandClient.h"

#include <dlfcn.h>

#include "platform/Messages.h"

namespace dulmo::wayland {

ClientLibrary clientLibrary;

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
    ClientLibrary& l = clientLibrary;
    std::string missing;
    // #symbol is not macro-expanded: the library's own names.
#define DULMO_RESOLVE(symbol, member) resolve(library, #symbol, l.member, missing)
    const bool all = DULMO_RESOLVE(wl_display_connect, display_connect) &
                     DULMO_RESOLVE(wl_display_disconnect, display_disconnect) &
                     DULMO_RESOLVE(wl_display_get_fd, display_get_fd) &
                     DULMO_RESOLVE(wl_display_get_error, display_get_error) &
                     DULMO_RESOLVE(wl_display_flush, display_flush) &
                     DULMO_RESOLVE(wl_display_roundtrip, display_roundtrip) &
                     DULMO_RESOLVE(wl_display_dispatch, display_dispatch) &
                     DULMO_RESOLVE(wl_display_dispatch_pending, display_dispatch_pending) &
                     DULMO_RESOLVE(wl_display_prepare_read, display_prepare_read) &
                     DULMO_RESOLVE(wl_display_read_events, display_read_events) &
                     DULMO_RESOLVE(wl_display_cancel_read, display_cancel_read) &
                     DULMO_RESOLVE(wl_proxy_marshal_flags, proxy_marshal_flags) &
                     DULMO_RESOLVE(wl_proxy_add_listener, proxy_add_listener) &
                     DULMO_RESOLVE(wl_proxy_destroy, proxy_destroy) &
                     DULMO_RESOLVE(wl_proxy_get_version, proxy_get_version) &
                     DULMO_RESOLVE(wl_proxy_set_user_data, proxy_set_user_data) &
                     DULMO_RESOLVE(wl_proxy_get_user_data, proxy_get_user_data);
#undef DULMO_RESOLVE
    if (!all) {
        diagnosis = messages::waylandLibraryMissing(libraryName, "no " + missing);
        return false;
    }
    loaded = true;
    return true;
}

}  // namespace dulmo::wayland
