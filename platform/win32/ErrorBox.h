#pragma once
// The application's standard error box: a message box with the error icon
// and an OK button, titled with the application title.

#include <windows.h>

class TApplication;

namespace dulmo::win32 {

// Shows each message queued by app.Dispatch(), oldest first, one box each;
// a message no box can show goes to standard error.
void showPendingErrors(TApplication& app, HWND owner);

}  // namespace dulmo::win32
