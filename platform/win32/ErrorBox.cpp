#include "ErrorBox.h"

#include "AnsiText.h"
#include "platform/Application.h"

void ShowPendingErrors(TApplication& app, HWND owner) {
    for (const std::string& message : app.TakePendingErrors()) {
        // The messages are the library's own UTF-8 texts; the title comes
        // from the executable's path, in the ANSI code page.
        MessageBoxW(owner, WideFromUtf8(message).c_str(), WideFromAnsi(app.Title()).c_str(), MB_ICONERROR | MB_OK);
    }
}
