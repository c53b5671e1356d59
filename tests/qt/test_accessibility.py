"""The list window as a screen reader reads it, through the real AT-SPI
bus (at-spi2-core) and pyatspi: the list, the menu bar and the shortcut
menu are named, each entry is named by its text as shown (without the
direction isolates that only the drawing needs), and an entry's default
action copies its bytes as a double-click does."""

import json
import os
import subprocess
import sys
import unittest

from support.desktop import DesktopTestCase
from support.xsession import PROMPT, stop_process, wait_until

PROBE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support", "atspi_probe.py")

# An entry's bytes and the name a screen reader reads for it.
ENTRIES = [
    (b"one", "one"),
    (b"two\tand a tab", "two\u2192and a tab"),
    (b"caf\xe9", "caf\ufffd"),
    ("left\u202eright".encode(), "left\u27e8U+202E\u27e9right"),
    (b"first\nsecond", "first\u23cesecond"),
]


class ScreenReader(DesktopTestCase):
    def setUp(self):
        super().setUp()
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        self.addCleanup(stop_process, bus)
        address = bus.stdout.readline().decode().strip()
        self.assertTrue(address, "the session bus did not start")
        self.env = dict(self.x.env, DBUS_SESSION_BUS_ADDRESS=address, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=self.env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop_process, launcher)
        ready = lambda: subprocess.run(  # noqa: E731
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], env=self.env, capture_output=True, timeout=PROMPT).returncode == 0
        self.assertTrue(wait_until(ready), "the accessibility bus did not start")

    def probe(self, *arguments):
        result = subprocess.run([sys.executable, PROBE, *arguments], env=self.env, capture_output=True,
                                timeout=PROMPT)
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout)

    def tree_once(self, found):
        """The application's tree, once `found(tree)` holds or the wait is over."""
        seen = []
        wait_until(lambda: seen.append(self.probe()) or (seen[-1] and found(seen[-1])))
        return seen[-1]

    @staticmethod
    def nodes(tree, role):
        found = [tree] if tree["role"] == role else []
        for child in tree["children"]:
            found += ScreenReader.nodes(child, role)
        return found

    def test_names_and_the_default_action_of_an_entry(self):
        process = self.start_dulmo(*[entry for entry, _ in ENTRIES], env=self.env)
        self.wait_for_main_window()
        tree = self.tree_once(lambda t: self.nodes(t, "list"))
        lists = self.nodes(tree, "list")
        self.assertEqual([node["name"] for node in lists], ["Dulmo"])
        entries = lists[0]["children"]
        self.assertEqual([entry["name"] for entry in entries], [name for _, name in ENTRIES])
        for entry in entries:
            self.assertEqual(entry["role"], "list item")
            self.assertEqual(entry["actions"][0], "Press")
        menu_bars = self.nodes(tree, "menu bar")
        self.assertEqual(len(menu_bars), 1)
        self.assertTrue(menu_bars[0]["name"])

        # The default action copies the entry's bytes, not the name read.
        for row in [1, 3]:
            with self.subTest(row=row):
                self.probe("activate", str(row))
                self.assertEqual(self.clipboard_once_it_is(ENTRIES[row][0]), ENTRIES[row][0])

        # The shortcut menu, heard of as it shows.
        listener = subprocess.Popen([sys.executable, PROBE, "popup"], env=self.env, stdout=subprocess.PIPE)
        self.addCleanup(stop_process, listener)
        self.assertEqual(listener.stdout.readline(), b"listening\n")
        self.xdotool("key", "shift+F10")
        popup = json.loads(listener.communicate(timeout=PROMPT * 2)[0])
        self.assertIsNotNone(popup, "no popup menu was heard of")
        self.assertTrue(popup["name"])
        self.assertEqual([item["name"] for item in popup["children"]], ["閉じる(X)"])
        self.xdotool("key", "Escape", "alt+x")
        self.assertEqual(self.wait_for_end(process), 0)
        # Handed off at the close like any copy.
        self.assertEqual(self.clipboard(), ENTRIES[3][0])


if __name__ == "__main__":
    unittest.main()
