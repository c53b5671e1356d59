#include "platform/x11/ServingChild.h"

#include "platform/posix/Detach.h"
#include "platform/posix/ServeOnAfterExit.h"
#include "platform/x11/clipboard/Serving.h"
#include "platform/x11/keeper/KeeperProtocol.h"

namespace dulmo::x11 {

namespace {

// The child's part, once the program's process has ended: the serving loop
// on the connection and the window that took the clipboard.
// Static: the child reads it once this process, and its stack, are gone.
struct Served {
    XConnection* x;
    SelectionOwner* owner;
};
Served served;

void serveAfterExit(void* argument) {
    const Served& what = *static_cast<const Served*>(argument);
    XConnection& x = *what.x;
    SelectionOwner& owner = *what.owner;
    // The program's signal descriptor is closed here: the child watches its
    // connection alone, and its signals act as a fresh program's do.
    x.watchAlso(-1, {});
    posix::detachAsKeeper(keeperKind, {x.descriptor()});
    serve(x, owner, Clock::time_point::max(), claimNothing, [&] { return owner.owns(); });
    // Pieces already promised to a requestor still go out.
    posix::finishTransfers(ServedClipboard{x, owner});
    if (!x.lost()) x.sync();
    ::_exit(0);
}

}  // namespace

bool startServingChild(XConnection& x, SelectionOwner& owner) {
    // What is still in xcb's buffer goes now, not once the child runs.
    x.flush();
    served = {&x, &owner};
    return posix::serveOnAfterExit(keeperKind, serveAfterExit, &served);
}

}  // namespace dulmo::x11
