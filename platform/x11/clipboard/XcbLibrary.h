#pragma once
// libxcb, loaded at run time.
//
// The program a user starts does its native Wayland runs without it:
// loading libxcb and what it needs (libXau, libXdmcp, libbsd, libmd) at the
// program's start cost a Wayland run about a third of wl-copy's whole run,
// for nothing. So nothing of ours links libxcb: XConnection::open() calls
// loadXcbLibrary() first, and the library's functions are then called
// through the pointers below. The macros at the end of this file send
// every call of ours through them, as platform/wayland/clipboard/
// WaylandClient.h does for libwayland-client. An X11 run loads the same
// libraries as before, a moment later.
//
// Include this instead of xcb's own headers: the macros must come after
// their declarations.

#include <xcb/bigreq.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <string>

// Every function of libxcb that we call, once: the table's members and
// their resolution come from this list.
#define DULMO_XCB_FUNCTIONS(F) \
    F(change_property) \
    F(change_window_attributes) \
    F(connect) \
    F(connection_has_error) \
    F(convert_selection) \
    F(create_window) \
    F(depth_next) \
    F(depth_visuals_iterator) \
    F(destroy_window) \
    F(discard_reply) \
    F(disconnect) \
    F(flush) \
    F(generate_id) \
    F(get_file_descriptor) \
    F(get_input_focus) \
    F(get_input_focus_reply) \
    F(get_maximum_request_length) \
    F(get_property) \
    F(get_property_reply) \
    F(get_property_value) \
    F(get_property_value_length) \
    F(get_selection_owner) \
    F(get_selection_owner_reply) \
    F(get_setup) \
    F(intern_atom) \
    F(intern_atom_reply) \
    F(map_window) \
    F(poll_for_event) \
    F(poll_for_queued_event) \
    F(poll_for_reply) \
    F(prefetch_extension_data) \
    F(prefetch_maximum_request_length) \
    F(query_extension) \
    F(request_check) \
    F(screen_allowed_depths_iterator) \
    F(screen_next) \
    F(send_event) \
    F(set_selection_owner_checked) \
    F(setup_roots_iterator) \
    F(setup_vendor) \
    F(setup_vendor_length) \
    F(take_socket) \
    F(unmap_window) \
    F(visualtype_next) \
    F(wait_for_reply) \
    F(writev)

namespace dulmo::x11 {

struct XcbLibrary {
#define DULMO_XCB_POINTER(name) decltype(&::xcb_##name) name;
    DULMO_XCB_FUNCTIONS(DULMO_XCB_POINTER)
#undef DULMO_XCB_POINTER
    // The BIG-REQUESTS extension's identity, a datum of the library's.
    xcb_extension_t* big_requests_id;
};

// Filled by loadXcbLibrary(); every pointer is set once it returned true.
extern XcbLibrary xcbLibrary;

// Loads libxcb.so.1 once per process. False, with a one-line diagnosis,
// when the library or one of its symbols is missing.
bool loadXcbLibrary(std::string& diagnosis);

}  // namespace dulmo::x11

#define xcb_change_property (dulmo::x11::xcbLibrary.change_property)
#define xcb_change_window_attributes (dulmo::x11::xcbLibrary.change_window_attributes)
#define xcb_connect (dulmo::x11::xcbLibrary.connect)
#define xcb_connection_has_error (dulmo::x11::xcbLibrary.connection_has_error)
#define xcb_convert_selection (dulmo::x11::xcbLibrary.convert_selection)
#define xcb_create_window (dulmo::x11::xcbLibrary.create_window)
#define xcb_depth_next (dulmo::x11::xcbLibrary.depth_next)
#define xcb_depth_visuals_iterator (dulmo::x11::xcbLibrary.depth_visuals_iterator)
#define xcb_destroy_window (dulmo::x11::xcbLibrary.destroy_window)
#define xcb_discard_reply (dulmo::x11::xcbLibrary.discard_reply)
#define xcb_disconnect (dulmo::x11::xcbLibrary.disconnect)
#define xcb_flush (dulmo::x11::xcbLibrary.flush)
#define xcb_generate_id (dulmo::x11::xcbLibrary.generate_id)
#define xcb_get_file_descriptor (dulmo::x11::xcbLibrary.get_file_descriptor)
#define xcb_get_input_focus (dulmo::x11::xcbLibrary.get_input_focus)
#define xcb_get_input_focus_reply (dulmo::x11::xcbLibrary.get_input_focus_reply)
#define xcb_get_maximum_request_length (dulmo::x11::xcbLibrary.get_maximum_request_length)
#define xcb_get_property (dulmo::x11::xcbLibrary.get_property)
#define xcb_get_property_reply (dulmo::x11::xcbLibrary.get_property_reply)
#define xcb_get_property_value (dulmo::x11::xcbLibrary.get_property_value)
#define xcb_get_property_value_length (dulmo::x11::xcbLibrary.get_property_value_length)
#define xcb_get_selection_owner (dulmo::x11::xcbLibrary.get_selection_owner)
#define xcb_get_selection_owner_reply (dulmo::x11::xcbLibrary.get_selection_owner_reply)
#define xcb_get_setup (dulmo::x11::xcbLibrary.get_setup)
#define xcb_intern_atom (dulmo::x11::xcbLibrary.intern_atom)
#define xcb_intern_atom_reply (dulmo::x11::xcbLibrary.intern_atom_reply)
#define xcb_map_window (dulmo::x11::xcbLibrary.map_window)
#define xcb_poll_for_event (dulmo::x11::xcbLibrary.poll_for_event)
#define xcb_poll_for_queued_event (dulmo::x11::xcbLibrary.poll_for_queued_event)
#define xcb_poll_for_reply (dulmo::x11::xcbLibrary.poll_for_reply)
#define xcb_prefetch_extension_data (dulmo::x11::xcbLibrary.prefetch_extension_data)
#define xcb_prefetch_maximum_request_length (dulmo::x11::xcbLibrary.prefetch_maximum_request_length)
#define xcb_query_extension (dulmo::x11::xcbLibrary.query_extension)
#define xcb_request_check (dulmo::x11::xcbLibrary.request_check)
#define xcb_screen_allowed_depths_iterator (dulmo::x11::xcbLibrary.screen_allowed_depths_iterator)
#define xcb_screen_next (dulmo::x11::xcbLibrary.screen_next)
#define xcb_send_event (dulmo::x11::xcbLibrary.send_event)
#define xcb_set_selection_owner_checked (dulmo::x11::xcbLibrary.set_selection_owner_checked)
#define xcb_setup_roots_iterator (dulmo::x11::xcbLibrary.setup_roots_iterator)
#define xcb_setup_vendor (dulmo::x11::xcbLibrary.setup_vendor)
#define xcb_setup_vendor_length (dulmo::x11::xcbLibrary.setup_vendor_length)
#define xcb_take_socket (dulmo::x11::xcbLibrary.take_socket)
#define xcb_unmap_window (dulmo::x11::xcbLibrary.unmap_window)
#define xcb_visualtype_next (dulmo::x11::xcbLibrary.visualtype_next)
#define xcb_wait_for_reply (dulmo::x11::xcbLibrary.wait_for_reply)
#define xcb_writev (dulmo::x11::xcbLibrary.writev)
#define xcb_big_requests_id (*dulmo::x11::xcbLibrary.big_requests_id)
