#include "platform/x11/X11Platform.h"

#include <cstdio>

#include "platform/posix/OneShotRun.h"
#include "platform/posix/WindowModuleLoader.h"
#include "platform/x11/ClipboardHost.h"
#include "platform/x11/ClipboardManagerHandoff.h"
#include "platform/x11/PlainWindow.h"
#include "platform/x11/ServingChild.h"
#include "platform/x11/clipboard/Serving.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Messages.h"

namespace dulmo::x11 {

bool X11Platform::open(std::string& diagnosis) {
    x_ = XConnection::open(diagnosis);
    if (!x_) return false;
    // From here on the process may own the clipboard: a signal that asks it
    // to end does so through its loop, which hands the text off first.
    if (signals_.start()) x_->watchAlso(signals_.descriptor(), [this] { signals_.endingSignal(); });
    owner_ = std::make_unique<SelectionOwner>(*x_, x_->createHiddenWindow());
    xwayland_.begin(*x_);
    return true;
}

bool X11Platform::setClipboardText(std::string_view text) {
    if (!x_ || x_->lost()) return false;
    // Another client's copy that came after ours is no failure: the user's
    // latest copy is on the clipboard, as it should be, and we leave it.
    // The owner keeps the one copy of the text that it serves.
    const TakeResult result = owner_->take(std::string(text));
    const bool taken = result != TakeResult::Failed;
    // Requests may reach us from now on; a new copy of ours is ours again,
    // whatever became of the one before.
    if (result == TakeResult::Taken || state_ == TextState::NotTaken) state_ = TextState::Ours;
    // The one-shot run's manager question goes with the window's requests
    // and is answered by the time of its Expose. A list run's copy is
    // answered at its close, which may come much later: asked then.
    if (taken && !toolkitMayBeLoaded_ && !managerQuestion_) managerQuestion_ = std::make_unique<ManagerQuestion>(*x_);
    // The take's round trip has brought the detection's answers.
    xwayland_.advance();
    return taken;
}

void X11Platform::runEventLoop(TApplication& app, TForm& form) {
    if (!x_) return;
    if (posix::isOneShot(app, form) && runPlainWindow(app, form)) return;
    toolkitMayBeLoaded_ = true;
    runInteractiveWindow(app, form);
}

bool X11Platform::runPlainWindow(TApplication& app, TForm& form) {
    xwayland_.advance();
    window_ = std::make_unique<PlainWindow>(*x_, form);
    // Under Xwayland the window's focus is what lets the compositor take
    // the text: the run waits for its paint and focus, as it always has.
    // Elsewhere the run the caller waits for ends here, with the text owned
    // (or none to copy): under a window manager, framing and exposing the
    // window is most of a run's time, and the peers show no window. The
    // rest of the window (its first paint, which closes the form, FormCreate
    // having left it to close then) is the child's, once this process has
    // ended (finishWindow()).
    if (!xwayland_.isXwayland()) {
        app_ = &app;
        form_ = &form;
        return true;
    }
    const bool done = paintWindow(app, form, true);
    if (done && !x_->lost()) handOverWhileFocused(*window_);
    window_.reset();
    return done;
}

bool X11Platform::paintWindow(TApplication& app, TForm& form, bool endOnSignal) {
    // A window manager that never maps the window (one that is still
    // starting, say) must not hold the run forever: the paint is then given
    // without an Expose.
    const auto paintAtLatest = Clock::now() + posix::paintWaitLimit;
    const auto ended = [&] { return endOnSignal && interrupted(); };
    bool painted = false;
    while (!painted && !form.Closed() && !x_->lost() && !ended()) {
        EventPointer event = serve(*x_, *owner_, paintAtLatest, [&](const xcb_generic_event_t& e) {
            window_->noteFocus(e);
            return window_->isPaintRequest(e) || window_->isCloseRequest(e);
        }, [&] { return !ended(); });
        if (ended()) break;
        if (!event || window_->isPaintRequest(*event)) {
            app.Dispatch([&] { form.Paint(); });
            painted = true;
        } else {
            form.Close();
        }
    }
    // A paint that left the form open (or an error it raised) needs the real
    // window; a signal ends the run here, as the paint would have.
    return x_->lost() || ended() || (form.Closed() && !app.HasPendingErrors());
}

void X11Platform::finishWindow() {
    if (!window_) return;
    // Serving the clipboard meanwhile; a newer copy of another client's
    // leaves the window to flash all the same.
    (void)paintWindow(*app_, *form_, false);
    window_.reset();
}

void X11Platform::handOverWhileFocused(PlainWindow& window) {
    const auto until = Clock::now() + xwaylandFocusLimit;
    // Focus may have come with the paint: what has arrived is looked at first.
    if (!waitForFocus(*x_, *owner_, window, until)) return;
    const auto acceptedBy = Clock::now() + xwaylandAcceptLimit;
    // Taken again now that our window has focus, with a time from now: the
    // compositor looks at owners that come while an X11 window has focus.
    // kwin may still count the focus as elsewhere for a moment: it then puts
    // its own clipboard back, and we take ours again, for a bound of its own.
    // A client that took the clipboard meanwhile keeps it.
    for (;;) {
        drainArrivedEvents();
        if (!owner_->owns() && !clipboardRefusedByCompositor(*x_)) return;
        if (Clock::now() >= acceptedBy) break;
        // kwin's own take may carry a time a little ahead of the server's:
        // ours is then ignored until the server's time has passed it.
        const TakeResult taken = owner_->take(owner_->text());
        if (taken == TakeResult::Overtaken && clipboardRefusedByCompositor(*x_)) continue;
        if (taken != TakeResult::Taken) break;
        // The compositor has looked at our targets: nothing else changes
        // the owner, as this process serves on at exit, in a child that
        // keeps this connection and the window that took the clipboard.
        if (waitForTargetsRequest(*x_, *owner_, acceptedBy)) {
            noteTakenBack();
            return;
        }
    }
    noteTakenBack();
}

void X11Platform::noteTakenBack() {
    drainArrivedEvents();
    if (!owner_->owns() && clipboardRefusedByCompositor(*x_))
        state_ = TextState::TakenBack;
    else if (state_ == TextState::TakenBack)
        state_ = TextState::Ours;
}

void X11Platform::runInteractiveWindow(TApplication& app, TForm& form) {
    keeper_.prepare();
    ClipboardHost host(*x_, *owner_, signals_, [this] {
        // Under Xwayland the keeper must take over while the window still
        // has focus (see XwaylandFocus.h); elsewhere at exit, as always.
        std::string diagnosis;
        if (x_->lost() || !xwayland_.isXwayland()) return;
        posix::handToKeeper(*this, keeper_, diagnosis);
        noteTakenBack();
    });
    // Until the window's loop watches them, the ending signals end the run.
    signals_.endAtOnce();
    posix::runWindowOrReport(app, form, host);
}

void X11Platform::drainArrivedEvents() {
    // The round trip makes sure everything sent before it has arrived.
    x_->sync();
    posix::serveArrived(ServedClipboard{*x_, *owner_});
}

bool X11Platform::keepClipboardAfterExit(std::string& diagnosis) {
    if (!x_) return true;
    return posix::keepAfterExit(*this, keeper_, !toolkitMayBeLoaded_, diagnosis);
}

bool X11Platform::reportLost(std::string& diagnosis) {
    // With the server gone, so is every clipboard on it: say so, and what
    // it means for our text.
    diagnosis = messages::connectionLost(owner_->owns());
    return false;
}

bool X11Platform::stillHeld(Check check) {
    // A SelectionClear among what the server has sent means another client
    // owns the clipboard now. One still on its way, after a look at what
    // has arrived, reaches the serving child, which then ends.
    if (check == Check::RoundTrip)
        drainArrivedEvents();
    else
        posix::serveArrived(ServedClipboard{*x_, *owner_});
    return owner_->owns() && !x_->lost();
}

bool X11Platform::newerCopyStands(std::string& diagnosis) {
    switch (state_) {
    case TextState::TakenBack:
        // Not a newer copy: the compositor's own older one, put back.
        if (!clipboardRefusedByCompositor(*x_)) return true;
        diagnosis = messages::compositorPutItsOwnBack();
        return false;
    case TextState::LostWithKeeper:
        // A keeper that gave no answer earlier may have taken the clipboard
        // from us before it was ended.
        diagnosis = messages::keeperDidNotTakeOver(keeperKind.name);
        return false;
    default:
        return true;
    }
}

void X11Platform::finishTransfers() { posix::finishTransfers(ServedClipboard{*x_, *owner_}); }

bool X11Platform::keptElsewhere() {
    // The one-shot run's manager question went with its take (and is asked
    // here only when no serving child could be made); a list run's copy is
    // answered at its close, which may come much later: asked now. A
    // manager asked just after another client's copy saves that newer copy,
    // which stands either way.
    ManagerQuestion* question = toolkitMayBeLoaded_ ? nullptr : managerQuestion_.get();
    return handOffToClipboardManager(*x_, *owner_, question) == ManagerAnswer::Saved;
}

bool X11Platform::serveOnInChild() {
    // Under Xwayland the clipboard manager is the compositor's own window
    // manager, which makes our text the Wayland side's too. It is asked
    // here, before the caller has its status (the run waits for the focus
    // there anyway): its answer comes once it has read our text, so that
    // Wayland programs paste it as soon as the run has ended. Asked by the
    // child, after the exit, a paste right after the run could still get the
    // Wayland side's older text.
    const bool managerAskedHere = xwayland_.isXwayland();
    if (managerAskedHere && keptElsewhere()) return true;
    // From here the connection is the child's; this process only ends.
    if (!startServingChild(*x_, *owner_, [this, managerAskedHere] {
            if (!managerAskedHere) return beforeServingInChild();
            finishWindow();
            return owner_->owns();
        })) {
        finishWindow();
        return false;
    }
    state_ = TextState::ServedByChild;
    return true;
}

bool X11Platform::beforeServingInChild() {
    finishWindow();
    // The one-shot run's manager question went with its take. A manager
    // asked just after another client's copy saves that newer copy, which
    // stands either way; one that refuses, or stays silent, leaves the text
    // to this child, which serves on.
    if (!owner_->owns()) return false;
    return handOffToClipboardManager(*x_, *owner_, managerQuestion_.get()) != ManagerAnswer::Saved;
}

void X11Platform::endOneShot() {
    if (!window_) return posix::endWithoutTeardown();
    if (startWindowChild(*x_, *owner_, [this] { finishWindow(); }))
        windowLeftToChild_ = true;
    else
        finishWindow();
}

void X11Platform::keeperAnswered(bool holds) { state_ = holds ? TextState::WithKeeper : TextState::LostWithKeeper; }

std::unique_ptr<X11Platform> createX11Platform() { return std::make_unique<X11Platform>(); }

}  // namespace dulmo::x11
