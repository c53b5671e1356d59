"""The list window from the keyboard: the copy keys copy the selected
entry's bytes as a double-click does, and nothing without a selection."""

import unittest

from support.desktop import DesktopTestCase
from support.xsession import stop_process

# Entries whose shown text differs from their bytes: a tab and a line break
# shown as marks, bytes that are not UTF-8, a direction override shown by
# its code point; every row is wrapped in direction isolates.
ENTRIES = [
    b"one",
    b"two\tand a tab",
    b"\xff\xfe caf\xe9 \x80",
    "left\u202eright".encode(),
    b"first line\nsecond line",
]

# Ctrl+C and Ctrl+Insert, Enter on the main keyboard and on the keypad.
COPY_KEYS = ["ctrl+c", "ctrl+Insert", "Return", "KP_Enter"]


class KeyboardCopy(DesktopTestCase):
    def select_with_keys(self, index):
        """Selects entry `index` by moving the selection: to the last entry,
        then the first (a move to the row that has the focus already would
        select nothing), then down."""
        self.xdotool("key", "End", "Home", *["Down"] * index)

    def test_each_copy_key_copies_the_selected_entrys_bytes(self):
        process = self.start_dulmo(*ENTRIES)
        self.wait_for_main_window()
        copies = [(key, index) for key in COPY_KEYS for index in range(len(ENTRIES))]
        for key, index in copies:
            with self.subTest(key=key, entry=ENTRIES[index]):
                # Each copy differs from the one before, so it shows as a change.
                self.select_with_keys(index)
                self.xdotool("key", key)
                self.assertEqual(self.clipboard_once_it_is(ENTRIES[index]), ENTRIES[index])
        # Handed off at the close like a double-click's copy.
        self.xdotool("key", "alt+x")
        self.assertEqual(self.wait_for_end(process), 0)
        self.assertEqual(self.clipboard(), ENTRIES[copies[-1][1]])

    def test_the_copy_keys_copy_nothing_without_a_selection(self):
        # The first row has the focus frame, but nothing is selected.
        self.offer(b"what the user had")
        process = self.start_dulmo(b"one", b"two")
        self.wait_for_main_window()
        for key in COPY_KEYS:
            self.xdotool("key", key)
        self.xdotool("key", "alt+x")
        self.assertEqual(self.wait_for_end(process), 0)
        self.assertEqual(self.clipboard(), b"what the user had")


# Type-to-find in a list whose every row is drawn inside direction isolates:
# the key typed and the entry it finds. One key per run, from the first
# row's focus frame, so no case depends on the toolkit's interval for
# joining keys into one search (the unit test of the model covers longer
# prefixes and text beyond the keyboard's map, which xdotool could type only
# by changing the map as it types, a race with the program's reading of it).
FIND_ENTRIES = [b"one", b"two", b"three", b"a\tb", "日本語".encode(), b"Zeta"]
FINDS = [
    ("t", b"two"),          # the search starts after the row with the focus
    ("o", b"one"),          # and comes round to it
    ("a", b"a\tb"),
    ("z", b"Zeta"),         # whatever the case
]


class TypeToFind(DesktopTestCase):
    def test_typing_finds_the_entry_as_shown_and_enter_copies_it(self):
        for key, found in FINDS:
            with self.subTest(key=key):
                process = self.start_dulmo(*FIND_ENTRIES)
                try:
                    self.wait_for_main_window()
                    self.xdotool("type", key)
                    self.xdotool("key", "Return")
                    self.assertEqual(self.clipboard_once_it_is(found), found)
                    self.xdotool("key", "alt+x")
                    self.assertEqual(self.wait_for_end(process), 0)
                finally:
                    # A run left by a failed case must not take the next one's keys.
                    stop_process(process)


class MenuKeys(DesktopTestCase):
    """The keyboard's right-click opens the shortcut menu at the selected
    row; F10 goes to the menu bar and back."""

    ENTRIES = [b"one", b"two", b"three", b"four"]

    def test_shift_f10_and_the_menu_key_open_the_shortcut_menu_at_the_selected_row(self):
        for key in ["shift+F10", "Menu"]:
            with self.subTest(key=key):
                process = self.start_dulmo(*self.ENTRIES)
                try:
                    window = self.wait_for_main_window()
                    # One click selects the first entry and shows the rows' pitch.
                    centres = self.row_centres(window, len(self.ENTRIES))
                    pitch = centres[1] - centres[0]
                    self.xdotool("key", "Down", "Down", key)
                    popup = self.wait_for_popup()
                    row_on_screen = self.geometry(window)[1] + centres[2]
                    self.assertLessEqual(abs(self.geometry(popup)[1] - row_on_screen), pitch, (popup, row_on_screen))
                    # Its access key runs its one command, which closes the window.
                    self.xdotool("key", "x")
                    self.assertEqual(self.wait_for_end(process), 0)
                finally:
                    stop_process(process)

    def test_f10_goes_to_the_menu_bar_and_escape_or_f10_back_to_the_list(self):
        # Back in the list, Down and Enter copy the entry below the one selected.
        for way_back in ["Escape", "F10"]:
            with self.subTest(way_back=way_back):
                process = self.start_dulmo(*self.ENTRIES)
                try:
                    self.wait_for_main_window()
                    self.xdotool("key", "End", "Home", "F10", way_back, "Down", "Return")
                    self.assertEqual(self.clipboard_once_it_is(b"two"), b"two")
                    # In the menu bar, Enter runs its command.
                    self.xdotool("key", "F10", "Return")
                    self.assertEqual(self.wait_for_end(process), 0)
                    self.assertEqual(self.clipboard(), b"two")
                finally:
                    stop_process(process)


if __name__ == "__main__":
    unittest.main()
