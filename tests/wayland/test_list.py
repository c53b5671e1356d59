"""The list run as a native Wayland client under sway and kwin without
Xwayland: the window on Qt's own Wayland platform, a double-click copying
through the keeper, which sets each copy once and serves the last one once
the window has closed, until another client copies."""

import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading

from support.compositors import HEIGHT, TRACE_ID, WIDTH, CompositorTestCase, Kwin, Sway
from support.xsession import BIN_DIR, BUILD_DIR, PROMPT, wait_until
from wayland.session import (LIST_HEIGHT, LIST_WIDTH, WL_KEEPER_NAME, KwinListWindow, SwayListWindow, maps_of,
                             paste, paste_once_it_is, servers, waiting_bytes, wayland_env)

ENTRIES = [b"first", "二番目".encode(), b"\xff\xfe caf\xe9 \x80", b"first"]


class ListChecks:
    """What a list run does under any compositor with a data-control
    protocol; self.window is the compositor's ListWindow."""

    def close(self, way=None):
        self.assertEqual(self.window.close(way), 0)
        self.assertEqual(self.window.process.stderr.read(), b"")

    def test_the_window_on_qts_wayland_platform_at_its_design_size_centred(self):
        self.window.start(*ENTRIES)
        pids = self.desktop.processes("dulmo")
        self.assertEqual(len(pids), 1)
        maps = maps_of(pids[0])
        self.assertIn("libqwayland", maps)
        self.assertNotIn("libqxcb", maps)
        _, _, width, height = self.window.content()
        self.assertEqual(width, LIST_WIDTH)
        self.assertGreater(height, LIST_HEIGHT)
        x, y, width, height = self.window.centred()
        self.assertLessEqual(abs((x + width / 2) - WIDTH / 2), 2)
        self.assertLessEqual(abs((y + height / 2) - HEIGHT / 2), 2)
        self.close()
        # Nothing was copied: nothing to keep.
        self.assertEqual(servers(self.desktop), [])

    def test_each_double_click_copies_its_entry_and_the_last_outlives_the_window(self):
        for way in self.window.CLOSES:
            with self.subTest(closed_by=way):
                self.desktop.wl_copy(b"before")
                self.window.start(*ENTRIES)
                for index, (y, entry) in enumerate(zip(self.window.row_centres(len(ENTRIES)), ENTRIES)):
                    with self.subTest(index=index):
                        self.window.double_click_row(y)
                        self.assertEqual(paste_once_it_is(self.desktop, entry), entry)
                self.window.double_click_row(self.window.row_centres(2)[1])
                self.assertEqual(paste_once_it_is(self.desktop, ENTRIES[1]), ENTRIES[1])
                self.close(way)
                self.assertEqual(paste(self.desktop), ENTRIES[1])
                keepers = self.desktop.processes(WL_KEEPER_NAME)
                self.assertEqual(len(keepers), 1)
                self.assertNotIn("libQt", maps_of(keepers[0]))
                self.desktop.wl_copy(b"later")
                self.assertTrue(wait_until(lambda: not servers(self.desktop)), "the keeper outlived another copy")
                self.assertEqual(paste(self.desktop), b"later")

    def watch_history(self):
        """What a clipboard history sees: wl-paste --watch, one line per
        selection (the texts here hold no newline); a list that fills as it
        reads."""
        watcher = self.desktop.popen(["wl-paste", "--watch", "sh", "-c", "cat; echo"],
                                     env=wayland_env(self.desktop), stdout=subprocess.PIPE)
        self.addCleanup(self.desktop.end, watcher)
        seen = []
        reader = threading.Thread(target=lambda: seen.extend(line.rstrip(b"\n") for line in watcher.stdout),
                                  daemon=True)
        reader.start()
        return seen

    def test_a_history_sees_one_entry_per_copy_and_none_at_the_close(self):
        entries = [b"first", b"second", b"third"]
        self.window.start(*entries)
        # Where the rows are, before the history starts: without a picture of
        # the output, finding them copies.
        rows = self.window.row_centres(len(entries))
        self.desktop.wl_copy(b"before")
        seen = self.watch_history()
        self.assertTrue(wait_until(lambda: seen == [b"before"]), seen)
        for y, entry in zip(rows, entries):
            self.window.double_click_row(y)
            self.assertTrue(wait_until(lambda: seen[-1:] == [entry]), seen)
        self.close()
        # A copy after the close: whatever the close set comes before it.
        self.desktop.wl_copy(b"marker")
        self.assertTrue(wait_until(lambda: seen[-1:] == [b"marker"]), seen)
        self.assertEqual(seen, [b"before", *entries, b"marker"])

    def test_a_paste_asked_of_a_copy_as_the_next_one_comes_gets_its_text(self):
        # The keeper is held (SIGSTOP) while the compositor's request for a
        # paste of the first copy and the window's next copy both wait in
        # its sockets, so that it meets them at once: the paste was asked of
        # the first copy's source, which must still serve it.
        self.window.start(b"first", b"second")
        rows = self.window.row_centres(2)
        self.window.double_click_row(rows[0])
        self.assertEqual(paste_once_it_is(self.desktop, b"first"), b"first")
        [keeper] = self.desktop.processes(WL_KEEPER_NAME)
        # Its standard input is the channel from the window; its other
        # socket, its connection to the compositor.
        [display] = [descriptor for descriptor in waiting_bytes(self.desktop, keeper) if descriptor > 1]
        os.kill(keeper, signal.SIGSTOP)
        self.addCleanup(lambda: keeper in self.desktop.processes(WL_KEEPER_NAME) and os.kill(keeper, signal.SIGCONT))
        reader = self.desktop.popen(["wl-paste", "--no-newline"], env=wayland_env(self.desktop), stdout=subprocess.PIPE)
        self.addCleanup(self.desktop.end, reader)
        self.assertTrue(wait_until(lambda: waiting_bytes(self.desktop, keeper).get(display)),
                        "the compositor never asked the keeper for the paste")
        self.window.double_click_row(rows[1])
        self.assertTrue(wait_until(lambda: waiting_bytes(self.desktop, keeper).get(0)),
                        "the window's next copy never reached the keeper")
        os.kill(keeper, signal.SIGCONT)
        self.assertEqual(reader.communicate(timeout=PROMPT)[0], b"first")
        self.assertEqual(paste_once_it_is(self.desktop, b"second"), b"second")
        self.close()
        self.assertEqual(paste(self.desktop), b"second")

    def test_a_copy_by_another_client_while_the_window_is_open_stands(self):
        self.window.start(b"first", b"second")
        self.window.double_click_row(self.window.row_centres(2)[1])
        self.assertEqual(paste_once_it_is(self.desktop, b"second"), b"second")
        self.desktop.wl_copy(b"newer")
        self.assertEqual(paste_once_it_is(self.desktop, b"newer"), b"newer")
        self.close()
        self.assertEqual(paste(self.desktop), b"newer")
        self.assertEqual(servers(self.desktop), [])


class SwayList(ListChecks, CompositorTestCase):
    SESSION, SESSION_OPTIONS = Sway, {"xwayland": False}

    def setUp(self):
        super().setUp()
        self.window = SwayListWindow(self.desktop, wayland_env(self.desktop), self.desktop.swaysock)
        self.addCleanup(self.window.stop)

    def test_the_keeper_is_the_one_the_run_started_with_and_gets_only_its_variables(self):
        # A tree of the program's own (as a package installs it), whose keeper
        # is removed while the window is open, as a package removal does; the
        # caller's environment holds a token the keeper must not carry on.
        # In the build tree: the session's /tmp is a private one.
        tree = tempfile.mkdtemp(prefix="relocated-", dir=BUILD_DIR)
        self.addCleanup(shutil.rmtree, tree, True)
        os.chmod(tree, 0o755)
        for name in os.listdir(BIN_DIR):
            if name.startswith("dulmo"):
                shutil.copy2(os.path.join(BIN_DIR, name), tree)
        env = wayland_env(self.desktop, DULMO_TEST_TOKEN="secret")
        self.window.start(b"first", b"second", program=os.path.join(tree, "dulmo"), env=env)
        os.unlink(os.path.join(tree, WL_KEEPER_NAME))
        self.window.double_click_row(self.window.row_centres(2)[1])
        self.assertEqual(paste_once_it_is(self.desktop, b"second"), b"second")
        self.close()
        self.assertEqual(paste(self.desktop), b"second")
        [keeper] = self.desktop.processes(WL_KEEPER_NAME)
        with open(f"/proc/{keeper}/environ", "rb") as environ:
            names = sorted(variable.split(b"=", 1)[0] for variable in environ.read().split(b"\0") if variable)
        self.assertNotIn(b"DULMO_TEST_TOKEN", names)
        self.assertIn(b"WAYLAND_DISPLAY", names)
        self.assertTrue(set(names) <= {b"WAYLAND_DISPLAY", b"XDG_RUNTIME_DIR", b"LANG", b"LANGUAGE"}
                        | {name for name in names if name.startswith(b"LC_")}, names)

    def test_a_signal_ends_the_run_as_a_close_does_and_the_copy_stays(self):
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=number.name):
                entry = f"copied before {number.name}".encode()
                self.window.start(b"first", entry)
                self.window.double_click_row(self.window.row_centres(2)[1])
                self.assertEqual(paste_once_it_is(self.desktop, entry), entry)
                [pid] = self.desktop.processes("dulmo")
                os.kill(pid, number)
                # nsenter, which started it, ends the same way it did.
                self.assertEqual(self.window.process.wait(timeout=30), -number)
                self.assertEqual(paste(self.desktop), entry)
                self.assertEqual(len(self.desktop.processes(WL_KEEPER_NAME)), 1)
                self.desktop.wl_copy(b"between")
                self.assertTrue(wait_until(lambda: not servers(self.desktop)), "the keeper outlived another copy")


class SwayListKeys(CompositorTestCase):
    """The list from the keyboard natively under sway, keys typed through
    the virtual keyboard protocol (wtype): the copy keys copy the selected
    entry's bytes, type-to-find finds an entry as shown, F10 reaches the
    menu bar."""

    SESSION, SESSION_OPTIONS = Sway, {"xwayland": False}
    ENTRIES = [b"one", b"two\tand a tab", b"\xff\xfe caf\xe9", b"Zeta"]

    def setUp(self):
        super().setUp()
        self.window = SwayListWindow(self.desktop, wayland_env(self.desktop), self.desktop.swaysock)
        self.addCleanup(self.window.stop)
        # The seat has a keyboard only while a virtual one exists, and each
        # wtype's goes as it ends: this one stays, so that the window's
        # keyboard is there before the keys come.
        holder = self.desktop.popen(["wtype", "-s", "3600000"], env=self.window.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.desktop.end, holder)
        self.assertTrue(wait_until(lambda: any(
            seat["capabilities"] & 2 for seat in json.loads(self.window.swaymsg("-t", "get_seats")))),
            "the seat got no keyboard")

    def keys(self, *arguments):
        result = self.desktop.run(["wtype", *arguments], env=self.window.env)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_copy_keys_type_to_find_and_f10(self):
        self.window.start(*self.ENTRIES)
        # One click selects the first entry and shows the window takes input.
        self.window.row_centres(len(self.ENTRIES))
        copies = [(["-k", "Down", "-k", "Return"], 1), (["-k", "Down", "-M", "ctrl", "c", "-m", "ctrl"], 2),
                  (["-k", "Home", "-M", "ctrl", "-k", "Insert", "-m", "ctrl"], 0), (["z", "-k", "Return"], 3)]
        for keys, row in copies:
            with self.subTest(keys=keys):
                self.keys(*keys)
                self.assertEqual(paste_once_it_is(self.desktop, self.ENTRIES[row]), self.ENTRIES[row])
        # F10 lights the menu bar's command; Enter runs it.
        self.keys("-k", "F10", "-k", "Return")
        self.assertEqual(self.window.process.wait(timeout=30), 0)
        self.assertEqual(paste(self.desktop), self.ENTRIES[3])


class SwayListAtScale2(CompositorTestCase):
    """An output at scale 2: the window keeps its design size in the
    compositor's logical pixels and draws its buffers at twice as many each
    way, whichever way the toolkit tells the compositor so (a buffer scale,
    or a viewport over a larger buffer)."""

    SESSION, SESSION_OPTIONS = Sway, {"xwayland": False}

    # The sizes of the shared-memory buffers the run made, from libwayland's trace.
    BUFFER = re.compile(rb"\.create_buffer\(new id wl_buffer" + TRACE_ID + rb", -?\d+, (\d+), (\d+),")

    def test_the_window_keeps_its_design_size_and_draws_at_the_outputs_scale(self):
        self.desktop.swaymsg("output HEADLESS-1 scale 2")
        window = SwayListWindow(self.desktop, wayland_env(self.desktop, WAYLAND_DEBUG="client"),
                                self.desktop.swaysock)
        self.addCleanup(window.stop)
        # libwayland's trace goes to a file: a pipe nobody reads would fill.
        with tempfile.TemporaryFile() as trace:
            window.start(b"first", b"second", stderr=trace)
            _, _, width, height = window.content()
            self.assertEqual(width, LIST_WIDTH)
            self.assertEqual(window.close(), 0)
            trace.seek(0)
            sizes = {(int(w), int(h)) for w, h in self.BUFFER.findall(trace.read())}
        self.assertIn((2 * width, 2 * height), sizes)


class KwinList(ListChecks, CompositorTestCase):
    SESSION, SESSION_OPTIONS = Kwin, {"xwayland": False}

    def setUp(self):
        super().setUp()
        self.window = KwinListWindow(self.desktop)
        self.addCleanup(self.window.stop)
