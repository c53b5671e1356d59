#include "platform/qt/QtSession.h"

namespace dulmo::qt {

QtSession::QtSession(std::string programName, const char* platformName) : programName_(std::move(programName)) {
    if (programName_.empty()) programName_ = "dulmo";
    argv_[0] = programName_.data();
    qputenv("QT_QPA_PLATFORM", platformName);
    application_ = std::make_unique<QApplication>(argc_, argv_);
    // The window's closing ends the loop, not the closing of an error box
    // shown before the window exists.
    QApplication::setQuitOnLastWindowClosed(false);
}

QtSession::~QtSession() = default;

}  // namespace dulmo::qt
