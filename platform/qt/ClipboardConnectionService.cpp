#include "platform/qt/ClipboardConnectionService.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace dulmo::qt {

ClipboardConnectionService::ClipboardConnectionService(WindowHost& host, std::function<void()> onEnd)
    : host_(host), onEnd_(std::move(onEnd)),
      notifier_(host.clipboardConnectionDescriptor(), QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { serve(); });
    aboutToBlock_ = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                     [this] { serve(); });
    serve();
}

ClipboardConnectionService::~ClipboardConnectionService() { QObject::disconnect(aboutToBlock_); }

void ClipboardConnectionService::serve() {
    if (ended_) return;
    host_.processClipboardEvents();
    if (!host_.connectionLost() && !host_.windowDestroyed()) return;
    // A closed socket stays readable: stop watching it, then let the window
    // close from the loop rather than from inside the dispatcher's hook.
    ended_ = true;
    notifier_.setEnabled(false);
    QMetaObject::invokeMethod(QCoreApplication::instance(), onEnd_, Qt::QueuedConnection);
}

}  // namespace dulmo::qt
