"""Without data-control and without Xwayland (mutter with --no-x11): the
one-shot window sets the selection with the serial of its keyboard focus,
the list window through Qt's clipboard, and once our process has gone, what
mutter keeps of it is what stays."""

import os
import re
import signal
import tempfile

from support.compositors import TRACE_ID, CompositorError, CompositorTestCase, Mutter
from support.xsession import PROMPT, wait_until
from wayland.session import (LIST_HEIGHT, LIST_WIDTH, paste, paste_once_it_is, paste_types, run_dulmo, servers, start_dulmo,
                             wayland_env)

BUTTON_LEFT, KEY_LEFTALT, KEY_F4 = 272, 56, 62

TEXTS = [
    ("ascii", b"Hello, world"),
    ("japanese", "日本語のテキスト".encode()),
]


class MutterWithoutX11(CompositorTestCase):
    SESSION, SESSION_OPTIONS = Mutter, {"xwayland": False}

    def test_each_text_reaches_the_clipboard_and_stays_after_our_server_has_gone(self):
        for name, text in TEXTS:
            with self.subTest(name):
                result = run_dulmo(self.desktop, text)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
                self.assertEqual(paste(self.desktop), text)
                self.assertIn("text/plain;charset=utf-8", paste_types(self.desktop))
                for pid in servers(self.desktop):
                    os.kill(pid, signal.SIGKILL)
                self.assertTrue(wait_until(lambda: not servers(self.desktop)))
                # mutter keeps a copy of a text selection whose owner has gone.
                self.assertEqual(paste(self.desktop), text)

    def test_no_argument_leaves_the_selection_alone(self):
        self.desktop.wl_copy(b"before")
        result = run_dulmo(self.desktop)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(paste(self.desktop), b"before")


class MutterListWithoutX11(CompositorTestCase):
    """The list window's double-click copies through Qt's clipboard. Where
    the window is shows in libwayland's trace of the run (mutter places it;
    its pointer moves only relative to where it is): its geometry, and the
    pointer's place on its surface. The trace also shows that the window
    goes at its close with none of its frames still out (every frame
    callback answered before the toplevel is destroyed): Qt 6.4 aborts a
    run whose window hides while a frame's done is being handled."""

    SESSION, SESSION_OPTIONS = Mutter, {"xwayland": False}

    FRAME = re.compile(rb"-> wl_surface" + TRACE_ID + rb"\.frame\(new id wl_callback(" + TRACE_ID + rb")\)")
    FRAME_DONE = re.compile(rb"wl_callback(" + TRACE_ID + rb")\.done\(")
    TOPLEVEL_DESTROYED = re.compile(rb"-> xdg_toplevel" + TRACE_ID + rb"\.destroy\(\)")
    KEYBOARD_FOCUS = re.compile(rb"wl_keyboard" + TRACE_ID + rb"\.(enter|leave)\(")

    def setUp(self):
        super().setUp()
        self.trace = tempfile.TemporaryFile()
        self.addCleanup(self.trace.close)

    def traced(self):
        """The trace so far, read without moving the file's offset: the run
        writes its standard error at that offset, which it shares with us
        (a seek to the start while it writes put its next lines there,
        over the trace's first ones)."""
        descriptor = self.trace.fileno()
        return os.pread(descriptor, os.fstat(descriptor).st_size, 0)

    def pointer_on_window(self):
        """The pointer's last place on the window's surface, or None."""
        places = re.findall(rb"wl_pointer" + TRACE_ID + rb"\.(?:enter\(\d+, wl_surface" + TRACE_ID + rb",|motion\(\d+,)"
                            rb" ([-\d.]+), ([-\d.]+)\)", self.traced())
        return (float(places[-1][0]), float(places[-1][1])) if places else None

    def frames_out_at_the_close(self):
        """The frame callbacks not yet answered when the window destroyed its
        toplevel, or None when it never did."""
        out = set()
        for line in self.traced().splitlines():
            if frame := self.FRAME.search(line):
                out.add(frame.group(1))
            elif done := self.FRAME_DONE.search(line):
                out.discard(done.group(1))
            elif self.TOPLEVEL_DESTROYED.search(line):
                return sorted(out)
        return None

    def has_the_keyboard(self):
        """Whether the window has the keyboard focus (its last keyboard event
        an enter): every wl-paste takes it for a moment, as mutter gives the
        keyboard to the client that reads."""
        changes = self.KEYBOARD_FOCUS.findall(self.traced())
        return bool(changes) and changes[-1] == b"enter"

    def move_to(self, x, y):
        """Moves the pointer onto surface point (x, y) of the window."""
        if self.pointer_on_window() is None:
            # From the output's corner down its diagonal until it enters.
            self.desktop.input("motion -5000 -5000")
            for _ in range(40):
                self.desktop.input("motion 32 25")
                if wait_until(self.pointer_on_window, within=0.3):
                    break
        here = self.pointer_on_window()
        if here is None:
            raise CompositorError("the pointer never reached the list window")
        self.desktop.input(f"motion {x - here[0]} {y - here[1]}")
        if not wait_until(lambda: self.pointer_on_window() == (x, y)):
            raise CompositorError(f"the pointer did not reach {x}, {y}: {self.pointer_on_window()}")

    # The first entry is the one double-clicked. Qt encodes text/plain again
    # from the text as UTF-8: an entry that is not UTF-8 is offered without
    # it, and every type that is offered is exact.
    ENTRIES = [
        ("UTF-8", b"first", True),
        ("not UTF-8", b"\xff\xfe first \xe9", False),
    ]

    def test_a_double_click_copies_and_the_copy_outlives_the_window(self):
        for name, entry, plain in self.ENTRIES:
            with self.subTest(name):
                self.copy_by_double_click(entry, plain)

    def copy_by_double_click(self, entry, plain):
        """A list run whose first entry is `entry`: double-clicked, each type
        offered read back while the window is open, then the window closed
        by mutter's own close key (Alt+F4) once it has the keyboard back; the
        copy must outlive it (mutter's own copy then). The close is
        mutter's, not the window's Alt+X: under Qt 6.8 the window at times
        ignored Alt+X after a wl-paste had taken the keyboard and given it
        back (the keys reached it, its loop sat idle): Qt takes a window for
        active only after a round trip that follows such a change."""
        self.trace.seek(0)
        self.trace.truncate()
        process = start_dulmo(self.desktop, entry, b"second", env=wayland_env(self.desktop, WAYLAND_DEBUG="client"),
                              stderr=self.trace)
        self.addCleanup(lambda: process.poll() is None and (self.desktop.kill("dulmo"), process.communicate()))
        sizes = wait_until(lambda: re.findall(rb"set_window_geometry\((\d+), (\d+), (\d+), (\d+)\)", self.traced()))
        self.assertTrue(sizes, "the list window never showed")
        left, top, width, height = map(int, sizes[-1])
        # Qt draws its own frame here, inside that geometry: a title bar
        # above and a border all round, as wide as the window is wider than
        # the list on each side.
        border = (width - LIST_WIDTH) // 2
        self.move_to(left + border + 40, top + height - border - LIST_HEIGHT + 6)
        for pressed in (1, 0, 1, 0):
            self.desktop.input(f"button {BUTTON_LEFT} {pressed}")
        self.assertEqual(paste_once_it_is(self.desktop, entry), entry)
        offered = paste_types(self.desktop)
        self.assertIn("text/plain;charset=utf-8", offered)
        self.assertEqual("text/plain" in offered, plain, offered)
        for mime in offered:
            self.assertEqual(paste(self.desktop, mime=mime), entry, mime)
        self.assertTrue(wait_until(self.has_the_keyboard), "the window never had the keyboard back")
        self.desktop.input(f"press {KEY_LEFTALT}")
        self.desktop.input(f"key {KEY_F4}")
        self.desktop.input(f"release {KEY_LEFTALT}")
        self.assertEqual(process.wait(timeout=PROMPT), 0)
        self.assertEqual(self.frames_out_at_the_close(), [])
        self.assertEqual(paste(self.desktop), entry)
