"""What the native Wayland tests share, on top of tests/support/compositors.py:
running dulmo as a Wayland client of a session, the processes that serve its
text, reading back by wl-paste, a screenshot through grim, the list window
as sway and kwin show it, and a second compositor started inside a session
(a compositor that can be killed while the session's namespace, and so our
processes in it, live on)."""

import glob
import json
import os
import re
import subprocess
import time

from support.compositors import CompositorError, VirtualPointer, sway_views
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


def start_dulmo(desktop, *arguments, env=None, stderr=subprocess.PIPE, program=DULMO):
    return desktop.popen([program, *arguments], env=env or wayland_env(desktop),
                         stdout=subprocess.PIPE, stderr=stderr)


def servers(desktop):
    """Our processes in the session that serve a text: the one-shot run's
    serving child and the list run's keeper (both go by the keeper's name),
    and a run still under way."""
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


def waiting_bytes(desktop, pid):
    """What waits unread in each socket of `pid` (a host PID in `desktop`'s
    session), by descriptor: the kernel's receive queues, as ss reads them
    in the session's network namespace."""
    sockets = {}
    for descriptor in os.listdir(f"/proc/{pid}/fd"):
        try:
            found = re.fullmatch(r"socket:\[(\d+)\]", os.readlink(f"/proc/{pid}/fd/{descriptor}"))
        except OSError:
            continue
        if found:
            # A socket on several descriptors goes by the lowest.
            sockets[found.group(1)] = min(int(descriptor), sockets.get(found.group(1), int(descriptor)))
    listing = subprocess.run(["nsenter", "-t", str(desktop.init_pid), "-n", "ss", "-x", "-a", "-n"],
                             capture_output=True, text=True, timeout=PROMPT).stdout
    waiting = {}
    for line in listing.splitlines()[1:]:
        # Netid State Recv-Q Send-Q Local-Address Port Peer-Address Port
        fields = line.split()
        if len(fields) >= 6 and fields[5] in sockets:
            waiting[sockets[fields[5]]] = int(fields[2])
    return waiting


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


def screenshot(desktop, env=None):
    """The output as grim sees it."""
    path = os.path.join(desktop.runtime_dir, "screenshot.ppm")
    result = desktop.run(["grim", "-t", "ppm", path], env=env or wayland_env(desktop))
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
            file.write(f"xwayland disable\noutput HEADLESS-1 resolution 1280x1024\nexec env > {self.env_file}\n")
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



# The list area's design size, at 96 dpi.
LIST_WIDTH, LIST_HEIGHT = 521, 361


class _Client:
    """A session's client side with another WAYLAND_DISPLAY (an InnerSway's),
    as VirtualPointer wants a compositor."""

    def __init__(self, desktop, env):
        self.desktop, self._env = desktop, env

    def env(self, **_):
        return self._env

    def start_helper(self, argv, env=None):
        return self.desktop.start_helper(argv, env=self._env)


class ListWindow:
    """dulmo's list window under a compositor of the session: started, its
    rows found on a screenshot (or, without one, by what double-clicks
    copy), double-clicked through `pointer`, closed.
    Subclasses say how the compositor lists the window (settled()), where its
    surface is (content()), how the output is taken (picture()) and the ways
    it is closed (CLOSES: a name for each, close() takes one)."""

    CLOSES = ()

    def __init__(self, desktop, env, pointer):
        self.desktop, self.env, self.pointer = desktop, env, pointer

    def start(self, *entries, stderr=subprocess.PIPE, program=DULMO, env=None):
        """Starts a list run; (its process, its view) once the compositor
        lists the window settled where it stays."""
        self.stop()  # an earlier run's, reaped with its pipes
        self.entries = entries
        self.process = start_dulmo(self.desktop, *entries, env=env or self.env, stderr=stderr, program=program)
        seen = []

        def settled():
            seen.append(self.settled())
            return (seen[-1] if len(seen) > 1 and seen[-1] and seen[-2]
                    and self.placement(seen[-1]) == self.placement(seen[-2]) else None)
        view = wait_until(settled, step=0.2)
        if not view:
            raise CompositorError("the list window never showed")
        self.view = view
        return self.process, self.view

    def settled(self):
        """The window's view if the compositor lists it as it is to stay, or None."""
        raise NotImplementedError

    def placement(self, view):
        """What of a view must stay the same for the window to have settled."""
        raise NotImplementedError

    def content(self):
        """(x, y, width, height) of the window's own surface on the output."""
        raise NotImplementedError

    def centred(self):
        """(x, y, width, height) of what the compositor centres on the output."""
        return self.content()

    def picture(self):
        raise NotImplementedError

    def stop(self):
        """Ends the run if it still goes, with every process nsenter started
        for it: a run that is not yet called dulmo must not be left holding
        our pipes."""
        process = getattr(self, "process", None)
        if process is not None:
            self.desktop.end(process)

    def row_centres(self, count):
        """Where the entries are: one click selects the first (copying
        nothing), and its highlight gives the rows' top and pitch. Where the
        compositor gives no picture of its output, what double-clicks copy
        tells instead (rows_by_copies)."""
        x, y, width, height = self.content()
        menu_bar = height - LIST_HEIGHT
        probe = x + width - 20
        clicked = y + menu_bar + 6

        def highlight():
            # Clicked again until it shows: the window may take input only
            # a little after the compositor lists it. The highlight must be
            # the clicked row's: a picture taken before the window has
            # drawn the click still shows an earlier selection.
            self.pointer.click(x + 10, clicked)
            picture = self.picture()
            if picture is None:
                return "no picture"
            rows = [row for row in range(y, y + height) if picture.is_highlight(probe, row)]
            whole = rows and rows[-1] - rows[0] + 1 == len(rows)
            return rows if whole and rows[0] <= clicked <= rows[-1] else None
        # Apart by more than a double-click's interval: two of these clicks
        # must not make one.
        rows = wait_until(highlight, step=0.6)
        if rows == "no picture":
            return self.rows_by_copies(count, y + menu_bar, clicked)
        if not rows:
            raise CompositorError("the first entry did not show as selected")
        top, pitch = rows[0], len(rows)
        return [top + pitch * index + pitch // 2 for index in range(count)]

    def copied_at(self, y):
        """The entry a double-click at height `y` copies. Another client's
        copy just before tells this run's copy from an earlier one; what is
        read while the selection changes hands (once an empty text under
        kwin 6) is read again until it is one of the entries."""
        mark = f"mark {time.monotonic()}".encode()
        self.desktop.wl_copy(mark)
        if paste_once_it_is(self.desktop, mark) != mark:
            raise CompositorError("wl-copy's mark never became the selection")
        copied = []

        def double_click_copied():
            self.double_click_row(y)
            return wait_until(lambda: copied.append(paste(self.desktop)) or copied[-1] in self.entries, within=2)
        # Again until it copies: the window may take input only a little
        # after the compositor lists it.
        if not wait_until(double_click_copied, step=0.6):
            raise CompositorError(f"a double-click at {y} copied no entry: {copied[-3:]!r}")
        return copied[-1]

    def rows_by_copies(self, count, top, inside):
        """Where the entries are, found by what double-clicks copy: `inside`
        is a height in the first row; each next row is met going down in
        steps of STEP (less than any row's height), and its first height is
        found by halving that step. Adjacent entries must differ."""
        STEP = 4
        starts = [top]
        low = inside
        for index in range(1, min(count, 3)):
            high = low + STEP
            for _ in range(100):
                copied = self.copied_at(high)
                if copied != self.entries[index - 1]:
                    break
                low, high = high, high + STEP
            if copied != self.entries[index]:
                raise CompositorError(f"going down from entry {index - 1} at {low}, {high} copied {copied!r}")
            while high - low > 1:
                middle = (low + high) // 2
                if self.copied_at(middle) == self.entries[index]:
                    high = middle
                else:
                    low = middle
            starts.append(high)
            low = high
        pitch = starts[-1] - starts[-2] if len(starts) > 2 else starts[1] - top
        first = starts[1] - pitch
        return [first + pitch * index + pitch // 2 for index in range(count)]

    def double_click_row(self, y):
        self.pointer.move(self.content()[0] + 40, y)
        self.pointer.click(count=2)

    def close(self, way=None):
        """Closes the window one of the CLOSES ways (the first by default);
        the run's exit status."""
        getattr(self, f"close_by_{way or self.CLOSES[0]}")()
        return self.process.wait(timeout=PROMPT)


class SwayListWindow(ListWindow):
    """The list window under a sway of the session (the session's own, or an
    InnerSway): started floating, found in sway's tree, seen through grim,
    clicked through a virtual pointer, closed by sway as its close box does."""

    CLOSES = ("close_box",)

    def __init__(self, desktop, env, swaysock):
        self.swaysock = swaysock
        super().__init__(desktop, env, VirtualPointer(_Client(desktop, env)))
        # A tiling compositor gives a window the whole output; floating, it
        # keeps the size it asks for and sway centres it.
        self.swaymsg('for_window [title="^Dulmo$"] floating enable')

    def swaymsg(self, *arguments):
        result = self.desktop.run(["swaymsg", "-s", self.swaysock, *arguments], env=self.env)
        if result.returncode != 0:
            raise CompositorError(f"swaymsg {arguments}: {result.stdout!r} {result.stderr!r}")
        return result.stdout.decode()

    def views(self):
        return sway_views(json.loads(self.swaymsg("-t", "get_tree", "-r")))

    def settled(self):
        # Floating (before that it is tiled at the output's size), and its
        # frame sized once more for its decoration: the same rect twice.
        views = [view for view in self.views()
                 if view.get("name") == "Dulmo" and view.get("type") == "floating_con"]
        return views[0] if views else None

    def placement(self, view):
        return view["rect"]

    def content(self):
        outer, inner = self.view["rect"], self.view["window_rect"]
        return outer["x"] + inner["x"], outer["y"] + inner["y"], inner["width"], inner["height"]

    def picture(self):
        return screenshot(self.desktop, env=self.env)

    def close_by_close_box(self):
        self.swaymsg('[title="^Dulmo$"] kill')


# evdev key and button codes
KEY_LEFTALT, KEY_X = 56, 45
BTN_RIGHT = 0x111


class KwinListWindow(ListWindow):
    """The list window under the session's kwin: listed by a KWin script,
    seen through kwin's screenshot interface where it has one, clicked and
    typed at through fake input, closed by Alt+X, by the menu bar's
    閉じる(X), by the shortcut menu's or by the close box of kwin's
    decoration."""

    CLOSES = ("alt_x", "menu_bar_command", "shortcut_menu", "close_box")

    def __init__(self, desktop):
        super().__init__(desktop, wayland_env(desktop), desktop.input())

    def settled(self):
        # Active (kwin gives new windows focus, and Alt+X needs it), the same
        # geometry twice.
        windows = [window for window in self.desktop.windows()
                   if window["caption"] == "Dulmo" and not window["popup"]]
        return windows[0] if len(windows) == 1 and windows[0]["active"] else None

    def placement(self, view):
        return view["frame"], view["buffer"]

    def centred(self):
        # kwin centres the frame, its decoration included.
        return tuple(self.view["frame"])

    def content(self):
        return tuple(self.view["buffer"])

    def picture(self):
        path = os.path.join(self.desktop.runtime_dir, "screenshot.ppm")
        return Picture(path) if self.desktop.screenshot(path) else None

    def close_by_alt_x(self):
        self.pointer.chord(KEY_LEFTALT, KEY_X)

    def close_by_menu_bar_command(self):
        # The menu bar holds the command itself, at its left end.
        x, y, _, height = self.content()
        self.pointer.click(x + 12, y + (height - LIST_HEIGHT) // 2)

    def close_by_shortcut_menu(self):
        # A right-click in the list, under its entries; the menu (a popup,
        # kwin lists it too) holds the one command.
        x, y, width, height = self.content()
        self.pointer.move(x + width // 2, y + height - 40)
        self.pointer.button(True, BTN_RIGHT)
        self.pointer.button(False, BTN_RIGHT)
        menus = wait_until(lambda: [window for window in self.desktop.windows() if window["popup"]])
        if not menus:
            raise CompositorError("the shortcut menu did not show")
        x, y, width, height = menus[0]["buffer"]
        self.pointer.click(x + width // 2, y + height // 2)

    def close_by_close_box(self):
        # The title bar is the frame above the surface; the close box is its
        # right-most button, about as wide as the bar is high.
        x, y, width, _ = self.view["frame"]
        title = self.view["buffer"][1] - y
        self.pointer.click(x + width - title // 2, y + title // 2)
