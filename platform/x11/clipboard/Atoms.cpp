#include "platform/x11/clipboard/Atoms.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace dulmo::x11 {

bool Atoms::intern(xcb_connection_t* connection) {
    struct Name {
        const char* text;
        xcb_atom_t* atom;
    };
    const Name names[] = {
        {"CLIPBOARD", &CLIPBOARD},
        {"CLIPBOARD_MANAGER", &CLIPBOARD_MANAGER},
        {"TARGETS", &TARGETS},
        {"TIMESTAMP", &TIMESTAMP},
        {"MULTIPLE", &MULTIPLE},
        {"SAVE_TARGETS", &SAVE_TARGETS},
        {"ATOM_PAIR", &ATOM_PAIR},
        {"INCR", &INCR},
        {"UTF8_STRING", &UTF8_STRING},
        {"TEXT", &TEXT},
        {"text/plain", &TEXT_PLAIN},
        {"text/plain;charset=utf-8", &TEXT_PLAIN_UTF8},
        {"NULL", &NULL_TYPE},
        {"_NET_WM_NAME", &NET_WM_NAME},
        {"WM_PROTOCOLS", &WM_PROTOCOLS},
        {"WM_DELETE_WINDOW", &WM_DELETE_WINDOW},
        {"_NET_SUPPORTING_WM_CHECK", &NET_SUPPORTING_WM_CHECK},
        {"_DULMO_TIMESTAMP", &DULMO_TIMESTAMP},
        {"_DULMO_SAVE", &DULMO_SAVE},
    };
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i)
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(names[i].text)), names[i].text);
    bool complete = true;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        if (reply) *names[i].atom = reply->atom;
        else complete = false;
        std::free(reply);
    }
    return complete;
}

}  // namespace dulmo::x11
