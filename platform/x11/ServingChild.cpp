#include "platform/x11/ServingChild.h"

#include "platform/posix/Detach.h"
#include "platform/posix/ServeOnAfterExit.h"
#include "platform/x11/clipboard/Serving.h"
#include "platform/x11/keeper/KeeperProtocol.h"

namespace dulmo::x11 {

namespace {

constexpr posix::KeeperKind windowKind = posix::windowFinisher(keeperKind);

// The child's part, once the program's process has ended: the rest of the
// run's window, then the serving loop on the connection and the window that
// took the clipboard.
// Static: the child reads it once this process, and its stack, are gone.
struct Served {
    XConnection* x;
    SelectionOwner* owner;
    std::function<bool()> beforeServing;
};
Served served;

void detach(XConnection& x, const posix::KeeperKind& kind) {
    // The program's signal descriptor is closed here: the child watches its
    // connection alone, and its signals act as a fresh program's do.
    x.watchAlso(-1, {});
    posix::detachAsKeeper(kind, {x.descriptor()});
}

void serveAfterExit(void* argument) {
    Served& what = *static_cast<Served*>(argument);
    XConnection& x = *what.x;
    SelectionOwner& owner = *what.owner;
    detach(x, keeperKind);
    if (what.beforeServing())
        serve(x, owner, Clock::time_point::max(), claimNothing, [&] { return owner.owns(); });
    // Pieces already promised to a requestor still go out.
    posix::finishTransfers(ServedClipboard{x, owner});
    if (!x.lost()) x.sync();
    ::_exit(0);
}

void finishAfterExit(void* argument) {
    Served& what = *static_cast<Served*>(argument);
    detach(*what.x, windowKind);
    what.beforeServing();
    if (!what.x->lost()) what.x->sync();
    ::_exit(0);
}

}  // namespace

bool startServingChild(XConnection& x, SelectionOwner& owner, std::function<bool()> beforeServing) {
    // What is still in xcb's buffer goes now, not once the child runs.
    x.flush();
    served = {&x, &owner, std::move(beforeServing)};
    return posix::serveOnAfterExit(keeperKind, serveAfterExit, &served);
}

bool startWindowChild(XConnection& x, SelectionOwner& owner, const std::function<void()>& finish) {
    x.flush();
    served = {&x, &owner, [finish] {
                  finish();
                  return false;
              }};
    return posix::serveOnAfterExit(windowKind, finishAfterExit, &served);
}

}  // namespace dulmo::x11
