"""Errors raised in handlers: the standard error box, then the program goes on.

The program under test is dulmo with a clipboard that can never be taken
(tests/qt/FailingClipboardMain.cpp): the real form, X11 platform and window.
"""

import os
import unittest

from support.desktop import DesktopTestCase
from support.xsession import BUILD_DIR, wait_until

FAILING_DULMO = os.environ.get("DULMO_FAILING_CLIPBOARD",
                               os.path.join(BUILD_DIR, "tests", "qt", "failing-clipboard", "dulmo"))
CANNOT_OPEN_CLIPBOARD = "クリップボードを開くことができません".encode()


class ErrorBoxTestCase(DesktopTestCase):
    def primary_selection(self):
        result = self.tool("xclip", "-selection", "primary", "-o")
        return result.stdout if result.returncode == 0 else None

    def message_of(self, box):
        """The box's message, selected with the mouse (which makes it X's
        primary selection, leaving the clipboard alone); the box has the
        error icon on its left."""
        picture = self.pixels(box)
        left = picture.width // 4
        red = [(x, y) for x in range(left) for y in range(picture.height)
               if (lambda r, g, b: r > 180 and g < 90 and b < 90)(*picture.at(x, y))]
        self.assertGreater(len(red), 50, "no error icon")
        dark = [(x, y) for y in range(picture.height // 2) for x in range(left, picture.width)
                if sum(picture.at(x, y)) < 3 * 100]
        self.assertTrue(dark, "no message")
        self.double_click(box, *dark[len(dark) // 2])
        self.xdotool("key", "ctrl+a")
        seen = []
        wait_until(lambda: seen.append(self.primary_selection()) or seen[-1] == CANNOT_OPEN_CLIPBOARD)
        return seen[-1]

    def dismiss(self, box):
        self.xdotool("windowactivate", "--sync", box)
        self.xdotool("key", "Return")  # the box's one button, OK
        self.assertTrue(wait_until(lambda: box not in self.visible_windows()), "the box stays open")

    def assert_error_box(self, box):
        self.assertIn('"Dulmo"', self.xprop("-id", str(box), "_NET_WM_NAME"))
        self.assertEqual(self.message_of(box), CANNOT_OPEN_CLIPBOARD)


class CreationError(ErrorBoxTestCase):
    def test_one_argument_run_shows_the_box_then_the_empty_window_and_ends_with_1(self):
        self.offer(b"what the user had")
        process = self.start_dulmo(b"text", program=FAILING_DULMO)
        box = self.wait_for_window("DIALOG")
        self.assertEqual([w for w in self.visible_windows() if self.window_type(w) == "NORMAL"], [],
                         "the window opened before its error was shown")
        self.assert_error_box(box)
        self.dismiss(box)
        window = self.wait_for_main_window()
        # The list is empty: a double-click there copies nothing.
        self.double_click(window, 40, self.menu_bar_height(window) + 8)
        self.xdotool("key", "alt+x")
        self.assertEqual(self.wait_for_end(process), 1)
        self.assertEqual(self.clipboard(), b"what the user had")


class HandlerError(ErrorBoxTestCase):
    def test_each_failed_copy_shows_the_box_and_the_window_stays(self):
        self.offer(b"what the user had")
        process = self.start_dulmo(b"one", b"two", program=FAILING_DULMO)
        window = self.wait_for_main_window()
        rows = self.row_centres(window, 2)
        for y in rows:
            with self.subTest(row=y):
                self.double_click(window, 40, y)
                box = self.wait_for_window("DIALOG")
                self.assert_error_box(box)
                self.dismiss(box)
                self.assertIsNone(process.poll())
                self.assertIn(window, self.visible_windows())
        self.xdotool("windowactivate", "--sync", window)
        self.xdotool("key", "alt+x")
        self.assertEqual(self.wait_for_end(process), 0)
        self.assertEqual(self.clipboard(), b"what the user had")


if __name__ == "__main__":
    unittest.main()
