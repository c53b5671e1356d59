// clipread.exe QUESTION
//
// Reads the Windows clipboard as another Windows program does and prints the
// answer on one line:
//
//   text      CF_TEXT, as an old ANSI reader gets it: its bytes before the
//             terminating zero, in hex
//   unicode   CF_UNICODETEXT: its code units before the terminating zero, in
//             hex, four digits each
//   formats   the formats on offer, as numbers, in the clipboard's order
//   names-a-file  "yes" when CF_UNICODETEXT is the path of an existing file
//
// "none" when the format is not there; exits 1 when the clipboard cannot be
// opened within a few seconds.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool openClipboard() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (OpenClipboard(nullptr)) return true;
        Sleep(50);
    }
    return false;
}

void printBytes(HANDLE data) {
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(data));
    std::size_t size = GlobalSize(data);
    for (std::size_t i = 0; i < size && bytes[i]; ++i) std::printf("%02x", bytes[i]);
    std::printf("\n");
    GlobalUnlock(data);
}

std::wstring unicodeText(HANDLE data) {
    const auto* units = static_cast<const wchar_t*>(GlobalLock(data));
    std::size_t size = GlobalSize(data) / sizeof(wchar_t);
    std::wstring text;
    for (std::size_t i = 0; i < size && units[i]; ++i) text += units[i];
    GlobalUnlock(data);
    return text;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string question = argc > 1 ? argv[1] : "";
    if (question != "text" && question != "unicode" && question != "formats" && question != "names-a-file") {
        std::fprintf(stderr, "usage: clipread text|unicode|formats|names-a-file\n");
        return 2;
    }
    if (!openClipboard()) {
        std::printf("cannot open the clipboard\n");
        return 1;
    }
    if (question == "formats") {
        for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) std::printf("%u ", format);
        std::printf("\n");
    } else {
        HANDLE data = GetClipboardData(question == "text" ? CF_TEXT : CF_UNICODETEXT);
        if (!data) {
            std::printf("none\n");
        } else if (question == "text") {
            printBytes(data);
        } else if (question == "unicode") {
            for (wchar_t unit : unicodeText(data)) std::printf("%04x", static_cast<unsigned>(unit));
            std::printf("\n");
        } else {
            DWORD attributes = GetFileAttributesW(unicodeText(data).c_str());
            std::printf("%s\n", attributes != INVALID_FILE_ATTRIBUTES ? "yes" : "no");
        }
    }
    CloseClipboard();
    return 0;
}
