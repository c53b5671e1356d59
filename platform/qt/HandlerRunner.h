#pragma once
// Runs the form's handlers as the class library's event dispatch does: the
// handler runs through app.Dispatch(), which catches what it raises; each
// message it queued is then shown in the error box, and the program goes on.
// A handler that closed the form (a close command, FormPaint) closes the
// window, which ends the loop.

#include <functional>

class QWidget;
class TApplication;
class TForm;

namespace dulmo::qt {

class HandlerRunner {
public:
    HandlerRunner(TApplication& app, TForm& form) : app_(app), form_(form) {}

    // The window the error boxes belong to, closed with the form.
    void attachWindow(QWidget* window) { window_ = window; }

    void run(const std::function<void()>& handler);

private:
    TApplication& app_;
    TForm& form_;
    QWidget* window_ = nullptr;
};

}  // namespace dulmo::qt
