#pragma once
// The one main of both keepers (dulmo-keeper, dulmo-wl-keeper): detached as
// a keeper of its kind (Detach.h), it reads the text (KeeperChannel.h), gets
// ready, waits for the command, takes the clipboard, answers with its status
// byte and serves until another client takes the clipboard or the display
// goes. Each display supplies only its part: the protocol that gets ready,
// takes and serves.

#include <functional>
#include <string>

#include "platform/posix/KeeperChannel.h"
#include "platform/posix/KeeperKind.h"

namespace dulmo::posix {

class KeeperDisplay {
public:
    virtual ~KeeperDisplay() = default;
    // Connects and gets ready to take the clipboard with `text`; false when
    // it cannot (the command is then refused).
    virtual bool prepare(std::string text) = 0;
    // Takes the clipboard (`argument` as the command brought it); true once
    // the display confirms that it holds it.
    virtual bool take(KeeperArgument argument) = 0;
    // Serves until another client takes the clipboard or the display goes,
    // then the transfers already under way.
    virtual void serveUntilReplaced() = 0;
    // While serving, also watches `descriptor` (-1: no longer), and calls
    // `onReadable` when it is readable. A display that cannot ignores it,
    // and is never asked to listen.
    virtual void listenTo(int /*descriptor*/, std::function<void()> /*onReadable*/) {}
    // Makes `text` the clipboard in place of the one it holds; true once
    // the display confirms it.
    virtual bool replace(std::string /*text*/) { return false; }
};

// The keeper's whole life; its exit status.
int runKeeper(const KeeperKind& kind, KeeperDisplay& display);

}  // namespace dulmo::posix
