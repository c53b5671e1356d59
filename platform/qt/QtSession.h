#pragma once
// The QApplication of one interactive run. Qt runs on the platform the
// backend names, whatever else the session offers, so that the window and
// the clipboard's owner share one display (the X11 backend under Wayland
// uses Xwayland's, so Qt must not pick Wayland there). Qt is given the
// program's name alone: the arguments are data, and QApplication would take
// some of them (-style, -display, -geometry, ...) as its own options.

#include <QApplication>
#include <memory>
#include <string>

namespace dulmo::qt {

class QtSession {
public:
    QtSession(std::string programName, const char* platformName);
    ~QtSession();
    QtSession(const QtSession&) = delete;
    QtSession& operator=(const QtSession&) = delete;

    int exec() { return QApplication::exec(); }

private:
    std::string programName_;
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> application_;
    // On Qt's Wayland platform the application is not destroyed (see the
    // destructor): the process's end closes its connection.
    bool leftToTheExit_ = false;
};

}  // namespace dulmo::qt
