// The Win32 backend of the platform layer.

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/win32/ClipboardText.h"
#include "platform/win32/ErrorBox.h"
#include "platform/win32/MainWindow.h"
#include "platform/win32/WideText.h"
#include "platform/Application.h"
#include "platform/Messages.h"
#include "platform/NativePlatform.h"

namespace dulmo::win32 {

namespace {

class Win32Platform : public NativePlatform {
public:
    ~Win32Platform() override {
        if (clipboardOwner_) DestroyWindow(clipboardOwner_);
    }

    // The clipboard needs an owner window (SetClipboardData fails for a
    // clipboard opened without one), and FormCreate may copy before the main
    // window exists: a message-only window serves as the owner for the run.
    bool open(std::string& diagnosis) {
        clipboardOwner_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
        if (clipboardOwner_) return true;
        diagnosis = dulmo::messages::windowsWindowNotCreated(GetLastError());
        return false;
    }

    // The model's text is UTF-8; the clipboard gets its UTF-16 form.
    bool setClipboardText(std::string_view text) override {
        return putClipboardText(clipboardOwner_, wideFromUtf8(text));
    }

    void runEventLoop(TApplication& app, TForm& mainForm) override {
        MainWindow window(app, mainForm);
        bool created = window.create();
        const DWORD creationError = created ? 0 : GetLastError();
        // What creation raised (FormCreate, the filling of the lists) is
        // shown before the window appears.
        showPendingErrors(app, nullptr);
        if (!created) {
            std::fprintf(stderr, "%s\n", dulmo::messages::windowsWindowNotCreated(creationError).c_str());
            std::fflush(stderr);
            return;
        }
        if (mainForm.Closed()) return;
        window.show();
        MSG message;
        while (window.exists() && GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    // Windows keeps the clipboard's data itself once it is set; nothing has
    // to outlive the process.
    bool keepClipboardAfterExit(std::string&) override { return true; }

private:
    HWND clipboardOwner_ = nullptr;
};

}  // namespace

}  // namespace dulmo::win32

std::unique_ptr<NativePlatform> openNativePlatform(std::string& diagnosis) {
    auto platform = std::make_unique<dulmo::win32::Win32Platform>();
    if (!platform->open(diagnosis)) return nullptr;
    return platform;
}
