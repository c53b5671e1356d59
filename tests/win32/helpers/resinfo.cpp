// resinfo.exe PROGRAM
//
// Prints what Windows (Explorer's Details tab, its icon views, the loader)
// finds in the resources of PROGRAM, as "key=value" lines in UTF-8:
//
//   ProductName, FileDescription, FileVersion, LegalCopyright
//                  the version information's strings
//   icon.sizes     the sizes of the first icon group, as "16 24 32 ..."
//   manifest.dpi   the manifest's dpiAwareness value
//   manifest.comctl6  "yes" when the manifest asks for common controls 6
//
// Exits 1 when PROGRAM cannot be read.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Utf8.h"

namespace {

// Asks for the length first, then converts into a buffer of that size. Since -1 makes the count
// include the terminating null, "abc" gives 4 and the final resize cuts it to 3. A failed
// conversion gives length 0 and so an empty string.
std::wstring wide(const char* text) {
    int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), length);
    result.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
    return result;
}

// Works from the path rather than the loaded module. A program without version information prints
// no lines here, not empty values.
void printVersionStrings(const std::wstring& path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::vector<unsigned char> block(size);
    if (!size || !GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return;
    // Points into block after the query, so block has to outlive it. Only the first language and
    // code page pair is read.
    struct Translation {
        WORD language, codePage;
    }* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof *translation)
        return;
    for (const char* key : {"ProductName", "FileDescription", "FileVersion", "LegalCopyright"}) {
        wchar_t query[128];
        // The string table is named by both numbers as four hex digits each: language 0x0411 with
        // code page 0x04b0 gives \StringFileInfo\041104b0\ProductName. A key missing from that
        // table is skipped.
        std::swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codePage,
                      wide(key).c_str());
        wchar_t* value = nullptr;
        if (VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&value), &length) && value)
            std::printf("%s=%s\n", key, utf8(value).c_str());
    }
}

// A group icon resource: a header and one entry per image.
#pragma pack(push, 2)
struct GroupIconEntry {
    // Two-byte packing keeps an entry at 14 bytes. Default alignment would pad it to 16, and each
    // entry after the first would be read from the wrong offset.
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct GroupIconHeader {
    WORD reserved, type, count;
};
#pragma pack(pop)

// Stores the name through the pointer passed as found, then returns FALSE to end the enumeration
// at the first group.
BOOL CALLBACK firstGroup(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
    *reinterpret_cast<LPWSTR*>(found) = name;
    return FALSE;
}

// The result points into the mapped module, so it is valid only until FreeLibrary and is not freed
// by the caller. The size is left untouched when nothing is found, hence the callers start it at
// 0.
const void* resource(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD* size) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return nullptr;
    *size = SizeofResource(module, found);
    return LockResource(LoadResource(module, found));
}

void printIconSizes(HMODULE module) {
    LPWSTR group = nullptr;
    EnumResourceNamesW(module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, firstGroup, reinterpret_cast<LONG_PTR>(&group));
    DWORD size = 0;
    const auto* header = static_cast<const GroupIconHeader*>(group ? resource(module, group, MAKEINTRESOURCEW(14), &size) : nullptr);
    std::printf("icon.sizes=");
    if (header) {
        const auto* entries = reinterpret_cast<const GroupIconEntry*>(header + 1);
        // A byte cannot hold 256, so the format stores that width as 0: widths 16, 32, 0 print as
        // "16 32 256".
        for (WORD i = 0; i < header->count; ++i) std::printf("%s%d", i ? " " : "", entries[i].width ? entries[i].width : 256);
    }
    std::printf("\n");
}

void printManifest(HMODULE module) {
    DWORD size = 0;
    const char* text = static_cast<const char*>(resource(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24), &size));
    // Built with the explicit size because resource data need not end in a null.
    std::string manifest = text ? std::string(text, size) : std::string();
    std::string dpi;
    // Left without its closing bracket so that a tag with attributes, such as xmlns, still
    // matches. The value is then the text between the next '>' and the following '<'.
    const std::string open = "<dpiAwareness";
    if (std::size_t at = manifest.find(open); at != std::string::npos) {
        std::size_t start = manifest.find('>', at) + 1;
        dpi = manifest.substr(start, manifest.find('<', start) - start);
    }
    std::printf("manifest.dpi=%s\n", dpi.c_str());
    bool comctl6 = manifest.find("Microsoft.Windows.Common-Controls") != std::string::npos &&
                   manifest.find("version=\"6.0.0.0\"") != std::string::npos;
    std::printf("manifest.comctl6=%s\n", comctl6 ? "yes" : "no");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: resinfo PROGRAM\n");
        return 2;
    }
    std::wstring path = wide(argv[1]);
    // Mapped as data, so none of the program's code runs and its bitness does not matter.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) {
        std::printf("cannot read %s\n", argv[1]);
        return 1;
    }
    printVersionStrings(path);
    printIconSizes(module);
    printManifest(module);
    FreeLibrary(module);
    return 0;
}
