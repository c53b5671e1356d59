#include "platform/win32/ErrorBox.h"

#include <cstdio>

#include "platform/win32/WideText.h"
#include "platform/Application.h"
#include "platform/Messages.h"

namespace dulmo::win32 {

void showPendingErrors(TApplication& app, HWND owner) {
    for (const std::string& message : app.TakePendingErrors()) {
        // The messages are the library's own texts and the title comes from
        // the executable's path: UTF-8, both.
        const int answer = MessageBoxW(owner, wideFromUtf8(message).c_str(), wideFromUtf8(app.Title()).c_str(),
                                       MB_ICONERROR | MB_OK);
        if (answer > 0) continue;
        // No box could be made: its window could not be created (Windows
        // answers 0 then, Wine's dialog code -1). The message goes to
        // standard error instead, so it is never lost.
        std::fprintf(stderr, "%s\n", dulmo::messages::errorBoxMessageOnStderr(message).c_str());
        std::fflush(stderr);
    }
}

}  // namespace dulmo::win32
