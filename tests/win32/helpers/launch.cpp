// launch.exe ansi|wide PROGRAM COMMAND-LINE-FILE [SHOW-COMMAND]
//
// Starts PROGRAM with the contents of COMMAND-LINE-FILE as its command line,
// exactly as written (no quoting added), and, when given, SHOW-COMMAND (an SW_
// number) in its STARTUPINFO. Waits for it and exits with its exit code (one
// above 255 is also printed in full, as the shell sees only its low byte);
// 100 + n when it could not be started: 101 for a wrong use, 102 for an
// unreadable COMMAND-LINE-FILE, 103 when Wine did not start the program.
//
// CreateProcess can fail for reasons of Wine's own on a busy machine (error
// 1359, ERROR_INTERNAL_ERROR, when a new process does not come up in time):
// the launcher tries again a few times, a little later each time, before it
// gives up, and then says that Wine did not start it (status 103), which no
// exit code of the program is taken for.
//
// Wine can also fail to start the launcher itself: its loader then ends the
// process with status 1 before any of our code runs ("wine: failed to map
// the shared user data: c0000018", rarely, on a busy machine), which would
// pass for the program's own 1. So the first thing the launcher does
// is to create COMMAND-LINE-FILE.started: a status without that file is
// Wine's, and nothing was started.
//
//   ansi   the file holds bytes in the ANSI code page, passed to
//          CreateProcessA, as an old program starts another
//   wide   the file holds UTF-16LE, passed to CreateProcessW, as Explorer
//          and cmd start a program; any code units, lone surrogates too

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// PROGRAM as given, in any script: argv holds it only in the ANSI code page.
std::wstring programArgument() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring program = arguments && count > 2 ? arguments[2] : L"";
    LocalFree(arguments);
    return program;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4 || (std::strcmp(argv[1], "ansi") != 0 && std::strcmp(argv[1], "wide") != 0)) {
        std::fprintf(stderr, "usage: launch ansi|wide PROGRAM COMMAND-LINE-FILE [SHOW-COMMAND]\n");
        return 101;
    }
    if (std::FILE* started = std::fopen((std::string(argv[3]) + ".started").c_str(), "wb")) std::fclose(started);
    const bool wide = std::strcmp(argv[1], "wide") == 0;
    std::string commandLine;
    if (!readFile(argv[3], commandLine)) {
        std::fprintf(stderr, "launch: cannot read %s\n", argv[3]);
        return 102;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The program's standard handles are ours, so what it prints (a message
    // for a run that could not start) reaches the test's log.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    if (argc > 4) {
        startup.dwFlags |= STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(std::atoi(argv[4]));
    }
    STARTUPINFOA startupA{};
    startupA.cb = sizeof startupA;
    startupA.dwFlags = startup.dwFlags;
    startupA.wShowWindow = startup.wShowWindow;
    startupA.hStdInput = startup.hStdInput;
    startupA.hStdOutput = startup.hStdOutput;
    startupA.hStdError = startup.hStdError;
    const std::wstring program = programArgument();
    PROCESS_INFORMATION process{};
    BOOL started = FALSE;
    DWORD error = 0;
    constexpr int tries = 5;
    for (int attempt = 1; attempt <= tries && !started; ++attempt) {
        if (attempt > 1) Sleep(200 * (1 << (attempt - 2)));  // 0.2, 0.4, 0.8, 1.6 s
        // CreateProcess may write into the command line: each try gets a fresh copy.
        if (wide) {
            std::wstring line(commandLine.size() / 2, L'\0');
            std::memcpy(line.data(), commandLine.data(), line.size() * sizeof(wchar_t));
            started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                     &startup, &process);
        } else {
            std::string line = commandLine;
            started = CreateProcessA(argv[2], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startupA,
                                     &process);
        }
        if (!started) error = GetLastError();
    }
    if (!started) {
        std::fprintf(stderr, "launch: Wine did not start %s (error %lu, %d tries)\n", argv[2], error, tries);
        return 103;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    // The shell sees only the low byte of our status: a process that Wine or
    // the system ended with an NTSTATUS (0xC0000001, STATUS_UNSUCCESSFUL)
    // would pass for the program's own 1. Such a status is named here.
    if (status > 255) std::fprintf(stderr, "launch: %s ended with status 0x%08lX\n", argv[2], status);
    return static_cast<int>(status);
}
