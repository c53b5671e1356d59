"""The one-argument run: what reaches the clipboard, exactly, and how the run ends."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from Xlib import display

from support.xsession import (BIN_DIR, DULMO, LARGEST_ARGUMENT, PROMPT, XServer, XTestCase, root_missing, stop_process,
                              wait_until, write_authority)


class ExactText(XTestCase):
    CASES = {
        "white space inside": b"  two words\tand a tab  ",
        "trailing backslash": b"C:\\path\\",
        "quotes kept": b'say "hi"',
        "not UTF-8": b"\xff\xfe\x80 latin \xe9 \xc3",
        "Japanese": "日本語のテキスト".encode(),
        "newlines": b"line one\nline two\n",
        "option-like": b"--help",
        "largest argument": bytes(33 + i % 94 for i in range(LARGEST_ARGUMENT)),
    }

    def test_every_reader_gets_the_exact_bytes(self):
        for name, text in self.CASES.items():
            with self.subTest(name):
                self.copy(text)
                self.assertEqual(self.clipboard(), text)
                self.assertEqual(self.clipboard("UTF8_STRING"), text)
                self.assertEqual(self.clipboard("text/plain;charset=utf-8"), text)
                self.assertEqual(self.clipboard("TEXT"), text)
                self.assertEqual(self.clipboard_by_xsel(), text)

    def test_an_empty_argument_does_not_count(self):
        for arguments in ([b"x", b""], [b"", b"x"], [b"", b"x", b""]):
            with self.subTest(arguments):
                self.offer(b"before")
                result = self.run_dulmo(*arguments)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(self.clipboard(), b"x")


class ClipboardReplaced(XTestCase):
    def test_a_picture_is_replaced_by_the_text(self):
        self.offer(b"\x89PNG\r\n\x1a\n not really a picture", target="image/png")
        self.assertIn("image/png", self.targets())
        self.copy(b"text")
        self.assertNotIn("image/png", self.targets())
        self.assertEqual(self.clipboard(), b"text")
        self.assertIsNone(self.clipboard("image/png"))

    def test_no_argument_leaves_the_clipboard_as_it_was(self):
        self.offer(b"what the user had")
        result = self.run_dulmo()
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(self.clipboard(), b"what the user had")
        self.assertEqual(self.x.keepers(), [])
        # Nor does any process of the run stay: the child left with its
        # memory's teardown ends as soon as the run has.
        self.assertEqual(wait_until(lambda: not self.x.processes("dulmo")), True)


class Latin1Targets(XTestCase):
    """STRING and text/plain carry ISO 8859-1, and only when nothing is lost."""

    CASES = [
        # text, what STRING and text/plain carry (None: refused)
        ("café".encode(), b"caf\xe9"),
        (b"plain ascii", b"plain ascii"),
        ("ÿ at the top of Latin-1".encode(), b"\xff at the top of Latin-1"),
        ("日本".encode(), None),
        ("euro €".encode(), None),
        ("Ā just past Latin-1".encode(), None),
        ("ő".encode(), None),
        (b"invalid \xe9 UTF-8", None),
        (b"cut short \xc3", None),
    ]

    def test_string_targets_only_without_loss(self):
        for text, latin1 in self.CASES:
            with self.subTest(text):
                self.copy(text)
                self.assertEqual(self.clipboard("STRING"), latin1)
                self.assertEqual(self.clipboard("text/plain"), latin1)
                offered = {"STRING", "text/plain"} <= set(self.targets())
                self.assertEqual(offered, latin1 is not None)
                self.assertEqual(self.clipboard("UTF8_STRING"), text)


class RunEnds(XTestCase):
    def test_command_substitution_returns_at_once(self):
        # The shell waits for every holder of the pipe: a keeper that kept it would hang here.
        script = f'out=$("{DULMO}" substituted); printf %s "$out"'
        result = subprocess.run(["sh", "-c", script], env=self.x.env, capture_output=True, timeout=PROMPT)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
        self.assertEqual(self.clipboard(), b"substituted")

    def test_the_program_alone_keeps_its_text_itself(self):
        # No keeper beside it: the one-argument run's own process serves on.
        with tempfile.TemporaryDirectory() as alone:
            program = shutil.copy(DULMO, alone)
            result = self.run_dulmo("kept alone", program=program)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(self.clipboard(), b"kept alone")
        self.assertEqual(len(self.x.keepers()), 1)

    def test_without_the_list_window_a_list_run_fails_clearly(self):
        # Copies of the program with some of its helpers, whatever else the
        # build folder holds: the list run needs the full program and its module.
        cases = {
            "program alone": ((), b"dulmo-list is missing"),
            "full program without its module": (("dulmo-list",), b"dulmo-qt.so is missing"),
        }
        for name, (helpers, missing) in cases.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                program = shutil.copy(DULMO, folder)
                for helper in helpers:
                    shutil.copy(os.path.join(BIN_DIR, helper), folder)
                result = self.run_dulmo("one", "two", program=program)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.count(b"\n"), 1)
                self.assertIn(missing, result.stderr)


class RacingCopies(XTestCase):
    """Runs that overtake one another between fetching the server's time and
    taking the clipboard: the newer copy stands, and the older run has not
    failed."""

    RUNS = 100
    # For all of them together beside other builds: only to catch a run that
    # hangs (on an error box, say), nothing finer.
    BOUND = 150

    def test_parallel_runs_all_end_with_status_0_and_leave_one_keeper(self):
        texts = [f"d{index}".encode() for index in range(self.RUNS)]
        runs = [subprocess.Popen([DULMO, text], env=self.x.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE) for text in texts]
        for run in runs:
            self.addCleanup(stop_process, run)
        deadline = time.monotonic() + self.BOUND
        ended = []
        for run in runs:
            try:
                _, errors = run.communicate(timeout=max(0, deadline - time.monotonic()))
                ended.append((run.returncode, errors))
            except subprocess.TimeoutExpired:
                ended.append(("still running", b""))
        self.assertEqual(ended, [(0, b"")] * self.RUNS)
        # The keepers of the overtaken ones end as the newer copy takes over.
        self.assertTrue(wait_until(lambda: len(self.x.keepers()) == 1), self.x.keepers())
        self.assertIn(self.clipboard(), texts)


class SignalsAfterTheRun(XTestCase):
    """A one-argument run ends once its text is owned; what serves the text
    on (and finishes the window, held unmapped here) is in a session of its
    own: a signal to the caller's process group afterwards (Ctrl+C in its
    terminal, the terminal closed) ends nothing that keeps the text."""

    def setUp(self):
        super().setUp()
        self.hold_windows_unmapped()

    def test_a_signal_to_the_callers_group_leaves_the_text_served(self):
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            name = signal.Signals(number).name
            with self.subTest(name):
                text = f"served after {name}".encode()
                script = f'"{DULMO}" "$1" || exit 2; kill -{name[3:]} 0'
                caller = subprocess.run(["sh", "-c", script, "sh", text], env=self.x.env, stdin=subprocess.DEVNULL,
                                        capture_output=True, timeout=PROMPT, start_new_session=True)
                self.assertEqual((caller.returncode, caller.stderr), (-number, b""))
                self.assertEqual(self.clipboard(), text)
                self.assertTrue(wait_until(lambda: len(self.x.keepers()) == 1), self.x.keepers())


class NoDisplay(unittest.TestCase):
    def test_one_line_naming_the_display_and_status_1(self):
        unset = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        cases = [
            (unset, b"DISPLAY is not set"),
            (dict(unset, DISPLAY=""), b"DISPLAY is not set"),
            (dict(unset, DISPLAY=":nonexistent"), b'":nonexistent" (DISPLAY=":nonexistent")'),
            (dict(unset, DISPLAY=":999"), b'":999" (DISPLAY=":999")'),
        ]
        for env, named in cases:
            with self.subTest(env.get("DISPLAY")):
                result = subprocess.run([DULMO, "x"], env=env, capture_output=True, timeout=PROMPT)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.count(b"\n"), 1)
                self.assertTrue(result.stderr.startswith(b"dulmo: cannot open the X display"), result.stderr)
                self.assertIn(named, result.stderr)


class Refused(XTestCase):
    """A server that asks for its cookie, and a caller without the right one:
    one line, ours, with the server's reason, for a one-text and a list run."""

    AUTHORIZED = True

    def test_one_line_with_the_servers_reason(self):
        home = tempfile.TemporaryDirectory()
        self.addCleanup(home.cleanup)
        wrong = os.path.join(home.name, "wrong")
        write_authority(wrong, os.urandom(16))
        without = {name: value for name, value in self.x.env.items() if name != "XAUTHORITY"}
        cases = {
            "another display's key": (dict(without, XAUTHORITY=wrong),
                                      b"Invalid MIT-MAGIC-COOKIE-1 key", f'XAUTHORITY names ("{wrong}")'.encode()),
            "no key at all": (dict(without, HOME=home.name),
                              b"Authorization required", b"~/.Xauthority (XAUTHORITY is not set)"),
        }
        for name, (env, reason, authority) in cases.items():
            for arguments in ([b"one"], [b"one", b"two"]):
                with self.subTest(name, arguments=len(arguments)):
                    result = self.run_dulmo(*arguments, env=env)
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
                    self.assertTrue(result.stderr.startswith(
                        f'dulmo: the X server of display "{self.x.display}" refused the connection: '.encode()),
                        result.stderr)
                    self.assertIn(reason, result.stderr)
                    self.assertIn(authority, result.stderr)
        # With its key, the same server lets the run in.
        self.copy(b"let in")
        self.assertEqual(self.clipboard(), b"let in")


class RefusedAtTheClientLimit(unittest.TestCase):
    """A server that has as many clients as it takes: the server's own
    reason, and no advice about the authority file, which is not the cause."""

    def test_the_servers_reason_alone(self):
        server = XServer(max_clients=64)
        self.addCleanup(server.stop)
        clients = []
        self.addCleanup(lambda: [client.close() for client in clients])
        # Until the server turns the next one away.
        while True:
            try:
                clients.append(display.Display(server.display))
            except Exception:
                break
            self.assertLess(len(clients), 64)
        result = subprocess.run([DULMO, "one"], env=server.env, stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=PROMPT)
        self.assertEqual((result.returncode, result.stderr),
                         (1, f'dulmo: the X server of display "{server.display}" refused the connection: '
                             f'Maximum number of clients reached\n'.encode()))
        # One client fewer, and the run is let in.
        clients.pop().close()
        result = subprocess.run([DULMO, "let in"], env=server.env, stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=PROMPT)
        self.assertEqual((result.returncode, result.stderr), (0, b""))


class FirstInItsNamespace(XTestCase):
    """A run that is the first process of a PID namespace, whose other
    processes end with it: it serves its text in the foreground until
    another copy replaces it, then ends with status 0."""

    NEEDS_ROOT = "unshare makes a PID namespace"

    def test_the_run_serves_until_replaced(self):
        reason = root_missing(self.NEEDS_ROOT)
        if reason:
            self.skipTest(reason)
        errors = tempfile.TemporaryFile()
        self.addCleanup(errors.close)
        run = subprocess.Popen(["unshare", "--fork", "--pid", "--mount-proc", DULMO, "first in its namespace"],
                               env=self.x.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors)
        self.addCleanup(stop_process, run)
        self.assertTrue(wait_until(lambda: self.clipboard() == b"first in its namespace"), self.clipboard())
        self.assertIsNone(run.poll())
        self.offer(b"after")
        self.assertEqual(run.wait(timeout=PROMPT), 0)
        errors.seek(0)
        self.assertEqual(errors.read(), b"")
        self.assertEqual(self.clipboard(), b"after")


class WhatTheRunLoads(XTestCase):
    """A one-text run loads no toolkit, no Xlib, no shared C++ runtime and no
    Wayland library (nor libffi behind it): its serving child, a fork of
    the run, shows what the run had mapped. The list execs the full
    program, which loads the toolkit."""

    UNLOADED = ("libQt", "libX11.so", "libstdc++.so", "libwayland-client", "libffi")

    def test_the_run_and_the_keeper_map_none_of_them(self):
        self.copy(b"what is loaded")
        self.assertTrue(wait_until(lambda: len(self.x.keepers()) == 1))
        [server] = self.x.keepers()
        with open(f"/proc/{server}/maps") as maps:
            mapped = maps.read()
        keeper = subprocess.run(["ldd", os.path.join(BIN_DIR, "dulmo-keeper")], capture_output=True, text=True,
                                check=True).stdout
        for library in self.UNLOADED:
            with self.subTest(library):
                self.assertNotIn(library, mapped)
                self.assertNotIn(library, keeper)

if __name__ == "__main__":
    unittest.main()


class WithoutASharedChild(XTestCase):
    """Where clone with CLONE_VM is refused (a seccomp filter, as some
    sandboxes have) or would end the process (valgrind), the run serves on in
    a plain fork of itself: the text is kept by the run's own program, and a
    run without one still ends at once."""

    def check_runs(self, wrapper, after=lambda: None):
        self.offer(b"before")
        result = subprocess.run([*wrapper, DULMO], env=self.x.env, stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=120)
        after()
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(self.clipboard(), b"before")
        result = subprocess.run([*wrapper, DULMO, "without a shared child"], env=self.x.env,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        after()
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(self.clipboard(), b"without a shared child")
        [server] = self.x.keepers()
        # The run's own program, not a keeper started for want of a child.
        self.assertNotEqual(os.path.basename(os.path.realpath(f"/proc/{server}/exe")), "dulmo-keeper")
        self.offer(b"after")
        self.assertTrue(wait_until(lambda: server not in self.x.keepers()))

    def test_under_a_seccomp_filter_that_refuses_it(self):
        self.check_runs([os.path.join(BIN_DIR, "dulmo-no-shared-clone")])

    def test_under_valgrind(self):
        # Valgrind's own report goes to a file: its copy of standard error
        # would stay open in the process that serves on.
        log = os.path.join(self.x.home, "valgrind.log")

        def no_report():
            with open(log, "rb") as report:
                self.assertEqual(report.read(), b"")

        self.check_runs(["valgrind", "-q", "--error-exitcode=99", f"--log-file={log}"], no_report)
