// Starts dulmo with N generated entries and ends as soon as its window is
// mapped on the X display, then stops it: timed from outside (hyperfine),
// this is the time from launch until the list window is visible.
//
//   list-visible PROGRAM N

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Waits for a top-level window to be mapped. Without a window manager the
// root window reports its children's MapNotify.
bool waitForMap(xcb_connection_t* connection) {
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        std::free(event);
        if (mapped) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROGRAM N\n", argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[2]);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "list-visible: no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) entries.push_back("e" + std::to_string(i));
    std::vector<char*> arguments{argv[1]};
    for (std::string& entry : entries) arguments.push_back(entry.data());
    arguments.push_back(nullptr);

    pid_t child = fork();
    if (child == 0) {
        execv(argv[1], arguments.data());
        _exit(127);
    }
    const bool mapped = waitForMap(connection);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    xcb_disconnect(connection);
    return mapped ? 0 : 1;
}
