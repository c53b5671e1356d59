/*
 * Carries a run from reaching the display to the end of the process, around one static application
 * object. The native platform is opened on first need; Run() drives the event loop on it and then
 * stores in outcome_ what the exit status depends on. Errors from handlers collect in
 * pendingErrors_ until TakePendingErrors() drains them.
 */
#include "platform/Application.h"

#ifndef _WIN32
#include <signal.h>
#endif

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/Arguments.h"
#include "platform/Messages.h"

namespace {
TApplication theApplication;
}

TApplication* Application = &theApplication;

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::SetNativePlatform(std::unique_ptr<NativePlatform> native) { native_ = std::move(native); }

NativePlatform& TApplication::Native() {
    if (!native_) Initialize();
    return *native_;
}

void TApplication::Initialize() {
    if (native_) return;
    std::string diagnosis;
    native_ = openNativePlatform(diagnosis);
    if (!native_) {
        outcome_.displayReached = false;
        std::fprintf(stderr, "%s\n", diagnosis.c_str());
        std::fflush(stderr);
        std::_Exit(dulmo::exitStatusFor(outcome_));
    }
}

void TApplication::Run() {
    if (mainForm_) Native().runEventLoop(*this, *mainForm_);
    std::string diagnosis;
    outcome_.clipboardKept = Native().keepClipboardAfterExit(diagnosis);
    if (!outcome_.clipboardKept) std::fprintf(stderr, "%s\n", diagnosis.c_str());
    outcome_.endingSignal = Native().endingSignal();
}

// Neither way out runs static destructors, so native_ is let go by hand here.
void TApplication::EndProcess(int status) {
    // Answers still buffered for requestors reach the server first. A
    // platform that serves on after the process is left as it is.
    if (native_ && native_->servedOnAfterExit())
        (void)native_.release();
    else
        native_.reset();
    // Death by signal and _Exit() both skip the flushing of stdio buffers.
    std::fflush(nullptr);
#ifndef _WIN32
    // For example, SIGTERM is 15, so only status 143 ends the run by that signal; another status
    // goes to _Exit() below.
    if (const int ending = outcome_.endingSignal; ending && status == 128 + ending) {
        std::signal(ending, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, ending);
        // Raised while blocked, it waits; unblocked, it ends the process.
        std::raise(ending);
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    }
#endif
    std::_Exit(status);
}

void TApplication::Dispatch(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& error) {
        HandleException(error);
    } catch (...) {
        pendingErrors_.emplace_back(SUnknownError);
    }
}

void TApplication::HandleException(const std::exception& error) { pendingErrors_.emplace_back(error.what()); }

std::vector<std::string> TApplication::TakePendingErrors() {
    std::vector<std::string> taken;
    // The swap empties the queue, so each message is handed out once.
    taken.swap(pendingErrors_);
    return taken;
}

std::string TApplication::Title() const { return applicationTitleFromPath(ParamStr(0)); }

std::string applicationTitleFromPath(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    // A leading dot is kept: ".tool" stays whole, while "dulmo.bin.exe" loses only ".exe".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    for (std::size_t i = 0; i < name.size(); ++i) {
        // toupper() and tolower() are undefined for negative values, which a plain char may hold.
        unsigned char c = static_cast<unsigned char>(name[i]);
        name[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return name;
}
