#include "platform/x11/clipboard/XcbLibrary.h"

#include "platform/Messages.h"
#include "platform/posix/RuntimeLibrary.h"

namespace dulmo::x11 {

XcbLibrary xcbLibrary;

bool loadXcbLibrary(std::string& diagnosis) {
    static constexpr const char* libraryName = "libxcb.so.1";
    static bool loaded = false;
    if (loaded) return true;
    // A process that has libxcb already (the list window's, through Qt)
    // gets that one.
    posix::RuntimeLibrary library;
    std::string reason;
    if (!library.load(
            libraryName,
            [](posix::RuntimeLibrary& library) {
                XcbLibrary& l = xcbLibrary;
                library.resolve("xcb_big_requests_id", l.big_requests_id);
                // #name is not macro-expanded: the library's own names.
#define DULMO_XCB_RESOLVE(name) library.resolve("xcb_" #name, l.name);
                DULMO_XCB_FUNCTIONS(DULMO_XCB_RESOLVE)
#undef DULMO_XCB_RESOLVE
            },
            reason)) {
        diagnosis = messages::x11LibraryMissing(libraryName, reason);
        return false;
    }
    loaded = true;
    return true;
}

}  // namespace dulmo::x11
