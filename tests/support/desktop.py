"""A private desktop per test: Xvfb, openbox, and the list window of dulmo.

Builds on the X11 tests' private server (one Xvfb per case, through
-displayfd). Input comes from xdotool, window facts from xwininfo and xprop,
pixels from the server itself (python3-xlib), the clipboard from xclip.
"""

import os
import re
import subprocess
import tempfile

from Xlib import X, display

from support.xsession import DULMO, PROMPT, XTestCase, stop_process, wait_until

# The list area's design size, at 96 dpi.
LIST_WIDTH, LIST_HEIGHT = 521, 361


class Pixels:
    """A window's content as the server holds it: (r, g, b) by position."""

    def __init__(self, data, width, height):
        self.data, self.width, self.height = data, width, height

    def at(self, x, y):
        offset = (y * self.width + x) * 4
        blue, green, red = self.data[offset:offset + 3]
        return red, green, blue

    def is_highlight(self, x, y):
        red, green, blue = self.at(x, y)
        return blue - red > 80


class DesktopTestCase(XTestCase):
    """A private X server with a window manager, and dulmo running on it."""

    def setUp(self):
        super().setUp()
        self.runtime = tempfile.TemporaryDirectory()
        self.addCleanup(self.runtime.cleanup)
        os.chmod(self.runtime.name, 0o700)
        # Qt wants a runtime directory of its own; the test's is private.
        self.x.env["XDG_RUNTIME_DIR"] = self.runtime.name
        self.start_window_manager()

    def configure_display(self):
        """Settings of the display for the program to read at its start. Made
        while the window manager is connected: Xvfb resets the server, and
        forgets them, when its last client leaves."""

    def window_manager_options(self):
        """Extra openbox options for a test class."""
        return []

    def start_window_manager(self):
        self.start_openbox(*self.window_manager_options())
        self.configure_display()

    def tool(self, *command):
        return subprocess.run(command, env=self.x.env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=PROMPT)

    def xprop(self, *arguments):
        return self.tool("xprop", *arguments).stdout.decode(errors="replace")

    def xdotool(self, *arguments):
        result = self.tool("xdotool", *map(str, arguments))
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.decode()

    # The program.

    def start_dulmo(self, *arguments, program=DULMO, env=None):
        process = subprocess.Popen([program, *arguments], env=env or self.x.env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(stop_process, process)
        return process

    def wait_for_end(self, process):
        """The exit status of a run that must end promptly now."""
        try:
            process.wait(timeout=PROMPT)
        except subprocess.TimeoutExpired:
            self.fail("dulmo did not end")
        return process.returncode

    # Windows.

    def visible_windows(self, name="Dulmo"):
        found = self.tool("xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(name)}$")
        return [int(w) for w in found.stdout.split()]

    def window_type(self, window):
        """The window's first, most specific, type: NORMAL, DIALOG, ..."""
        found = re.search(r"= _NET_WM_WINDOW_TYPE_(\w+)", self.xprop("-id", str(window), "_NET_WM_WINDOW_TYPE"))
        return found.group(1) if found else None

    def wait_for_window(self, kind="NORMAL", name="Dulmo"):
        """The visible window of that name whose type is _NET_WM_WINDOW_TYPE_<kind>."""
        def find():
            for window in self.visible_windows(name):
                if self.window_type(window) == kind:
                    return window
            return None
        window = wait_until(find)
        self.assertIsNotNone(window, f"no {kind} window named {name}")
        self.xdotool("windowactivate", "--sync", window)
        return window

    def wait_for_main_window(self):
        window = self.wait_for_window("NORMAL")
        # The list is ready for input once it has painted its white area.
        self.assertTrue(wait_until(lambda: self.pixels(window).at(*self.list_corner(window)) == (255, 255, 255)))
        return window

    def wait_for_popup(self):
        """The override-redirect window of the program's shortcut menu, once shown."""
        def find():
            for window in map(int, self.tool("xdotool", "search", "--onlyvisible", "--classname", "dulmo").stdout.split()):
                if "Override Redirect State: yes" in self.tool("xwininfo", "-id", str(window)).stdout.decode():
                    return window
            return None
        popup = wait_until(find)
        self.assertIsNotNone(popup, "no shortcut menu")
        return popup

    def geometry(self, window):
        """(x, y, width, height) of the window's client area on the screen."""
        info = self.tool("xwininfo", "-id", str(window)).stdout.decode()
        value = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))  # noqa: E731
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))

    def frame_extents(self, window):
        """(left, right, top, bottom) that the window manager adds around the client."""
        found = re.search(r"= (\d+), (\d+), (\d+), (\d+)", self.xprop("-id", str(window), "_NET_FRAME_EXTENTS"))
        return tuple(map(int, found.groups())) if found else (0, 0, 0, 0)

    def pixels(self, window):
        server = display.Display(self.x.display)
        try:
            target = server.create_resource_object("window", window)
            size = target.get_geometry()
            image = target.get_image(0, 0, size.width, size.height, X.ZPixmap, 0xFFFFFFFF)
            return Pixels(image.data, size.width, size.height)
        finally:
            server.close()

    def list_corner(self, window):
        """A point inside the list's area, near the window's bottom right corner."""
        _, _, width, height = self.geometry(window)
        return width - 6, height - 6

    # The menu bar's caption, 閉じる(X).

    def menu_bar_ink(self, window):
        """The menu bar's text as runs of columns with dark pixels, left to
        right; each column the rows of its dark pixels."""
        picture, height = self.pixels(window), self.menu_bar_height(window)

        def dark(x):
            return tuple(y for y in range(height) if sum(picture.at(x, y)) < 3 * 128)
        runs, current = [], []
        for x in range(picture.width):
            column = dark(x)
            if column:
                current.append(column)
            elif current:
                runs.append(current)
                current = []
        return runs

    @staticmethod
    def strokes(column):
        """How many separate strokes a column of dark pixels crosses."""
        return 1 + sum(1 for above, below in zip(column, column[1:]) if below > above + 1)

    def looks_like_boxes(self, run):
        """A missing glyph is drawn as an empty box: each of its columns is an
        edge (one stroke) or crosses the top and the bottom alone (two)."""
        return all(self.strokes(column) <= 2 for column in run)

    def assert_menu_caption_is_glyphs(self, runs):
        # 閉 is a gate with a character inside, whose columns cross three
        # strokes and more; a box crosses two at most. Boxes side by side
        # also run together, where the glyphs stand apart.
        self.assertGreaterEqual(len(runs), 3, "the menu bar shows no caption")
        self.assertFalse(self.looks_like_boxes(runs[0]), "閉 is drawn as a box")
        self.assertNotEqual(runs[0], runs[1])
        self.assertNotEqual(runs[1], runs[2])

    # The list.

    def menu_bar_height(self, window):
        """The window opens with the list at its design height under the menu bar."""
        return self.geometry(window)[3] - self.list_height

    list_height = LIST_HEIGHT

    def row_centres(self, window, count):
        """Where the entries are: the first is selected with one click (which
        copies nothing), and its highlight gives the rows' top and pitch."""
        probe_x = self.geometry(window)[2] - 20
        self.xdotool("mousemove", "--window", window, 10, self.menu_bar_height(window) + 6, "click", 1)

        def highlight():
            picture = self.pixels(window)
            rows = [y for y in range(picture.height) if picture.is_highlight(probe_x, y)]
            return rows if rows and rows[-1] - rows[0] + 1 == len(rows) else None
        rows = wait_until(highlight)
        self.assertTrue(rows, "the first entry did not show as selected")
        top, pitch = rows[0], len(rows)
        return [top + pitch * index + pitch // 2 for index in range(count)]

    def double_click(self, window, x, y):
        self.xdotool("mousemove", "--window", window, x, y, "click", "--repeat", 2, "--delay", 40, 1)

    def start_and_copy(self, entries, index, program=DULMO):
        """Starts a list run of `entries` and copies entry `index` by a
        double-click; returns the process and its window once the clipboard
        holds that entry."""
        process = self.start_dulmo(*entries, program=program)
        window = self.wait_for_main_window()
        self.double_click(window, 40, self.row_centres(window, len(entries))[index])
        self.assertEqual(self.clipboard_once_it_is(entries[index]), entries[index])
        return process, window

    def clipboard_once_it_is(self, expected):
        """The clipboard's content, once it equals `expected` or the wait is over."""
        seen = []
        wait_until(lambda: seen.append(self.clipboard()) or seen[-1] == expected)
        return seen[-1]

