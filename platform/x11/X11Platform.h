#pragma once
// The X11 implementation of NativePlatform, on xcb: one connection, the
// owner of CLIPBOARD, the plain window of the one-shot runs, the loading of
// the interactive window for the others, and the hand-off of the text at
// exit (to a clipboard manager; otherwise, after a one-shot run, to a child
// of this process that serves on once it has ended, and after the list
// window to dulmo-keeper).

#include <memory>

#include "platform/NativePlatform.h"
#include "platform/posix/EndOfRun.h"
#include "platform/posix/KeeperClient.h"
#include "platform/posix/SignalWatch.h"
#include "platform/x11/ClipboardManagerHandoff.h"
#include "platform/x11/PlainWindow.h"
#include "platform/x11/XwaylandFocus.h"
#include "platform/x11/clipboard/SelectionOwner.h"
#include "platform/x11/clipboard/XConnection.h"
#include "platform/x11/keeper/KeeperProtocol.h"

namespace dulmo::x11 {

// Where the run's text stands, for the end of the run. Its transitions:
//   NotTaken -> Ours            a take of the clipboard was tried;
//   Ours -> TakenBack           under Xwayland the compositor refused ours
//                               (or the keeper's) and put its own back;
//   Ours -> WithKeeper          the keeper took it over (the list window's
//                               hand-over while it still has focus);
//   Ours -> LostWithKeeper      a keeper that gave no answer in time was
//                               ended after our text may have gone to it;
//   Ours -> ServedByChild       the one-shot run's child serves on;
//   TakenBack, LostWithKeeper, WithKeeper -> Ours   a new take of ours;
//   TakenBack -> Ours           the compositor's refusal no longer stands.
enum class TextState { NotTaken, Ours, TakenBack, WithKeeper, LostWithKeeper, ServedByChild };

class X11Platform : public NativePlatform, private posix::KeptClipboard {
public:
    // Reaches the X server; false with its one line (messages::) when not.
    bool open(std::string& diagnosis);
    bool setClipboardText(std::string_view text) override;
    void runEventLoop(TApplication& app, TForm& mainForm) override;
    bool keepClipboardAfterExit(std::string& diagnosis) override;
    int endingSignal() override { return signals_.endingSignal(); }
    bool servedOnAfterExit() const override { return state_ == TextState::ServedByChild || windowLeftToChild_; }

private:
    // Shows the plain window; under Xwayland until its first paint and its
    // focus, elsewhere only makes it (its paint is the child's). False when
    // the form is still open afterwards and needs the interactive window.
    bool runPlainWindow(TApplication& app, TForm& form);
    // Waits for the window's first paint (its Expose, or the bound) while
    // serving the clipboard, and gives it to the form; a close request
    // closes it. True when the run is done: the form closed without an
    // error for the error box, the server gone, or (`endOnSignal`) a signal.
    bool paintWindow(TApplication& app, TForm& form, bool endOnSignal);
    // The rest of a one-shot window left to the child: its paint, then the
    // window's end. Nothing without one.
    void finishWindow();
    // The serving child's first work: the rest of the window, then the
    // clipboard manager's hand-off; false when the text needs no serving.
    bool beforeServingInChild();
    void runInteractiveWindow(TApplication& app, TForm& form);
    // Under Xwayland, with the one-shot window still shown: the clipboard
    // taken again once the window has focus, so the compositor sees an owner
    // change while an X11 window has it.
    void handOverWhileFocused(PlainWindow& window);
    // Under Xwayland, after a hand-over while focused: notes whether the
    // compositor refused the clipboard and put its own back (or none), so
    // that the end of the run reports the text as not kept.
    void noteTakenBack();
    void drainArrivedEvents();
    bool interrupted() { return signals_.endingSignal() != 0; }

    // The end of the run (posix/EndOfRun.h) on this display.
    bool attempted() const override { return state_ != TextState::NotTaken; }
    bool lost() const override { return x_->lost(); }
    bool reportLost(std::string& diagnosis) override;
    bool stillHeld(Check check) override;
    bool newerCopyStands(std::string& diagnosis) override;
    void finishTransfers() override;
    bool keptElsewhere() override;
    bool serveOnInChild() override;
    void endOneShot() override;
    const std::string& text() const override { return owner_->text(); }
    posix::KeeperArgument takeOverArgument() const override { return owner_->ownershipTime(); }
    void keeperAnswered(bool holds) override;

    std::unique_ptr<XConnection> x_;
    std::unique_ptr<SelectionOwner> owner_;
    posix::KeeperClient keeper_{keeperKind};
    XwaylandDetection xwayland_;
    posix::SignalWatch signals_;
    TextState state_ = TextState::NotTaken;
    // Once the toolkit may be loaded, this process never serves on in a
    // child: the text is handed to a keeper at the end.
    bool toolkitMayBeLoaded_ = false;
    // Asked with the one-shot run's take of the clipboard, answered at its
    // end (by the serving child).
    std::unique_ptr<ManagerQuestion> managerQuestion_;
    // The one-shot window, and the form it shows, until its first paint:
    // kept past runPlainWindow() when that paint is the child's.
    std::unique_ptr<PlainWindow> window_;
    TApplication* app_ = nullptr;
    TForm* form_ = nullptr;
    // A child finishes the window of a run that has nothing to serve.
    bool windowLeftToChild_ = false;
};

std::unique_ptr<X11Platform> createX11Platform();

}  // namespace dulmo::x11
