#pragma once
// The window of a one-shot run on Wayland: an xdg_toplevel with the form's
// caption, its outer size (at the outputs' scale) and its background colour
// from a wl_shm buffer (one pixel, a SharedPixel, scaled by the viewporter
// where offered), and nothing inside. Its first configure, once the
// buffer is committed, is the form's first paint; no toolkit is loaded.
//
// Without data-control the selection needs the serial of an input event on
// our own surface: the window records the serial of its keyboard focus.
// The compositor places the window: a Wayland client cannot.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/wayland/clipboard/WaylandConnection.h"

class TForm;
struct xdg_surface;
struct xdg_toplevel;
struct wp_viewport;

namespace dulmo::wayland {

// One pixel of memory shared with the compositor, for the window's buffer,
// shared before the run takes the clipboard. Sending a descriptor can fail
// where a run has a tight limit of them: the kernel refuses one while more
// than that limit are in flight from all of the user's processes together
// (ETOOMANYREFS), and the connection ends with it. Sent before the take, it
// ends a run that has changed nothing yet, instead of one whose text the
// clipboard loses with the connection.
class SharedPixel {
public:
    // Null where the window needs no such pixel (no viewporter: its buffer
    // is then of its size) or no memory can be mapped for it.
    static std::unique_ptr<SharedPixel> share(WaylandConnection& connection);
    ~SharedPixel();
    SharedPixel(const SharedPixel&) = delete;
    SharedPixel& operator=(const SharedPixel&) = delete;
    // A buffer of the pixel, in `rgb` (one window's: one colour at a time).
    wl_buffer* buffer(uint32_t rgb);

private:
    SharedPixel(wl_shm_pool* pool, uint32_t* pixel) : pool_(pool), pixel_(pixel) {}
    wl_shm_pool* pool_;
    uint32_t* pixel_;
};

class PlainWindow {
public:
    // Creates the window and asks for its first configure; `pixel`, where
    // given, makes its buffer.
    PlainWindow(WaylandConnection& connection, const TForm& form, SharedPixel* pixel = nullptr);
    ~PlainWindow();
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;

    // True once the first configure came and the buffer is committed.
    bool painted() const { return painted_; }
    // The compositor's close request (its close box or keybinding).
    bool closeRequested() const { return closeRequested_; }
    // The serial of the keyboard's entering our surface, once it has.
    std::optional<uint32_t> focusSerial() const { return focusSerial_; }

private:
    static void onConfigure(void* data, xdg_surface* surface, uint32_t serial);
    static void onToplevelConfigure(void* data, xdg_toplevel* toplevel, int32_t width, int32_t height,
                                    wl_array* states);
    static void onClose(void* data, xdg_toplevel* toplevel);
    static void onKeyboardEnter(void* data, wl_keyboard* keyboard, uint32_t serial, wl_surface* surface,
                                wl_array* keys);
    // The buffer of the window's colour, attached and committed.
    bool attachBuffer();

    WaylandConnection& connection_;
    SharedPixel* pixel_;
    int width_, height_;
    uint32_t rgb_;
    wl_surface* surface_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    bool painted_ = false;
    bool closeRequested_ = false;
    std::optional<uint32_t> focusSerial_;
};

}  // namespace dulmo::wayland
