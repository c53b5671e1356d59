#include "platform/x11/clipboard/RequestEncoder.h"

#include <sys/uio.h>
#include "platform/x11/clipboard/XcbLibrary.h"

#include <cstring>
#include <iterator>
#include <tuple>

namespace dulmo::x11 {

namespace {

// SendEvent: opcode, propagate, length, destination and event mask, then
// the event itself.
constexpr std::size_t sendEventHeaderBytes = 12;

// Stores `value` at `at` in the client's byte order, which is the host's
// (xcb connects in host order).
template <class Word>
std::size_t Put(uint8_t* at, Word value) {
    std::memcpy(at, &value, sizeof value);
    return sizeof value;
}

// Called by xcb when it wants the socket back after a write of our own: we
// keep nothing unwritten, so there is nothing to hand over.
void NothingPending(void*) {}

}  // namespace

void writeReplacePropertyThenSend(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                  const PropertyValue& value, xcb_window_t destination, const EventBytes& event) {
    const std::size_t bytes = value.bytes();
    const std::size_t padding = (4 - bytes % 4) % 4;
    std::size_t units = (changePropertyHeaderBytes + bytes + padding) / 4;
    // Beyond the core 16-bit length, BIG-REQUESTS puts a zero there and the
    // length, its own word included, in a 32-bit word after it.
    const bool longLength = units > 0xFFFF;
    if (longLength) ++units;
    std::array<uint8_t, changePropertyHeaderBytes + bigRequestLengthBytes> change{};
    std::size_t at = 0;
    at += Put<uint8_t>(&change[at], XCB_CHANGE_PROPERTY);
    at += Put<uint8_t>(&change[at], XCB_PROP_MODE_REPLACE);
    at += Put<uint16_t>(&change[at], longLength ? 0 : static_cast<uint16_t>(units));
    if (longLength) at += Put<uint32_t>(&change[at], static_cast<uint32_t>(units));
    at += Put<uint32_t>(&change[at], window);
    at += Put<uint32_t>(&change[at], property);
    at += Put<uint32_t>(&change[at], value.type);
    at += Put<uint8_t>(&change[at], value.format);
    at += 3;
    at += Put<uint32_t>(&change[at], value.count());

    std::array<uint8_t, sendEventHeaderBytes + std::tuple_size_v<EventBytes>> send{};
    std::size_t sendAt = 0;
    sendAt += Put<uint8_t>(&send[sendAt], XCB_SEND_EVENT);
    sendAt += Put<uint8_t>(&send[sendAt], 0);
    sendAt += Put<uint16_t>(&send[sendAt], static_cast<uint16_t>(send.size() / 4));
    sendAt += Put<uint32_t>(&send[sendAt], destination);
    sendAt += Put<uint32_t>(&send[sendAt], XCB_EVENT_MASK_NO_EVENT);
    std::memcpy(&send[sendAt], event.data(), event.size());

    static const uint8_t zeros[4] = {};
    iovec pieces[] = {{change.data(), at},
                      {const_cast<void*>(value.data()), bytes},
                      {const_cast<uint8_t*>(zeros), padding},
                      {send.data(), send.size()}};
    // Errors these requests cause (a requestor that vanished) arrive as
    // events, as for any unchecked request. xcb follows the sequence numbers
    // through the events it reads, and every answer follows the request
    // event that asked for it, so the numbers never run away from it.
    uint64_t sent = 0;
    if (xcb_take_socket(connection, NothingPending, nullptr, 0, &sent))
        xcb_writev(connection, pieces, std::size(pieces), 2);
}

}  // namespace dulmo::x11
