#include "platform/wayland/PlainWindow.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "platform/Form.h"
#include "protocols/viewporter-client.h"
#include "protocols/xdg-shell-client.h"

namespace dulmo::wayland {

namespace {

void ignoreKeymap(void*, wl_keyboard*, uint32_t, int32_t descriptor, uint32_t) { ::close(descriptor); }
void ignoreLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void ignoreKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void ignoreModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void ignoreRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

// A buffer of `width` x `height` pixels, all of one colour, in a pool of
// anonymous memory that the compositor maps.
wl_buffer* solidBuffer(wl_shm* shm, int width, int height, uint32_t rgb) {
    const int stride = width * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const int memory = ::memfd_create("dulmo-window", MFD_CLOEXEC);
    if (memory < 0) return nullptr;
    wl_buffer* buffer = nullptr;
    if (::ftruncate(memory, static_cast<off_t>(size)) == 0) {
        void* pixels = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);
        if (pixels != MAP_FAILED) {
            std::fill_n(static_cast<uint32_t*>(pixels), size / 4, 0xFF000000u | rgb);
            ::munmap(pixels, size);
            wl_shm_pool* pool = wl_shm_create_pool(shm, memory, static_cast<int32_t>(size));
            buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
            wl_shm_pool_destroy(pool);
        }
    }
    ::close(memory);
    return buffer;
}

}  // namespace

std::unique_ptr<SharedPixel> SharedPixel::share(WaylandConnection& connection) {
    if (!connection.viewporter() || !connection.shm()) return nullptr;
    const int memory = ::memfd_create("dulmo-window", MFD_CLOEXEC);
    if (memory < 0) return nullptr;
    void* pixel = ::ftruncate(memory, 4) == 0 ? ::mmap(nullptr, 4, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0)
                                                : MAP_FAILED;
    std::unique_ptr<SharedPixel> shared;
    if (pixel != MAP_FAILED)
        shared.reset(new SharedPixel(wl_shm_create_pool(connection.shm(), memory, 4), static_cast<uint32_t*>(pixel)));
    ::close(memory);
    return shared;
}

SharedPixel::~SharedPixel() {
    wl_shm_pool_destroy(pool_);
    ::munmap(pixel_, 4);
}

wl_buffer* SharedPixel::buffer(uint32_t rgb) {
    *pixel_ = 0xFF000000u | rgb;
    return wl_shm_pool_create_buffer(pool_, 0, 1, 1, 4, WL_SHM_FORMAT_XRGB8888);
}

PlainWindow::PlainWindow(WaylandConnection& connection, const TForm& form, SharedPixel* pixel)
    : connection_(connection), pixel_(pixel), width_(std::max(1, form.Width)), height_(std::max(1, form.Height)),
      rgb_(rgbOf(form.Color)) {
    if (!connection.compositor() || !connection.windowManagerBase() || !connection.shm()) return;
    // Without data-control the selection waits for the keyboard's focus,
    // which needs the seat's capabilities now. The outputs' scale, sent
    // before the first configure, is read there.
    if (!connection.offersDataControl()) connection.awaitAnnouncements();
    surface_ = wl_compositor_create_surface(connection.compositor());
    xdgSurface_ = xdg_wm_base_get_xdg_surface(connection.windowManagerBase(), surface_);
    static const xdg_surface_listener surfaceListener = {onConfigure};
    xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    // configure_bounds and wm_capabilities come with versions 4 and 5 of
    // xdg_wm_base, which we do not bind.
    static const xdg_toplevel_listener toplevelListener = {onToplevelConfigure, onClose, nullptr, nullptr};
    xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
    xdg_toplevel_set_title(toplevel_, form.Caption.c_str());
    xdg_toplevel_set_app_id(toplevel_, "dulmo");
    if (connection.seatCapabilities() & WL_SEAT_CAPABILITY_KEYBOARD) {
        keyboard_ = wl_seat_get_keyboard(connection.seat());
        static const wl_keyboard_listener keyboardListener = {ignoreKeymap, onKeyboardEnter, ignoreLeave,
                                                              ignoreKey,    ignoreModifiers, ignoreRepeatInfo};
        wl_keyboard_add_listener(keyboard_, &keyboardListener, this);
    }
    // The first commit, without a buffer, asks for the first configure.
    wl_surface_commit(surface_);
    connection.flush();
}

PlainWindow::~PlainWindow() {
    if (keyboard_) wl_keyboard_destroy(keyboard_);
    if (viewport_) wp_viewport_destroy(viewport_);
    if (toplevel_) xdg_toplevel_destroy(toplevel_);
    if (xdgSurface_) xdg_surface_destroy(xdgSurface_);
    if (surface_) wl_surface_destroy(surface_);
    if (buffer_) wl_buffer_destroy(buffer_);
    connection_.flush();
}

void PlainWindow::onConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    auto* self = static_cast<PlainWindow*>(data);
    xdg_surface_ack_configure(surface, serial);
    // Without a buffer (no memory or descriptor left for it) the window
    // cannot show: its paint is given at once, not after the bound.
    if (!self->buffer_ && !self->attachBuffer()) {
        self->painted_ = true;
        return;
    }
    // Later configures (a resize by a tiling layout) keep the design size:
    // the surface's content is one colour, and committing again is enough.
    wl_surface_commit(self->surface_);
    self->painted_ = true;
}

bool PlainWindow::attachBuffer() {
    // One pixel of the colour, scaled by the compositor to the window's
    // size (at every output scale), where it offers the viewporter: the
    // whole window's pixels would cost a megabyte to fill and map.
    wp_viewporter* viewporter = connection_.viewporter();
    const int scale = connection_.outputScale();
    if (viewporter && pixel_)
        buffer_ = pixel_->buffer(rgb_);
    else
        buffer_ = viewporter ? solidBuffer(connection_.shm(), 1, 1, rgb_)
                             : solidBuffer(connection_.shm(), width_ * scale, height_ * scale, rgb_);
    if (!buffer_) return false;
    if (viewporter) {
        viewport_ = wp_viewporter_get_viewport(viewporter, surface_);
        wp_viewport_set_destination(viewport_, width_, height_);
    } else {
        wl_surface_set_buffer_scale(surface_, scale);
    }
    wl_surface_attach(surface_, buffer_, 0, 0);
    wl_surface_damage(surface_, 0, 0, width_, height_);
    return true;
}

// The size the compositor suggests is a hint for a window that is neither
// maximized nor fullscreen: the window keeps the form's size.
void PlainWindow::onToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}

void PlainWindow::onClose(void* data, xdg_toplevel*) { static_cast<PlainWindow*>(data)->closeRequested_ = true; }

void PlainWindow::onKeyboardEnter(void* data, wl_keyboard*, uint32_t serial, wl_surface* surface, wl_array*) {
    auto* self = static_cast<PlainWindow*>(data);
    if (surface == self->surface_) self->focusSerial_ = serial;
}

}  // namespace dulmo::wayland
