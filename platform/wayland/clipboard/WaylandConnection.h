#pragma once
// One connection to the Wayland compositor and the globals we use on it:
// the first seat, a data-control manager (ext_data_control_manager_v1, or
// zwlr_data_control_manager_v1 before it), and for the window and the core
// selection the compositor, wl_shm, xdg_wm_base, wp_viewporter, the data
// device manager and the outputs (for their scale).
//
// The connection is named by WAYLAND_DISPLAY (or handed over in
// WAYLAND_SOCKET); without either we do not guess "wayland-0", so a session
// without Wayland is never taken for one.

#include "platform/wayland/clipboard/WaylandClient.h"

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct xdg_wm_base;
struct wp_viewporter;
struct ext_data_control_manager_v1;
struct zwlr_data_control_manager_v1;

namespace dulmo::wayland {

// How this connection can set the selection.
enum class SelectionProtocol {
    ExtDataControl,  // without a surface
    WlrDataControl,  // without a surface
    CoreDataDevice,  // only with the serial of our surface's keyboard focus
};

class WaylandConnection {
public:
    // Connects and reads the globals (one round trip). Null, with a one-line
    // diagnosis naming WAYLAND_DISPLAY, when no compositor answers there or
    // it offers no seat. What the bound globals announce at once (the seat's
    // capabilities, the outputs' scale) arrives with the next round trip, or
    // with awaitAnnouncements().
    static std::unique_ptr<WaylandConnection> open(std::string& diagnosis);
    // WAYLAND_DISPLAY or WAYLAND_SOCKET names a compositor to reach; without
    // either, open() tries nothing.
    static bool displayNamed();
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* display() const { return display_; }
    int descriptor() const { return wl_display_get_fd(display_); }

    SelectionProtocol selectionProtocol() const;
    bool offersDataControl() const { return extManager_ || wlrManager_; }

    wl_seat* seat() const { return seat_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    xdg_wm_base* windowManagerBase() const { return wmBase_; }
    // Scales a buffer to any size on screen; null where not offered.
    wp_viewporter* viewporter() const { return viewporter_; }
    wl_data_device_manager* dataDeviceManager() const { return dataDeviceManager_; }
    ext_data_control_manager_v1* extManager() const { return extManager_; }
    zwlr_data_control_manager_v1* wlrManager() const { return wlrManager_; }
    // Makes sure that what the bound globals announce at once has arrived:
    // a round trip, unless one was made since the globals were bound.
    bool awaitAnnouncements() { return roundTrips_ >= 2 || roundtrip(); }
    // The largest scale among the outputs (1 without any), once announced.
    int outputScale() const;
    // The seat's capabilities (WL_SEAT_CAPABILITY_*), once announced.
    uint32_t seatCapabilities() const { return seatCapabilities_; }

    // Sends what is queued; false once the connection is gone.
    bool flush();
    // Waits for the compositor to have handled everything sent so far,
    // dispatching what arrives meanwhile.
    bool roundtrip();
    // True once the compositor is gone or a protocol error ended the
    // connection.
    bool lost() const;
    void markLost() { lost_ = true; }
    // The connection ended as the kernel refused to send a descriptor of
    // ours: more than our limit of them are in flight from the user's
    // processes together (ETOOMANYREFS).
    bool descriptorRefused() const { return wl_display_get_error(display_) == ETOOMANYREFS; }

    // A descriptor the serving loop watches beside the connection (-1:
    // none), and what it does once that is readable.
    void watchAlso(int descriptor, std::function<void()> onReadable) {
        alsoWatched_ = descriptor;
        onAlsoWatchedReadable_ = std::move(onReadable);
    }
    int alsoWatched() const { return alsoWatched_; }
    void alsoWatchedReadable() {
        // A copy: the call may change what is watched.
        if (const auto onReadable = onAlsoWatchedReadable_) onReadable();
    }

private:
    explicit WaylandConnection(wl_display* display) : display_(display) {}
    static void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void onGlobalRemove(void* data, wl_registry* registry, uint32_t name);
    static void onSeatCapabilities(void* data, wl_seat* seat, uint32_t capabilities);
    static void onSeatName(void* data, wl_seat* seat, const char* name);

    struct Output {
        wl_output* output;
        int scale;
    };
    static void onOutputScale(void* data, wl_output* output, int32_t factor);

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    uint32_t seatCapabilities_ = 0;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wl_data_device_manager* dataDeviceManager_ = nullptr;
    ext_data_control_manager_v1* extManager_ = nullptr;
    zwlr_data_control_manager_v1* wlrManager_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    bool lost_ = false;
    int roundTrips_ = 0;
    int alsoWatched_ = -1;
    std::function<void()> onAlsoWatchedReadable_;
};

}  // namespace dulmo::wayland
