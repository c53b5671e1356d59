/*
 * Each wake-up, whether from a socket, the retry timer or the dispatcher about to block, leads to
 * serve(). It lets the host process its events, then either returns to waiting or ends the run.
 * `ended_` latches that end, so later wake-ups do nothing.
 */
#include "platform/qt/ClipboardConnectionService.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace dulmo::qt {

namespace {
// How soon a paste whose pipe was full is tried again.
constexpr int transfersRetryMilliseconds = 10;
}

ClipboardConnectionService::ClipboardConnectionService(WindowHost& host, std::function<void()> onEnd)
    : host_(host), onEnd_(std::move(onEnd)),
      notifier_(host.clipboardConnectionDescriptor(), QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { serve(); });
    transfersTimer_.setSingleShot(true);
    transfersTimer_.setInterval(transfersRetryMilliseconds);
    QObject::connect(&transfersTimer_, &QTimer::timeout, [this] { serve(); });
    if (const int endRequests = host.endRequestDescriptor(); endRequests >= 0) {
        endRequests_ = std::make_unique<QSocketNotifier>(endRequests, QSocketNotifier::Read);
        QObject::connect(endRequests_.get(), &QSocketNotifier::activated, [this] { serve(); });
    }
    aboutToBlock_ = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                     [this] { serve(); });
    // Handles what arrived before the notifiers existed. This may already end the run, but `onEnd`
    // is queued and so does not run inside the constructor.
    serve();
}

// The dispatcher can outlive this object, and its lambda holds `this` with no receiver to cut the
// connection.
ClipboardConnectionService::~ClipboardConnectionService() { QObject::disconnect(aboutToBlock_); }

void ClipboardConnectionService::serve() {
    if (ended_) return;
    host_.processClipboardEvents();
    if (host_.connectionLost()) host_.displayGone();
    if (!host_.connectionLost() && !host_.windowDestroyed() && !host_.endRequested()) {
        // A running timer is left alone: restarting it at each pass would keep pushing the retry
        // back.
        if (host_.transfersUnderWay() && !transfersTimer_.isActive()) transfersTimer_.start();
        return;
    }
    // A closed socket stays readable: stop watching it, then let the window
    // close from the loop rather than from inside the dispatcher's hook.
    ended_ = true;
    notifier_.setEnabled(false);
    if (endRequests_) endRequests_->setEnabled(false);
    QMetaObject::invokeMethod(QCoreApplication::instance(), onEnd_, Qt::QueuedConnection);
}

}  // namespace dulmo::qt
