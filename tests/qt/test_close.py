"""Every way to close the list window ends the program with status 0."""

import unittest

from support.desktop import DesktopTestCase


class Closing(DesktopTestCase):
    def press_alt_x(self, window):
        self.xdotool("key", "alt+x")

    def click_menu_bar_command(self, window):
        self.xdotool("mousemove", "--window", window, 12, self.menu_bar_height(window) // 2, "click", 1)

    def choose_from_shortcut_menu(self, window):
        self.xdotool("mousemove", "--window", window, 100, 100, "click", 3)
        popup = self.wait_for_popup()
        _, _, width, height = self.geometry(popup)
        self.xdotool("mousemove", "--window", popup, width // 2, height // 2, "click", 1)

    def use_the_close_box(self, window):
        # wmctrl asks the window manager, which sends WM_DELETE_WINDOW.
        self.assertEqual(self.tool("wmctrl", "-i", "-c", hex(window)).returncode, 0)

    def destroy_it_from_another_client(self, window):
        # XDestroyWindow, as a tool or a misbehaving client can do: no close
        # request comes first.
        self.xdotool("windowclose", window)

    WAYS = ["press_alt_x", "click_menu_bar_command", "choose_from_shortcut_menu", "use_the_close_box",
            "destroy_it_from_another_client"]

    def test_each_way_ends_the_program_with_status_0(self):
        for way in self.WAYS:
            with self.subTest(way):
                process = self.start_dulmo(b"one", b"two")
                window = self.wait_for_main_window()
                getattr(self, way)(window)
                self.assertEqual(self.wait_for_end(process), 0)
                self.assertEqual(self.visible_windows(), [])

    def test_a_copy_outlives_a_window_destroyed_by_another_client(self):
        process, window = self.start_and_copy([b"one", b"two"], 0)
        self.destroy_it_from_another_client(window)
        self.assertEqual(self.wait_for_end(process), 0)
        self.assertEqual(process.stderr.read(), b"")
        self.assertEqual(self.clipboard(), b"one")
        self.assertEqual(len(self.x.keepers()), 1)


if __name__ == "__main__":
    unittest.main()
