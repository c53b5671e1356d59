"""An entry wider than the list can be read whole: the horizontal scroll
range follows the widest entry wherever it is in the list, and an entry cut
off at the list's edge shows whole in its tooltip."""

import unittest

from support.desktop import DesktopTestCase
from support.xsession import wait_until

WHITE = (255, 255, 255)
# About 2,000 characters, in words, between two short entries.
LONG = " ".join(f"word{i}" for i in range(300)).encode()
ENTRIES = [b"short", LONG, b"end"]


class LongEntries(DesktopTestCase):
    def tooltips(self):
        return [w for w in map(int, self.tool("xdotool", "search", "--onlyvisible", "--classname", "dulmo").stdout.split())
                if "Override Redirect State: yes" in self.tool("xwininfo", "-id", str(w)).stdout.decode()]

    def test_a_long_entry_in_the_middle_scrolls_and_shows_in_its_tooltip(self):
        self.start_dulmo(*ENTRIES)
        window = self.wait_for_window("NORMAL")
        _, _, width, height = self.geometry(window)
        # A horizontal scroll bar along the list's foot: no longer white
        # ground across its middle.
        self.assertTrue(wait_until(lambda: self.pixels(window).at(width // 2, height - 6) != WHITE),
                        "no horizontal scroll bar")
        centres = self.row_centres(window, len(ENTRIES))
        # The long entry's tooltip shows; moving to an entry that fits hides it.
        self.xdotool("mousemove", "--window", window, 60, centres[1])
        self.xdotool("mousemove", "--window", window, 62, centres[1])
        self.assertTrue(wait_until(self.tooltips), "no tooltip for the cut entry")
        self.xdotool("mousemove", "--window", window, 20, centres[2])
        self.assertTrue(wait_until(lambda: not self.tooltips()), "a tooltip for an entry that fits")


if __name__ == "__main__":
    unittest.main()
