#pragma once
// The application's standard error box: the error icon, the message and an
// OK button, titled with the application title.

#include <string>

class QWidget;
class TApplication;

namespace dulmo::qt {

void showErrorBox(QWidget* parent, const std::string& title, const std::string& message);

// Shows every message the application has queued, oldest first, one box at
// a time, until none is left.
void showPendingErrors(TApplication& app, QWidget* parent);

}  // namespace dulmo::qt
