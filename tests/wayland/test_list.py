"""The list run as a native Wayland client under sway without Xwayland: the
window on Qt's own Wayland platform, a double-click copying through our
data-control source, and the keeper that serves the last copy once the
window has closed, until another client copies."""


from support.compositors import CompositorTestCase, Sway, WIDTH, HEIGHT
from support.xsession import PROMPT, wait_until
from wayland.session import (WL_KEEPER_NAME, maps_of, paste, paste_once_it_is, screenshot, servers, start_dulmo)

# The list area's design size, at 96 dpi.
LIST_WIDTH, LIST_HEIGHT = 521, 361

ENTRIES = [b"first", "二番目".encode(), b"\xff\xfe caf\xe9 \x80", b"first"]

class SwayList(CompositorTestCase):
    SESSION, SESSION_OPTIONS = Sway, {"xwayland": False}

    def setUp(self):
        super().setUp()
        # A tiling compositor gives a window the whole output; floating, it
        # keeps the size it asks for and sway centres it.
        self.desktop.swaymsg('for_window [title="^Dulmo$"] floating enable')
        self.pointer = self.desktop.pointer()

    def start(self, *entries):
        process = start_dulmo(self.desktop, *entries)
        self.addCleanup(self.stop, process)
        # Taken once sway has made it float (before that it is tiled at the
        # output's size) and its place has settled: sway sizes the frame
        # once more when it learns of the window's decoration.
        seen = []

        def settled():
            views = [view for view in self.desktop.views()
                     if view.get("name") == "Dulmo" and view.get("type") == "floating_con"]
            seen.append(views[0]["rect"] if views else None)
            return views if len(seen) > 1 and seen[-1] and seen[-1] == seen[-2] else None
        views = wait_until(settled, step=0.2)
        self.assertTrue(views, "the list window never showed")
        return process, views[0]

    def stop(self, process):
        # The process started is nsenter's: what runs inside is ended by its PID.
        if process.poll() is None:
            self.desktop.kill("dulmo")
            process.kill()
        process.communicate()

    def content(self, view):
        """(x, y, width, height) of the window's own surface on the output."""
        outer, inner = view["rect"], view["window_rect"]
        return outer["x"] + inner["x"], outer["y"] + inner["y"], inner["width"], inner["height"]

    def row_centres(self, view, count):
        """Where the entries are: one click selects the first (copying
        nothing), and its highlight gives the rows' top and pitch."""
        x, y, width, height = self.content(view)
        menu_bar = height - LIST_HEIGHT
        probe = x + width - 20

        def highlight():
            # Clicked again until it shows: the window may take input only
            # a little after sway lists it.
            self.pointer.click(x + 10, y + menu_bar + 6)
            picture = screenshot(self.desktop)
            rows = [row for row in range(y, y + height) if picture.is_highlight(probe, row)]
            return rows if rows and rows[-1] - rows[0] + 1 == len(rows) else None
        # Apart by more than a double-click's interval: two of these clicks
        # must not make one.
        rows = wait_until(highlight, step=0.6)
        self.assertTrue(rows, "the first entry did not show as selected")
        top, pitch = rows[0], len(rows)
        return [top + pitch * index + pitch // 2 for index in range(count)]

    def double_click(self, x, y):
        self.pointer.move(x, y)
        self.pointer.click(count=2)

    def close(self, process):
        self.desktop.swaymsg('[title="^Dulmo$"] kill')
        self.assertEqual(process.wait(timeout=PROMPT), 0)
        self.assertEqual(process.stderr.read(), b"")

    def test_the_window_on_qts_wayland_platform_at_its_design_size_centred(self):
        process, view = self.start(*ENTRIES)
        maps = maps_of(process_pid(self.desktop))
        self.assertIn("libqwayland", maps)
        self.assertNotIn("libqxcb", maps)
        x, y, width, height = self.content(view)
        self.assertEqual(width, LIST_WIDTH)
        self.assertGreater(height, LIST_HEIGHT)
        self.assertLessEqual(abs((x + width / 2) - WIDTH / 2), 2)
        self.assertLessEqual(abs((y + height / 2) - HEIGHT / 2), 2)
        self.close(process)
        # Nothing was copied: nothing to keep.
        self.assertEqual(servers(self.desktop), [])

    def test_each_double_click_copies_its_entry_and_the_last_outlives_the_window(self):
        self.desktop.wl_copy(b"before")
        process, view = self.start(*ENTRIES)
        x = self.content(view)[0] + 40
        for index, (y, entry) in enumerate(zip(self.row_centres(view, len(ENTRIES)), ENTRIES)):
            with self.subTest(index=index):
                self.double_click(x, y)
                self.assertEqual(paste_once_it_is(self.desktop, entry), entry)
        self.double_click(x, self.row_centres(view, 2)[1])
        self.assertEqual(paste_once_it_is(self.desktop, ENTRIES[1]), ENTRIES[1])
        self.close(process)
        self.assertEqual(paste(self.desktop), ENTRIES[1])
        keepers = self.desktop.processes(WL_KEEPER_NAME)
        self.assertEqual(len(keepers), 1)
        self.assertNotIn("libQt", maps_of(keepers[0]))
        self.desktop.wl_copy(b"later")
        self.assertTrue(wait_until(lambda: not servers(self.desktop)), "the keeper outlived another copy")
        self.assertEqual(paste(self.desktop), b"later")

    def test_a_copy_by_another_client_while_the_window_is_open_stands(self):
        process, view = self.start(b"first", b"second")
        x = self.content(view)[0] + 40
        self.double_click(x, self.row_centres(view, 2)[1])
        self.assertEqual(paste_once_it_is(self.desktop, b"second"), b"second")
        self.desktop.wl_copy(b"newer")
        self.assertEqual(paste_once_it_is(self.desktop, b"newer"), b"newer")
        self.close(process)
        self.assertEqual(paste(self.desktop), b"newer")
        self.assertEqual(servers(self.desktop), [])

def process_pid(desktop):
    """The list window's process (the one dulmo of the session)."""
    pids = desktop.processes("dulmo")
    assert len(pids) == 1, pids
    return pids[0]
