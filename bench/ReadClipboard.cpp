// Reads the CLIPBOARD's UTF8_STRING N times in a row from one client and
// checks each read's size: timed from outside, this is the owner's own part
// of serving (request, property, notification), without a reader process
// starting up for every read as it does for xclip -o.
//
//   read-clipboard N SIZE

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t Intern(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Waits for the owner's SelectionNotify; true if it converted.
bool WaitForNotify(xcb_connection_t* connection) {
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const bool notify = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
        const bool converted =
            notify && reinterpret_cast<xcb_selection_notify_event_t*>(event)->property != XCB_ATOM_NONE;
        std::free(event);
        if (notify) return converted;
    }
    return false;
}

// One read, as a reader takes a text that came whole; the property is
// deleted with it. Returns the size read, or -1.
long ReadOnce(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t clipboard, xcb_atom_t utf8,
              xcb_atom_t property) {
    xcb_convert_selection(connection, window, clipboard, utf8, property, XCB_CURRENT_TIME);
    xcb_flush(connection);
    if (!WaitForNotify(connection)) return -1;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24),
        nullptr);
    const long size = reply && reply->type == utf8 ? xcb_get_property_value_length(reply) : -1;
    std::free(reply);
    return size;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s N SIZE\n", argv[0]);
        return 2;
    }
    const long count = std::atol(argv[1]), expected = std::atol(argv[2]);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "read-clipboard: no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = Intern(connection, "CLIPBOARD"), utf8 = Intern(connection, "UTF8_STRING"),
                     property = Intern(connection, "READ_CLIPBOARD");
    for (long i = 0; i < count; ++i) {
        const long size = ReadOnce(connection, window, clipboard, utf8, property);
        if (size != expected) {
            std::fprintf(stderr, "read-clipboard: read %ld got %ld bytes, not %ld\n", i, size, expected);
            return 1;
        }
    }
    xcb_disconnect(connection);
    return 0;
}
