// holdfile.exe PATH SECONDS
//
// Keeps PATH open for reading, sharing it for reading only, for at most
// SECONDS, as Windows holds a running program's file, or a scanner or a
// preview holds one: nobody can open it for writing meanwhile. Prints
// "held" once it holds it; exits 1 when it cannot open PATH.

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>

int main() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (count != 3) {
        std::fprintf(stderr, "usage: holdfile PATH SECONDS\n");
        return 2;
    }
    HANDLE file = CreateFileW(arguments[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("cannot open the file (error %lu)\n", GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(std::wcstoul(arguments[2], nullptr, 10)) * 1000);
    CloseHandle(file);
    return 0;
}
