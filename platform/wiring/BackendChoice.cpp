// Which display system a run uses, decided once at start-up:
//   1. native Wayland, when WAYLAND_DISPLAY reaches a compositor that offers
//      a data-control protocol (the selection is set without a surface);
//   2. otherwise X11, when DISPLAY reaches an X server (Xwayland included);
//   3. otherwise native Wayland without data-control: the one-shot window
//      sets the selection once it has the keyboard focus.
// Neither reachable: one line naming both variables; an X server that
// refuses the connection: its own line, with its reason.
//
// The chosen backend is the run's platform itself, handed to the
// application as it is: no wrapper stands between them that would have to
// pass each of the seam's methods on (and would quietly keep the default of
// one it forgot).

#include <cstdlib>

#include "platform/Messages.h"
#include "platform/NativePlatform.h"
#include "platform/wayland/WaylandPlatform.h"
#include "platform/x11/X11Platform.h"

std::unique_ptr<NativePlatform> openNativePlatform(std::string& diagnosis) {
    using namespace dulmo;
    // Without a Wayland display named, the Wayland side is not even built:
    // an X11 run pays nothing for it.
    std::unique_ptr<wayland::WaylandPlatform> wayland;
    std::string waylandDiagnosis = messages::cannotReachWayland(nullptr);
    bool waylandOpen = false;
    if (wayland::WaylandConnection::displayNamed()) {
        wayland = wayland::createWaylandPlatform();
        waylandOpen = wayland->open(waylandDiagnosis);
    }
    if (waylandOpen && wayland->offersDataControl()) return wayland;
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        auto x11 = x11::createX11Platform();
        std::string x11Diagnosis;
        if (x11->open(x11Diagnosis)) return x11;
        // An X server that answered and refused us (an authorization it did
        // not accept) is the cause to tell, in its own line.
        if (!waylandOpen && x11Diagnosis != messages::cannotOpenDisplay(display)) {
            diagnosis = x11Diagnosis;
            return nullptr;
        }
    }
    if (waylandOpen) return wayland;
    diagnosis = messages::noDisplayReached(display, waylandDiagnosis);
    return nullptr;
}
