#pragma once
// The X11 implementation of NativePlatform, on xcb: one connection, the
// owner of CLIPBOARD, the plain window of the one-shot runs, the loading of
// the interactive window for the others, and the hand-off of the text at
// exit (to a clipboard manager; otherwise, after a one-shot run, to a child
// of this process that serves on once it has ended, and after the list
// window to dulmo-keeper).

#include <memory>

#include "platform/x11/ClipboardManagerHandoff.h"
#include "platform/x11/KeeperProcess.h"
#include "platform/x11/XwaylandFocus.h"
#include "platform/NativePlatform.h"
#include "platform/posix/SignalWatch.h"
#include "platform/x11/clipboard/SelectionOwner.h"
#include "platform/x11/clipboard/XConnection.h"

namespace dulmo::x11 {

class X11Platform : public NativePlatform {
public:
    // Reaches the X server; false with its one line (messages::) when not.
    bool open(std::string& diagnosis);
    bool setClipboardText(std::string_view text) override;
    void runEventLoop(TApplication& app, TForm& mainForm) override;
    bool keepClipboardAfterExit(std::string& diagnosis) override;
    int endingSignal() override { return signals_.endingSignal(); }
    bool servedOnAfterExit() const override { return servedOnByChild_; }

private:
    // Shows the plain window until its first paint; false when the form is
    // still open afterwards and needs the interactive window.
    bool runPlainWindow(TApplication& app, TForm& form);
    void runInteractiveWindow(TApplication& app, TForm& form);
    // Under Xwayland, with the one-shot window still shown: the clipboard
    // taken again once the window has focus, so the compositor sees an owner
    // change while an X11 window has it.
    void handOverWhileFocused(PlainWindow& window);
    // The text to a clipboard manager that keeps it, otherwise to the
    // keeper; true when one of them holds it or another client owns the
    // clipboard now. Safe to call again: it then finds the clipboard gone.
    bool handOver(std::string& diagnosis);
    // Under Xwayland, after a hand-over while focused: notes whether the
    // compositor refused the clipboard and put its own back (or none), so
    // that the end of the run reports the text as not kept.
    void noteTakenBack();
    // At the end of a one-shot run: to a clipboard manager that keeps it,
    // otherwise this process serves on in a child (ServingChild.h), and the
    // keeper only if no child could be started.
    bool serveOnInChild(std::string& diagnosis);
    void drainArrivedEvents();
    bool interrupted() { return signals_.endingSignal() != 0; }
    // The end of a run whose server has gone away: false, with its line.
    bool connectionLost(std::string& diagnosis);

    std::unique_ptr<XConnection> x_;
    std::unique_ptr<SelectionOwner> owner_;
    KeeperProcess keeper_;
    XwaylandDetection xwayland_;
    // The compositor refused our clipboard (or the keeper's) while our
    // window had focus, and its bridge owns CLIPBOARD, or nobody does.
    bool takenBackByCompositor_ = false;
    posix::SignalWatch signals_;
    // A keeper that did not answer in time was ended after our text may
    // have gone to it: the text counts as not kept until a new take.
    bool textLostWithKeeper_ = false;
    bool toolkitMayBeLoaded_ = false;
    // setClipboardText() was called: requests may have reached us.
    bool tried_ = false;
    // Asked with the one-shot run's take of the clipboard, answered at its
    // end.
    std::unique_ptr<ManagerQuestion> managerQuestion_;
    // The serving child goes on with the connection and the owner, in this
    // process's memory, once this process has ended.
    bool servedOnByChild_ = false;
};

std::unique_ptr<X11Platform> createX11Platform();

}  // namespace dulmo::x11
