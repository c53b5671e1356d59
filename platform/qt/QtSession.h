#pragma once
// The QApplication of one interactive run. Qt runs on its xcb platform,
// whatever the session offers, so that the window and the clipboard owner
// share one X display (under Wayland, Xwayland's). Qt is given the
// program's name alone: the arguments are data, and QApplication would take
// some of them (-style, -display, -geometry, ...) as its own options.

#include <QApplication>
#include <memory>
#include <string>

namespace dulmo::qt {

class QtSession {
public:
    explicit QtSession(std::string programName);
    ~QtSession();
    QtSession(const QtSession&) = delete;
    QtSession& operator=(const QtSession&) = delete;

    int exec() { return QApplication::exec(); }

private:
    std::string programName_;
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> application_;
};

}  // namespace dulmo::qt
