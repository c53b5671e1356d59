#include "platform/x11/PlainWindow.h"

#include <algorithm>
#include <bit>

#include "platform/Form.h"

namespace dulmo::x11 {

namespace {

const xcb_visualtype_t* rootVisual(const xcb_screen_t& screen) {
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem; xcb_depth_next(&depths))
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == screen.root_visual) return visuals.data;
    return nullptr;
}

// Places an 8-bit channel under a TrueColor visual's mask.
uint32_t channel(uint32_t value8, uint32_t mask) {
    if (!mask) return 0;
    const int width = std::popcount(mask), shift = std::countr_zero(mask);
    const uint32_t scaled = width >= 8 ? value8 << (width - 8) : value8 >> (8 - width);
    return (scaled << shift) & mask;
}

// The pixel for an RGB colour without a round trip on the usual TrueColor
// screens; others get the screen's white.
uint32_t pixelOf(const xcb_screen_t& screen, uint32_t rgb) {
    const xcb_visualtype_t* visual = rootVisual(screen);
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) return screen.white_pixel;
    return channel((rgb >> 16) & 0xFF, visual->red_mask) | channel((rgb >> 8) & 0xFF, visual->green_mask) |
           channel(rgb & 0xFF, visual->blue_mask);
}

// ICCCM WM_SIZE_HINTS flags.
constexpr uint32_t USPosition = 1, USSize = 2, PPosition = 4, PSize = 8;

}  // namespace

PlainWindow::PlainWindow(XConnection& x, const TForm& form) : x_(x), window_(xcb_generate_id(x.raw())) {
    const xcb_screen_t& screen = x.screen();
    const int width = std::max(1, form.Width), height = std::max(1, form.Height);
    // poDesktopCenter, and the layout's Left and Top otherwise.
    const bool centred = form.Position == poDesktopCenter || form.Position == poScreenCenter;
    const int left = centred ? (screen.width_in_pixels - width) / 2 : form.Left;
    const int top = centred ? (screen.height_in_pixels - height) / 2 : form.Top;
    const uint32_t values[] = {pixelOf(screen, rgbOf(form.Color)),
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                   XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(x.raw(), XCB_COPY_FROM_PARENT, window_, screen.root, static_cast<int16_t>(left),
                      static_cast<int16_t>(top), static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    setCaption(form.Caption);
    setPlacementHints(left, top, width, height);
    const xcb_atom_t protocols[] = {x.atoms().WM_DELETE_WINDOW};
    xcb_change_property(x.raw(), XCB_PROP_MODE_REPLACE, window_, x.atoms().WM_PROTOCOLS, XCB_ATOM_ATOM, 32, 1,
                        protocols);
    xcb_map_window(x.raw(), window_);
    x.flush();
}

void PlainWindow::mapAgain() {
    xcb_unmap_window(x_.raw(), window_);
    xcb_map_window(x_.raw(), window_);
    x_.flush();
}

PlainWindow::~PlainWindow() {
    // Sent at once: the server takes the window down while the run goes on
    // to its end, not as the next program connects.
    xcb_destroy_window(x_.raw(), window_);
    x_.flush();
}

void PlainWindow::setCaption(const std::string& caption) {
    const auto length = static_cast<uint32_t>(caption.size());
    xcb_change_property(x_.raw(), XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, length,
                        caption.data());
    xcb_change_property(x_.raw(), XCB_PROP_MODE_REPLACE, window_, x_.atoms().NET_WM_NAME, x_.atoms().UTF8_STRING, 8,
                        length, caption.data());
    // WM_CLASS: instance and class, each ending in a zero byte.
    static constexpr char windowClass[] = "dulmo\0Dulmo";
    xcb_change_property(x_.raw(), XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof windowClass, windowClass);
}

void PlainWindow::setPlacementHints(int left, int top, int width, int height) {
    // The 18 fields of WM_SIZE_HINTS; the window manager keeps the position
    // we chose (centred) instead of placing the window itself.
    uint32_t hints[18] = {};
    hints[0] = USPosition | USSize | PPosition | PSize;
    hints[1] = static_cast<uint32_t>(left);
    hints[2] = static_cast<uint32_t>(top);
    hints[3] = static_cast<uint32_t>(width);
    hints[4] = static_cast<uint32_t>(height);
    xcb_change_property(x_.raw(), XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                        32, 18, hints);
}

bool PlainWindow::isPaintRequest(const xcb_generic_event_t& event) const {
    if (eventType(event) != XCB_EXPOSE) return false;
    const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
    return expose.window == window_ && expose.count == 0;
}

bool PlainWindow::isCloseRequest(const xcb_generic_event_t& event) const {
    if (eventType(event) != XCB_CLIENT_MESSAGE) return false;
    const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
    return message.window == window_ && message.type == x_.atoms().WM_PROTOCOLS &&
           message.data.data32[0] == x_.atoms().WM_DELETE_WINDOW;
}

void PlainWindow::noteFocus(const xcb_generic_event_t& event) {
    const uint8_t type = eventType(event);
    if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT) return;
    const auto& focus = reinterpret_cast<const xcb_focus_in_event_t&>(event);
    // Focus on the window itself, not on the root below the pointer.
    if (focus.event != window_ || focus.detail == XCB_NOTIFY_DETAIL_POINTER) return;
    focused_ = type == XCB_FOCUS_IN;
}

}  // namespace dulmo::x11
