#include "platform/qt/ClipboardConnectionService.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace dulmo::qt {

ClipboardConnectionService::ClipboardConnectionService(InteractiveHost& host, std::function<void()> onLost)
    : host_(host), onLost_(std::move(onLost)),
      notifier_(host.clipboardConnectionDescriptor(), QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { serve(); });
    aboutToBlock_ = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                     [this] { serve(); });
    serve();
}

ClipboardConnectionService::~ClipboardConnectionService() { QObject::disconnect(aboutToBlock_); }

void ClipboardConnectionService::serve() {
    if (lost_) return;
    host_.processClipboardEvents();
    if (!host_.connectionLost()) return;
    // A closed socket stays readable: stop watching it, then let the window
    // close from the loop rather than from inside the dispatcher's hook.
    lost_ = true;
    notifier_.setEnabled(false);
    QMetaObject::invokeMethod(QCoreApplication::instance(), onLost_, Qt::QueuedConnection);
}

}  // namespace dulmo::qt
