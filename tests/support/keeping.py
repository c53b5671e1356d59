"""What every process that keeps our text must hold, the same on both
displays: checks shared by tests/x11 and tests/wayland. A test class mixes
KeepingChecks in and says how its display is reached:

    KEEPER_NAME            the keeper's name (executable, comm, cmdline)
    KEEPER_VARIABLES       the variable names a keeper may keep of the
                           display's, besides the locale's
    keeper_env(**extra)    a client environment of the display, with `extra`
    start_keeper(env, channel)   starts the keeper executable with `channel`
                           as its standard input and output; a Popen
    run_copy(text, env, argv=[])   a one-shot run to its end (started
                           through `argv`, a prlimit say); its CompletedProcess
    clipboard()            what a reader of the display pastes, or None
    offer(data)            puts `data` on the clipboard from a peer client
    serving()              the PIDs of our processes that serve a text
"""

import socket
import struct

from support.xsession import PROMPT, wait_until

LOCALE_VARIABLES = {b"LANG", b"LANGUAGE", b"LC_ALL", b"LC_CTYPE", b"LC_MESSAGES"}
# What a caller's shell may hold, and no keeper may show for days.
SECRETS = {"SECRET_TOKEN": "hunter2", "API_KEY": "not-for-the-keeper"}


def environment_of(pid):
    with open(f"/proc/{pid}/environ", "rb") as environ:
        return dict(entry.split(b"=", 1) for entry in environ.read().split(b"\0") if entry)


def command_line_of(pid):
    with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
        return cmdline.read()


class KeepingChecks:
    def assert_holds_nothing_of_the_caller(self, pid, text):
        variables = environment_of(pid)
        self.assertLessEqual(set(variables), self.KEEPER_VARIABLES | LOCALE_VARIABLES, variables)
        for name in self.KEEPER_VARIABLES:
            self.assertIn(name, variables)
        # The text lives in memory of its own, never in ps.
        self.assertEqual(command_line_of(pid), self.KEEPER_NAME.encode() + b"\0")
        self.assertNotIn(text[:16], command_line_of(pid))

    def test_what_serves_on_after_a_run_holds_only_the_display_and_the_locale(self):
        # (name, text): a short one, and one longer than a page of argv.
        for name, text in [("short", b"copied password"), ("long", b"0123456789abcdef" * 600)]:
            with self.subTest(name):
                env = self.keeper_env(LANG="C.UTF-8", LC_CTYPE="C.UTF-8", **SECRETS)
                result = self.run_copy(text, env)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertEqual(self.clipboard(), text)
                serving = self.serving()
                self.assertTrue(serving)
                for pid in serving:
                    self.assert_holds_nothing_of_the_caller(pid, text)
                    self.assertEqual(environment_of(pid)[b"LANG"], b"C.UTF-8")

    def test_a_run_short_of_descriptors_keeps_its_text_or_leaves_the_clipboard_and_says_so(self):
        # However few are left: never a success with the old text still
        # there, never a failure that took the old text away.
        for limit in range(4, 10):
            with self.subTest(limit=limit):
                self.offer(b"before")
                text = f"under {limit}".encode()
                result = self.run_copy(text, self.keeper_env(), argv=["prlimit", f"--nofile={limit}:{limit}"])
                outcome = (result.returncode, self.clipboard())
                if result.returncode == 0:
                    self.assertEqual((outcome, result.stderr), ((0, text), b""))
                else:
                    self.assertEqual(outcome, (1, b"before"), result.stderr)
                    self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                    self.assertTrue(result.stderr.startswith(b"dulmo: "), result.stderr)

    def test_a_keeper_whose_caller_is_gone_before_its_answer_keeps_the_text(self):
        # The caller closes its end right after the command: the keeper's
        # status byte goes nowhere, and the clipboard it has just taken
        # must stay served.
        text = b"kept although nobody heard the answer"
        ours, theirs = socket.socketpair()
        with ours, theirs:
            keeper = self.start_keeper(self.keeper_env(**SECRETS), theirs)
            theirs.close()
            ours.sendall(struct.pack("=Q", len(text)) + text + b"T" + struct.pack("=I", 0))
        self.assertTrue(wait_until(lambda: self.clipboard() == text), self.clipboard())
        self.assertIsNone(keeper.poll())
        [pid] = self.serving()
        self.assert_holds_nothing_of_the_caller(pid, text)
        # Still served a while later, by the same keeper.
        self.assertEqual(self.clipboard(), text)
        self.assertEqual(self.serving(), [pid])

    def test_a_keeper_not_asked_to_take_over_ends_without_a_word(self):
        ours, theirs = socket.socketpair()
        with ours, theirs:
            keeper = self.start_keeper(self.keeper_env(), theirs)
            theirs.close()
            ours.sendall(struct.pack("=Q", 4) + b"idle")
            ours.shutdown(socket.SHUT_WR)
            ours.settimeout(PROMPT)
            self.assertEqual(ours.recv(1), b"")
        self.assertEqual(keeper.wait(timeout=PROMPT), 0)
        self.assertNotEqual(self.clipboard(), b"idle")
