#pragma once
// TApplication: the program's application object. It reaches the native
// platform, creates the forms (the first becomes the main form), runs the
// event loop and, once the loop ends, keeps the clipboard's text alive.
//
// Errors raised by handlers never leave the application: Dispatch() catches
// them and queues their messages for the standard error box, which the event
// loop shows.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/ExitStatus.h"
#include "platform/Form.h"
#include "platform/NativePlatform.h"

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Gives the run an open native platform; for special builds and tests,
    // before Initialize() (which then keeps it) or any use of the clipboard.
    void SetNativePlatform(std::unique_ptr<NativePlatform> native);

    // Reaches the display. Without one the program cannot do anything: it
    // writes one line to standard error naming the display it tried and
    // exits with the failure status.
    void Initialize();

    // Creates a form of class F into `reference`. The reference is assigned
    // before the layout is applied and OnCreate runs, so handlers can reach
    // the form through it.
    template <class F>
    void CreateForm(F*& reference) {
        auto form = std::make_unique<F>(this);
        reference = form.get();
        F* created = Adopt(std::move(form));
        if (!mainForm_) mainForm_ = created;
        created->Create(*this);
    }

    // Shows the main form and delivers events until it closes (or a signal
    // asks the run to end); then hands the clipboard's text on so that it
    // outlives the process.
    void Run();

    // Ends the process with `status` once the native platform has let go of
    // the display. A run that a signal ended, and whose status is that
    // signal's (see dulmo::exitStatusFor), ends by the signal itself, so
    // that its caller sees what ended it.
    [[noreturn]] void EndProcess(int status);

    TForm* MainForm() const { return mainForm_; }

    // The executable's file name without its extension, lower case after its
    // first character, which is upper case: "Dulmo" for /usr/bin/dulmo.
    std::string Title() const;

    // Runs a handler; what it raises is caught and queued for the error box.
    void Dispatch(const std::function<void()>& handler) noexcept;
    void HandleException(const std::exception& error);
    std::vector<std::string> TakePendingErrors();
    bool HasPendingErrors() const { return !pendingErrors_.empty(); }

    // How the run has gone so far: the display reached, the clipboard kept
    // at the end of Run(), the window shown. The exit status follows from it
    // (dulmo::exitStatusFor).
    const dulmo::RunOutcome& Outcome() const { return outcome_; }

    // The native platform could not show the window the run needed (its
    // module is missing, say); the run then ends with a failure status.
    void ReportWindowFailure() { outcome_.windowShown = false; }

    NativePlatform& Native();

private:
    std::unique_ptr<NativePlatform> native_;
    TForm* mainForm_ = nullptr;
    std::vector<std::string> pendingErrors_;
    dulmo::RunOutcome outcome_;
};

extern TApplication* Application;

// The title rule on its own, for a path such as argv[0].
std::string applicationTitleFromPath(const std::string& path);
