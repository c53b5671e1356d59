#include "platform/qt/QtSession.h"

namespace dulmo::qt {

QtSession::QtSession(std::string programName, const char* platformName) : programName_(std::move(programName)) {
    if (programName_.empty()) programName_ = "dulmo";
    argv_[0] = programName_.data();
    qputenv("QT_QPA_PLATFORM", platformName);
    // The menu bar is the window's own. A desktop-wide one is offered over
    // the session's D-Bus, which Qt asks for as the menu bar is made: with
    // no thread to spare for D-Bus (a process limit) that question never
    // comes back, and a window needs no service to show its own menu.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    application_ = std::make_unique<QApplication>(argc_, argv_);
    leftToTheExit_ = QGuiApplication::platformName() == QLatin1String("wayland");
    // The window's closing ends the loop, not the closing of an error box
    // shown before the window exists.
    QApplication::setQuitOnLastWindowClosed(false);
}

QtSession::~QtSession() {
    // Qt 6.4's Wayland platform can hang while it takes its connection down:
    // ~QWaylandDisplay waits for its event thread, which can itself be
    // waiting in wl_display_read_events for the frame-queue thread, whose
    // poll ends only with the next event from the compositor; after the
    // window has gone none may come. The process ends soon after the window
    // (once the keeper has taken over), and its end closes the connection:
    // there the application is left to it. The module is never unloaded, so
    // Qt's threads keep their code until then.
    if (leftToTheExit_) (void)application_.release();
}

}  // namespace dulmo::qt
