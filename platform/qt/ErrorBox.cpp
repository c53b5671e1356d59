#include "platform/qt/ErrorBox.h"

#include <QMessageBox>

#include "platform/Application.h"

namespace dulmo::qt {

void showErrorBox(QWidget* parent, const std::string& title, const std::string& message) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(title), QString::fromUtf8(message), QMessageBox::Ok,
                    parent);
    // The user can select the message and copy it, to quote it or look it up.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

void showPendingErrors(TApplication& app, QWidget* parent) {
    // A box runs its own loop; whatever is queued meanwhile is shown too.
    for (auto messages = app.TakePendingErrors(); !messages.empty(); messages = app.TakePendingErrors())
        for (const std::string& message : messages) showErrorBox(parent, app.Title(), message);
}

}  // namespace dulmo::qt
