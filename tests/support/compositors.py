"""Real Wayland compositors, headless, for tests and benchmarks.

    with Sway() as desktop:                   # or Sway(xwayland=False), Sway(hidden=True),
        desktop.run(["wl-copy", "x"])         # Kwin(), Kwin(xwayland=False), Mutter(),
        desktop.wl_paste()                    # Mutter(xwayland=False), Weston()

Each compositor runs
- as an unprivileged user (TEST_USER, made on first use; sway refuses root),
  with a fresh XDG_RUNTIME_DIR (mode 0700) and HOME of its own;
- in a private mount, network and PID namespace: a tmpfs on /tmp with an
  empty /tmp/.X11-unix, so its Xwayland never meets another X server's
  sockets or locks (folders under /tmp that clients need, such as a build
  tree, are bound back); ending the namespace's first process ends every
  process in it, keepers and clients included. A checkout in a home that
  others may not enter (Debian 13 makes homes with mode 0700) is reached
  the same way: a tmpfs over that home, with the checkout bound back at its
  own path, so the test user runs the build's programs where they are.

Clients run the same way (run(), popen()): as the test user, inside the
namespace, with the session's WAYLAND_DISPLAY, DISPLAY, XAUTHORITY and D-Bus
address; env() builds that environment, with either display left out.
Reading back: wl_paste() (bounded: wl-paste waits forever on an empty
selection under some compositors) and xclip_out().

Input without devices:
- sway: pointer() starts tests/support's virtual-pointer client, which gives
  the seat a pointer; swaymsg() drives sway's own IPC.
- mutter: the seat has no keyboard until a RemoteDesktop session presses a
  key; start() does that (mutter_input.py), and input() sends more keys and
  pointer motion and buttons through the same session.
- kwin: KWIN_WAYLAND_NO_PERMISSION_CHECKS is set, so fake-input clients work:
  input() starts tests/support's fake-input client (pointer and keys);
  KWIN_SCREENSHOT_NO_PERMISSION_CHECKS too, for screenshot(); windows()
  lists its windows through a KWin script. Kwin(permission_checks=True) runs
  kwin as a user's session does instead: the Wayland checks on (no fake
  input), and the service cache those checks look clients up in built first.
- X11 windows: xdotool through Xwayland's XTEST, as on any X server.

CompositorTestCase starts a fresh session for each test (SESSION and
SESSION_OPTIONS say which), and skips, naming them, when its programs are not
installed. The sessions need root (a user of its own, namespaces): CTest runs
these classes through scripts/lib/as-root, which skips them with one line
where no root can be had; run by hand without root, they skip as well.

Everything waits for an event (a socket, a file, an answer) within a bound;
nothing sleeps a fixed time.
"""

import fcntl
import glob
import json
import os
import pwd
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

from support.xsession import BIN_DIR, PROMPT, root_missing, wait_until

TEST_USER = "dulmo-test"
SUPPORT_DIR = os.path.dirname(os.path.abspath(__file__))
PROJECT_ROOT = os.path.dirname(os.path.dirname(SUPPORT_DIR))

# How long a compositor may take to come up on a busy machine.
START_BOUND = 60
WIDTH, HEIGHT = 1280, 1024

# How libwayland's trace (WAYLAND_DEBUG=client) names an object after its
# interface: wl_surface@12 up to libwayland 1.22, wl_surface#12 from 1.23.
TRACE_ID = rb"[@#]\d+"


class CompositorError(RuntimeError):
    """The compositor could not be started or did not answer."""


# Why the sessions need root, for the line of a test that cannot have it.
NEEDS_ROOT = f"the compositors run as the user {TEST_USER}, in namespaces of their own"


def test_user():
    """The unprivileged user the sessions run as (made if missing: we run as
    root). Made under a lock of ours: the first tests on a new machine start
    side by side, and useradds run together there each wrote the user with
    a uid of its own, the last one's staying (Debian 13), so that the others'
    sessions started as a uid that no longer existed."""
    try:
        return pwd.getpwnam(TEST_USER)
    except KeyError:
        pass
    with open("/run/lock/dulmo-test-user.lock", "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            return pwd.getpwnam(TEST_USER)
        except KeyError:
            subprocess.run(["useradd", "--system", "--user-group", "--no-create-home", "--shell", "/bin/sh",
                            TEST_USER], check=True, capture_output=True)
            return pwd.getpwnam(TEST_USER)


def _read_env_file(path):
    """The variables of an `env > FILE` dump (values may not span lines: ours don't)."""
    values = {}
    try:
        with open(path, encoding="utf-8", errors="replace") as dump:
            for line in dump:
                name, sep, value = line.rstrip("\n").partition("=")
                if sep:
                    values[name] = value
    except FileNotFoundError:
        return None
    return values


def _children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as listing:
            return [int(child) for child in listing.read().split()]
    except OSError:
        return []


def _descendants(pid):
    """Every process below `pid`, parents before their children."""
    found = []
    for child in _children(pid):
        found += [child, *_descendants(child)]
    return found


# Run as root by unshare in the new namespaces: a private /tmp with an empty
# .X11-unix and the folders given (under /tmp) bound back from the host's
# /tmp, reached for that moment through /media (empty, and the mount is only
# this namespace's); then, for each folder the test user could not reach
# (one in a home of mode 0700), a tmpfs over the closed folder above it (the
# home), with the folder bound back at its own path from the real one, seen
# for that moment under the new /tmp; loopback up; then the command as the
# test user with exactly the environment given. The shell stays the
# namespace's first process: the kernel drops every signal to that process
# for which it has no handler of its own, also one it reads through a
# signalfd, and weston learns that its Xwayland is ready from a SIGUSR1 read
# that way.
_LAUNCH = r"""
set -e
umask 022
uid=$1 gid=$2 count=$3
shift 3
mount --bind /tmp /media
mount -t tmpfs -o mode=1777 tmpfs /tmp
mkdir -m 1777 /tmp/.X11-unix
while [ "$count" -gt 0 ]; do
  mkdir -p "$1"
  mount --bind "/media/${1#/tmp/}" "$1"
  count=$((count - 1))
  shift
done
umount -l /media
count=$1 staged=
shift
while [ "$count" -gt 0 ]; do
  closed=$1 folder=$2
  shift 2
  if [ ! -d "/tmp/.closed$closed" ]; then
    mkdir -p "/tmp/.closed$closed"
    mount --bind "$closed" "/tmp/.closed$closed"
    mount -t tmpfs -o mode=0755 tmpfs "$closed"
    staged="$staged$closed
"
  fi
  mkdir -p "$folder"
  mount --bind "/tmp/.closed$folder" "$folder"
  count=$((count - 1))
done
printf '%s' "$staged" | while IFS= read -r closed; do umount -l "/tmp/.closed$closed"; done
ip link set lo up
setpriv --reuid="$uid" --regid="$gid" --init-groups -- env -i "$@" &
wait $!
"""


def _closed_above(path):
    """(folder, path) when a folder above `path` may not be entered by others
    (the highest such), so that the test user reaches `path` only through
    the launch's tmpfs over that folder; otherwise ()."""
    parts = path.strip("/").split("/")
    for depth in range(1, len(parts)):
        folder = "/" + "/".join(parts[:depth])
        if not os.stat(folder).st_mode & stat.S_IXOTH:
            return (folder, path)
    return ()


class Compositor:
    """One headless compositor session; subclasses say how to start each kind."""

    NAME = None
    # The socket name WAYLAND_DISPLAY gets.
    SOCKET = None
    # The programs the session needs (the compositor's own first).
    PROGRAMS = ()

    @classmethod
    def missing(cls):
        """The programs of this kind of session that are not installed."""
        return [program for program in cls.PROGRAMS + ("unshare", "nsenter", "setpriv")
                if not shutil.which(program)]

    def __init__(self, xwayland=True, keep=()):
        self.xwayland = xwayland
        self.keep = [PROJECT_ROOT, BIN_DIR, *keep]
        self.process = None
        self.init_pid = None
        self.display = None
        self.xauthority = None
        self.bus_address = None
        self.helpers = []

    # -- life ---------------------------------------------------------------

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        reason = root_missing(NEEDS_ROOT)
        if reason:
            raise CompositorError(reason)
        user = test_user()
        self.uid, self.gid = user.pw_uid, user.pw_gid
        self.state = tempfile.mkdtemp(prefix=f"dulmo-{self.NAME}-")
        os.chmod(self.state, 0o755)
        self.runtime_dir = os.path.join(self.state, "runtime")
        self.home = os.path.join(self.state, "home")
        for folder, mode in ((self.runtime_dir, 0o700), (self.home, 0o755)):
            os.mkdir(folder, mode)
            os.chown(folder, self.uid, self.gid)
        self.log_path = os.path.join(self.state, "compositor.log")
        try:
            self._launch()
            self._wait_ready()
        except BaseException:
            self.stop()
            raise

    def stop(self):
        """Ends the namespace, and with it every process in it."""
        for helper in self.helpers:
            if helper.poll() is None:
                helper.kill()
            helper.communicate()
        self.helpers = []
        if self.init_pid:
            try:
                os.kill(self.init_pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.init_pid = None
        if self.process:
            if self.process.poll() is None:
                self.process.kill()
            self.process.wait()
            self.process = None
        if getattr(self, "state", None):
            shutil.rmtree(self.state, ignore_errors=True)
            self.state = None

    def alive(self):
        return self.process is not None and self.process.poll() is None and bool(self.init_pid)

    def log(self):
        """The compositor's own output (debug logs where it has them)."""
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def _base_env(self):
        return {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "HOME": self.home,
            "USER": TEST_USER,
            "LOGNAME": TEST_USER,
            "LANG": "C.UTF-8",
            "XDG_RUNTIME_DIR": self.runtime_dir,
        }

    def _launch_command(self):
        """(argv, extra environment) of the compositor's first process."""
        raise NotImplementedError

    def _launch(self):
        argv, extra = self._launch_command()
        env = dict(self._base_env(), **extra)
        kept = sorted({os.path.realpath(path) for path in self.keep if os.path.isdir(path)})
        keep = [self.state] + [path for path in kept if path.startswith("/tmp/")]
        closed = [pair for path in kept if not path.startswith("/tmp/") for pair in _closed_above(path)]
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(
                ["unshare", "--mount", "--net", "--pid", "--fork", "--mount-proc", "--kill-child",
                 "--propagation", "private", "sh", "-c", _LAUNCH, "launch",
                 str(self.uid), str(self.gid), str(len(keep)), *keep, str(len(closed) // 2), *closed,
                 *(f"{name}={value}" for name, value in env.items()), *argv],
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        # unshare forks the namespace's first process; clients join it by its PID.
        children = wait_until(lambda: self.process.poll() is None and _children(self.process.pid), within=PROMPT)
        if not children:
            raise CompositorError(f"{self.NAME}: the namespace did not start:\n{self.log()}")
        self.init_pid = children[0]

    def _wait_ready(self):
        raise NotImplementedError

    def _wait_for(self, condition, what, within=START_BOUND):
        """Waits for `condition` while the compositor runs; its value, or CompositorError."""
        value = wait_until(lambda: condition() if self.process.poll() is None else "ended", within=within)
        if not value or value == "ended":
            state = "ended" if self.process.poll() is not None else "gave no sign"
            raise CompositorError(f"{self.NAME} {state} while waiting for {what}; its log:\n{self.log()[-6000:]}")
        return value

    def _inside(self, path):
        """`path` as the namespace sees it (its /tmp is its own)."""
        return f"/proc/{self.init_pid}/root{path}"

    def _wait_for_socket(self):
        path = os.path.join(self.runtime_dir, self.SOCKET)
        self._wait_for(lambda: os.path.exists(path), f"its socket {self.SOCKET}")

    def _wait_for_x_socket(self):
        number = self.display.lstrip(":").split(".")[0]
        self._wait_for(lambda: os.path.exists(self._inside(f"/tmp/.X11-unix/X{number}")),
                       f"Xwayland's socket for {self.display}")

    def _wait_for_children_env(self, path, need_display):
        def ready():
            values = _read_env_file(path)
            if values is None or (need_display and not values.get("DISPLAY")):
                return None
            return values
        return self._wait_for(ready, "the environment of its children")

    # -- clients ------------------------------------------------------------

    def env(self, wayland=True, x11=True, **extra):
        """The environment a client of this session gets; either display may be left out."""
        env = self._base_env()
        if wayland:
            env["WAYLAND_DISPLAY"] = self.SOCKET
        if x11 and self.display:
            env["DISPLAY"] = self.display
            if self.xauthority:
                env["XAUTHORITY"] = self.xauthority
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        env.update({name: str(value) for name, value in extra.items()})
        return env

    def command(self, argv, env=None):
        """`argv` as a command that runs it as the test user inside the namespace."""
        if not self.alive():
            raise CompositorError(f"{self.NAME} is not running")
        env = self.env() if env is None else env
        return ["nsenter", "-t", str(self.init_pid), "-m", "-n", "-p", f"--wd={self.home}", "--",
                "setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--init-groups", "--",
                "env", "-i", *(f"{name}={value}" for name, value in env.items()), *argv]

    def popen(self, argv, env=None, **options):
        """Starts a client; standard input is empty unless `options` say otherwise."""
        options.setdefault("stdin", subprocess.DEVNULL)
        return subprocess.Popen(self.command(argv, env), **options)

    def end(self, process):
        """Ends a client started by popen(), with what it started, and reaps it:
        killing nsenter alone would leave the client running inside."""
        if process.poll() is None:
            for pid in reversed(_descendants(process.pid)):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            process.kill()
        process.communicate()

    def run(self, argv, env=None, input=None, timeout=PROMPT):
        """Runs a client to its end; its CompletedProcess (output captured)."""
        return subprocess.run(self.command(argv, env), input=input,
                              stdin=None if input is not None else subprocess.DEVNULL,
                              capture_output=True, timeout=timeout)

    def processes(self, name):
        """Host PIDs of the live processes called `name` in this session's namespace."""
        try:
            namespace = os.readlink(f"/proc/{self.init_pid}/ns/pid")
        except (OSError, TypeError):
            return []
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                if os.readlink(f"/proc/{pid}/ns/pid") != namespace:
                    continue
                with open(f"/proc/{pid}/comm") as comm:
                    if comm.read().strip() != name:
                        continue
                with open(f"/proc/{pid}/stat") as stat:
                    if stat.read().rsplit(")", 1)[1].split()[0] == "Z":
                        continue
            except OSError:
                continue
            found.append(int(pid))
        return found

    def kill(self, name):
        """Ends this session's processes called `name`, each by its PID."""
        for pid in self.processes(name):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        wait_until(lambda: not self.processes(name))

    def wl_paste(self, within=5, mime=None):
        """The Wayland clipboard's text as a Wayland client reads it, or None
        (nothing offered, refused, or no answer within `within` seconds)."""
        result = self.run(["timeout", str(within), "wl-paste", "--no-newline",
                           *(["--type", mime] if mime else [])], env=self.env(x11=False),
                          timeout=within + PROMPT)
        return result.stdout if result.returncode == 0 else None

    def xclip_out(self, target=None, within=5):
        """CLIPBOARD as an X11 client of the session's Xwayland reads it, or None."""
        result = self.run(["timeout", str(within), "xclip", "-o", "-selection", "clipboard",
                           *(["-t", target] if target else [])], env=self.env(wayland=False),
                          timeout=within + PROMPT)
        return result.stdout if result.returncode == 0 else None

    WL_COPY_TRIES = 3

    def wl_copy(self, data):
        """Puts `data` on the clipboard from a Wayland client (wl-copy serves it from the background)."""
        # Where the compositor has no data-control protocol (mutter), wl-copy
        # copies from a surface of its own, which needs the keyboard's focus;
        # in a full run on Debian 13 it once ended with status 1 under mutter
        # 48 (60 tries alone never did). A failed try copies nothing, so
        # another is made, a few in all; what it said goes with the error.
        for _ in range(self.WL_COPY_TRIES):
            # Its background process keeps the standard streams: give it none
            # of ours (a file for what it says).
            with tempfile.TemporaryFile() as errors:
                result = subprocess.run(self.command(["wl-copy"], self.env(x11=False)), input=data,
                                        stdout=subprocess.DEVNULL, stderr=errors, timeout=PROMPT)
                if result.returncode == 0:
                    return
                errors.seek(0)
                said = errors.read().decode(errors="replace").strip()
        raise CompositorError(f"wl-copy failed ({result.returncode}): {said!r}")

    def xclip_in(self, data):
        """Puts `data` on CLIPBOARD from an X11 client of the session's Xwayland
        (xclip serves it from the background); True once xclip owns it."""
        env = self.env(wayland=False)
        result = subprocess.run(self.command(["xclip", "-selection", "clipboard", "-i"], env), input=data,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=PROMPT)
        if result.returncode != 0:
            raise CompositorError(f"xclip -i failed ({result.returncode})")
        # Its first process returns before its background one owns CLIPBOARD.
        return bool(wait_until(lambda: self.xclip_out(within=2) == data))

    def start_helper(self, argv, env=None):
        """A long-lived client that reads commands on its standard input; ended at stop()."""
        helper = self.popen(argv, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.helpers.append(helper)
        return helper


def _ask(helper, line, what, answers=("ok",)):
    """Sends one command line to a helper and waits for its answer line, one
    of `answers` (else the helper failed)."""
    helper.stdin.write(line + "\n")
    helper.stdin.flush()
    answer = helper.stdout.readline().strip()
    if answer not in answers:
        raise CompositorError(f"{what}: {line!r} answered {answer!r}")
    return answer


def sway_views(tree):
    """Every view (window) of a sway tree (swaymsg -t get_tree): dicts with
    name, shell, focused, rect, pid."""
    found = []

    def walk(node):
        if node.get("type") in ("con", "floating_con") and node.get("shell"):
            found.append(node)
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(child)
    walk(tree)
    return found


class Sway(Compositor):
    """sway (wlroots) on its headless backend.

    hidden=True keeps the session where no X11 window ever had focus: every
    Xwayland window goes to a workspace that is never shown, and so wlroots
    never assigns Xwayland a seat (it then ignores X11 selections)."""

    NAME = "sway"
    SOCKET = "wayland-1"
    PROGRAMS = ("sway", "swaymsg", "Xwayland")

    def __init__(self, xwayland=True, hidden=False, keep=()):
        super().__init__(xwayland, keep)
        self.hidden = hidden

    def _launch_command(self):
        config = os.path.join(self.state, "sway.config")
        lines = [f"xwayland {'enable' if self.xwayland else 'disable'}",
                 f"output HEADLESS-1 resolution {WIDTH}x{HEIGHT}",
                 f"exec env > {self.runtime_dir}/children.env"]
        if self.hidden:
            lines += ['assign [shell="xwayland"] workspace hidden', 'no_focus [shell="xwayland"]']
        else:
            # X11 windows keep the size they ask for, as on the other
            # desktops, so a test finds their parts where the layout puts them.
            lines += ['for_window [shell="xwayland"] floating enable']
        with open(config, "w") as file:
            file.write("\n".join(lines) + "\n")
        return (["sway", "-c", config, "-d"],
                {"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"})

    def _wait_ready(self):
        self._wait_for_socket()
        children = self._wait_for_children_env(os.path.join(self.runtime_dir, "children.env"), self.xwayland)
        self.swaysock = self._wait_for(lambda: glob.glob(os.path.join(self.runtime_dir, "sway-ipc.*.sock")),
                                       "its IPC socket")[0]
        if self.xwayland:
            self.display = children["DISPLAY"]
            self.xauthority = children.get("XAUTHORITY") or None
            self._wait_for_x_socket()

    def swaymsg(self, *arguments):
        """sway's IPC: the swaymsg client's standard output (raises when it fails)."""
        result = self.run(["swaymsg", "-s", self.swaysock, *arguments])
        if result.returncode != 0:
            raise CompositorError(f"swaymsg {' '.join(arguments)}: {result.stdout!r} {result.stderr!r}")
        return result.stdout.decode()

    def tree(self):
        return json.loads(self.swaymsg("-t", "get_tree", "-r"))

    def views(self):
        """Every view (window) of the tree: dicts with name, shell, focused, rect, pid."""
        return sway_views(self.tree())

    def x11_views(self):
        return [view for view in self.views() if view.get("shell") == "xwayland"]

    # Under load sway (1.10) can lose a new X11 window for good: Xwayland
    # maps it and sway never manages it (dulmo's own window is mapped again
    # for the same reason). A probe that sway has not managed within this
    # many seconds is replaced by a new one, within the whole START_BOUND.
    LOST_WINDOW_AFTER = 5

    def map_x11_window(self):
        """Maps a small X11 window (xmessage) and waits until sway manages it;
        returns (its view, a function that closes it)."""
        deadline = time.monotonic() + START_BOUND
        while True:
            errors = tempfile.TemporaryFile()
            window = self.popen(["xmessage", "-name", "dulmo-probe", "probe"], env=self.env(wayland=False),
                                stdout=subprocess.DEVNULL, stderr=errors)

            def close(window=window):
                if window.poll() is None:
                    window.kill()
                window.wait()
                self.kill("xmessage")
                wait_until(lambda: not self.x11_views())
            # xmessage ending early (it could not open the display, say) is an
            # answer too: there is then nothing to wait for.
            within = max(0, min(self.LOST_WINDOW_AFTER, deadline - time.monotonic()))
            views = wait_until(lambda: self.x11_views() or window.poll() is not None, within=within)
            if views and views is not True:
                errors.close()
                return views[0], close
            status = window.poll()
            close()
            if status is not None or time.monotonic() >= deadline:
                errors.seek(0)
                said = errors.read().decode(errors="replace").strip()
                errors.close()
                raise CompositorError("sway never managed an X11 window" +
                                      (f" (xmessage ended with status {status}: {said!r})"
                                       if status is not None else ""))
            errors.close()

    def focus_x11_once(self):
        """Gives one X11 window focus and closes it again: wlroots then has
        assigned Xwayland its seat, the state a desktop is in after the user
        once clicked into an X11 program."""
        _, close = self.map_x11_window()
        try:
            focused = wait_until(lambda: any(view.get("focused") for view in self.x11_views()),
                                 within=START_BOUND)
            if not focused:
                raise CompositorError("no X11 window got focus under sway")
        finally:
            close()

    def pointer(self):
        """A pointer for the seat (the virtual-pointer client): move(x, y), click()."""
        return VirtualPointer(self)


class VirtualPointer:
    """The seat's pointer under a wlroots compositor, through tests/support's
    dulmo-virtual-pointer client (zwlr_virtual_pointer_v1)."""

    PROGRAM = os.path.join(BIN_DIR, "dulmo-virtual-pointer")

    def __init__(self, compositor):
        self.helper = compositor.start_helper([self.PROGRAM, str(WIDTH), str(HEIGHT)], env=compositor.env(x11=False))
        greeting = self.helper.stdout.readline().strip()
        if greeting != "ok":
            raise CompositorError(f"the virtual pointer did not start: {greeting!r}")

    def move(self, x, y):
        _ask(self.helper, f"move {int(x)} {int(y)}", "virtual pointer")

    def button(self, pressed, button=0x110):
        _ask(self.helper, f"button {button} {1 if pressed else 0}", "virtual pointer")

    def click(self, x=None, y=None, count=1, button=0x110):
        """`count` presses and releases sent in one go, so that a double-click
        is one whatever the machine's load."""
        if x is not None:
            self.move(x, y)
        _ask(self.helper, f"click {button} {count}", "virtual pointer")


class FakeInput(VirtualPointer):
    """The seat's pointer and keyboard under kwin, through tests/support's
    dulmo-fake-input client (org_kde_kwin_fake_input)."""

    PROGRAM = os.path.join(BIN_DIR, "dulmo-fake-input")

    def __init__(self, compositor):
        self.helper = compositor.start_helper([self.PROGRAM], env=compositor.env(x11=False))
        greeting = self.helper.stdout.readline().strip()
        if greeting != "ok":
            raise CompositorError(f"the fake input did not start: {greeting!r}")

    def key(self, code, pressed):
        _ask(self.helper, f"key {code} {1 if pressed else 0}", "fake input")

    def chord(self, *codes):
        """Presses the evdev keys in order and releases them in reverse."""
        for code in codes:
            self.key(code, True)
        for code in reversed(codes):
            self.key(code, False)


class Kwin(Compositor):
    """kwin_wayland on its virtual backend, in a D-Bus session of its own.

    /usr/bin/kwin_wayland carries a file capability that a container may
    refuse (exec then fails with EPERM): a plain copy of it runs.

    Its windows are listed by a KWin script (windows()), the workspace is
    taken by its screenshot interface (screenshot()), both through
    kwin_session.py; input() starts a fake-input client."""

    NAME = "kwin"
    SOCKET = "wayland-k"
    PROGRAMS = ("kwin_wayland", "dbus-run-session", "Xwayland")
    SESSION_HELPER = os.path.join(SUPPORT_DIR, "kwin_session.py")

    def __init__(self, xwayland=True, keep=(), permission_checks=False):
        super().__init__(xwayland, keep)
        self.permission_checks = permission_checks
        self._session_helper = None
        self._listings = 0

    def input(self):
        """The seat's pointer and keyboard: move(x, y), click(), key(), chord()."""
        if self.permission_checks:
            raise CompositorError("kwin's fake input needs its Wayland permission checks off")
        return FakeInput(self)

    def _ask_session(self, line, answers=("ok",)):
        if self._session_helper is None or self._session_helper.poll() is not None:
            self._session_helper = self.start_helper(["/usr/bin/python3", "-B", self.SESSION_HELPER],
                                                     env=self.env(x11=False))
            greeting = self._session_helper.stdout.readline().strip()
            if greeting != "ok":
                raise CompositorError(f"kwin_session.py did not start: {greeting!r}")
        return _ask(self._session_helper, line, "kwin session", answers)

    def windows(self):
        """kwin's windows as a KWin script sees them: dicts with caption, pid,
        active, popup, frame and buffer ([x, y, width, height], logical pixels)."""
        self._listings += 1
        token = f"{os.getpid()}-{self._listings}"
        self._ask_session(f"windows {token}")
        end = f"dulmo-windows-end {token}"

        def listed():
            # The script's print() lands in kwin's log, maybe a little after the answer.
            text = self.log()
            return text if end in text else None
        log = self._wait_for(listed, "a KWin script's listing", within=PROMPT)
        prefix = f"dulmo-window {token} "
        return [json.loads(line.split(prefix, 1)[1]) for line in log.splitlines() if prefix in line]

    def screenshot(self, path):
        """The workspace as a P6 PPM at `path` (a path the session's user may
        write); False where this kwin has no screenshot interface (see
        kwin_session.py)."""
        return self._ask_session(f"screenshot {path}", ("ok", "unavailable")) == "ok"

    def _launch_command(self):
        binary = os.path.join(self.state, "kwin_wayland")
        shutil.copyfile(shutil.which("kwin_wayland"), binary)
        os.chmod(binary, 0o755)
        return (["dbus-run-session", "--", binary, "--virtual", *(["--xwayland"] if self.xwayland else []),
                 "--socket", self.SOCKET, "--width", str(WIDTH), "--height", str(HEIGHT), "--no-lockscreen",
                 f"sh -c 'env > {self.runtime_dir}/children.env'"],
                {**({} if self.permission_checks else {"KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1"}),
                 "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1",
                 "XDG_SESSION_TYPE": "wayland", "QT_QPA_PLATFORM": "wayland"})

    def _wait_ready(self):
        self._wait_for_socket()
        children = self._wait_for_children_env(os.path.join(self.runtime_dir, "children.env"), self.xwayland)
        self.bus_address = children.get("DBUS_SESSION_BUS_ADDRESS")
        if self.xwayland:
            self.display = children["DISPLAY"]
            self.xauthority = children.get("XAUTHORITY") or None
            self._wait_for_x_socket()
        if self.permission_checks:
            self._build_service_cache()

    def _build_service_cache(self):
        """With its checks on, kwin looks each client up among the installed
        applications (KDE's service cache, ksycoca) when it filters the
        client's globals; a Plasma session has that cache from its login
        on. Without it the first client would wait for kwin to build it."""
        tool = shutil.which("kbuildsycoca6") or shutil.which("kbuildsycoca5")
        if tool:
            result = self.run([tool, "--noincremental"], env=self.env(x11=False), timeout=START_BOUND)
            if result.returncode != 0:
                raise CompositorError(f"{tool} failed: {result.stderr[-2000:]!r}")


class Mutter(Compositor):
    """mutter (GNOME) headless with a virtual monitor, in a D-Bus session of
    its own; a RemoteDesktop session gives the seat its keyboard."""

    NAME = "mutter"
    SOCKET = "wayland-m"
    PROGRAMS = ("mutter", "dbus-run-session", "Xwayland")
    INPUT = os.path.join(SUPPORT_DIR, "mutter_input.py")

    def _launch_command(self):
        mutter = ["mutter", "--headless", "--wayland", f"--wayland-display={self.SOCKET}",
                  "--virtual-monitor", f"{WIDTH}x{HEIGHT}", "--sm-disable",
                  *([] if self.xwayland else ["--no-x11"])]
        return (["dbus-run-session", "--", "sh", "-c",
                 f'env > "$XDG_RUNTIME_DIR/bus.env"; exec "$@"', "mutter-session", *mutter],
                {"XDG_SESSION_TYPE": "wayland"})

    def _wait_ready(self):
        bus = self._wait_for_children_env(os.path.join(self.runtime_dir, "bus.env"), False)
        self.bus_address = bus["DBUS_SESSION_BUS_ADDRESS"]
        self._wait_for_socket()
        if self.xwayland:
            # Inside its namespace mutter's Xwayland is the first X server.
            self.display = ":0"
            self._wait_for_x_socket()
            self.xauthority = self._wait_for(
                lambda: glob.glob(os.path.join(self.runtime_dir, ".mutter-Xwaylandauth.*")),
                "Xwayland's authority file")[0]
        self._input = self._start_input()

    def _start_input(self):
        """The RemoteDesktop session; it presses one key, which gives the seat a keyboard."""
        deadline = time.monotonic() + START_BOUND
        while True:
            # The clock is read before each try, and that reading decides: the
            # last try starts at or past the deadline.
            now = time.monotonic()
            helper = self.start_helper(["/usr/bin/python3", "-B", self.INPUT], env=self.env(x11=False))
            greeting = helper.stdout.readline().strip()
            if greeting == "ok":
                return helper
            # mutter registers its D-Bus names a little after its socket exists.
            if now >= deadline or not greeting.startswith("retry"):
                raise CompositorError(f"mutter's RemoteDesktop session did not start: {greeting!r}\n{self.log()}")
            helper.wait()
            time.sleep(0.1)

    def input(self, line):
        """One command to the RemoteDesktop session (see mutter_input.py): key CODE,
        press CODE, release CODE, motion DX DY, button CODE 0|1."""
        _ask(self._input, line, "mutter input")


class Weston(Compositor):
    """weston on its x11 backend inside a private Xvfb: its headless backend
    crashes on the first X11 clipboard owner (a null seat)."""

    NAME = "weston"
    SOCKET = "wayland-w"
    PROGRAMS = ("weston", "Xvfb", "Xwayland")

    def _launch_command(self):
        self.weston_log = os.path.join(self.runtime_dir, "weston.log")
        weston = ["weston", "--backend=x11-backend.so", "--use-pixman", f"--width={WIDTH}", f"--height={HEIGHT}",
                  *(["--xwayland"] if self.xwayland else []), f"--socket={self.SOCKET}", "--debug",
                  f"--log={self.weston_log}"]
        # The Xvfb weston draws into; it reports its number, then weston starts on it.
        script = ('display="$XDG_RUNTIME_DIR/xvfb.display"\n'
                  'Xvfb -displayfd 5 -nolisten tcp -screen 0 ' f'{WIDTH}x{HEIGHT}x24 5>"$display" &\n'
                  'tries=0\n'
                  'while [ ! -s "$display" ]; do\n'
                  '  tries=$((tries + 1)); [ $tries -le 1200 ] || exit 1\n'
                  '  sleep 0.05\n'
                  'done\n'
                  'DISPLAY=":$(cat "$display")" exec "$@"\n')
        return ["sh", "-c", script, "weston-session", *weston], {}

    def log(self):
        text = super().log()
        try:
            with open(self.weston_log, encoding="utf-8", errors="replace") as log:
                text += log.read()
        except (AttributeError, FileNotFoundError):
            pass
        return text

    def _wait_ready(self):
        self._wait_for_socket()
        if self.xwayland:
            def listening():
                found = re.search(r"xserver listening on display (:\d+)", self.log())
                return found.group(1) if found else None
            self.display = self._wait_for(listening, "its Xwayland's display")
            self._wait_for_x_socket()


COMPOSITORS = {"sway": Sway, "kwin": Kwin, "mutter": Mutter, "weston": Weston}


class CompositorTestCase(unittest.TestCase):
    """Starts a fresh session for each test: SESSION is the compositor's class,
    SESSION_OPTIONS its keyword arguments. The session is self.desktop."""

    SESSION = None
    SESSION_OPTIONS = {}
    NEEDS_ROOT = NEEDS_ROOT

    def setUp(self):
        reason = root_missing(NEEDS_ROOT)
        if reason:
            self.skipTest(reason)
        missing = self.SESSION.missing()
        if missing:
            self.skipTest(f"not installed: {', '.join(missing)}")
        self.desktop = self.SESSION(**self.SESSION_OPTIONS)
        self.desktop.start()
        self.addCleanup(self.desktop.stop)
        # Cleanups run last first: this one, while the session is still there.
        self.addCleanup(self._show_log_of_failure)

    LOG_LINES_SHOWN = 80

    def _show_log_of_failure(self):
        """After a failed test, the end of the compositor's log goes to
        standard error, which ctest shows with the failure: a failure seen
        once on a busy machine can then be read instead of guessed at."""
        result = getattr(getattr(self, "_outcome", None), "result", None)
        reported = getattr(result, "failures", []) + getattr(result, "errors", [])
        # A failed subtest is reported as a test of its own, which names ours.
        if not any(test is self or getattr(test, "test_case", None) is self for test, _ in reported):
            return
        # sway's IPC replies are whole trees on one line each.
        lines = [line[:400] for line in self.desktop.log().splitlines() if "IPC reply" not in line]
        sys.stderr.write(f"--- the end of {self.desktop.NAME}'s log ---\n")
        sys.stderr.write("".join(line + "\n" for line in lines[-self.LOG_LINES_SHOWN:]))
