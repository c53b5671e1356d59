// launch.exe PROGRAM COMMAND-LINE-FILE [SHOW-COMMAND]
//
// Starts PROGRAM through CreateProcessA with the bytes of COMMAND-LINE-FILE as
// its command line, exactly as written (no quoting added), and, when given,
// SHOW-COMMAND (an SW_ number) in its STARTUPINFO. Waits for it and exits
// with its exit code; 100 + n when it could not be started.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool readFile(const char* path, std::string& contents) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    char buffer[4096];
    std::size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, read);
    std::fclose(file);
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: launch PROGRAM COMMAND-LINE-FILE [SHOW-COMMAND]\n");
        return 101;
    }
    std::string commandLine;
    if (!readFile(argv[2], commandLine)) {
        std::fprintf(stderr, "launch: cannot read %s\n", argv[2]);
        return 102;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (argc > 3) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(std::atoi(argv[3]));
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "launch: cannot start %s (error %lu)\n", argv[1], GetLastError());
        return 103;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
