/*
 * Builds the wording of the program's messages from the values passed in; the functions return
 * text and leave printing to the caller. Most results are complete lines that begin with "dulmo:
 * ". The exceptions are cannotReachWayland, waylandWithoutSeat and waylandLibraryMissing, which
 * return fragments without that prefix, because noDisplayReached places one of them in the middle
 * of its own line.
 */
#include "platform/Messages.h"

#include <cstdlib>

namespace dulmo::messages {

// An empty DISPLAY is reported as unset. The null test must come first, since the second test
// reads through the pointer.
std::string cannotOpenDisplay(const char* display) {
    if (!display || !*display)
        return "dulmo: cannot open the X display: DISPLAY is not set; check that an X server (or Xwayland) is "
               "running and set DISPLAY to it";
    const std::string shown = std::string("\"") + display + "\"";
    return "dulmo: cannot open the X display " + shown + " (DISPLAY=" + shown +
           "): check that an X server (or Xwayland) is running and that DISPLAY is right";
}

// `display` must not be null here, as it is appended to a string unchecked. The server's reason is
// quoted unchanged; the advice about the authority file is added only if the reason speaks of
// authorization.
std::string displayRefused(const char* display, const std::string& reason) {
    const std::string refused =
        std::string("dulmo: the X server of display \"") + display + "\" refused the connection: " + reason;
    // The authority file is the cause only when the server says it is
    // about authorization ("Authorization required, but no authorization
    // protocol specified", "Invalid MIT-MAGIC-COOKIE-1 key", "No protocol
    // specified"); another reason ("Maximum number of clients reached") is
    // the server's alone.
    std::string lower;
    // Lowers only A to Z, so the result does not depend on the locale and other bytes pass
    // unchanged. It lets "cookie" match "MIT-MAGIC-COOKIE-1".
    for (const char c : reason) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // "No protocol specified" is caught by the third test alone, while "Maximum number of clients
    // reached" matches none and gets no advice.
    const bool aboutAuthority = lower.find("authoriz") != std::string::npos ||
                                lower.find("cookie") != std::string::npos ||
                                lower.find("protocol specified") != std::string::npos;
    if (!aboutAuthority) return refused;
    // A null result means the variable is unset, and the default file is named instead. A variable
    // that is set but empty counts as set and shows as "".
    const char* authority = std::getenv("XAUTHORITY");
    const std::string file = authority ? std::string("the file XAUTHORITY names (\"") + authority + "\")"
                                       : std::string("~/.Xauthority (XAUTHORITY is not set)");
    return refused + "; check that " + file + " holds this display's key";
}

std::string connectionLost(bool heldText) {
    return heldText ? "dulmo: the connection to the X server was lost; the text did not stay on the clipboard"
                    : "dulmo: the connection to the X server was lost";
}

namespace {
// `value` must not be null: each caller either tests its pointer first or puts "" in its place.
std::string quoted(const char* value) { return std::string("\"") + value + "\""; }
}  // namespace

std::string cannotReachWayland(const char* waylandDisplay) {
    if (!waylandDisplay || !*waylandDisplay) return "WAYLAND_DISPLAY is not set";
    const std::string shown = quoted(waylandDisplay);
    return "no Wayland compositor answers at " + shown + " (WAYLAND_DISPLAY=" + shown + ")";
}

// A compositor was reached here, so a null name is no reason to speak of an unset variable; it is
// shown as "" instead.
std::string waylandWithoutSeat(const char* waylandDisplay) {
    const std::string shown = quoted(waylandDisplay ? waylandDisplay : "");
    return "the Wayland compositor at " + shown + " (WAYLAND_DISPLAY=" + shown + ") offers no seat";
}

// A complete line with its own prefix and advice, unlike waylandLibraryMissing below, whose result
// is a fragment.
std::string x11LibraryMissing(const char* library, const std::string& detail) {
    return std::string("dulmo: the X11 client library ") + library + " cannot be loaded (" + detail +
           "): check that libxcb1 is installed";
}

std::string waylandLibraryMissing(const char* library, const std::string& detail) {
    return std::string("the Wayland client library ") + library + " cannot be loaded (" + detail + ")";
}

// With ":0" and "WAYLAND_DISPLAY is not set" the line starts: dulmo: cannot open the X display
// ":0" (DISPLAY=":0"), and WAYLAND_DISPLAY is not set. `waylandPart` must therefore carry neither
// a prefix nor a closing full stop.
std::string noDisplayReached(const char* display, const std::string& waylandPart) {
    const std::string x11Part = display && *display
                                    ? "cannot open the X display " + quoted(display) + " (DISPLAY=" + quoted(display) + ")"
                                    : std::string("cannot open the X display (DISPLAY is not set)");
    return "dulmo: " + x11Part + ", and " + waylandPart +
           ": check that a Wayland compositor or an X server is running and that WAYLAND_DISPLAY or DISPLAY names it";
}

std::string waylandConnectionLostTextGone() {
    return "dulmo: the connection to the Wayland compositor was lost; the text did not stay on the clipboard";
}

std::string waylandTooFewDescriptors() {
    return "dulmo: the clipboard was left as it was: too few file descriptors are left to serve the text "
           "(each paste needs one)";
}

// Differs from waylandTooFewDescriptors: there this process has too few descriptors left, here the
// kernel counts those sent over sockets and not yet received, across the user's processes.
std::string waylandDescriptorRefused() {
    return "dulmo: the clipboard was left as it was: the kernel refused to send the Wayland compositor a "
           "descriptor, as more than this process's limit of them are in flight from this user's processes "
           "(raise ulimit -n)";
}

std::string waylandFocusNeverCame() {
    return "dulmo: the text did not reach the clipboard: this compositor offers no data-control protocol, and "
           "the window never got the keyboard focus that setting the clipboard needs then";
}

std::string toolkitFailed(const std::string& reason) { return "dulmo: the list window cannot go on: " + reason; }

std::string keeperNotInstalled(const char* keeper) {
    return std::string("dulmo: the clipboard could not be kept: ") + keeper + " is not installed beside dulmo";
}

std::string keeperDidNotStart(const char* keeper) {
    return std::string("dulmo: the clipboard could not be kept: ") + keeper + " did not start";
}

// When the first process of a PID namespace ends, the kernel kills the others in it, so a keeper
// could not outlive the run.
std::string keeperEndsWithNamespace(const char* keeper) {
    return std::string("dulmo: the clipboard could not be kept: dulmo is the first process of its PID namespace, and ") +
           keeper + " would end with it";
}

std::string keeperDidNotTakeOver(const char* keeper) {
    return std::string("dulmo: the clipboard could not be kept: ") + keeper + " did not take it over";
}

std::string compositorPutItsOwnBack() {
    return "dulmo: the clipboard could not be kept: the Wayland compositor refused it and put its own clipboard back";
}

// The folders are spelled out in the text, so it has to change together with the places where the
// module is looked for.
std::string windowModuleMissing(const std::string& module) {
    return "dulmo: the list window module " + module +
           " is missing beside the program and in ../lib/dulmo and ../libexec/dulmo: check the installation";
}

std::string windowModuleNotLoadable(const std::string& reason) {
    return "dulmo: the list window cannot be loaded: " + reason;
}

std::string windowModuleLacksEntry(const std::string& path, const std::string& symbol) {
    return "dulmo: the list window cannot be loaded: " + path + " lacks " + symbol;
}

std::string windowNotCreated() { return "dulmo: the list window could not be created"; }

// Linux counts threads against the user's process limit, which is why the advice names ulimit -u.
std::string windowNeedsThread(const std::string& reason) {
    return "dulmo: the list window cannot start: no thread can be started (" + reason +
           "): check the limit on processes (ulimit -u)";
}

// The text puts the limit before the need, unlike the parameters: free 3, needed 10, limit 64
// reads "3 file descriptors are free of the limit 64, it needs 10". All three are long, so the
// compiler does not notice swapped arguments.
std::string windowNeedsDescriptors(long free, long needed, long limit) {
    return "dulmo: the list window cannot start: " + std::to_string(free) + " file descriptors are free of the limit " +
           std::to_string(limit) + ", it needs " + std::to_string(needed) + ": check ulimit -n";
}

std::string windowsWindowNotCreated(unsigned long error) {
    return "dulmo: cannot create a window (Windows error " + std::to_string(error) + ")";
}

// The library's own messages carry no prefix, so it is added here: "unknown error" becomes "dulmo:
// unknown error".
std::string errorBoxMessageOnStderr(const std::string& message) { return "dulmo: " + message; }

}  // namespace dulmo::messages
