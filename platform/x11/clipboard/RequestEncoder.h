#pragma once
// Two requests written to the server as one: ChangeProperty (replace), then
// SendEvent. An owner answers a selection request that way, and the server
// reads both at once, so the requestor is woken once instead of twice.
//
// xcb writes a request whose data does not fit its own buffer at once and
// queues the next one for a later write; that costs the server a second
// wake-up per answer. Here both requests are encoded by hand and handed to
// xcb's writer together (xcb_take_socket and xcb_writev are xcb's interface
// for requests that its caller writes).

#include "platform/x11/clipboard/XcbLibrary.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dulmo::x11 {

// An event as SendEvent carries it: 32 bytes, the unused ones zero.
using EventBytes = std::array<char, 32>;

// A property's new value: `count()` items of `format` bits, either a text
// (format 8) or 32-bit items such as atoms.
struct PropertyValue {
    xcb_atom_t type = XCB_ATOM_NONE;
    uint8_t format = 8;
    std::shared_ptr<const std::string> text;
    std::vector<uint32_t> items;

    const void* data() const { return text ? static_cast<const void*>(text->data()) : items.data(); }
    uint32_t count() const { return static_cast<uint32_t>(text ? text->size() : items.size()); }
    std::size_t bytes() const { return std::size_t{count()} * (format / 8); }
};

// The property header's size on the wire, and the extra length word a
// request longer than the core limit carries under BIG-REQUESTS.
inline constexpr std::size_t changePropertyHeaderBytes = 24;
inline constexpr std::size_t bigRequestLengthBytes = 4;
inline constexpr std::size_t coreRequestLimitBytes = 65535 * 4;

// Writes ChangeProperty(`window`, `property`, `value`) and SendEvent(`event`
// to `destination`'s client) in one write. `value` must fit in one request.
void writeReplacePropertyThenSend(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                  const PropertyValue& value, xcb_window_t destination, const EventBytes& event);

}  // namespace dulmo::x11
