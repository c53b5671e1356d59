#pragma once
// The atoms the X11 backend uses, interned once per connection in a single
// batch: every request is sent before the first reply is awaited, so the
// whole set costs one round trip. The requests go at once and their replies
// are read when the atoms are first needed, so that the program's own work
// in between (its form's layout) overlaps the server's answer.

#include "platform/x11/clipboard/XcbLibrary.h"

namespace dulmo::x11 {

struct Atoms {
    xcb_atom_t CLIPBOARD = XCB_ATOM_NONE;
    xcb_atom_t CLIPBOARD_MANAGER = XCB_ATOM_NONE;
    xcb_atom_t TARGETS = XCB_ATOM_NONE;
    xcb_atom_t TIMESTAMP = XCB_ATOM_NONE;
    xcb_atom_t MULTIPLE = XCB_ATOM_NONE;
    xcb_atom_t SAVE_TARGETS = XCB_ATOM_NONE;
    xcb_atom_t ATOM_PAIR = XCB_ATOM_NONE;
    xcb_atom_t INCR = XCB_ATOM_NONE;
    xcb_atom_t UTF8_STRING = XCB_ATOM_NONE;
    xcb_atom_t TEXT = XCB_ATOM_NONE;
    xcb_atom_t TEXT_PLAIN = XCB_ATOM_NONE;       // text/plain (ISO 8859-1)
    xcb_atom_t TEXT_PLAIN_UTF8 = XCB_ATOM_NONE;  // text/plain;charset=utf-8
    xcb_atom_t NULL_TYPE = XCB_ATOM_NONE;  // NULL, the type of a side-effect reply
    xcb_atom_t NET_WM_NAME = XCB_ATOM_NONE;
    xcb_atom_t WM_PROTOCOLS = XCB_ATOM_NONE;
    xcb_atom_t WM_DELETE_WINDOW = XCB_ATOM_NONE;
    xcb_atom_t NET_SUPPORTING_WM_CHECK = XCB_ATOM_NONE;
    // A property of our own window: the zero-length append that yields a
    // server timestamp, and the reply of the clipboard manager.
    xcb_atom_t DULMO_TIMESTAMP = XCB_ATOM_NONE;
    xcb_atom_t DULMO_SAVE = XCB_ATOM_NONE;

    class Request;
};

// The interning of every atom, sent by the constructor.
class Atoms::Request {
public:
    explicit Request(xcb_connection_t* connection);
    // Reads the replies into `atoms`. False when the server did not answer
    // (the connection is gone).
    bool receive(xcb_connection_t* connection, Atoms& atoms);

private:
    static constexpr int count = 19;
    xcb_intern_atom_cookie_t cookies_[count];
};

}  // namespace dulmo::x11
