// stay.exe
//
// Keeps Wine's desktop open for a test session, as Windows' own desktop
// always is: Wine closes its desktop process, and with it the bridge that
// serves the clipboard to X clients, about a second after the last Windows
// program on it has ended, and a program started while it closes may fail
// to create its windows. A window of this process keeps the desktop in use
// until the session's wineserver is ended. Prints "ready" once it is.

#include <windows.h>

#include <cstdio>

int main() {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        std::printf("cannot create a window (error %lu)\n", GetLastError());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
