#pragma once
// libwayland-client, loaded at run time.
//
// The program a user starts does its X11 runs without it: loading a shared
// library costs a run more than any of its round trips, and a Wayland
// library (with libffi behind it) would be loaded into every X11 run for
// nothing. So nothing of ours links libwayland-client; a run that reaches
// for a compositor calls loadClientLibrary() first, and the library's
// functions are then called through the pointers below. The macros at the
// end of this file send every call, ours and those of the generated
// protocol headers' inline functions, through them, as toolkits that load
// the library on demand do.
//
// The core protocol's interface descriptions (wl_seat_interface, ...),
// which the library would otherwise provide, are generated from
// wayland.xml into this program (hidden, so that a toolkit's copy in the
// same process is never interposed).
//
// Include this before any other Wayland header: the protocol headers'
// inline functions are compiled against the macros.

#if defined(WAYLAND_CLIENT_PROTOCOL_H)
#error "platform/wayland/clipboard/WaylandClient.h must come before any Wayland header"
#endif

#include <wayland-client-core.h>

#include <string>

namespace dulmo::wayland {

// The library's functions we call, each once: `name` is wl_`name` in the
// library. The struct below, the loading and a compile-time check of the
// redirections at the end of this file are all made from this list.
#define DULMO_WAYLAND_CLIENT_FUNCTIONS(X) \
    X(display_connect)                    \
    X(display_disconnect)                 \
    X(display_get_fd)                     \
    X(display_get_error)                  \
    X(display_flush)                      \
    X(display_roundtrip)                  \
    X(display_dispatch)                   \
    X(display_dispatch_pending)           \
    X(display_prepare_read)               \
    X(display_read_events)                \
    X(display_cancel_read)                \
    X(proxy_marshal_flags)                \
    X(proxy_add_listener)                 \
    X(proxy_destroy)                      \
    X(proxy_get_version)                  \
    X(proxy_set_user_data)                \
    X(proxy_get_user_data)

struct ClientLibrary {
#define DULMO_MEMBER(name) decltype(&::wl_##name) name;
    DULMO_WAYLAND_CLIENT_FUNCTIONS(DULMO_MEMBER)
#undef DULMO_MEMBER
};

// Filled by loadClientLibrary(); every pointer is set once it returned true.
extern ClientLibrary clientLibrary;

// Loads libwayland-client.so.0 once per process. False, with a one-line
// diagnosis, when the library or one of its functions is missing.
bool loadClientLibrary(std::string& diagnosis);

}  // namespace dulmo::wayland

// Every call through the pointers. A preprocessor define cannot be made by
// a macro: each function of the list has its line here, and
// WaylandClient.cpp fails to compile when one is missing.
#define wl_display_connect (dulmo::wayland::clientLibrary.display_connect)
#define wl_display_disconnect (dulmo::wayland::clientLibrary.display_disconnect)
#define wl_display_get_fd (dulmo::wayland::clientLibrary.display_get_fd)
#define wl_display_get_error (dulmo::wayland::clientLibrary.display_get_error)
#define wl_display_flush (dulmo::wayland::clientLibrary.display_flush)
#define wl_display_roundtrip (dulmo::wayland::clientLibrary.display_roundtrip)
#define wl_display_dispatch (dulmo::wayland::clientLibrary.display_dispatch)
#define wl_display_dispatch_pending (dulmo::wayland::clientLibrary.display_dispatch_pending)
#define wl_display_prepare_read (dulmo::wayland::clientLibrary.display_prepare_read)
#define wl_display_read_events (dulmo::wayland::clientLibrary.display_read_events)
#define wl_display_cancel_read (dulmo::wayland::clientLibrary.display_cancel_read)
#define wl_proxy_marshal_flags (dulmo::wayland::clientLibrary.proxy_marshal_flags)
#define wl_proxy_add_listener (dulmo::wayland::clientLibrary.proxy_add_listener)
#define wl_proxy_destroy (dulmo::wayland::clientLibrary.proxy_destroy)
#define wl_proxy_get_version (dulmo::wayland::clientLibrary.proxy_get_version)
#define wl_proxy_set_user_data (dulmo::wayland::clientLibrary.proxy_set_user_data)
#define wl_proxy_get_user_data (dulmo::wayland::clientLibrary.proxy_get_user_data)

#include <wayland-client-protocol.h>
