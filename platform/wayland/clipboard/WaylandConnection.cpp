#include "platform/wayland/clipboard/WaylandConnection.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Messages.h"
#include "protocols/ext-data-control-v1-client.h"
#include "protocols/wlr-data-control-unstable-v1-client.h"
#include "protocols/viewporter-client.h"
#include "protocols/xdg-shell-client.h"

namespace dulmo::wayland {

namespace {

// The versions we speak: enough for what we use, never more than offered.
constexpr uint32_t seatVersion = 5;
constexpr uint32_t compositorVersion = 4;
constexpr uint32_t outputVersion = 2;  // the scale event
constexpr uint32_t dataDeviceManagerVersion = 3;
constexpr uint32_t wmBaseVersion = 1;
constexpr uint32_t wlrManagerVersion = 2;

template <class T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t offered, uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void onPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener wmBaseListener = {onPing};

void ignoreGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                    int32_t) {}
void ignoreMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void ignoreDone(void*, wl_output*) {}

const char* environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

bool WaylandConnection::displayNamed() {
    return environmentValue("WAYLAND_DISPLAY") || environmentValue("WAYLAND_SOCKET");
}

std::unique_ptr<WaylandConnection> WaylandConnection::open(std::string& diagnosis) {
    const char* name = environmentValue("WAYLAND_DISPLAY");
    if (!displayNamed()) {
        diagnosis = messages::cannotReachWayland(nullptr);
        return nullptr;
    }
    if (!loadClientLibrary(diagnosis)) return nullptr;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        diagnosis = messages::cannotReachWayland(name);
        return nullptr;
    }
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display));
    connection->registry_ = wl_display_get_registry(display);
    static const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};
    wl_registry_add_listener(connection->registry_, &registryListener, connection.get());
    // The globals. What the bound ones announce comes with the next round
    // trip: a one-text run's setting of the selection makes one anyway, and
    // its window asks for them only where the round trip has not been made.
    if (!connection->roundtrip() || !connection->seat_) {
        diagnosis = messages::waylandWithoutSeat(name);
        return nullptr;
    }
    return connection;
}

WaylandConnection::~WaylandConnection() {
    // Closing the socket ends every object of ours at the compositor.
    wl_display_disconnect(display_);
}

void WaylandConnection::onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                                 uint32_t version) {
    auto* self = static_cast<WaylandConnection*>(data);
    const std::string_view kind(interface);
    if (kind == wl_seat_interface.name && !self->seat_) {
        self->seat_ = bind<wl_seat>(registry, name, wl_seat_interface, version, seatVersion);
        static const wl_seat_listener seatListener = {onSeatCapabilities, onSeatName};
        wl_seat_add_listener(self->seat_, &seatListener, self);
    } else if (kind == wl_compositor_interface.name) {
        self->compositor_ = bind<wl_compositor>(registry, name, wl_compositor_interface, version, compositorVersion);
    } else if (kind == wl_shm_interface.name) {
        self->shm_ = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
    } else if (kind == xdg_wm_base_interface.name) {
        self->wmBase_ = bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, wmBaseVersion);
        xdg_wm_base_add_listener(self->wmBase_, &wmBaseListener, nullptr);
    } else if (kind == wp_viewporter_interface.name) {
        self->viewporter_ = bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
    } else if (kind == wl_data_device_manager_interface.name) {
        self->dataDeviceManager_ = bind<wl_data_device_manager>(registry, name, wl_data_device_manager_interface,
                                                                version, dataDeviceManagerVersion);
    } else if (kind == ext_data_control_manager_v1_interface.name) {
        self->extManager_ =
            bind<ext_data_control_manager_v1>(registry, name, ext_data_control_manager_v1_interface, version, 1);
    } else if (kind == zwlr_data_control_manager_v1_interface.name) {
        self->wlrManager_ = bind<zwlr_data_control_manager_v1>(registry, name, zwlr_data_control_manager_v1_interface,
                                                               version, wlrManagerVersion);
    } else if (kind == wl_output_interface.name && version >= outputVersion) {
        auto output = std::make_unique<Output>(Output{nullptr, 1});
        output->output = bind<wl_output>(registry, name, wl_output_interface, version, outputVersion);
        // name and description come with version 4, which we do not bind.
        static const wl_output_listener outputListener = {ignoreGeometry, ignoreMode, ignoreDone, onOutputScale,
                                                          nullptr, nullptr};
        wl_output_add_listener(output->output, &outputListener, output.get());
        self->outputs_.push_back(std::move(output));
    }
}

// A global that goes away (an output unplugged) needs nothing from us: the
// proxies stay valid and simply receive nothing more.
void WaylandConnection::onGlobalRemove(void*, wl_registry*, uint32_t) {}

void WaylandConnection::onSeatCapabilities(void* data, wl_seat*, uint32_t capabilities) {
    static_cast<WaylandConnection*>(data)->seatCapabilities_ = capabilities;
}

void WaylandConnection::onSeatName(void*, wl_seat*, const char*) {}

void WaylandConnection::onOutputScale(void* data, wl_output*, int32_t factor) {
    static_cast<Output*>(data)->scale = std::max(1, factor);
}

SelectionProtocol WaylandConnection::selectionProtocol() const {
    if (extManager_) return SelectionProtocol::ExtDataControl;
    if (wlrManager_) return SelectionProtocol::WlrDataControl;
    return SelectionProtocol::CoreDataDevice;
}

int WaylandConnection::outputScale() const {
    int scale = 1;
    for (const auto& output : outputs_) scale = std::max(scale, output->scale);
    return scale;
}

bool WaylandConnection::flush() {
    if (lost()) return false;
    // A full socket (EAGAIN) is not an end: the rest goes out with the next
    // flush, which the serving loop makes once poll says it is writable.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) lost_ = true;
    return !lost();
}

bool WaylandConnection::roundtrip() {
    if (lost()) return false;
    if (wl_display_roundtrip(display_) < 0) lost_ = true;
    ++roundTrips_;
    return !lost();
}

bool WaylandConnection::lost() const { return lost_ || wl_display_get_error(display_) != 0; }

}  // namespace dulmo::wayland
