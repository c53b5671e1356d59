"""The list window's hold on CLIPBOARD: lost to another client, taken again,
and the end of the X server while it is open."""

import time
import unittest

from support.desktop import DesktopTestCase
from support.xsession import IDLE_CPU_BOUND, PROMPT, cpu_seconds


class TakenByAnotherClient(DesktopTestCase):
    def test_we_stop_serving_and_a_later_double_click_takes_it_again(self):
        process, window = self.start_and_copy([b"ours", b"also ours"], 0)
        first = self.row_centres(window, 2)[0]
        self.offer(b"another client's")
        # Read twice, by two peers: the window does not take it back by itself.
        self.assertEqual(self.clipboard(), b"another client's")
        self.assertEqual(self.clipboard_by_xsel(), b"another client's")
        self.double_click(window, 40, first)
        self.assertEqual(self.clipboard_once_it_is(b"ours"), b"ours")
        self.xdotool("key", "alt+x")
        self.assertEqual(self.wait_for_end(process), 0)
        self.assertEqual(self.clipboard(), b"ours")


class ServerGone(DesktopTestCase):
    def test_the_list_window_ends_promptly_without_busy_waiting_or_a_keeper(self):
        process, _ = self.start_and_copy([b"one", b"two"], 0)
        used_before = cpu_seconds(process.pid)
        time.sleep(1)
        self.assertLess(cpu_seconds(process.pid) - used_before, IDLE_CPU_BOUND)
        used_before = used = cpu_seconds(process.pid)
        self.x.kill()
        deadline = time.monotonic() + PROMPT
        while process.poll() is None and time.monotonic() < deadline:
            used = cpu_seconds(process.pid) or used
            time.sleep(0.05)
        self.assertIsNotNone(process.poll(), "dulmo did not end with the X server")
        self.assertLess(used - used_before, IDLE_CPU_BOUND)
        self.assertEqual(self.x.keepers(), [])


if __name__ == "__main__":
    unittest.main()
