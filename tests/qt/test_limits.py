"""The list window under tight limits and while its start stalls: what
cannot start says so in one line and ends with status 1; a start that
waits on a service that never answers still ends at SIGTERM; nothing
reaches the clipboard either way."""

import os
import shutil
import signal
import socket
import subprocess
import tempfile
import unittest

from support.desktop import DesktopTestCase
from support.xsession import BIN_DIR, DULMO, root_missing, stop_process

# Descriptor limits under which the toolkit aborted (8) or waited for good
# (10) instead of reporting.
DESCRIPTOR_LIMITS = [8, 10]


class LimitedStart(DesktopTestCase):
    def start_limited(self, *command, program=DULMO):
        """Starts `command` followed by a list run of two entries."""
        process = subprocess.Popen([*command, program, "one", "two"], env=self.x.env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(stop_process, process)
        return process

    def assert_refused_in_one_line(self, process, cause):
        self.assertEqual(self.wait_for_end(process), 1)
        lines = process.stderr.read().decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], rf"^dulmo: the list window cannot start: .*{cause}")
        self.assertEqual(self.visible_windows(), [])
        self.assertEqual(self.clipboard(), b"what the user had")


class StartUnderLimits(LimitedStart):
    def test_too_few_descriptors_are_reported(self):
        self.offer(b"what the user had")
        for limit in DESCRIPTOR_LIMITS:
            with self.subTest(nofile=limit):
                process = self.start_limited("prlimit", f"--nofile={limit}")
                self.assert_refused_in_one_line(process, "file descriptors")

    def test_a_stalled_start_ends_at_sigterm(self):
        # A session bus that takes connections and never answers: with a
        # screen reader's bridge always on, Qt waits on it as the list is
        # built, before any loop of ours runs.
        self.offer(b"what the user had")
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        bus = socket.socket(socket.AF_UNIX)
        self.addCleanup(bus.close)
        path = os.path.join(folder.name, "bus")
        bus.bind(path)
        bus.listen(8)
        bus.settimeout(30)
        env = dict(self.x.env, DBUS_SESSION_BUS_ADDRESS=f"unix:path={path}", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        process = self.start_dulmo(b"one", b"two", env=env)
        connection, _ = bus.accept()
        self.addCleanup(connection.close)
        process.send_signal(signal.SIGTERM)
        self.assertEqual(self.wait_for_end(process), -signal.SIGTERM)
        self.assertEqual(self.clipboard(), b"what the user had")
        self.assertEqual(self.x.keepers(), [])


class StartWithoutThreads(LimitedStart):
    """RLIMIT_NPROC counts a user's threads with its processes: the run
    goes as a user of its own, whose one process is the run."""

    NEEDS_ROOT = "runs the program as a user id of its own under RLIMIT_NPROC (setpriv)"

    def setUp(self):
        missing = root_missing(self.NEEDS_ROOT)
        if missing:
            self.skipTest(missing)
        super().setUp()

    def test_no_thread_is_reported(self):
        self.offer(b"what the user had")
        uid = 0x5D000000 + os.getpid() % 0x10000
        # The program and its helpers where that user may run them: a
        # checkout in a user's home of mode 0700 (Debian's default for new
        # users) is closed to it.
        tree = tempfile.mkdtemp(prefix="dulmo-limits-")
        self.addCleanup(shutil.rmtree, tree, True)
        os.chmod(tree, 0o755)
        for name in os.listdir(BIN_DIR):
            if name.startswith("dulmo") and not name.endswith(".debug"):
                shutil.copy2(os.path.join(BIN_DIR, name), tree)
        process = self.start_limited("setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups",
                                     "prlimit", "--nproc=1", program=os.path.join(tree, "dulmo"))
        self.assert_refused_in_one_line(process, "no thread can be started")


if __name__ == "__main__":
    unittest.main()
