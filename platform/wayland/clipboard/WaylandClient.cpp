#include "platform/wayland/clipboard/WaylandClient.h"

#include <type_traits>

#include "platform/Messages.h"
#include "platform/posix/RuntimeLibrary.h"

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

bool loadClientLibrary(std::string& diagnosis) {
    static constexpr const char* libraryName = "libwayland-client.so.0";
    static bool loaded = false;
    if (loaded) return true;
    posix::RuntimeLibrary library;
    std::string reason;
    if (!library.load(
            libraryName,
            [](posix::RuntimeLibrary& library) {
                // #name is not macro-expanded: the library's own names.
#define DULMO_RESOLVE(name) library.resolve("wl_" #name, clientLibrary.name);
                DULMO_WAYLAND_CLIENT_FUNCTIONS(DULMO_RESOLVE)
#undef DULMO_RESOLVE
            },
            reason)) {
        diagnosis = messages::waylandLibraryMissing(libraryName, reason);
        return false;
    }
    loaded = true;
    return true;
}

}  // namespace dulmo::wayland
