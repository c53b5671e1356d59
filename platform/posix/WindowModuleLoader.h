#pragma once
// Loads the interactive window module (dulmo-qt.so) and runs its window.
// Only runs whose window must stay open, or that have an error to show, come
// here: the one-shot runs never load the toolkit.
//
// Two programs define it: the full program (dulmo-list) loads the module
// (WindowModuleLoader.cpp); the program a user starts, which has neither the
// toolkit nor the shared C++ runtime, execs the full program with the same
// arguments instead (ListProgramLauncher.cpp) and returns only on failure.

#include <cstdio>
#include <string>

#include "platform/Application.h"
#include "platform/Messages.h"
#include "platform/posix/ModuleContract.h"

class TForm;

namespace dulmo::posix {

// The full program, found as the helpers are.
inline constexpr const char* dulmoListProgramName = "dulmo-list";

// True once the module has run the window to its end; otherwise false with
// a one-line diagnosis (the module or the full program is missing, or could
// not be loaded).
bool runWindowModule(TApplication& app, TForm& form, dulmo::qt::WindowHost& host, std::string& diagnosis);

// Runs the window; without it, the diagnosis and what the window would have
// shown go to standard error, and the run is marked as failed.
inline void runWindowOrReport(TApplication& app, TForm& form, dulmo::qt::WindowHost& host) {
    std::string diagnosis;
    if (runWindowModule(app, form, host, diagnosis)) return;
    std::fprintf(stderr, "%s\n", diagnosis.c_str());
    for (const std::string& message : app.TakePendingErrors())
        std::fprintf(stderr, "%s\n", messages::errorBoxMessageOnStderr(message).c_str());
    app.ReportWindowFailure();
}

}  // namespace dulmo::posix
