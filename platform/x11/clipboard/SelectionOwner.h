#pragma once
// The owner of CLIPBOARD: takes the selection with a real server timestamp
// and answers every request for it (ICCCM section 2) from the text it holds.
// Used alike by the program and by the keeper that outlives it.
//
// Targets: TARGETS, TIMESTAMP, MULTIPLE, SAVE_TARGETS, UTF8_STRING,
// text/plain;charset=utf-8 and TEXT with the exact bytes; STRING and
// text/plain in ISO 8859-1 when the text converts without loss. Anything
// else is refused. A text larger than one property goes by INCR, with one
// state per requestor property and a time-out each. A MULTIPLE request is
// served pair by pair up to a bound on the bytes it makes us write; a pair
// refused gets None as its property.

#include "platform/x11/clipboard/XcbLibrary.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/x11/clipboard/IncrTransfer.h"
#include "platform/x11/clipboard/XConnection.h"

namespace dulmo::x11 {

enum class TakeResult {
    Taken,      // the server confirms we own CLIPBOARD
    Overtaken,  // another client took it after our time: its copy is newer
    Failed,     // the server gave no time or no answer
};

class SelectionOwner {
public:
    SelectionOwner(XConnection& x, xcb_window_t window) : x_(x), window_(window) {}

    // Takes CLIPBOARD for `text` with a fresh server time.
    TakeResult take(std::string text);
    // The same with a server time fetched earlier. The server ignores a take
    // older than the selection's last change: then another client took it
    // after that time, and its copy stands.
    TakeResult take(std::string text, xcb_timestamp_t time);

    bool owns() const { return owning_; }
    const std::string& text() const { return *text_; }
    xcb_window_t window() const { return window_; }
    xcb_timestamp_t ownershipTime() const { return time_; }
    // Whether a request made at `time` is for the ownership we hold now: one
    // made before our latest take was meant for an earlier owner (or an
    // earlier take of ours) and is refused.
    bool isForCurrentOwnership(xcb_timestamp_t time) const { return !beforeOwnership(time); }

    // Handles `event` if it belongs to the clipboard: a request, the loss of
    // the selection, the progress of an INCR transfer, or an error caused by
    // a reply. Returns false for events that are not ours.
    bool handle(const xcb_generic_event_t& event);

    // INCR transfers are still under way.
    bool transferring() const { return !transfers_.empty(); }
    // When the oldest stalled transfer gives up, or far ahead if none.
    Clock::time_point nextDeadline() const;
    void dropExpiredTransfers();

private:
    using TransferKey = std::pair<xcb_window_t, xcb_atom_t>;

    void answer(const xcb_selection_request_event_t& request);
    bool convertMultiple(xcb_window_t requestor, xcb_atom_t property);
    // The bytes that converting `target` makes us write, by INCR included.
    std::size_t bytesWrittenFor(xcb_atom_t target);
    // The value `target` gives `property`, or nothing if it is refused. A
    // text too large for one request starts an INCR transfer and gives its
    // announcement.
    std::optional<PropertyValue> convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property);
    PropertyValue textValue(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                            std::shared_ptr<const std::string> data);
    std::vector<xcb_atom_t> targets();
    std::shared_ptr<const std::string> latin1();
    void continueTransfer(const xcb_property_notify_event_t& notify);
    void dropTransfersTo(xcb_window_t requestor);
    void unwatchIfIdle(xcb_window_t requestor);
    void watchRequestor(xcb_window_t requestor, bool watch);
    bool beforeOwnership(xcb_timestamp_t time) const;
    // CLIPBOARD's owner as the server has it now (a round trip).
    xcb_window_t ownerNow();

    XConnection& x_;
    xcb_window_t window_;
    bool owning_ = false;
    xcb_timestamp_t time_ = XCB_CURRENT_TIME;
    std::shared_ptr<const std::string> text_ = std::make_shared<const std::string>();
    // Computed on first request; null inside when the text has no Latin-1 form.
    std::optional<std::shared_ptr<const std::string>> latin1_;
    std::map<TransferKey, IncrTransfer> transfers_;
};

}  // namespace dulmo::x11
