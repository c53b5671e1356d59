#pragma once
// Serves the clipboard's X connection (the X11 backend's owner, on its own
// xcb connection) from Qt's event loop, on the one thread: a socket notifier
// wakes the loop when the server sends something, and the queue is drained
// again each time the loop is about to block, because events that xcb has
// already read into its buffer leave the socket quiet.

#include <QMetaObject>
#include <QSocketNotifier>
#include <functional>

#include "platform/qt/InteractiveWindow.h"

namespace dulmo::qt {

class ClipboardConnectionService {
public:
    // `onLost` runs once, when the connection is found gone.
    ClipboardConnectionService(InteractiveHost& host, std::function<void()> onLost);
    ~ClipboardConnectionService();
    ClipboardConnectionService(const ClipboardConnectionService&) = delete;
    ClipboardConnectionService& operator=(const ClipboardConnectionService&) = delete;

    bool lost() const { return lost_; }

private:
    void serve();

    InteractiveHost& host_;
    std::function<void()> onLost_;
    QSocketNotifier notifier_;
    QMetaObject::Connection aboutToBlock_;
    bool lost_ = false;
};

}  // namespace dulmo::qt
