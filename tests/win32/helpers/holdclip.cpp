// holdclip.exe SECONDS
//
// Opens the clipboard and keeps it open, as a misbehaving program does, for
// at most SECONDS; prints "held" once it holds it. Exits 1 when it cannot
// open the clipboard.

#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    if (!OpenClipboard(nullptr)) {
        std::printf("cannot open the clipboard\n");
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(seconds) * 1000);
    CloseClipboard();
    return 0;
}
