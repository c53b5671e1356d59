#include "platform/win32/ErrorBox.h"

#include "platform/win32/WideText.h"
#include "platform/Application.h"

namespace dulmo::win32 {

void showPendingErrors(TApplication& app, HWND owner) {
    for (const std::string& message : app.TakePendingErrors()) {
        // The messages are the library's own texts and the title comes from
        // the executable's path: UTF-8, both.
        MessageBoxW(owner, wideFromUtf8(message).c_str(), wideFromUtf8(app.Title()).c_str(), MB_ICONERROR | MB_OK);
    }
}

}  // namespace dulmo::win32
