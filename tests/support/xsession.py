"""A private X server per test, and the clients that read what dulmo serves.

Every test case gets its own Xvfb, found through -displayfd, so cases run
side by side without sharing a clipboard. Reads go through xclip and xsel,
real clients that dulmo's owner has to satisfy.
"""

import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
import unittest

from Xlib import X, display

# ctest says where the build is; run by hand, the tests take the one in build/.
BUILD_DIR = os.environ.get("DULMO_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
BIN_DIR = os.environ.get("DULMO_BIN_DIR", os.path.join(BUILD_DIR, "bin"))
DULMO = os.path.join(BIN_DIR, "dulmo")
KEEPER_NAME = "dulmo-keeper"
KEEPER = os.path.join(BIN_DIR, KEEPER_NAME)

# The largest single argument Linux passes (MAX_ARG_STRLEN less its zero byte).
LARGEST_ARGUMENT = 131071

# Xvfb always offers BIG-REQUESTS; its smallest limit (-maxbigreqsize 1) is
# 2**20 - 1 four-byte units. A property fills such a request but for the
# ChangeProperty header (24 bytes) and the extended length word (4 bytes); a
# text larger than that goes by INCR, and only there.
SMALL_REQUEST_PROPERTY_LIMIT = ((1 << 20) - 1) * 4 - 28

# How long a test waits for what should come at once: a window mapped, an
# owner changed, a run ended. Generous, for a machine busy with other builds:
# a wait ends as soon as its event comes, and a hang is caught all the same.
# Nothing finer is asserted.
PROMPT = 30

# CPU time a process may use while it only waits: far below a busy loop's.
IDLE_CPU_BOUND = 0.5


def root_missing(why):
    """None when we are root; otherwise the one line a test that needs root
    skips with, saying `why` it needs it. (CTest runs such a test, a class
    with NEEDS_ROOT set, through scripts/lib/as-root, which gets root with
    sudo where it can and skips it with a line of its own where not.)"""
    if os.geteuid() == 0:
        return None
    return f"needs root: {why}; run it as root or through scripts/lib/as-root"


def wait_until(condition, within=PROMPT, step=0.05):
    """Polls `condition` until it returns something true; returns its last value.

    The clock is read before each poll and that reading decides: it gives up
    only after a poll made at or past the deadline (a reading taken after the
    poll could be past it on a busy machine while the poll was early)."""
    deadline = time.monotonic() + within
    while True:
        now = time.monotonic()
        value = condition()
        if value or now >= deadline:
            return value
        time.sleep(step)


def stop_process(process):
    """Kills `process` if it still runs, and reaps it."""
    if process.poll() is None:
        process.kill()
    process.communicate()


def cpu_seconds(pid):
    """User and system CPU time of `pid` (its zombie's too), or None once it is reaped."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def write_authority(path, cookie):
    """An authority file (the format of libXau) with one MIT-MAGIC-COOKIE-1
    entry for any host and any display: the display number of a server
    started with -displayfd is known only once it runs."""
    def counted(data):
        return struct.pack(">H", len(data)) + data
    family_wild = 0xFFFF
    with open(path, "wb") as authority:
        authority.write(struct.pack(">H", family_wild) + counted(b"") + counted(b"") +
                        counted(b"MIT-MAGIC-COOKIE-1") + counted(cookie))


class XServer:
    def __init__(self, small_requests=False, authorized=False, max_clients=None):
        """authorized: the server lets in only clients with its cookie, which
        its authority file holds. max_clients: its limit of clients (64,
        128, 256 or 512; Xvfb's default is 256).

        A display number is unique only among live servers: a keeper of an
        earlier server with this number (another test's, or another test
        run's beside this one) may still be ending. An authority file of this
        server's own (self.xauthority, XAUTHORITY in self.env; empty unless
        the server asks for a cookie) marks the processes started for it,
        and keepers() looks for both variables."""
        self.home = tempfile.mkdtemp(prefix="dulmo-x-")
        self.xauthority = os.path.join(self.home, "Xauthority")
        if authorized:
            write_authority(self.xauthority, os.urandom(16))
        else:
            open(self.xauthority, "wb").close()
        access = ["-auth", self.xauthority] if authorized else []
        # -noreset: an X server resets, closing every connection, when its
        # last client leaves. A desktop's server always has others (the
        # window manager, the panel); a test's may have only the run, and a
        # list run's program execs the full program, whose connection then
        # came in while the server reset (and was refused, now and then).
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x1024x24",
             *(["-maxbigreqsize", "1"] if small_requests else []),
             *(["-maxclients", str(max_clients)] if max_clients else []), *access],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not report its display")
        self.display = ":" + number
        self.env = dict(os.environ, DISPLAY=self.display, XAUTHORITY=self.xauthority)

    def keepers(self, xauthority=None):
        """The live dulmo-keeper processes serving this display (with
        `xauthority` as their XAUTHORITY, this server's own by default)."""
        return self.processes(KEEPER_NAME, xauthority)

    def processes(self, name, xauthority=None):
        """The live processes named `name` on this display (with `xauthority`
        as their XAUTHORITY, this server's own by default)."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                with open(f"/proc/{pid}/comm") as comm:
                    found_name = comm.read().strip()
                with open(f"/proc/{pid}/environ", "rb") as environ:
                    variables = environ.read().split(b"\0")
            except OSError:
                continue
            if (found_name == name and fields[0] != "Z" and b"DISPLAY=" + self.display.encode() in variables
                    and b"XAUTHORITY=" + (xauthority or self.xauthority).encode() in variables):
                found.append(int(pid))
        return found

    def wait_for_no_keeper(self, within=PROMPT):
        return wait_until(lambda: not self.keepers(), within)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def stop(self):
        for pid in self.keepers():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.kill()
        shutil.rmtree(self.home, ignore_errors=True)


class XTestCase(unittest.TestCase):
    """Starts a private X server for each test."""

    # True: the server takes requests of at most about 4 MiB, so texts above
    # SMALL_REQUEST_PROPERTY_LIMIT go by INCR.
    SMALL_REQUESTS = False
    # True: the server lets in only clients that have its cookie (XServer).
    AUTHORIZED = False

    def setUp(self):
        self.x = XServer(self.SMALL_REQUESTS, self.AUTHORIZED)
        self.addCleanup(self.x.stop)

    def start_openbox(self, *options):
        """Starts openbox on the test's server; returns its process once it
        manages windows. It takes WM_S0 and sets _NET_SUPPORTING_WM_CHECK
        early in its start-up, but drops the map requests that come before
        its event loop runs: a probe window is mapped again until openbox
        has framed it."""
        log = tempfile.TemporaryFile()
        self.addCleanup(log.close)
        wm = subprocess.Popen(["openbox", "--sm-disable", *options], env=self.x.env, stdin=subprocess.DEVNULL,
                              stdout=log, stderr=log)
        self.addCleanup(stop_process, wm)
        server = display.Display(self.x.display)
        try:
            root = server.screen().root
            probe = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)

            def framed():
                if probe.query_tree().parent.id != root.id:
                    return True
                probe.map()
                server.flush()
                return False
            managing = wait_until(lambda: wm.poll() is not None or framed()) and wm.poll() is None
            probe.destroy()
            server.sync()
        finally:
            server.close()
        if not managing:
            log.seek(0)
            self.fail(f"openbox did not start managing windows (exit status {wm.poll()}): "
                      f"{log.read().decode(errors='replace')}")
        return wm

    def hold_windows_unmapped(self):
        """Plays a window manager that maps nothing: a one-argument run then
        waits for its window's paint until its own bound (5 s) before it
        hands its text off, time enough to act on it meanwhile. Returns a
        function that waits for the next window to be destroyed, as the
        run's is right before the hand-off."""
        manager = display.Display(self.x.display)

        def close():
            try:
                manager.close()
            except Exception:  # the server may be gone already; nothing to release then
                pass
        self.addCleanup(close)
        manager.screen().root.change_attributes(event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        manager.sync()

        def wait_for_destroyed_window():
            # One clock reading a round, taken before the events are read: an
            # event that came in by the deadline is always read.
            deadline = time.monotonic() + PROMPT
            while True:
                now = time.monotonic()
                while manager.pending_events():
                    if manager.next_event().type == X.DestroyNotify:
                        return True
                if now >= deadline:
                    return False
                select.select([manager], [], [], deadline - now)
        return wait_for_destroyed_window

    def run_dulmo(self, *arguments, env=None, program=DULMO):
        return subprocess.run([program, *arguments], env=env or self.x.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=PROMPT)

    def copy(self, text):
        """One-argument run that must succeed."""
        result = self.run_dulmo(text)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        return result

    def keep(self, text):
        """Hands `text` to a dulmo-keeper as dulmo does (KeeperProtocol.h), for
        texts larger than a command line can carry; it must take CLIPBOARD."""
        ours, theirs = socket.socketpair()
        with ours, theirs:
            keeper = subprocess.Popen([KEEPER], env=self.x.env, stdin=theirs, stdout=theirs,
                                      stderr=subprocess.DEVNULL, start_new_session=True)
            self.addCleanup(lambda: (keeper.kill(), keeper.wait()))
            ours.settimeout(PROMPT)
            # Time 0: the keeper takes it with a server time of its own.
            ours.sendall(struct.pack("=Q", len(text)) + text + b"T" + struct.pack("=I", 0))
            self.assertEqual(ours.recv(1), b"1")

    def xclip(self, *arguments, input=None):
        return subprocess.run(["xclip", "-selection", "clipboard", *arguments], env=self.x.env, input=input,
                              stdin=None if input is not None else subprocess.DEVNULL,
                              capture_output=True, timeout=PROMPT)

    def clipboard(self, target=None):
        """What xclip reads from CLIPBOARD (None when the target is refused)."""
        result = self.xclip("-o", *(["-t", target] if target else []))
        return result.stdout if result.returncode == 0 else None

    def clipboard_by_xsel(self):
        return subprocess.run(["xsel", "--clipboard", "--output"], env=self.x.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=PROMPT).stdout

    def targets(self):
        return (self.clipboard("TARGETS") or b"").decode().split()

    def offer(self, data, target="UTF8_STRING"):
        """Puts `data` on the clipboard through xclip, which serves it from the background."""
        with tempfile.NamedTemporaryFile() as source:
            source.write(data)
            source.flush()
            # xclip's background process keeps its standard streams: give it none of ours.
            result = subprocess.run(["xclip", "-selection", "clipboard", "-t", target, "-i", source.name],
                                    env=self.x.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, timeout=PROMPT)
        self.assertEqual(result.returncode, 0)
        # xclip goes to the background before it takes the clipboard: on a
        # busy machine its first command has returned while the old owner
        # still holds it.
        wait_until(lambda: self.clipboard(target) == data, step=0.02)
        self.assertEqual(self.clipboard(target), data)
