#pragma once
// One connection to the X server, shared by everything the process does on
// X: the clipboard owner, the plain window and the hand-off at exit.
//
// Events are taken one at a time through nextEvent(). Events that arrive
// while fetchServerTime() waits for its own are kept and delivered first
// afterwards, in their order.

#include "platform/x11/clipboard/XcbLibrary.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/Serving.h"
#include "platform/x11/clipboard/Atoms.h"
#include "platform/x11/clipboard/RequestEncoder.h"

namespace dulmo::x11 {

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
using EventPointer = std::unique_ptr<xcb_generic_event_t, FreeDeleter>;
using posix::Clock;
class XConnection {
public:
    // Connects to $DISPLAY. On failure returns null and fills `diagnosis`
    // with one line naming the display tried and what to check.
    static std::unique_ptr<XConnection> open(std::string& diagnosis);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    xcb_connection_t* raw() const { return connection_; }
    const xcb_screen_t& screen() const { return *screen_; }
    const Atoms& atoms() const {
        if (atomsRequest_) receiveAtoms();
        return atoms_;
    }
    int descriptor() const { return xcb_get_file_descriptor(connection_); }
    bool lost() const { return xcb_connection_has_error(connection_) != 0; }

    // The largest property payload sent in one request: the server's maximum
    // request less the ChangeProperty header. A larger text goes by INCR.
    std::size_t maximumPropertyBytes() const;

    // The next event, waiting until `deadline` at most (a deadline already
    // past: without waiting). Null on time-out or when the connection is
    // gone (see lost()). Events that a flush has read into xcb's queue are
    // returned before the socket is watched: they would never wake a poll.
    EventPointer nextEvent(Clock::time_point deadline);
    // The next event already received, without waiting; null if none.
    EventPointer pendingEvent();

    // Watches `descriptor` too while nextEvent() waits (the program's
    // signals, say): once it is readable, `onReadable` takes what is there
    // and nextEvent() returns null before its deadline, so that the loop
    // around it can look again at whether to go on.
    void watchAlso(int descriptor, std::function<void()> onReadable);

    // A small window of our own, never mapped, that selects PropertyChange
    // and StructureNotify: the owner of selections and the target of
    // timestamp requests. The first is made with the connection (see
    // open()).
    xcb_window_t createHiddenWindow();

    // The server's current time, from the PropertyNotify that a zero-length
    // append to `window`'s property produces. Returns false when the server
    // does not answer within a bounded wait. For the first hidden window,
    // asked soon after the connection was made, the time asked for with
    // the connection's atoms is taken: it has come with their round trip.
    bool fetchServerTime(xcb_window_t window, xcb_timestamp_t& time);

    // Replaces `property` on `window` with `value`.
    void replaceProperty(xcb_window_t window, xcb_atom_t property, const PropertyValue& value);
    // Sends `event` to `destination`'s client, to no other.
    void sendEvent(xcb_window_t destination, const EventBytes& event);
    // replaceProperty, then sendEvent, in one write: the server reads both
    // requests at once, so the event reaches its client a wake-up sooner
    // than when it follows in a write of its own. `value` must fit in one
    // request (maximumPropertyBytes()).
    void replacePropertyThenSend(xcb_window_t window, xcb_atom_t property, const PropertyValue& value,
                                 xcb_window_t destination, const EventBytes& event);

    void flush() { xcb_flush(connection_); }
    // A round trip: afterwards every event the server sent before it has
    // been received.
    void sync();

private:
    XConnection(xcb_connection_t* connection, const xcb_screen_t* screen);
    void receiveAtoms() const;

    xcb_connection_t* connection_;
    const xcb_screen_t* screen_;
    mutable Atoms atoms_;
    // The atoms' interning, sent with the connection, until it is read.
    mutable std::optional<Atoms::Request> atomsRequest_;
    // Read on first use (see open()).
    mutable std::size_t maximumPropertyBytes_ = 0;
    std::deque<EventPointer> deferred_;
    int alsoWatched_ = -1;
    std::function<void()> onAlsoWatchedReadable_;
    // The first hidden window, made and asked for a time before the atoms
    // were interned; until it is handed out, and until its time is taken.
    xcb_window_t preparedWindow_ = XCB_WINDOW_NONE;
    xcb_window_t timedWindow_ = XCB_WINDOW_NONE;
    Clock::time_point timeAskedAt_;
    // An event of ours (an answer to a requestor) has been sent.
    bool sentEvents_ = false;
};

// The type of an event, without the bit that marks a SendEvent.
inline uint8_t eventType(const xcb_generic_event_t& event) { return event.response_type & 0x7F; }
// True for an event another client sent with SendEvent, not the server.
inline bool isSentByClient(const xcb_generic_event_t& event) { return (event.response_type & 0x80) != 0; }

}  // namespace dulmo::x11
