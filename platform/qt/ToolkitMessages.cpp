#include "platform/qt/ToolkitMessages.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>

#include "platform/Messages.h"

namespace dulmo::qt {

namespace {

WindowHost* filteringFor = nullptr;
QtMessageHandler previous = nullptr;

// How Qt's xcb platform words the end of its connection, in each of its
// forms, right before it ends the process.
bool isConnectionBroken(const QString& message) {
    return message.startsWith(QLatin1String("The X11 connection broke"));
}

void filter(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (isConnectionBroken(message)) {
        if (filteringFor) filteringFor->displayGone();
        return;
    }
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", messages::toolkitFailed(message.simplified().toStdString()).c_str());
        std::fflush(stderr);
    }
}

}  // namespace

ToolkitMessages::ToolkitMessages(WindowHost& host) {
    filteringFor = &host;
    previous = qInstallMessageHandler(filter);
}

ToolkitMessages::~ToolkitMessages() {
    qInstallMessageHandler(previous);
    filteringFor = nullptr;
}

}  // namespace dulmo::qt
