#pragma once
// Every message the program shows or prints, in one place, so that wording
// is decided here and nowhere else.
//
// The class library's own messages (the S-constants) appear in its
// standard error box as they stand. The others are the one line that goes
// to standard error when a run cannot do what it was asked; each begins
// with "dulmo: " and says what was tried and what to check.

#include <string>

inline constexpr const char* SCannotOpenClipboard = "クリップボードを開くことができません";
inline constexpr const char* SInsertLineError = "行を挿入できません";
// A handler raised something that is not one of the library's errors.
inline constexpr const char* SUnknownError = "unknown error";

namespace dulmo::messages {

// No X display could be reached. `display` is $DISPLAY (null or empty when
// unset).
std::string cannotOpenDisplay(const char* display);
// The X server refused the connection (an authorization it did not accept,
// say); `reason` is the server's own words.
std::string displayRefused(const char* display, const std::string& reason);
// The X server went away during the run; `heldText`: while we held the
// clipboard.
std::string connectionLost(bool heldText);
// The list window's toolkit could not go on; `reason` is its own words.
std::string toolkitFailed(const std::string& reason);

// Why the Wayland side could not be used, as part of noDisplayReached():
// `waylandDisplay` is $WAYLAND_DISPLAY (null when unset).
std::string cannotReachWayland(const char* waylandDisplay);
std::string waylandWithoutSeat(const char* waylandDisplay);
// libwayland-client could not be loaded: `detail` says why.
// libxcb could not be loaded (a broken installation): the library, and
// the loader's reason or the symbol missing.
std::string x11LibraryMissing(const char* library, const std::string& detail);
std::string waylandLibraryMissing(const char* library, const std::string& detail);
// Neither display system could be used: one line naming both variables.
// `display` is $DISPLAY; `waylandPart` one of the two lines above.
std::string noDisplayReached(const char* display, const std::string& waylandPart);
// The compositor went away while we held the selection.
std::string waylandConnectionLostTextGone();
// Without data-control: the window never got the keyboard focus that the
// selection needs.
std::string waylandFocusNeverCame();
// Too few descriptors were left for the pastes (each brings a pipe): the
// clipboard was not touched.
std::string waylandTooFewDescriptors();
std::string waylandDescriptorRefused();

// Nothing could keep the text after the end; `keeper` is the keeper's name
// (dulmo-keeper, dulmo-wl-keeper).
std::string keeperNotInstalled(const char* keeper);
std::string keeperDidNotStart(const char* keeper);
std::string keeperDidNotTakeOver(const char* keeper);
// The run is the first process of its PID namespace: a keeper would end
// with it.
std::string keeperEndsWithNamespace(const char* keeper);
// Under Xwayland: the compositor refused our clipboard and put its own back.
std::string compositorPutItsOwnBack();

// The list window could not be shown. `module` is the module's file name.
std::string windowModuleMissing(const std::string& module);
std::string windowModuleNotLoadable(const std::string& reason);
std::string windowModuleLacksEntry(const std::string& path, const std::string& symbol);
std::string windowNotCreated();
// The toolkit could not start its window here: no thread can be started
// (`reason`, the system's words), or only `free` descriptors of the limit
// `limit` are left where the window needs `needed`.
std::string windowNeedsThread(const std::string& reason);
std::string windowNeedsDescriptors(long free, long needed, long limit);
// Windows: the window could not be created; `error` is GetLastError().
std::string windowsWindowNotCreated(unsigned long error);

// A message meant for the error box, printed because no window can show it.
std::string errorBoxMessageOnStderr(const std::string& message);

}  // namespace dulmo::messages
