// Starts dulmo with N generated entries ("e0", "e1", ...), waits until the
// rows of its list are on screen, then stops it, and prints the time from
// the launch until then in seconds.
//
//   list-visible PROGRAM N
//
// Rows on screen: once the window is mapped, the Damage extension reports
// each drawing into it, and after each the left edge of the window is read
// back. The list's rows are on a white ground; a row counts once dark
// pixels (a glyph of an entry's text) lie at its left on a line whose ground
// is white further right. The menu bar's text is on grey and does not count,
// nor does a window that is mapped but still blank. Run without a window
// manager: the window is then the root's child that is mapped.

#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto waitLimit = std::chrono::seconds(30);
// The strip read back: glyphs of the entries' text lie left of textRight,
// the white ground is checked from there to stripWidth.
constexpr int textRight = 32, stripWidth = 40;

// The next event, or null once `deadline` has passed or the server is gone.
xcb_generic_event_t* nextEvent(xcb_connection_t* c, Clock::time_point deadline) {
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(c)) return event;
        if (xcb_connection_has_error(c)) return nullptr;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return nullptr;
        pollfd readable{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(left) + 1);
    }
}

bool isDark(uint32_t pixel) { return (pixel & 0x808080) == 0; }

// True once a row of entry text is drawn in the window's left strip.
bool rowsDrawn(xcb_connection_t* c, xcb_window_t window, uint16_t height) {
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, stripWidth, height, ~0u), nullptr);
    if (!image) return false;
    bool drawn = false;
    // 24-bit depth comes as 32 bits per pixel, one row after the other.
    if (xcb_get_image_data_length(image) >= stripWidth * height * 4) {
        const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
        for (int y = 0; y < height && !drawn; ++y) {
            const uint32_t* row = pixels + y * stripWidth;
            bool whiteGround = true, glyph = false;
            for (int x = textRight; x < stripWidth; ++x) whiteGround = whiteGround && (row[x] & 0xFFFFFF) == 0xFFFFFF;
            for (int x = 0; x < textRight; ++x) glyph = glyph || isDark(row[x]);
            drawn = whiteGround && glyph;
        }
    }
    std::free(image);
    return drawn;
}

// Waits for a child of the root to be mapped; its window, or none.
xcb_window_t waitForMap(xcb_connection_t* c, xcb_window_t root, Clock::time_point deadline) {
    while (xcb_generic_event_t* event = nextEvent(c, deadline)) {
        const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        const xcb_window_t window =
            (event->response_type & 0x7f) == XCB_MAP_NOTIFY && map->event == root ? map->window : XCB_NONE;
        std::free(event);
        if (window != XCB_NONE) return window;
    }
    return XCB_NONE;
}

bool waitForRows(xcb_connection_t* c, xcb_window_t window, uint8_t damageEvent, Clock::time_point deadline) {
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!geometry) return false;
    const uint16_t height = geometry->height;
    std::free(geometry);
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    xcb_damage_create(c, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    // Whatever was drawn before the damage object existed is looked at once.
    if (rowsDrawn(c, window, height)) return true;
    while (xcb_generic_event_t* event = nextEvent(c, deadline)) {
        const bool damaged = (event->response_type & 0x7f) == damageEvent;
        std::free(event);
        if (!damaged) continue;
        // Emptied, so that the next drawing reports again.
        xcb_damage_subtract(c, damage, XCB_NONE, XCB_NONE);
        if (rowsDrawn(c, window, height)) return true;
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
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "list-visible: no X display\n");
        return 1;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_damage_id);
    xcb_damage_query_version_reply_t* version =
        extension && extension->present
            ? xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr)
            : nullptr;
    if (!version) {
        std::fprintf(stderr, "list-visible: the X server has no Damage extension\n");
        return 1;
    }
    std::free(version);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) entries.push_back("e" + std::to_string(i));
    std::vector<char*> arguments{argv[1]};
    for (std::string& entry : entries) arguments.push_back(entry.data());
    arguments.push_back(nullptr);

    const auto start = Clock::now();
    const auto deadline = start + waitLimit;
    pid_t child = fork();
    if (child == 0) {
        execv(argv[1], arguments.data());
        _exit(127);
    }
    const xcb_window_t window = waitForMap(c, screen->root, deadline);
    const bool drawn = window != XCB_NONE && waitForRows(c, window, extension->first_event + XCB_DAMAGE_NOTIFY, deadline);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    xcb_disconnect(c);
    if (!drawn) {
        std::fprintf(stderr, "list-visible: no rows on screen within %lld s\n",
                     static_cast<long long>(waitLimit.count()));
        return 1;
    }
    std::printf("%.9f\n", seconds);
    return 0;
}
