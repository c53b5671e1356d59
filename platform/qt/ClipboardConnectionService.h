#pragma once
// Serves the backend's connection (the clipboard's owner lives there) from
// Qt's event loop, on the one thread: a socket notifier wakes the loop when
// the display sends something, and the host is asked again each time the
// loop is about to block, since what a client library has already read into
// its own queue leaves the socket quiet. A second notifier watches the
// host's end requests (the signals that end a run).

#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/posix/ModuleContract.h"

namespace dulmo::qt {

class ClipboardConnectionService {
public:
    // `onEnd` runs once, from the loop, when the connection is found gone,
    // the window was destroyed by another client, or the run was asked to
    // end: each ends the run.
    ClipboardConnectionService(WindowHost& host, std::function<void()> onEnd);
    ~ClipboardConnectionService();
    ClipboardConnectionService(const ClipboardConnectionService&) = delete;
    ClipboardConnectionService& operator=(const ClipboardConnectionService&) = delete;

    // The run is ending: the connection is gone, the window destroyed, or an
    // end requested.
    bool ended() const { return ended_; }

private:
    void serve();

    WindowHost& host_;
    std::function<void()> onEnd_;
    QSocketNotifier notifier_;
    // Brings the loop back while the host has answers under way that no
    // descriptor of ours wakes the loop for.
    QTimer transfersTimer_;
    std::unique_ptr<QSocketNotifier> endRequests_;
    QMetaObject::Connection aboutToBlock_;
    bool ended_ = false;
};

}  // namespace dulmo::qt
