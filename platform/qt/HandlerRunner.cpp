#include "platform/qt/HandlerRunner.h"

#include <QWidget>

#include "platform/qt/ErrorBox.h"
#include "platform/Application.h"
#include "platform/Form.h"

namespace dulmo::qt {

void HandlerRunner::run(const std::function<void()>& handler) {
    app_.Dispatch(handler);
    showPendingErrors(app_, window_);
    // Queued, so that the window does not close under the event that ran
    // the handler (a menu still tracking, a paint under way).
    if (form_.Closed() && window_) QMetaObject::invokeMethod(window_, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace dulmo::qt
