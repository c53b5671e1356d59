/* dulmo-fake-input: pointer and keyboard input for kwin, through its
 * org_kde_kwin_fake_input protocol, for tests under a headless kwin that has
 * no input devices. kwin offers the protocol to any client only when it runs
 * with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1.
 *
 *     dulmo-fake-input
 *
 * Prints "ok" once the compositor has taken the client's authentication,
 * then reads one command a line and answers "ok" when the compositor has
 * received it (a round trip), or "error: ..." for a line it does not
 * understand:
 *
 *     move X Y             to X,Y of the compositor's global space
 *     button CODE 1|0      an evdev button (0x110 is the left one) pressed or released
 *     click CODE COUNT     COUNT presses and releases of that button, sent together: a
 *                          double-click does not depend on how fast the lines come
 *     key CODE 1|0         an evdev key (56 is the left Alt) pressed or released */

#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

static struct org_kde_kwin_fake_input *fakeInput;

static void onGlobal(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                     uint32_t version) {
  (void)data;
  /* Absolute motion came with version 3, keys with version 4. */
  if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
    fakeInput = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void onGlobalRemove(void *data, struct wl_registry *registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

int main(int argc, char **argv) {
  if (argc != 1) {
    fprintf(stderr, "usage: %s\n", argv[0]);
    return 2;
  }
  struct wl_display *display = wl_display_connect(NULL);
  if (!display) {
    printf("error: no Wayland display\n");
    return 1;
  }
  struct wl_registry *registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registryListener, NULL);
  wl_display_roundtrip(display);
  if (!fakeInput) {
    printf("error: the compositor offers no org_kde_kwin_fake_input of version 4\n");
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(fakeInput, "dulmo tests", "input for tests of a headless session");
  if (wl_display_roundtrip(display) < 0) {
    printf("error: the compositor refused the fake input\n");
    return 1;
  }
  printf("ok\n");
  fflush(stdout);

  char line[256];
  while (fgets(line, sizeof line, stdin)) {
    unsigned long x, y, code, state, count;
    if (sscanf(line, "click %li %lu", (long *)&code, &count) == 2) {
      for (unsigned long i = 0; i < count; ++i) {
        org_kde_kwin_fake_input_button(fakeInput, (uint32_t)code, WL_POINTER_BUTTON_STATE_PRESSED);
        org_kde_kwin_fake_input_button(fakeInput, (uint32_t)code, WL_POINTER_BUTTON_STATE_RELEASED);
      }
    } else if (sscanf(line, "move %lu %lu", &x, &y) == 2) {
      org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput, wl_fixed_from_int((int)x),
                                                      wl_fixed_from_int((int)y));
    } else if (sscanf(line, "button %li %lu", (long *)&code, &state) == 2) {
      org_kde_kwin_fake_input_button(fakeInput, (uint32_t)code,
                                     state ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    } else if (sscanf(line, "key %li %lu", (long *)&code, &state) == 2) {
      org_kde_kwin_fake_input_keyboard_key(fakeInput, (uint32_t)code,
                                           state ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    } else {
      printf("error: unknown command\n");
      fflush(stdout);
      continue;
    }
    if (wl_display_roundtrip(display) < 0) {
      printf("error: the connection to the compositor broke\n");
      return 1;
    }
    printf("ok\n");
    fflush(stdout);
  }
  org_kde_kwin_fake_input_destroy(fakeInput);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
