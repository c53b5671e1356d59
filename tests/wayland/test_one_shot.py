"""The one-argument and no-argument runs as native Wayland clients, under
compositors that offer a data-control protocol (sway, kwin) and run without
Xwayland: what reaches a Wayland reader, the process that goes on serving,
and the readers that misbehave."""

import json
import os
import socket
import struct
import subprocess
import time

from support.compositors import CompositorTestCase, Kwin, Sway
from support.xsession import BIN_DIR, DULMO, LARGEST_ARGUMENT, PROMPT, stop_process, wait_until
from wayland.session import EXACT_TYPES, maps_of, paste, paste_types, run_dulmo, servers, wayland_env

# (name, argument, its ISO 8859-1 form or None)
TEXTS = [
    ("ascii", b"Hello, world", b"Hello, world"),
    ("latin1", "café ÿ".encode(), "café ÿ".encode("latin-1")),
    ("japanese", "日本語のテキスト".encode(), None),
    ("invalid utf-8", b"\xff\xfe caf\xe9 \x80", None),
    ("largest argument", (b"0123456789abcdef" * (LARGEST_ARGUMENT // 16 + 1))[:LARGEST_ARGUMENT],
     (b"0123456789abcdef" * (LARGEST_ARGUMENT // 16 + 1))[:LARGEST_ARGUMENT]),
]


class OneShotChecks:
    def test_each_text_reaches_a_wayland_reader_exact_in_every_type(self):
        for name, text, latin1 in TEXTS:
            with self.subTest(name):
                # Captured output: the run returns only once no process of
                # ours holds the pipes, as `$(dulmo x)` needs.
                result = run_dulmo(self.desktop, text)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
                expected_types = EXACT_TYPES + (["STRING"] if latin1 is not None else [])
                self.assertEqual(sorted(paste_types(self.desktop)), sorted(expected_types))
                for mime in EXACT_TYPES:
                    self.assertEqual(paste(self.desktop, mime=mime), text, mime)
                if latin1 is not None:
                    self.assertEqual(paste(self.desktop, mime="STRING"), latin1)
                self.assertIsNone(paste(self.desktop, mime="image/png"))

    def test_no_argument_leaves_the_selection_alone(self):
        self.desktop.wl_copy(b"before")
        for arguments in ([], [""]):
            with self.subTest(arguments=arguments):
                result = run_dulmo(self.desktop, *arguments)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertEqual(paste(self.desktop), b"before")
        # The child left with a run's teardown ends as soon as the run has.
        self.assertEqual(wait_until(lambda: servers(self.desktop) == []), True)

    def test_a_new_text_replaces_the_old_and_a_later_copy_ends_the_server(self):
        self.assertEqual(run_dulmo(self.desktop, "first").returncode, 0)
        self.assertEqual(run_dulmo(self.desktop, "second").returncode, 0)
        self.assertEqual(paste(self.desktop), b"second")
        # The first run's server saw its source cancelled and ended.
        self.assertTrue(wait_until(lambda: len(servers(self.desktop)) == 1), servers(self.desktop))
        server = servers(self.desktop)[0]
        # It holds what the run had mapped: no toolkit, and no X11 library
        # either (libxcb is loaded only by a run on X11).
        self.assertNotIn("libQt", maps_of(server))
        self.assertNotIn("libxcb", maps_of(server))
        self.desktop.wl_copy(b"from wl-copy")
        self.assertTrue(wait_until(lambda: not servers(self.desktop)), "our server outlived another copy")
        self.assertEqual(paste(self.desktop), b"from wl-copy")


class StalledReader:
    """A paste asked for by tests/wayland's stalled reader: begun, and left
    unread until read() is called."""

    PROGRAM = os.path.join(BIN_DIR, "dulmo-wl-stalled-reader")

    def __init__(self, desktop):
        self.process = desktop.popen([self.PROGRAM], env=wayland_env(desktop), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE)
        self.greeting = self.process.stdout.readline().strip()

    def read(self):
        """Lets it read: the whole paste, once it has ended."""
        rest, _ = self.process.communicate(b"read\n", timeout=PROMPT)
        return rest

    def close(self):
        """Closes its end of the pipe without reading."""
        self.process.communicate(b"close\n", timeout=PROMPT)

    def stop(self):
        stop_process(self.process)


class ReaderChecks:
    TEXT = (b"paste under way " * (LARGEST_ARGUMENT // 16 + 1))[:LARGEST_ARGUMENT]

    def setUp(self):
        super().setUp()
        self.assertEqual(run_dulmo(self.desktop, self.TEXT).returncode, 0)

    def stalled_reader(self):
        reader = StalledReader(self.desktop)
        self.addCleanup(reader.stop)
        self.assertEqual(reader.greeting, b"ok")
        return reader

    def test_readers_that_never_read_stall_no_other(self):
        stalled = [self.stalled_reader() for _ in range(3)]
        for _ in range(3):
            self.assertEqual(paste(self.desktop), self.TEXT)
        # Once they read, the stalled readers get the whole text too.
        for reader in stalled:
            self.assertEqual(reader.read(), self.TEXT)

    def test_readers_that_close_early_end_only_their_own_paste(self):
        # Each leaves our write to a full pipe whose reader has gone: EPIPE,
        # and no SIGPIPE, for that paste alone.
        for reader in [self.stalled_reader() for _ in range(3)]:
            reader.close()
            self.assertEqual(paste(self.desktop), self.TEXT)
        head = self.desktop.run(["sh", "-c", "wl-paste --no-newline | head -c 10"], env=wayland_env(self.desktop))
        self.assertEqual(head.stdout, self.TEXT[:10])
        self.assertEqual(paste(self.desktop), self.TEXT)
        self.assertEqual(len(servers(self.desktop)), 1)

    def test_a_new_text_takes_the_selection_while_a_paste_stalls(self):
        stalled = self.stalled_reader()
        self.assertEqual(run_dulmo(self.desktop, "newer").returncode, 0)
        self.assertEqual(paste(self.desktop), b"newer")
        # The old text's server finishes the paste it had begun, then ends.
        self.assertEqual(stalled.read(), self.TEXT)
        self.assertTrue(wait_until(lambda: len(servers(self.desktop)) == 1), servers(self.desktop))


class SwayOneShot(OneShotChecks, CompositorTestCase):
    SESSION, SESSION_OPTIONS = Sway, {"xwayland": False}


class KwinOneShot(OneShotChecks, CompositorTestCase):
    # As a user's kwin runs: it filters each client's globals, looking the
    # client up among the installed applications.
    SESSION, SESSION_OPTIONS = Kwin, {"xwayland": False, "permission_checks": True}


class SwayReaders(ReaderChecks, CompositorTestCase):
    SESSION, SESSION_OPTIONS = Sway, {"xwayland": False}


class KwinReaders(ReaderChecks, CompositorTestCase):
    SESSION, SESSION_OPTIONS = Kwin, {"xwayland": False}


class SwayWindowFlash(CompositorTestCase):
    """The one-shot window as the compositor sees it: sway's own event
    stream (its IPC's window events) shows each run's window mapped with
    its caption and then closed, with a text and without one. The window is
    the serving child's, after the run has returned."""

    SESSION, SESSION_OPTIONS = Sway, {"xwayland": False}

    def window_events(self):
        """A function that returns sway's next window event, from a
        subscription that sway has confirmed (its IPC: a magic, the
        payload's length and type, the payload)."""
        ipc = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(ipc.close)
        ipc.connect(self.desktop.swaysock)
        ipc.settimeout(PROMPT)
        stream = ipc.makefile("rb")
        payload = b'["window"]'
        ipc.sendall(b"i3-ipc" + struct.pack("=II", len(payload), 2) + payload)

        def message():
            header = stream.read(14)
            self.assertEqual(header[:6], b"i3-ipc", "sway's IPC ended or spoke out of turn")
            length, kind = struct.unpack("=II", header[6:])
            return kind, json.loads(stream.read(length))
        self.assertEqual(message(), (2, {"success": True}))
        return lambda: message()[1]

    def test_each_run_maps_its_window_with_its_caption_then_closes_it(self):
        events = self.window_events()
        for name, arguments in [("a text", [b"flash"]), ("no text", [])]:
            with self.subTest(name):
                result = run_dulmo(self.desktop, *arguments)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                seen = []
                while not seen or seen[-1][0] != "close":
                    event = events()
                    window = event["container"]
                    seen.append((event["change"], window["app_id"], window["name"], window["id"]))
                # new comes at the map (the first buffer; sway names the
                # window in a title event just after), close at the end.
                self.assertEqual([change for change, *_ in seen if change in ("new", "close")], ["new", "close"])
                self.assertEqual({(app_id, window) for _, app_id, _, window in seen}, {("dulmo", seen[0][3])})
                self.assertEqual(seen[-1][2], "Dulmo")


class SwayRacingCopies(CompositorTestCase):
    """Runs started at once, each copy replaced by a newer one while its run
    is still starting: the newer copy stands, no run has failed or shows an
    error box, and none sets its older text again."""

    SESSION, SESSION_OPTIONS = Sway, {"xwayland": False}
    RUNS = 40

    def test_parallel_runs_all_end_with_status_0_and_set_their_text_once(self):
        texts = [f"r{index}".encode() for index in range(self.RUNS)]
        # The protocol's log on standard error shows each request the run makes.
        env = wayland_env(self.desktop, WAYLAND_DEBUG="client")
        runs = [self.desktop.popen([DULMO, text], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                for text in texts]
        for run in runs:
            self.addCleanup(self.desktop.end, run)
        ended = []
        for text, run in zip(texts, runs):
            try:
                _, log = run.communicate(timeout=PROMPT * 4)
            except subprocess.TimeoutExpired:
                ended.append((text, "still running"))
                continue
            lines = log.decode(errors="replace").splitlines()
            requests = [line for line in lines if "set_selection(" in line and " -> " in line]
            others = [line for line in lines if not line.lstrip().startswith("[") and line.strip()]
            ended.append((text, run.returncode, len(requests), others))
        self.assertEqual(ended, [(text, 0, 1, []) for text in texts])
        # Each window is its serving child's, which closes it after its paint.
        self.assertTrue(wait_until(lambda: self.desktop.views() == []), self.desktop.views())
        # The servers of the overtaken copies end as the newer one stands.
        self.assertTrue(wait_until(lambda: len(servers(self.desktop)) == 1), servers(self.desktop))
        self.assertIn(paste(self.desktop), texts)


class SwayDescriptorLimit(CompositorTestCase):
    """A run under a tight limit of descriptors, and more readers at once
    than it may hold pipes for: each paste brings one, and those past the
    bound wait for the ones before them instead of costing the clipboard."""

    SESSION, SESSION_OPTIONS = Sway, {"xwayland": False}
    TEXT = ReaderChecks.TEXT
    READERS = 20

    def copy_under_the_limit(self):
        # The run sends the compositor one descriptor before it takes the
        # clipboard. While the test user's processes (every session of the
        # suite runs as that user) have more than 16 in flight, the kernel
        # refuses it; the run then leaves the clipboard as it was, says so,
        # and is run again here, until it is let through.
        deadline = time.monotonic() + PROMPT
        while True:
            now = time.monotonic()
            result = self.desktop.run(["prlimit", "--nofile=16:16", DULMO, self.TEXT], env=wayland_env(self.desktop))
            if result.returncode == 0 or b"in flight" not in result.stderr or now >= deadline:
                return result

    def test_readers_past_the_bound_wait_and_every_one_gets_the_whole_text(self):
        result = self.copy_under_the_limit()
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        readers = []
        for _ in range(self.READERS):
            reader = StalledReader(self.desktop)
            self.addCleanup(reader.stop)
            self.assertEqual(reader.greeting, b"ok")
            readers.append(reader)
        # In the order they asked: each is served once those before it are.
        for number, reader in enumerate(readers):
            self.assertEqual(len(reader.read()), len(self.TEXT), f"reader {number}")
        self.assertEqual(paste(self.desktop), self.TEXT)
        self.assertEqual(len(servers(self.desktop)), 1)

    # A process of the test user's that holds descriptors in flight: sent on
    # a socket of its own and never received. The kernel counts them for the
    # user, across all of its processes, and refuses to send another
    # descriptor from a process whose limit the count exceeds (ETOOMANYREFS).
    IN_FLIGHT = 64
    HOLDER = ("import array, socket, sys\n"
              "ours, theirs = socket.socketpair()\n"
              "for _ in range({count}):\n"
              "    ours.sendmsg([b'x'], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array('i', [0]))])\n"
              "print('ok', flush=True)\n"
              "sys.stdin.read()\n")

    def test_a_run_while_the_user_has_more_descriptors_in_flight_than_its_limit_keeps_the_clipboard_whole(self):
        # Whether the run can send the compositor its window's pixel or not:
        # never a success with the old text still there, never a failure
        # that took the old text away (its connection ends at such a send).
        holder = self.desktop.popen(["python3", "-c", self.HOLDER.format(count=self.IN_FLIGHT)],
                                    env=wayland_env(self.desktop), stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(self.desktop.end, holder)
        self.assertEqual(holder.stdout.readline(), b"ok\n")
        for limit in (8, 16):
            with self.subTest(limit=limit):
                self.desktop.wl_copy(b"before")
                self.assertTrue(wait_until(lambda: paste(self.desktop) == b"before"))
                text = f"in flight {limit}".encode()
                result = self.desktop.run(["prlimit", f"--nofile={limit}:{limit}", DULMO, text],
                                          env=wayland_env(self.desktop))
                if result.returncode == 0:
                    self.assertEqual((result.stderr, paste(self.desktop)), (b"", text))
                else:
                    self.assertEqual((result.returncode, paste(self.desktop)), (1, b"before"), result.stderr)
                    self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                    self.assertIn(b"in flight", result.stderr)
