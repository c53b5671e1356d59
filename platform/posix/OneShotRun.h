#pragma once
// What both Linux backends decide alike about a run's window: whether it is
// a one-shot run's (the form closes at its first paint, so the plain window
// shows it and no toolkit is loaded), and how long that window waits for its
// first paint.

#include <chrono>

#include "platform/Application.h"
#include "platform/Form.h"

namespace dulmo::posix {

// A form not yet shown by its creation, with no error waiting for the
// standard error box: FormCreate left it to close at its first paint (the
// runs with no argument or one).
inline bool isOneShot(TApplication& app, TForm& form) { return !form.Visible() && !app.HasPendingErrors(); }

// A display that never shows the window (a window manager still starting, a
// compositor that never configures it) must not hold the run forever: the
// paint is then given without it.
inline constexpr auto paintWaitLimit = std::chrono::seconds(5);

}  // namespace dulmo::posix
