"""A list run that a signal ends (Ctrl+C in its terminal, the terminal
closed, a logout or kill) ends as a close does: its last copy outlives it,
and its caller sees the signal that ended it."""

import signal
import subprocess
import unittest

from support.desktop import DesktopTestCase
from support.xsession import DULMO, stop_process, wait_until


class EndedBySignal(DesktopTestCase):
    SIGNALS = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP]

    def test_the_last_copy_is_handed_off_and_the_run_ends_by_the_signal(self):
        for number in self.SIGNALS:
            name = signal.Signals(number).name
            with self.subTest(name):
                entries = [f"{name} first".encode(), f"{name} second".encode(), f"{name} third".encode()]
                process, _ = self.start_and_copy(entries, 0)
                # A later copy replaces the first: the one handed off is the last.
                window = self.wait_for_main_window()
                self.double_click(window, 40, self.row_centres(window, len(entries))[2])
                self.assertEqual(self.clipboard_once_it_is(entries[2]), entries[2])
                process.send_signal(number)
                self.assertEqual(self.wait_for_end(process), -number)
                self.assertEqual(process.stderr.read(), b"")
                self.assertEqual(self.visible_windows(), [])
                self.assertEqual(self.clipboard(), entries[2])
                # The keeper of the run before has given way to this one's.
                self.assertTrue(wait_until(lambda: len(self.x.keepers()) == 1), self.x.keepers())

    def test_a_signal_before_any_copy_ends_the_run_and_leaves_the_clipboard(self):
        self.offer(b"what the user had")
        process = self.start_dulmo(b"one", b"two")
        self.wait_for_main_window()
        process.send_signal(signal.SIGTERM)
        self.assertEqual(self.wait_for_end(process), -signal.SIGTERM)
        self.assertEqual(process.stderr.read(), b"")
        self.assertEqual(self.clipboard(), b"what the user had")
        self.assertEqual(self.x.keepers(), [])

    def test_a_hangup_ignored_by_the_caller_stays_ignored(self):
        # As under nohup: the hang-up changes nothing, the next signal ends it.
        process = subprocess.Popen([DULMO, "one", "two"], env=self.x.env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        self.addCleanup(stop_process, process)
        self.wait_for_main_window()
        process.send_signal(signal.SIGHUP)
        process.send_signal(signal.SIGTERM)
        self.assertEqual(self.wait_for_end(process), -signal.SIGTERM)
        self.assertEqual(process.stderr.read(), b"")


if __name__ == "__main__":
    unittest.main()
