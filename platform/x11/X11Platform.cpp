#include "platform/x11/X11Platform.h"

#include <cstdio>

#include "platform/x11/ClipboardHost.h"
#include "platform/x11/ClipboardManagerHandoff.h"
#include "platform/posix/WindowModuleLoader.h"
#include "platform/posix/ServeOnAfterExit.h"
#include "platform/x11/KeeperProcess.h"
#include "platform/x11/PlainWindow.h"
#include "platform/x11/ServingChild.h"
#include "platform/x11/clipboard/Serving.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Messages.h"

namespace dulmo::x11 {

namespace {
constexpr auto paintWaitLimit = std::chrono::seconds(5);
}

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
    tried_ = true;
    // Another client's copy that came after ours is no failure: the user's
    // latest copy is on the clipboard, as it should be, and we leave it.
    // The owner keeps the one copy of the text that it serves.
    const TakeResult result = owner_->take(std::string(text));
    const bool taken = result != TakeResult::Failed;
    if (result == TakeResult::Taken) textLostWithKeeper_ = false;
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
    const bool oneShot = !form.Visible() && !app.HasPendingErrors();
    if (oneShot && runPlainWindow(app, form)) return;
    // Once the toolkit may be loaded, this process never serves on in a
    // child: the text is handed to a keeper at the end.
    toolkitMayBeLoaded_ = true;
    runInteractiveWindow(app, form);
}

bool X11Platform::runPlainWindow(TApplication& app, TForm& form) {
    xwayland_.advance();
    PlainWindow window(*x_, form);
    // A window manager that never maps the window (one that is still
    // starting, say) must not hold the run forever: the paint is then given
    // without an Expose.
    const auto paintAtLatest = Clock::now() + paintWaitLimit;
    bool painted = false;
    while (!painted && !form.Closed() && !x_->lost() && !interrupted()) {
        EventPointer event = serve(*x_, *owner_, paintAtLatest, [&](const xcb_generic_event_t& e) {
            window.noteFocus(e);
            return window.isPaintRequest(e) || window.isCloseRequest(e);
        }, [this] { return !interrupted(); });
        if (interrupted()) break;
        if (!event || window.isPaintRequest(*event)) {
            app.Dispatch([&] { form.Paint(); });
            painted = true;
        } else {
            form.Close();
        }
    }
    // A paint that left the form open (or an error it raised) needs the real
    // window; a signal ends the run here, as the paint would have.
    const bool done = x_->lost() || interrupted() || (form.Closed() && !app.HasPendingErrors());
    if (done && !x_->lost() && xwayland_.isXwayland()) handOverWhileFocused(window);
    return done;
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
    takenBackByCompositor_ = !owner_->owns() && clipboardRefusedByCompositor(*x_);
}

void X11Platform::runInteractiveWindow(TApplication& app, TForm& form) {
    keeper_.prepare();
    ClipboardHost host(*x_, *owner_, signals_, [this] {
        // Under Xwayland the keeper must take over while the window still
        // has focus (see XwaylandFocus.h); elsewhere at exit, as always.
        std::string diagnosis;
        if (x_->lost() || !xwayland_.isXwayland()) return;
        handOver(diagnosis);
        noteTakenBack();
    });
    posix::runWindowOrReport(app, form, host);
}

void X11Platform::drainArrivedEvents() {
    // The round trip makes sure everything sent before it has arrived.
    x_->sync();
    serveArrived(*x_, *owner_);
}

bool X11Platform::keepClipboardAfterExit(std::string& diagnosis) {
    if (!x_) return true;
    if (x_->lost()) return connectionLost(diagnosis);
    // A run that never tried to take the clipboard has nothing to hand on
    // and no request to answer. It ends at once, and unless the toolkit may
    // be loaded (threads), the teardown of its memory is left to a child.
    if (!tried_) {
        if (!toolkitMayBeLoaded_) posix::endWithoutTeardown();
        return true;
    }
    return toolkitMayBeLoaded_ ? handOver(diagnosis) : serveOnInChild(diagnosis);
}

bool X11Platform::serveOnInChild(std::string& diagnosis) {
    // A compositor that put its own clipboard back, or a keeper that gave
    // no answer, is handOver()'s to tell.
    if (takenBackByCompositor_ || textLostWithKeeper_) return handOver(diagnosis);
    // A SelectionClear among what the server has sent means another client
    // owns the clipboard now; one still on its way reaches the serving
    // child, which then ends. A manager asked just after such a clear saves
    // the newer copy, which stands either way.
    serveArrived(*x_, *owner_);
    if (!owner_->owns() || handOffToClipboardManager(*x_, *owner_, managerQuestion_.get()) == ManagerAnswer::Saved)
        return true;
    serveArrived(*x_, *owner_);
    if (!owner_->owns()) return true;
    // From here the connection is the child's; this process only ends.
    if (startServingChild(*x_, *owner_)) {
        servedOnByChild_ = true;
        return true;
    }
    return handOver(diagnosis);
}

bool X11Platform::handOver(std::string& diagnosis) {
    // A SelectionClear among what the server has sent means another client
    // owns the clipboard now: a newer copy, which stands. Not so when the
    // compositor refused ours and put its own older one back.
    drainArrivedEvents();
    if (takenBackByCompositor_ && !owner_->owns() && clipboardRefusedByCompositor(*x_)) {
        diagnosis = messages::compositorPutItsOwnBack();
        return false;
    }
    // A keeper that gave no answer earlier (while the window had focus) may
    // have taken the clipboard from us before it was ended.
    if (!owner_->owns() && textLostWithKeeper_) {
        diagnosis = messages::keeperDidNotTakeOver();
        return false;
    }
    if (!owner_->owns() || handOffToClipboardManager(*x_, *owner_) == ManagerAnswer::Saved) {
        keeper_.standDown();
        return true;
    }
    if (!keeper_.started() && !keeper_.start(owner_->text(), diagnosis)) return false;
    // Right before the keeper takes over: a client that took the clipboard
    // meanwhile keeps it.
    drainArrivedEvents();
    // A server that went away meanwhile is what failed, not the keeper.
    if (x_->lost()) return connectionLost(diagnosis);
    if (!owner_->owns()) {
        keeper_.standDown();
        return true;
    }
    const TakeOverAnswer answer = keeper_.takeOver(owner_->ownershipTime(), diagnosis);
    // Requests that reached us before the keeper took over are still ours to
    // answer; unanswered, their requestors would wait forever.
    drainArrivedEvents();
    if (answer == TakeOverAnswer::Owns) return true;
    if (x_->lost()) return connectionLost(diagnosis);
    textLostWithKeeper_ = answer == TakeOverAnswer::NoAnswer;
    // A keeper that did not take over has been ended. When it refused
    // because a client took the clipboard after it got ready, that client's
    // content stands, as it should. One that did not answer in time may
    // have taken it from us meanwhile, and then, ended, from everyone: the
    // text is not kept, whoever holds the clipboard now.
    return answer == TakeOverAnswer::Refused && !owner_->owns();
}

bool X11Platform::connectionLost(std::string& diagnosis) {
    // With the server gone, so is every clipboard on it: say so, and what
    // it means for our text.
    diagnosis = messages::connectionLost(owner_->owns());
    return false;
}

std::unique_ptr<X11Platform> createX11Platform() { return std::make_unique<X11Platform>(); }

}  // namespace dulmo::x11
