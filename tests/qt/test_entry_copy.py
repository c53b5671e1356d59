"""The list run: what a double-click copies, and what copies nothing."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from support.desktop import DesktopTestCase
from support.xsession import BIN_DIR, DULMO, KEEPER_NAME, PROMPT, stop_process, wait_until

# Entries in argument order: equal entries (not side by side, so each copy
# changes the clipboard), bytes that are not UTF-8, Japanese, white space,
# and Qt's own options, which must reach the list as data.
ENTRIES = [
    b"alpha",
    b"same",
    "日本語のテキスト".encode(),
    b"\xff\xfe caf\xe9 \x80",
    b"same",
    b"  two words\tand a tab ",
    b"-display",
    b":99",
]


class EntryCopy(DesktopTestCase):
    def test_each_double_click_replaces_the_clipboard_by_its_entry(self):
        window_process = self.start_dulmo(*ENTRIES)
        window = self.wait_for_main_window()
        for index, (y, entry) in enumerate(zip(self.row_centres(window, len(ENTRIES)), ENTRIES)):
            with self.subTest(index=index, entry=entry):
                self.double_click(window, 40, y)
                self.assertEqual(self.clipboard_once_it_is(entry), entry)
        self.xdotool("key", "alt+x")
        self.assertEqual(self.wait_for_end(window_process), 0)

    def copy_second_of_two_and_close(self, process):
        """In the window of `process`, listing "first" and "second": copies the
        second, closes with Alt+X, and checks the copy outlived the window."""
        window = self.wait_for_main_window()
        _, second = self.row_centres(window, 2)
        self.double_click(window, 40, second)
        self.assertEqual(self.clipboard_once_it_is(b"second"), b"second")
        self.xdotool("key", "alt+x")
        self.assertEqual(self.wait_for_end(process), 0)
        self.assertEqual(self.clipboard(), b"second")

    def test_the_last_copied_text_outlives_the_window(self):
        self.copy_second_of_two_and_close(self.start_dulmo(b"first", b"second"))
        self.assertEqual(self.clipboard_by_xsel(), b"second")

    def test_the_keeper_goes_on_with_the_copys_ownership_time(self):
        # TIMESTAMP tells requestors when the clipboard got its content: the
        # double-click, not the window's end, when the keeper took over.
        process, _ = self.start_and_copy([b"first", b"second"], 1)
        copied_at = self.clipboard("TIMESTAMP")
        self.assertTrue(copied_at)
        time.sleep(0.2)
        self.xdotool("key", "alt+x")
        self.assertEqual(self.wait_for_end(process), 0)
        self.assertEqual(self.clipboard(), b"second")
        self.assertEqual(self.clipboard("TIMESTAMP"), copied_at)

    def test_copies_with_standard_streams_closed(self):
        # Started by a launcher that closed standard error (or every standard
        # stream), with Qt warning there (no XDG_RUNTIME_DIR): what is written
        # to standard error must not reach the X connection.
        del self.x.env["XDG_RUNTIME_DIR"]
        for closed in ("2>&-", "<&- >&- 2>&-"):
            with self.subTest(closed):
                self.offer(b"before")
                process = subprocess.Popen(["sh", "-c", f'exec "$0" "$@" {closed}', DULMO, "first", "second"],
                                           env=self.x.env)
                self.addCleanup(stop_process, process)
                self.copy_second_of_two_and_close(process)


class NothingCopied(DesktopTestCase):
    """Runs that must leave what the user had on the clipboard. Each ends by
    Alt+X: once the program has ended, every event before it was handled."""

    def close_and_expect_clipboard(self, window, process, expected):
        self.xdotool("key", "alt+x")
        self.assertEqual(self.wait_for_end(process), 0)
        self.assertEqual(self.clipboard(), expected)

    def test_double_click_on_empty_space_with_nothing_selected(self):
        self.offer(b"what the user had")
        process = self.start_dulmo(b"one", b"two")
        window = self.wait_for_main_window()
        self.double_click(window, *self.list_corner(window))
        self.close_and_expect_clipboard(window, process, b"what the user had")

    def test_keyboard_moves(self):
        self.offer(b"what the user had")
        process = self.start_dulmo(b"one", b"two", b"three")
        window = self.wait_for_main_window()
        self.row_centres(window, 1)  # selects the first entry with a single click
        for key in ("Down", "Down", "Up", "End", "Home", "Next", "Prior", "space"):
            self.xdotool("key", key)
        self.close_and_expect_clipboard(window, process, b"what the user had")


class StalledKeeperAtClose(DesktopTestCase):
    """The list window's close hands its copy to dulmo-keeper. A keeper that
    does not answer within its bound (it stops itself here, before it has
    even read the text) is ended and collected before the run reports the
    failure, so that the status and the clipboard agree."""

    def setUp(self):
        super().setUp()
        self.tree = tempfile.mkdtemp(prefix="dulmo-stalled-")
        self.addCleanup(shutil.rmtree, self.tree, True)
        for name in os.listdir(BIN_DIR):
            if name.startswith("dulmo") and name != KEEPER_NAME:
                shutil.copy2(os.path.join(BIN_DIR, name), self.tree)
        self.pid_file = os.path.join(self.tree, "keeper.pid")
        keeper = os.path.join(self.tree, KEEPER_NAME)
        with open(keeper, "w") as script:
            script.write(f"#!/bin/sh\necho $$ > {self.pid_file}\nkill -STOP $$\n"
                         f"exec {os.path.join(BIN_DIR, KEEPER_NAME)}\n")
        os.chmod(keeper, 0o755)

    def close_with_a_stalled_keeper(self):
        process, _ = self.start_and_copy([b"first", b"second"], 1, program=os.path.join(self.tree, "dulmo"))
        self.xdotool("key", "alt+x")
        self.assertTrue(wait_until(lambda: os.path.exists(self.pid_file) and open(self.pid_file).read().strip()))
        keeper = int(open(self.pid_file).read())
        self.addCleanup(kill_quietly, keeper)
        self.assertTrue(wait_until(lambda: stopped(keeper)), "the keeper did not stop itself")
        return process, keeper

    def test_the_keeper_is_ended_before_the_failure_is_reported(self):
        process, keeper = self.close_with_a_stalled_keeper()
        _, errors = process.communicate(timeout=PROMPT)
        self.assertEqual((process.returncode, errors),
                         (1, b"dulmo: the clipboard could not be kept: dulmo-keeper did not take it over\n"))
        # Killed and collected: resumed, it would take the clipboard with the
        # text the run has just reported as not kept.
        self.assertFalse(os.path.exists(f"/proc/{keeper}"))
        self.assertIsNone(self.clipboard())

    def test_a_server_gone_at_the_hand_off_is_reported_as_the_cause(self):
        process, _ = self.close_with_a_stalled_keeper()
        self.x.kill()
        _, errors = process.communicate(timeout=PROMPT)
        self.assertEqual((process.returncode, errors), (1, b"dulmo: the connection to the X server was lost; "
                                                           b"the text did not stay on the clipboard\n"))


def stopped(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "T"
    except OSError:
        return False


def kill_quietly(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


if __name__ == "__main__":
    unittest.main()
