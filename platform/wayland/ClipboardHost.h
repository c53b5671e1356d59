#pragma once
// What the list window module gets from the Wayland backend: our own
// connection's descriptor to watch, a call that serves what has arrived
// there (paste requests, the cancellation of our source) without blocking,
// and whether pastes are still under way (Qt's loop then comes back soon,
// since it does not watch their pipes).
//
// No other client can destroy a Wayland client's window, so there is
// nothing to watch on the window itself. Without data-control the module's
// toolkit clipboard is kept for the platform, which copies through it.

#include "platform/posix/SignalWatch.h"
#include "platform/posix/ModuleContract.h"
#include "platform/wayland/clipboard/Serving.h"

namespace dulmo::wayland {

class ClipboardHost final : public dulmo::qt::WindowHost {
public:
    ClipboardHost(WaylandConnection& connection, Transfers& transfers,
                  std::function<bool(const std::string&)>& toolkitClipboard, posix::SignalWatch& signals)
        : connection_(connection), transfers_(transfers), toolkitClipboard_(toolkitClipboard), signals_(signals) {}

    // Qt's own Wayland platform, on the compositor of WAYLAND_DISPLAY.
    const char* qtPlatformName() override { return "wayland"; }
    int clipboardConnectionDescriptor() override { return connection_.descriptor(); }
    void processClipboardEvents() override { posix::serveArrived(ServedSelection{connection_, transfers_}); }
    bool connectionLost() override { return connection_.lost(); }
    bool transfersUnderWay() override { return !transfers_.empty(); }
    void watchWindow(unsigned long long) override {}
    bool windowDestroyed() override { return false; }
    int endRequestDescriptor() override { return signals_.watch(); }
    bool endRequested() override { return signals_.endingSignal() != 0; }
    void lendToolkitClipboard(std::function<bool(const std::string&)> setText) override {
        toolkitClipboard_ = std::move(setText);
    }

private:
    WaylandConnection& connection_;
    Transfers& transfers_;
    std::function<bool(const std::string&)>& toolkitClipboard_;
    posix::SignalWatch& signals_;
};

}  // namespace dulmo::wayland
