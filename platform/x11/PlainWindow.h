#pragma once
// The window of a one-shot run: a bare X window with the form's caption,
// outer size, centred position and background colour, and nothing inside.
// Its first Expose is the form's first paint, which closes it; no widget
// toolkit is loaded for it.

#include "platform/x11/clipboard/XcbLibrary.h"

#include "platform/x11/clipboard/XConnection.h"

class TForm;

namespace dulmo::x11 {

class PlainWindow {
public:
    // Creates and maps the window.
    PlainWindow(XConnection& x, const TForm& form);
    ~PlainWindow();
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;

    // The last Expose of a series: the whole window wants painting.
    bool isPaintRequest(const xcb_generic_event_t& event) const;
    // The window manager's close box (WM_DELETE_WINDOW).
    bool isCloseRequest(const xcb_generic_event_t& event) const;

    // Follows the window's keyboard focus through its FocusIn and FocusOut
    // events; other events change nothing.
    void noteFocus(const xcb_generic_event_t& event);
    bool focused() const { return focused_; }
    // Withdraws the window and maps it again: the window manager manages
    // it afresh, as a new window.
    void mapAgain();

private:
    void setCaption(const std::string& caption);
    void setPlacementHints(int x, int y, int width, int height);

    XConnection& x_;
    xcb_window_t window_;
    bool focused_ = false;
};

}  // namespace dulmo::x11
