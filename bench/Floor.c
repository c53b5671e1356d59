/* The floor of a one-argument run: the least that copying a text to
 * CLIPBOARD with a window on screen takes on X11, as a measure for the
 * program's own run. It connects, interns its atoms, creates and maps a
 * window and waits for its first Expose, takes CLIPBOARD with a real server
 * time, checks that it owns it, and forks a child that keeps serving the
 * text on the same connection; the first process then exits.
 *
 *   floor TEXT
 *
 * The child answers TARGETS and UTF8_STRING (the text whole, in one
 * property), refuses anything else, and ends when another client takes the
 * clipboard or the server goes. */

#include <xcb/xcb.h>

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { CLIPBOARD, UTF8_STRING, TARGETS, TIMESTAMP_PROPERTY, ATOM_COUNT };
static const char* const atomNames[ATOM_COUNT] = {"CLIPBOARD", "UTF8_STRING", "TARGETS", "FLOOR_TIMESTAMP"};

/* Waits for the first event of `type` on `window`; the others are dropped. */
static xcb_generic_event_t* waitFor(xcb_connection_t* c, uint8_t type, xcb_window_t window) {
    xcb_generic_event_t* event;
    while ((event = xcb_wait_for_event(c))) {
        if ((event->response_type & 0x7f) == type && ((xcb_expose_event_t*)event)->window == window) return event;
        free(event);
    }
    return NULL;
}

static void answer(xcb_connection_t* c, const xcb_selection_request_event_t* request, const xcb_atom_t* atoms,
                   const char* text, uint32_t size) {
    xcb_atom_t property = request->property ? request->property : request->target;
    if (request->target == atoms[TARGETS]) {
        const xcb_atom_t targets[] = {atoms[TARGETS], atoms[UTF8_STRING]};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32, 2, targets);
    } else if (request->target == atoms[UTF8_STRING]) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, atoms[UTF8_STRING], 8, size,
                            text);
    } else {
        property = XCB_ATOM_NONE;
    }
    char bytes[32] = {0};
    xcb_selection_notify_event_t* notify = (xcb_selection_notify_event_t*)bytes;
    notify->response_type = XCB_SELECTION_NOTIFY;
    notify->time = request->time;
    notify->requestor = request->requestor;
    notify->selection = request->selection;
    notify->target = request->target;
    notify->property = property;
    xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, bytes);
    xcb_flush(c);
}

static void serve(xcb_connection_t* c, xcb_window_t window, const xcb_atom_t* atoms, const char* text,
                  uint32_t size) {
    xcb_generic_event_t* event;
    while ((event = xcb_wait_for_event(c))) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_REQUEST) answer(c, (xcb_selection_request_event_t*)event, atoms, text, size);
        const int lost = type == XCB_SELECTION_CLEAR && ((xcb_selection_clear_event_t*)event)->owner == window;
        free(event);
        if (lost) return;
    }
}

int main(int argc, char* argv[]) {
    if (argc != 2) return 2;
    const char* text = argv[1];
    const uint32_t size = (uint32_t)strlen(text);
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(NULL, &screenNumber);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;

    /* Every atom in one round trip. */
    xcb_intern_atom_cookie_t cookies[ATOM_COUNT];
    xcb_atom_t atoms[ATOM_COUNT];
    for (int i = 0; i < ATOM_COUNT; ++i)
        cookies[i] = xcb_intern_atom(c, 0, (uint16_t)strlen(atomNames[i]), atomNames[i]);
    for (int i = 0; i < ATOM_COUNT; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookies[i], NULL);
        if (!reply) return 1;
        atoms[i] = reply->atom;
        free(reply);
    }

    /* The window of the same size as the program's, centred, with a caption. */
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, (int16_t)((screen->width_in_pixels - 529) / 2),
                      (int16_t)((screen->height_in_pixels - 411) / 2), 529, 411, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 5, "Floor");
    xcb_map_window(c, window);
    xcb_flush(c);
    free(waitFor(c, XCB_EXPOSE, window));
    xcb_unmap_window(c, window);

    /* A real server time: the PropertyNotify of a zero-length append. */
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, atoms[TIMESTAMP_PROPERTY], XCB_ATOM_INTEGER, 32, 0, NULL);
    xcb_flush(c);
    xcb_generic_event_t* notify = waitFor(c, XCB_PROPERTY_NOTIFY, window);
    if (!notify) return 1;
    const xcb_timestamp_t time = ((xcb_property_notify_event_t*)notify)->time;
    free(notify);
    xcb_set_selection_owner(c, window, atoms[CLIPBOARD], time);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atoms[CLIPBOARD]), NULL);
    const int owned = owner && owner->owner == window;
    free(owner);
    if (!owned) return 1;

    /* The child serves; the first process leaves without closing the
     * connection, which the child goes on using. */
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child > 0) _exit(0);
    setsid();
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(devNull, 2);
    }
    serve(c, window, atoms, text, size);
    return 0;
}
