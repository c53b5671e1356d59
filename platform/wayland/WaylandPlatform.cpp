#include "platform/wayland/WaylandPlatform.h"

#include <cstdlib>
#include <vector>

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Messages.h"
#include "platform/posix/DescriptorRoom.h"
#include "platform/posix/Detach.h"
#include "platform/posix/OneShotRun.h"
#include "platform/posix/ServeOnAfterExit.h"
#include "platform/posix/WindowModuleLoader.h"
#include "platform/wayland/ClipboardHost.h"
#include "platform/wayland/PlainWindow.h"
#include "platform/wayland/clipboard/Serving.h"

namespace dulmo::wayland {

WaylandPlatform::~WaylandPlatform() {
    // The source, the device and the window's pixel go before the
    // connection they live on.
    window_.reset();
    pixel_.reset();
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
    if (!replaceSelection(source_, std::make_unique<TextSource>(*device_, transfers_, text), *connection_,
                          focusSerial))
        return false;
    // Through data-control, a cancellation of the source we have just set
    // is another client's copy that came after ours: the user's latest copy
    // is the selection, as it should be, and we leave it (as an X11 take
    // that a later one overtook). The core data device also cancels a
    // source it refused (a stale focus serial): that is a failure.
    return holdsSelection() || connection_->offersDataControl();
}

bool WaylandPlatform::setClipboardText(std::string_view text) {
    if (!connection_ || connection_->lost()) return false;
    // A one-shot run that could not serve its text would take the
    // clipboard from its owner and leave it empty: it leaves it alone and
    // says so at its end.
    if (!toolkitLoaded_ && posix::descriptorsLeft() < posix::descriptorsToServe) {
        tooFewDescriptors_ = true;
        return true;
    }
    if (connection_->offersDataControl()) {
        // The one-shot window's pixel goes to the compositor before the
        // take: a connection that its descriptor ends has then cost the
        // clipboard nothing.
        if (!toolkitLoaded_ && !pixel_) {
            pixel_ = SharedPixel::share(*connection_);
            if (!connection_->flush()) {
                descriptorRefused_ = connection_->descriptorRefused();
                return descriptorRefused_;
            }
        }
        // A list window's copies go to the keeper, which sets each once
        // and serves the last after the close: the close then changes
        // nothing that a clipboard history sees. Without a keeper that
        // takes it, our own source serves it until the close hands it on.
        std::string ignored;
        if (toolkitLoaded_ && keeper_.holdText(std::string(text), ignored)) {
            if (source_) retireSource(std::move(source_), *connection_);
            return true;
        }
        return select(std::string(text));
    }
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
    if (posix::isOneShot(app, form) && runPlainWindow(app, form)) return;
    runInteractiveWindow(app, form);
}

bool WaylandPlatform::runPlainWindow(TApplication& app, TForm& form) {
    // A run that took nothing for want of descriptors has none for a
    // window either: it ends as its paint would end it.
    if (tooFewDescriptors_ || descriptorRefused_) {
        app.Dispatch([&] { form.Paint(); });
        return form.Closed() && !app.HasPendingErrors();
    }
    // With the selection set (or no text to set), the run the caller waits
    // for ends here: the window (its making, its first configure, the
    // paint, which closes the form, FormCreate having left it to close
    // then) is the child's, once this process has ended (finishWindow()).
    // The compositor's work for a new window (a view, a layout, a frame)
    // then no longer falls within the caller's wait either.
    // Without data-control the window's focus sets the selection: the run
    // makes it now and waits for that focus.
    app_ = &app;
    form_ = &form;
    if (!awaitingFocus_) {
        windowPending_ = true;
        return true;
    }
    makeWindow();
    const auto waitAtLatest = Clock::now() + posix::paintWaitLimit;
    paintWindow(waitAtLatest);
    serve(*connection_, transfers_, waitAtLatest, [&] { return !window_->focusSerial(); });
    if (window_->focusSerial())
        select(*awaitingFocus_, *window_->focusSerial());
    else
        focusNeverCame_ = true;
    awaitingFocus_.reset();
    window_.reset();
    // A paint that left the form open (or an error it raised) needs the real window.
    return connection_->lost() || (form.Closed() && !app.HasPendingErrors());
}

void WaylandPlatform::makeWindow() { window_ = std::make_unique<PlainWindow>(*connection_, *form_, pixel_.get()); }

void WaylandPlatform::paintWindow(Clock::time_point atLatest) {
    serve(*connection_, transfers_, atLatest, [&] { return !window_->painted() && !window_->closeRequested(); });
    // Without a configure in time the paint is given anyway, as on X11.
    if (window_->closeRequested())
        form_->Close();
    else
        app_->Dispatch([&] { form_->Paint(); });
}

void WaylandPlatform::finishWindow() {
    if (!windowPending_) return;
    windowPending_ = false;
    makeWindow();
    paintWindow(Clock::now() + posix::paintWaitLimit);
    window_.reset();
    // A compositor ends a client at its hang-up without reading what the
    // client sent just before (libwayland-server): the window's last
    // requests, its map and its end, are handled before this process may
    // end, or a busy compositor never shows the window at all.
    connection_->roundtrip();
}

void WaylandPlatform::endOneShot() {
    if (!windowPending_) return posix::endWithoutTeardown();
    if (!connection_->flush() ||
        !posix::serveOnAfterExit(posix::windowFinisher(keeperKind), [](void* platform) {
            auto& self = *static_cast<WaylandPlatform*>(platform);
            self.detachChild(posix::windowFinisher(keeperKind));
            self.finishWindow();
            std::_Exit(0);
        }, this)) {
        finishWindow();
        return;
    }
    windowLeftToChild_ = true;
}

void WaylandPlatform::runInteractiveWindow(TApplication& app, TForm& form) {
    toolkitLoaded_ = true;
    keeper_.prepare();
    ClipboardHost host(*connection_, transfers_, toolkitClipboard_, signals_);
    // Until the window's loop watches them, the ending signals end the run.
    signals_.endAtOnce();
    posix::runWindowOrReport(app, form, host);
}

bool WaylandPlatform::keepClipboardAfterExit(std::string& diagnosis) {
    if (!connection_) return true;
    return posix::keepAfterExit(*this, keeper_, !toolkitLoaded_, diagnosis);
}

bool WaylandPlatform::cannotKeep(std::string& diagnosis) {
    if (tooFewDescriptors_)
        diagnosis = messages::waylandTooFewDescriptors();
    else if (descriptorRefused_)
        diagnosis = messages::waylandDescriptorRefused();
    else if (focusNeverCame_)
        diagnosis = messages::waylandFocusNeverCame();
    else
        return false;
    return true;
}

bool WaylandPlatform::reportLost(std::string& diagnosis) {
    if (!holdsSelection()) return true;
    diagnosis = messages::waylandConnectionLostTextGone();
    return false;
}

bool WaylandPlatform::stillHeld(Check check) {
    // A cancellation means another client's copy stands. One still on its
    // way, after a look at what has arrived, reaches the serving child,
    // which then ends.
    if (check == Check::RoundTrip) connection_->roundtrip();
    posix::serveArrived(ServedSelection{*connection_, transfers_});
    return holdsSelection() && !connection_->lost();
}

void WaylandPlatform::finishTransfers() { posix::finishTransfers(ServedSelection{*connection_, transfers_}); }

bool WaylandPlatform::serveOnInChild() {
    servedOnByChild_ = connection_->flush() &&
                       posix::serveOnAfterExit(
                           keeperKind, [](void* platform) { static_cast<WaylandPlatform*>(platform)->serveAsChild(); },
                           this);
    if (!servedOnByChild_) finishWindow();
    return servedOnByChild_;
}

void WaylandPlatform::detachChild(const posix::KeeperKind& kind) {
    std::vector<int> keep = {connection_->descriptor()};
    std::vector<pollfd> pastes;
    transfers_.appendPollDescriptors(pastes);
    for (const pollfd& paste : pastes) keep.push_back(paste.fd);
    posix::detachAsKeeper(kind, keep);
}

void WaylandPlatform::serveAsChild() {
    detachChild(keeperKind);
    // The rest of the window first, serving the pastes meanwhile.
    finishWindow();
    serve(*connection_, transfers_, Clock::time_point::max(), [this] { return holdsSelection(); });
    posix::finishTransfers(ServedSelection{*connection_, transfers_});
    std::_Exit(0);
}

std::unique_ptr<WaylandPlatform> createWaylandPlatform() { return std::make_unique<WaylandPlatform>(); }

}  // namespace dulmo::wayland
