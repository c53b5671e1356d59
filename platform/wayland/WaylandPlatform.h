#pragma once
// The Wayland implementation of NativePlatform, on libwayland-client: one
// connection, the text's data source, the plain window of the one-shot
// runs, the list window through Qt's own Wayland platform, and what keeps
// the text served after the end.
//
// With a data-control protocol the selection is set without a surface, at
// once, as on X11. Without one (mutter) it needs the serial of our own
// surface's keyboard focus: the one-shot window sets it once it has focus,
// and whatever the compositor keeps of it after we end is what stays.
//
// After a one-shot run, once its window is gone, a child of the process
// goes on serving the same source when the process has ended
// (platform/posix/ServeOnAfterExit.h): no second program and no second set,
// so a copy changes the selection once, as wl-copy's does. A list run has
// loaded Qt, whose threads no child carries on: it hands its last copy to
// dulmo-wl-keeper, which sets its own source before we let go.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/NativePlatform.h"
#include "platform/posix/EndOfRun.h"
#include "platform/posix/KeeperClient.h"
#include "platform/posix/SignalWatch.h"
#include "platform/wayland/PlainWindow.h"
#include "platform/wayland/keeper/KeeperProtocol.h"
#include "platform/wayland/clipboard/TextSource.h"
#include "platform/wayland/clipboard/Transfers.h"
#include "platform/wayland/clipboard/WaylandConnection.h"

namespace dulmo::wayland {

class WaylandPlatform : public NativePlatform, private posix::KeptClipboard {
public:
    ~WaylandPlatform() override;

    // Reaches the compositor; false with its one line (messages::) when not.
    bool open(std::string& diagnosis);
    bool setClipboardText(std::string_view text) override;
    void runEventLoop(TApplication& app, TForm& mainForm) override;
    bool keepClipboardAfterExit(std::string& diagnosis) override;
    int endingSignal() override { return signals_.endingSignal(); }
    bool servedOnAfterExit() const override { return servedOnByChild_ || windowLeftToChild_; }

    // Once open: whether the compositor lets us set the selection without
    // a surface. Without it the X11 path is preferred where there is one.
    bool offersDataControl() const { return connection_ && connection_->offersDataControl(); }

private:
    // Shows the plain window: without data-control until its first paint
    // and its focus, otherwise only makes it (its paint is the child's).
    // False when the form is still open afterwards and needs the
    // interactive window.
    bool runPlainWindow(TApplication& app, TForm& form);
    // Waits (serving the pastes) until the window is painted or asked to
    // close, at most until `atLatest`, and gives the form its paint or
    // closes it.
    void paintWindow(Clock::time_point atLatest);
    // The one-shot window of form_ (made in one place: the run that waits
    // for its focus and the child that finishes it both call this).
    void makeWindow();
    // The one-shot window left to the child: its making, its paint, then
    // its end. Nothing without one.
    void finishWindow();
    // The child's detachment: its connection and the pastes' pipes kept.
    void detachChild(const posix::KeeperKind& kind);
    void runInteractiveWindow(TApplication& app, TForm& form);
    // Makes a new source of `text` the selection.
    bool select(const std::string& text, uint32_t focusSerial = 0);
    bool holdsSelection() const { return source_ && !source_->cancelled(); }
    [[noreturn]] void serveAsChild();

    // The end of the run (posix/EndOfRun.h) on this display.
    bool attempted() const override { return source_ || focusNeverCame_ || tooFewDescriptors_ || descriptorRefused_; }
    bool lost() const override { return connection_->lost(); }
    bool reportLost(std::string& diagnosis) override;
    bool cannotKeep(std::string& diagnosis) override;
    bool stillHeld(Check check) override;
    void finishTransfers() override;
    // Without data-control nothing but a focused surface sets the
    // selection, so no keeper can: what the compositor keeps of the list
    // window's copy is what stays. (A one-shot run serves on in its child.)
    bool keptElsewhere() override { return toolkitLoaded_ && !connection_->offersDataControl(); }
    // The child serves the source, once this process has ended, until it is
    // cancelled (platform/posix/ServeOnAfterExit.h).
    bool serveOnInChild() override;
    void endOneShot() override;
    const std::string& text() const override { return source_->text(); }

    std::unique_ptr<WaylandConnection> connection_;
    Transfers transfers_;
    std::unique_ptr<SelectionDevice> device_;
    std::unique_ptr<TextSource> source_;
    // Without data-control: the text to set once the window has focus.
    std::optional<std::string> awaitingFocus_;
    bool focusNeverCame_ = false;
    // The one-shot run's copy was not made: too few descriptors were left.
    bool tooFewDescriptors_ = false;
    // The kernel refused to send the window's pixel (SharedPixel): the
    // connection ended before the take.
    bool descriptorRefused_ = false;
    bool toolkitLoaded_ = false;
    // Without data-control, while the list window is open: Qt's clipboard,
    // which sets the selection from Qt's connection with its window's
    // input serial (lent through the module contract).
    std::function<bool(const std::string&)> toolkitClipboard_;
    posix::KeeperClient keeper_{keeperKind};
    // SIGINT, SIGTERM and SIGHUP, watched by the list window's loop: a run
    // they end hands its last copy to the keeper, as a close does.
    posix::SignalWatch signals_;
    // The serving child goes on with this platform, in this process's
    // memory, once this process has ended.
    bool servedOnByChild_ = false;
    // The one-shot window, and the form it shows, until its first paint.
    // With data-control the whole window is the child's: windowPending_
    // says that finishWindow() has it still to make.
    std::unique_ptr<PlainWindow> window_;
    bool windowPending_ = false;
    // The one-shot window's pixel, shared before the take (SharedPixel).
    std::unique_ptr<SharedPixel> pixel_;
    TApplication* app_ = nullptr;
    TForm* form_ = nullptr;
    // A child finishes the window of a run that has nothing to serve.
    bool windowLeftToChild_ = false;
};

std::unique_ptr<WaylandPlatform> createWaylandPlatform();

}  // namespace dulmo::wayland
