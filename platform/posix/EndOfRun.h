#pragma once
// The end of a run, the same for both displays: what happens to the text
// once the window is gone. Written against KeptClipboard, which each backend
// implements for its display; the order is:
//
//   nothing was taken:   nothing to hand on (a one-shot run leaves the
//                        teardown of its memory to a child);
//   a known reason the text cannot be kept: say it (false);
//   the display is gone: say what it meant for the text;
//   a one-shot run:      serve what has arrived; a newer copy that stands
//                        ends it; otherwise this process serves on in a
//                        child once it has ended (ServeOnAfterExit.h). The
//                        caller has its status then: what is left of the
//                        run's window and an X11 clipboard manager's
//                        hand-off are the child's, which ends where the
//                        manager takes the text and serves on where not;
//   otherwise (a list run, or no child could be made): the keeper, started
//                        with the text, takes over right before we let go;
//                        what reached us before that is still served.
//                        The first process of a PID namespace has no
//                        keeper (it would end with it): it says so; its
//                        one-shot runs serve in the foreground instead.
//
// A clipboard that is no longer ours is a newer copy, which stands (true),
// unless the backend knows otherwise (newerCopyStands()).

#include <string>

#include "platform/posix/KeeperChannel.h"
#include "platform/posix/KeeperClient.h"
#include "platform/posix/ServeOnAfterExit.h"

namespace dulmo::posix {

class KeptClipboard {
public:
    enum class Check {
        Arrived,    // what has arrived, without waiting
        RoundTrip,  // everything the display sent before a round trip
    };

    // A take of the clipboard was tried: requests may have reached us.
    virtual bool attempted() const = 0;
    // The display has gone; reportLost() says what that meant for the text
    // (true when nothing of ours was held).
    virtual bool lost() const = 0;
    virtual bool reportLost(std::string& diagnosis) = 0;
    // A reason, known already, why the text will not be kept; false if none.
    virtual bool cannotKeep(std::string& /*diagnosis*/) { return false; }
    // Serves what `check` brings in; true while the clipboard is still ours.
    virtual bool stillHeld(Check check) = 0;
    // Once it is not ours: whether that is a newer copy, which stands (true),
    // or our text lost (false, with the diagnosis).
    virtual bool newerCopyStands(std::string& /*diagnosis*/) { return true; }
    // Serves the transfers under way to their end.
    virtual void finishTransfers() = 0;
    // Another program keeps the text, so that no keeper of ours is needed
    // (on X11 a clipboard manager that saved it).
    virtual bool keptElsewhere() { return false; }
    // A one-shot run: this process serves on in a child once it has ended;
    // false when no child could be made (what was left to the child is
    // then done here, and nothing else has changed).
    virtual bool serveOnInChild() = 0;
    // A one-shot run that leaves nothing to serve (no text was taken, or a
    // newer copy stands) ends here. What is left of its window (its first
    // paint and its close, which wait on the window manager) is a child's
    // once this process has ended, and without a window left the child
    // takes only the teardown of the memory (endWithoutTeardown()).
    virtual void endOneShot() { endWithoutTeardown(); }
    // What the keeper takes over.
    virtual const std::string& text() const = 0;
    virtual KeeperArgument takeOverArgument() const { return 0; }
    // The keeper took over (true), or gave no answer in time (false: it was
    // ended, and may have taken the clipboard before that).
    virtual void keeperAnswered(bool /*holds*/) {}

protected:
    ~KeptClipboard() = default;
};

// The whole end of a run. `oneShot`: no toolkit was loaded, so this process
// may serve on in a child. False, with a one-line diagnosis, when the text
// is not kept.
bool keepAfterExit(KeptClipboard& clipboard, KeeperClient& keeper, bool oneShot, std::string& diagnosis);

// The keeper's part alone: started if it is not yet, it takes over unless a
// newer copy came meanwhile. Safe to call again: it then finds the
// clipboard no longer ours (the keeper's, or a newer copy's).
bool handToKeeper(KeptClipboard& clipboard, KeeperClient& keeper, std::string& diagnosis);

}  // namespace dulmo::posix
