"""What a list run prints: one line of ours for each failure, and none of
Qt's own messages, which a user could not act on."""

import subprocess
import unittest

from support.desktop import DesktopTestCase
from support.xsession import DULMO, stop_process


class Messages(DesktopTestCase):
    def test_a_server_gone_during_the_run_is_told_in_our_one_line(self):
        cases = {
            "after a copy": (True, b"dulmo: the connection to the X server was lost; "
                                   b"the text did not stay on the clipboard\n"),
            "before any copy": (False, b"dulmo: the connection to the X server was lost\n"),
        }
        for name, (copied, line) in cases.items():
            with self.subTest(name):
                if copied:
                    process, _ = self.start_and_copy([b"one", b"two"], 0)
                else:
                    process = self.start_dulmo(b"one", b"two")
                    self.wait_for_main_window()
                self.x.kill()
                self.assertEqual(self.wait_for_end(process), 1)
                self.assertEqual(process.stderr.read(), line)
                # A fresh server, and desktop, for the next case.
                self.x.stop()
                self.setUp()

    def test_no_message_without_a_runtime_directory(self):
        # As under su, cron or env -i: Qt falls back to a directory of its own.
        env = {name: value for name, value in self.x.env.items() if name != "XDG_RUNTIME_DIR"}
        process = subprocess.Popen([DULMO, b"one", b"two"], env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(stop_process, process)
        self.wait_for_main_window()
        self.xdotool("key", "alt+x")
        self.assertEqual(self.wait_for_end(process), 0)
        self.assertEqual((process.stdout.read(), process.stderr.read()), (b"", b""))


if __name__ == "__main__":
    unittest.main()
