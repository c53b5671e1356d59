#pragma once
// One incremental (INCR) transfer under way: a text too large for a single
// property, sent in pieces to one requestor's property, each piece once the
// requestor has deleted the previous one.

#include "platform/x11/clipboard/XcbLibrary.h"

#include <memory>
#include <string>

#include "platform/x11/clipboard/XConnection.h"

namespace dulmo::x11 {

struct IncrTransfer {
    xcb_window_t requestor = XCB_WINDOW_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    xcb_atom_t type = XCB_ATOM_NONE;
    std::shared_ptr<const std::string> data;
    std::size_t sent = 0;
    // A requestor that stops deleting the property is dropped after this, so
    // that it never holds anything up.
    Clock::time_point deadline;
};

}  // namespace dulmo::x11
