// dulmo with a clipboard that can never be taken: the real form, the real X11
// platform and the real list window, but every clipboard write fails as when
// another program holds the clipboard. It is built as "dulmo" in a folder of
// its own, so its application title is the program's ("Dulmo").

#include <cstdio>
#include <memory>

#include "platform/Application.h"
#include "platform/Arguments.h"
#include "platform/NativePlatform.h"
#include "ui/Unit1.h"

namespace {

class FailingClipboardPlatform : public NativePlatform {
public:
    explicit FailingClipboardPlatform(std::unique_ptr<NativePlatform> real) : real_(std::move(real)) {}
    bool setClipboardText(std::string_view) override { return false; }
    void runEventLoop(TApplication& app, TForm& mainForm) override { real_->runEventLoop(app, mainForm); }
    bool keepClipboardAfterExit(std::string& diagnosis) override { return real_->keepClipboardAfterExit(diagnosis); }

private:
    std::unique_ptr<NativePlatform> real_;
};

}  // namespace

int main(int argc, char* argv[]) {
    setProgramArguments(argc, argv);
    std::string diagnosis;
    auto real = openNativePlatform(diagnosis);
    if (!real) {
        std::fprintf(stderr, "%s\n", diagnosis.c_str());
        return 1;
    }
    Application->SetNativePlatform(std::make_unique<FailingClipboardPlatform>(std::move(real)));
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return runExitStatus();
}
