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
    if (connection_->lost()) return false;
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
    if (posix::isOneShot(app, form) && runPlainWindow(app, form)) return;
    runInteractiveWindow(app, form);
}

bool WaylandPlatform::runPlainWindow(TApplication& app, TForm& form) {
    // A run that took nothing for want of descriptors has none for a
    // window either: it ends as its paint would end it.
    if (tooFewDescriptors_) {
        app.Dispatch([&] { form.Paint(); });
        return form.Closed() && !app.HasPendingErrors();
    }
    PlainWindow window(*connection_, form);
    const auto waitAtLatest = Clock::now() + posix::paintWaitLimit;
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
    if (!connection_->flush()) return false;
    servedOnByChild_ = posix::serveOnAfterExit(
        keeperKind, [](void* platform) { static_cast<WaylandPlatform*>(platform)->serveAsChild(); }, this);
    return servedOnByChild_;
}

void WaylandPlatform::serveAsChild() {
    std::vector<int> keep = {connection_->descriptor()};
    std::vector<pollfd> pastes;
    transfers_.appendPollDescriptors(pastes);
    for (const pollfd& paste : pastes) keep.push_back(paste.fd);
    posix::detachAsKeeper(keeperKind, keep);
    serve(*connection_, transfers_, Clock::time_point::max(), [this] { return holdsSelection(); });
    posix::finishTransfers(ServedSelection{*connection_, transfers_});
    std::_Exit(0);
}

std::unique_ptr<WaylandPlatform> createWaylandPlatform() { return std::make_unique<WaylandPlatform>(); }

}  // namespace dulmo::wayland
