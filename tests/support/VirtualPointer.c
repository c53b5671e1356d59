/* dulmo-virtual-pointer: gives a wlroots compositor's seat a pointer and
 * moves and clicks it on command, for tests under a headless compositor
 * that has no input devices.
 *
 *     dulmo-virtual-pointer WIDTH HEIGHT
 *
 * Prints "ok" once the pointer exists, then reads one command a line and
 * answers "ok" when the compositor has received it (a round trip), or
 * "error: ..." for a line it does not understand:
 *
 *     move X Y             to X,Y of the WIDTH x HEIGHT output space
 *     button CODE 1|0      an evdev button (0x110 is the left one) pressed or released
 *     click CODE COUNT     COUNT presses and releases of that button, sent together: a
 *                          double-click does not depend on how fast the lines come
 *
 * The pointer exists as long as the process runs. */

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

struct globals {
  struct wl_seat *seat;
  struct zwlr_virtual_pointer_manager_v1 *manager;
};

static void onGlobal(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                     uint32_t version) {
  struct globals *globals = data;
  if (strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
    globals->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    globals->manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  (void)version;
}

static void onGlobalRemove(void *data, struct wl_registry *registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

static uint32_t nowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  const unsigned long width = strtoul(argv[1], NULL, 10), height = strtoul(argv[2], NULL, 10);
  struct wl_display *display = wl_display_connect(NULL);
  if (!display) {
    printf("error: no Wayland display\n");
    return 1;
  }
  struct globals globals = {0};
  struct wl_registry *registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registryListener, &globals);
  wl_display_roundtrip(display);
  if (!globals.manager) {
    printf("error: the compositor offers no zwlr_virtual_pointer_manager_v1\n");
    return 1;
  }
  struct zwlr_virtual_pointer_v1 *pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat);
  if (wl_display_roundtrip(display) < 0) {
    printf("error: the compositor refused the pointer\n");
    return 1;
  }
  printf("ok\n");
  fflush(stdout);

  char line[256];
  while (fgets(line, sizeof line, stdin)) {
    unsigned long x, y, code, state, count;
    if (sscanf(line, "click %li %lu", (long *)&code, &count) == 2) {
      const uint32_t time = nowMs();
      for (unsigned long i = 0; i < count; ++i) {
        zwlr_virtual_pointer_v1_button(pointer, time, code, WL_POINTER_BUTTON_STATE_PRESSED);
        zwlr_virtual_pointer_v1_frame(pointer);
        zwlr_virtual_pointer_v1_button(pointer, time, code, WL_POINTER_BUTTON_STATE_RELEASED);
        if (i + 1 < count) zwlr_virtual_pointer_v1_frame(pointer);
      }
    } else if (sscanf(line, "move %lu %lu", &x, &y) == 2) {
      zwlr_virtual_pointer_v1_motion_absolute(pointer, nowMs(), x, y, width, height);
    } else if (sscanf(line, "button %li %lu", (long *)&code, &state) == 2) {
      zwlr_virtual_pointer_v1_button(pointer, nowMs(), code,
                                     state ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    } else {
      printf("error: unknown command\n");
      fflush(stdout);
      continue;
    }
    zwlr_virtual_pointer_v1_frame(pointer);
    if (wl_display_roundtrip(display) < 0) {
      printf("error: the connection to the compositor broke\n");
      return 1;
    }
    printf("ok\n");
    fflush(stdout);
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
