"""What the native Wayland tests share, on top of tests/support/compositors.py:
running dulmo as a Wayland client of a session, the processes that serve its
text, reading back by wl-paste, a screenshot through grim, and a second
compositor started inside a session (a compositor that can be killed while
the session's namespace, and so our processes in it, live on)."""

import glob
import os
import subprocess

from support.compositors import CompositorError
from support.xsession import DULMO, PROMPT, wait_until

WL_KEEPER_NAME = "dulmo-wl-keeper"

# What the text is offered as, whatever it holds; STRING comes on top only
# when the text has an ISO 8859-1 form.
EXACT_TYPES = ["text/plain;charset=utf-8", "UTF8_STRING", "TEXT", "text/plain"]


def wayland_env(desktop, **extra):
    """A client environment of `desktop` with WAYLAND_DISPLAY and no DISPLAY."""
    return desktop.env(x11=False, **extra)


def run_dulmo(desktop, *arguments, env=None):
    """Runs dulmo to its end as a Wayland client; its output is captured, so
    the run only returns once nothing holds our pipes (as `$(dulmo x)`)."""
    return desktop.run([DULMO, *arguments], env=env or wayland_env(desktop))


def start_dulmo(desktop, *arguments, env=None):
    return desktop.popen([DULMO, *arguments], env=env or wayland_env(desktop),
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def servers(desktop):
    """Our processes in the session that serve a text: the one-shot run's own
    process and the list run's keeper."""
    return desktop.processes("dulmo") + desktop.processes(WL_KEEPER_NAME)


def paste_types(desktop, env=None):
    """The MIME types the selection is offered as, as wl-paste lists them."""
    result = desktop.run(["timeout", "5", "wl-paste", "--list-types"], env=env or wayland_env(desktop))
    return result.stdout.decode().split() if result.returncode == 0 else None


def paste_once_it_is(desktop, expected, env=None):
    """The selection's text once it equals `expected`, or the last one read."""
    seen = []
    wait_until(lambda: seen.append(paste(desktop, env=env)) or seen[-1] == expected)
    return seen[-1]


def paste(desktop, env=None, mime=None):
    """The selection's text as wl-paste reads it from `env`'s compositor, or None."""
    result = desktop.run(["timeout", "5", "wl-paste", "--no-newline", *(["--type", mime] if mime else [])],
                         env=env or wayland_env(desktop))
    return result.stdout if result.returncode == 0 else None


def maps_of(pid):
    try:
        with open(f"/proc/{pid}/maps") as maps:
            return maps.read()
    except OSError:
        return ""


class Picture:
    """A screenshot of the whole output: (r, g, b) by position."""

    def __init__(self, path):
        with open(path, "rb") as image:
            data = image.read()
        magic, size, depth, self.data = data.split(b"\n", 3)
        if magic != b"P6" or depth != b"255":
            raise CompositorError(f"grim wrote an unexpected picture: {magic!r} {depth!r}")
        self.width, self.height = map(int, size.split())

    def at(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self.data[offset:offset + 3])

    def is_highlight(self, x, y):
        red, _, blue = self.at(x, y)
        return blue - red > 80


def screenshot(desktop):
    """The output as grim sees it."""
    path = os.path.join(desktop.runtime_dir, "screenshot.ppm")
    result = desktop.run(["grim", "-t", "ppm", path], env=wayland_env(desktop))
    if result.returncode != 0:
        raise CompositorError(f"grim failed: {result.stderr!r}")
    return Picture(path)


class InnerSway:
    """A second sway, headless and without Xwayland, run as a client of the
    session: killed by its PID, it goes away while the session's namespace
    (and every process of ours in it) lives on."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.env_file = os.path.join(desktop.runtime_dir, "inner.env")
        config = os.path.join(desktop.runtime_dir, "inner.config")
        with open(config, "w") as file:
            file.write(f"xwayland disable\nexec env > {self.env_file}\n")
        os.chown(config, desktop.uid, desktop.gid)
        outer = set(desktop.processes("sway"))
        self.process = desktop.popen(
            ["sway", "-c", config],
            env=desktop.env(x11=False, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES=1, WLR_RENDERER="pixman"),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.socket = wait_until(self._socket, within=PROMPT)
        if not self.socket:
            self.stop()
            raise CompositorError("the inner sway did not start")
        inner = set(desktop.processes("sway")) - outer
        if len(inner) != 1:
            self.stop()
            raise CompositorError(f"the inner sway is not one process: {inner}")
        self.pid = inner.pop()

    def _socket(self):
        try:
            with open(self.env_file) as dump:
                names = [line.split("=", 1)[1].strip() for line in dump if line.startswith("WAYLAND_DISPLAY=")]
        except FileNotFoundError:
            return None
        # The file is written once the compositor runs its children; its socket exists by then.
        if names and glob.glob(os.path.join(self.desktop.runtime_dir, names[0])):
            return names[0]
        return None

    def env(self):
        return wayland_env(self.desktop, WAYLAND_DISPLAY=self.socket)

    def kill(self):
        try:
            os.kill(self.pid, 9)
        except ProcessLookupError:
            pass
        wait_until(lambda: self.pid not in self.desktop.processes("sway"))

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        if getattr(self, "pid", None):
            self.kill()

