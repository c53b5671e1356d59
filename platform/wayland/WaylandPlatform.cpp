#include "platform/wayland/WaylandPlatform.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Messages.h"
#include "platform/posix/ServeOnAfterExit.h"
#include "platform/posix/WindowModuleLoader.h"
#include "platform/wayland/ClipboardHost.h"
#include "platform/wayland/PlainWindow.h"
#include "platform/wayland/clipboard/Serving.h"

namespace dulmo::wayland {

namespace {

// A compositor that never configures the window does not hold the run.
constexpr auto paintWaitLimit = std::chrono::seconds(5);

// The serving child keeps the connection and the pastes' pipes; everything
// else we hold (the caller's pipes above all, so `$(dulmo x)` ends at once)
// is closed, and the standard streams become /dev/null.
void detachFromCaller(const std::set<int>& keep) {
    ::setsid();
    // The signals that end a run were blocked for the parent's loop; the
    // server that goes on is ended by them as any process is.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    (void)!::chdir("/");
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        for (int stream = 0; stream <= 2; ++stream) ::dup2(devNull, stream);
        if (devNull > 2) ::close(devNull);
    }
    std::set<int> open;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(fds))
            if (entry->d_name[0] != '.') open.insert(std::atoi(entry->d_name));
        ::closedir(fds);
    }
    for (int fd : open)
        if (fd > 2 && !keep.count(fd)) ::close(fd);
}

}  // namespace

WaylandPlatform::~WaylandPlatform() {
    // The source and the device go before the connection they live on.
    source_.reset();
    device_.reset();
}

bool WaylandPlatform::open(std::string& diagnosis) {
    connection_ = WaylandConnection::open(diagnosis);
    if (!connection_) return false;
    device_ = std::make_unique<SelectionDevice>(*connection_);
    // Before Qt can start a thread (see SignalWatch). A signal during the
    // one-shot window waits until the text is handed on.
    signals_.start();
    return true;
}

bool WaylandPlatform::select(const std::string& text, uint32_t focusSerial) {
    auto source = std::make_unique<TextSource>(*device_, transfers_, text);
    source->setSelection(focusSerial);
    // The old source goes once the new one is the selection: there is no
    // moment without ours.
    source_ = std::move(source);
    connection_->roundtrip();
    return holdsSelection() && !connection_->lost();
}

bool WaylandPlatform::setClipboardText(std::string_view text) {
    if (!connection_ || connection_->lost()) return false;
    if (connection_->offersDataControl()) return select(std::string(text));
    // Without data-control only a focused surface may set the selection:
    // the one-shot window does, once the keyboard enters it; in the list
    // window Qt's clipboard does, from Qt's own connection. What the
    // compositor keeps of it after we end is what stays.
    if (toolkitLoaded_) return toolkitClipboard_ && toolkitClipboard_(std::string(text));
    awaitingFocus_ = std::string(text);
    return true;
}

void WaylandPlatform::runEventLoop(TApplication& app, TForm& form) {
    if (!connection_) return;
    const bool oneShot = !form.Visible() && !app.HasPendingErrors();
    if (oneShot && runPlainWindow(app, form)) return;
    runInteractiveWindow(app, form);
}

bool WaylandPlatform::runPlainWindow(TApplication& app, TForm& form) {
    PlainWindow window(*connection_, form);
    const auto waitAtLatest = Clock::now() + paintWaitLimit;
    serve(*connection_, transfers_, waitAtLatest, [&] { return !window.painted() && !window.closeRequested(); });
    // Without a configure in time the paint is given anyway, as on X11.
    if (window.closeRequested())
        form.Close();
    else
        app.Dispatch([&] { form.Paint(); });
    if (awaitingFocus_) {
        serve(*connection_, transfers_, waitAtLatest, [&] { return !window.focusSerial(); });
        if (window.focusSerial())
            select(*awaitingFocus_, *window.focusSerial());
        else
            focusNeverCame_ = true;
        awaitingFocus_.reset();
    }
    // A paint that left the form open (or an error it raised) needs the real window.
    return connection_->lost() || (form.Closed() && !app.HasPendingErrors());
}

void WaylandPlatform::runInteractiveWindow(TApplication& app, TForm& form) {
    toolkitLoaded_ = true;
    keeper_.prepare();
    ClipboardHost host(*connection_, transfers_, toolkitClipboard_, signals_);
    posix::runWindowOrReport(app, form, host);
}

bool WaylandPlatform::keepClipboardAfterExit(std::string& diagnosis) {
    if (!connection_) return true;
    if (focusNeverCame_) {
        diagnosis = messages::waylandFocusNeverCame();
        return false;
    }
    if (connection_->lost()) {
        if (!holdsSelection()) return true;
        diagnosis = messages::waylandConnectionLostTextGone();
        return false;
    }
    // A cancellation means another client's copy stands. The one-text run
    // looks at what has arrived and serves on in a child: a cancellation
    // still on its way reaches the child, which then ends. A list run
    // hands over to the keeper after a round trip that brings in all of it.
    if (!toolkitLoaded_) {
        serveArrived(*connection_, transfers_);
        if (!holdsSelection()) {
            finishTransfers(*connection_, transfers_);
            // Nothing to serve: the run ends at once, and leaves the
            // teardown of its memory to a child.
            posix::endWithoutTeardown();
            return true;
        }
        if (serveOnInBackground()) return true;
    }
    connection_->roundtrip();
    if (!holdsSelection()) {
        finishTransfers(*connection_, transfers_);
        return true;
    }
    return handToKeeper(diagnosis);
}

bool WaylandPlatform::serveOnInBackground() {
    if (!connection_->flush()) return false;
    servedOnByChild_ = posix::serveOnAfterExit(
        [](void* platform) { static_cast<WaylandPlatform*>(platform)->serveAsChild(); }, this);
    return servedOnByChild_;
}

void WaylandPlatform::serveAsChild() {
    std::set<int> keep = {connection_->descriptor()};
    std::vector<pollfd> pastes;
    transfers_.appendPollDescriptors(pastes);
    for (const pollfd& paste : pastes) keep.insert(paste.fd);
    detachFromCaller(keep);
    serve(*connection_, transfers_, Clock::time_point::max(), [this] { return holdsSelection(); });
    finishTransfers(*connection_, transfers_);
    std::_Exit(0);
}

bool WaylandPlatform::handToKeeper(std::string& diagnosis) {
    // Without data-control nothing but a focused surface sets the
    // selection: what the compositor keeps of ours is what stays.
    if (!connection_->offersDataControl()) return true;
    if (!keeper_.start(source_->text(), diagnosis)) return false;
    // Right before the keeper takes over: a client that set the selection
    // meanwhile keeps it.
    serveArrived(*connection_, transfers_);
    if (!holdsSelection()) {
        keeper_.standDown();
        finishTransfers(*connection_, transfers_);
        return true;
    }
    const bool takenOver = keeper_.takeOver(diagnosis);
    // Pastes that reached us before the keeper took over are still ours.
    connection_->roundtrip();
    finishTransfers(*connection_, transfers_);
    return takenOver;
}

std::unique_ptr<WaylandPlatform> createWaylandPlatform() { return std::make_unique<WaylandPlatform>(); }

}  // namespace dulmo::wayland
