"""The list window's place, size, scaling, resizing and Japanese text."""

import os
import unittest

from support.desktop import LIST_HEIGHT, LIST_WIDTH, DesktopTestCase
from support.xsession import wait_until

SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024
WHITE = (255, 255, 255)


class WindowTestCase(DesktopTestCase):
    def assert_list_fills(self, window, list_width, list_height, scale=1):
        """The list spans the window's width and, under the menu bar, the rest
        of its height: its white area reaches the edges, within its frame."""
        _, _, width, height = self.geometry(window)
        picture = self.pixels(window)
        middle = [picture.at(width // 2, y) for y in range(height)]
        across = [picture.at(x, height // 2) for x in range(width)]
        white_rows = [y for y, colour in enumerate(middle) if colour == WHITE]
        white_columns = [x for x, colour in enumerate(across) if colour == WHITE]
        self.assertTrue(white_rows and white_columns, "no list area")
        # Above the list, the menu bar in the form's colour.
        background = middle[1]
        top = max(y for y in range(white_rows[-1]) if middle[y] == background) + 1
        frame = 3 * scale
        self.assertLessEqual(height - 1 - white_rows[-1], frame)
        self.assertLessEqual(width - 1 - white_columns[-1], frame)
        self.assertLessEqual(white_columns[0], frame)
        self.assertAlmostEqual(height - top, list_height, delta=2)
        self.assertEqual(width, list_width)


# Openbox's own placement centres new windows on an empty desktop; this one
# puts them at the top left, so a centred window is the program's doing.
TOP_LEFT_PLACEMENT = """<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <placement><policy>Smart</policy><center>no</center></placement>
</openbox_config>
"""


class Placement(WindowTestCase):
    def window_manager_options(self):
        config = os.path.join(self.runtime.name, "rc.xml")
        with open(config, "w") as file:
            file.write(TOP_LEFT_PLACEMENT)
        return ["--config-file", config]

    def test_opens_centred_on_the_desktop(self):
        self.start_dulmo(b"one", b"two")
        window = self.wait_for_main_window()
        x, y, width, height = self.geometry(window)
        left, right, top, bottom = self.frame_extents(window)
        centre = (x - left + (left + width + right) / 2, y - top + (top + height + bottom) / 2)
        self.assertAlmostEqual(centre[0], SCREEN_WIDTH / 2, delta=1)
        self.assertAlmostEqual(centre[1], SCREEN_HEIGHT / 2, delta=1)

    def test_caption_and_title(self):
        self.start_dulmo(b"one", b"two")
        window = self.wait_for_main_window()
        self.assertIn('"Dulmo"', self.xprop("-id", str(window), "_NET_WM_NAME"))


class Size(WindowTestCase):
    def test_the_list_area_has_its_design_size_under_the_menu_bar(self):
        self.start_dulmo(b"one", b"two")
        window = self.wait_for_main_window()
        _, _, width, height = self.geometry(window)
        self.assertEqual(width, LIST_WIDTH)
        self.assertGreater(height, LIST_HEIGHT)  # the menu bar sits above the list
        self.assert_list_fills(window, LIST_WIDTH, LIST_HEIGHT)

    def test_the_list_follows_every_resize(self):
        process = self.start_dulmo(b"one", b"two")
        window = self.wait_for_main_window()
        menu_bar = self.menu_bar_height(window)
        for width, height in [(800, 600), (300, 200), (LIST_WIDTH + 100, LIST_HEIGHT + 100)]:
            with self.subTest(size=(width, height)):
                self.xdotool("windowsize", "--sync", window, width, height)
                self.assertTrue(wait_until(lambda: self.geometry(window)[2:] == (width, height)))
                self.assertTrue(wait_until(lambda: self.pixels(window).at(width - 6, height - 6) == WHITE))
                self.assert_list_fills(window, width, height - menu_bar)
        self.assertIsNone(process.poll())


class DenserScreen(WindowTestCase):
    """At Xft.dpi 192 every design size doubles."""

    def configure_display(self):
        result = self.tool("xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                           "Xft.dpi:\t192\n")
        self.assertEqual(result.returncode, 0)

    list_height = 2 * LIST_HEIGHT

    def test_the_list_area_doubles(self):
        self.start_dulmo(b"one", b"two")
        window = self.wait_for_main_window()
        self.assertEqual(self.geometry(window)[2], 2 * LIST_WIDTH)
        self.assert_list_fills(window, 2 * LIST_WIDTH, 2 * LIST_HEIGHT, scale=2)


# A fontconfig that knows DejaVu alone, as a system without a Japanese font.
LATIN_FONTS_ONLY = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>{cache}</cachedir>
</fontconfig>
"""


class JapaneseText(WindowTestCase):
    def menu_caption(self, env=None):
        """The ink runs of the menu bar of a list run; the window is closed after."""
        process = self.start_dulmo(b"one", b"two", env=env)
        window = self.wait_for_main_window()
        runs = self.menu_bar_ink(window)
        self.tool("wmctrl", "-i", "-c", hex(window))
        self.assertEqual(self.wait_for_end(process), 0)
        self.assertTrue(wait_until(lambda: not self.visible_windows()))
        return runs

    def test_the_menu_caption_renders_as_glyphs(self):
        self.assert_menu_caption_is_glyphs(self.menu_caption())

    def test_without_a_japanese_font_the_caption_is_boxes(self):
        # The check above tells glyphs from boxes: on a system with no
        # Japanese font the same caption is boxes, and it fails there.
        config = os.path.join(self.runtime.name, "fonts.conf")
        with open(config, "w") as file:
            file.write(LATIN_FONTS_ONLY.format(cache=os.path.join(self.runtime.name, "fontconfig")))
        boxes = self.menu_caption(dict(self.x.env, FONTCONFIG_FILE=config))
        self.assertTrue(boxes, "the menu bar shows no caption")
        self.assertTrue(self.looks_like_boxes(boxes[0]))
        self.assertNotEqual(boxes, self.menu_caption())


if __name__ == "__main__":
    unittest.main()
