#pragma once
// Loads the interactive window module (dulmo-qt.so) and runs its window.
// Only runs whose window must stay open, or that have an error to show, come
// here: the one-shot runs never load the toolkit.

#include <string>

#include "platform/qt/ModuleContract.h"

class TApplication;
class TForm;

namespace dulmo::posix {

// True once the module has run the window to its end; otherwise false with
// a one-line diagnosis (the module is missing, or could not be loaded).
bool runWindowModule(TApplication& app, TForm& form, dulmo::qt::WindowHost& host, std::string& diagnosis);

}  // namespace dulmo::posix
