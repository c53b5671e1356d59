/*
 * Interns the backend's atoms from one table that pairs each name with the member it fills. The
 * constructor sends a request per entry and receive() reads the replies in the same order, the
 * index tying cookie to member. Each cookie yields its reply once, so receive() is for a single
 * call on the same connection.
 */
#include "platform/x11/clipboard/Atoms.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace dulmo::x11 {

namespace {

struct Name {
    const char* text;
    xcb_atom_t Atoms::* atom;
};
constexpr Name names[] = {
    {"CLIPBOARD", &Atoms::CLIPBOARD},
    {"CLIPBOARD_MANAGER", &Atoms::CLIPBOARD_MANAGER},
    {"TARGETS", &Atoms::TARGETS},
    {"TIMESTAMP", &Atoms::TIMESTAMP},
    {"MULTIPLE", &Atoms::MULTIPLE},
    {"SAVE_TARGETS", &Atoms::SAVE_TARGETS},
    {"ATOM_PAIR", &Atoms::ATOM_PAIR},
    {"INCR", &Atoms::INCR},
    {"UTF8_STRING", &Atoms::UTF8_STRING},
    {"TEXT", &Atoms::TEXT},
    {"text/plain", &Atoms::TEXT_PLAIN},
    {"text/plain;charset=utf-8", &Atoms::TEXT_PLAIN_UTF8},
    {"NULL", &Atoms::NULL_TYPE},
    {"_NET_WM_NAME", &Atoms::NET_WM_NAME},
    {"WM_PROTOCOLS", &Atoms::WM_PROTOCOLS},
    {"WM_DELETE_WINDOW", &Atoms::WM_DELETE_WINDOW},
    {"_NET_SUPPORTING_WM_CHECK", &Atoms::NET_SUPPORTING_WM_CHECK},
    {"_DULMO_TIMESTAMP", &Atoms::DULMO_TIMESTAMP},
    {"_DULMO_SAVE", &Atoms::DULMO_SAVE},
};

}  // namespace

Atoms::Request::Request(xcb_connection_t* connection) {
    // The header's count sizes the cookie array; a name added here alone stops the build.
    static_assert(std::size(names) == count);
    for (int i = 0; i < count; ++i)
        cookies_[i] = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(names[i].text)), names[i].text);
}

bool Atoms::Request::receive(xcb_connection_t* connection, Atoms& atoms) {
    bool complete = true;
    for (int i = 0; i < count; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies_[i], nullptr);
        // A missing reply leaves its member unchanged, and the loop still collects the remaining
        // ones.
        if (reply) atoms.*names[i].atom = reply->atom;
        else complete = false;
        std::free(reply);
    }
    return complete;
}

}  // namespace dulmo::x11
