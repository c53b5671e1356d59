"""dulmo's X11 path under Xwayland, on real compositors: what a one-text run
and a list run leave on the clipboard, read by a Wayland client (wl-paste)
and an X11 client (xclip) after dulmo has ended.

sway and kwin carry an X11 clipboard over to Wayland only while an X11
window has focus; wlroots' window manager owns CLIPBOARD_MANAGER and keeps
nothing. mutter and weston carry it without focus."""

import os
import re
import shutil
import subprocess

from support.compositors import CompositorTestCase, Kwin, Mutter, Sway, Weston
from support.xsession import DULMO, PROMPT, wait_until

TEXTS = {
    "ascii": b"dulmo under Xwayland",
    "japanese": "クリップボードのテキスト".encode(),
    "spaces and quotes": b'  "quoted"  \\ back ',
}


class XwaylandTestCase(CompositorTestCase):
    """A compositor with Xwayland; dulmo runs on its X display only."""

    def dulmo_env(self):
        return self.desktop.env(wayland=False)

    def run_dulmo(self, *arguments, program=DULMO):
        return self.desktop.run([program, *arguments], env=self.dulmo_env(), timeout=PROMPT)

    def read_back(self):
        """(Wayland, X11) readings of the clipboard."""
        return self.desktop.wl_paste(), self.desktop.xclip_out()

    def assert_reaches_both(self, text):
        # The compositor carries an X11 selection over to Wayland a little
        # after it changes (it asks the owner for its targets first): under
        # load wl-paste could still find the one before, or none.
        seen = []
        wait_until(lambda: seen.append(self.read_back()) or seen[-1] == (text, text))
        self.assertEqual(seen[-1], (text, text))


class OneShotChecks:
    """A one-text run: status 0, nothing on standard error, and the text
    readable on both sides once dulmo has ended (the keeper holds it)."""

    def test_text_reaches_wayland_and_x11_clients(self):
        for name, text in TEXTS.items():
            with self.subTest(name):
                result = self.run_dulmo(os.fsdecode(text))
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assert_reaches_both(text)


    def test_text_replaces_an_earlier_wayland_copy(self):
        # kwin, seeing an owner before it counts our window as focused,
        # refuses it and puts the Wayland side's copy back on CLIPBOARD.
        self.desktop.wl_copy(b"copied earlier in a Wayland program")
        for text in (b"first over it", b"second over it"):
            result = self.run_dulmo(os.fsdecode(text))
            self.assertEqual((result.returncode, result.stderr), (0, b""))
            self.assert_reaches_both(text)


    def test_each_of_many_runs_between_peer_copies(self):
        # Copies by X11 and Wayland programs in between, as on a desktop in
        # use: each run's text must reach both sides (kwin refused about
        # one run in ten, and the text was lost with status 0).
        for i in range(12):
            text = f"run {i}".encode()
            result = self.run_dulmo(os.fsdecode(text))
            self.assertEqual((i, result.returncode, result.stderr), (i, 0, b""))
            self.assertEqual((i, *self.read_back()), (i, text, text))
            if i % 2:
                self.assertTrue(self.desktop.xclip_in(b"from xclip"))
            else:
                self.desktop.wl_copy(b"from wl-copy")
                self.assertTrue(wait_until(lambda: self.desktop.wl_paste() == b"from wl-copy"))


class ListChecks:
    """A list run: a double-click copies while the window has focus, and the
    close hands over before the window is gone."""

    ENTRIES = ["erste Zeile", "二行目のテキスト", "third"]

    def xdotool(self, *arguments):
        result = self.desktop.run(["xdotool", *map(str, arguments)], env=self.dulmo_env())
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.decode()

    def window(self):
        # dulmo's own window: under mutter 48 (Debian 13) the frame drawn round
        # it is an X11 window of another client (mutter-x11-frames) with the
        # same name.
        def find():
            result = self.desktop.run(["xdotool", "search", "--onlyvisible", "--classname", "^dulmo$"],
                                      env=self.dulmo_env())
            return [window for window in result.stdout.split()
                    if self.xdotool("getwindowname", window.decode()).strip() == "Dulmo"]
        found = wait_until(find)
        self.assertTrue(found, "the list window did not show")
        return int(found[0])

    def focused(self, window):
        result = self.desktop.run(["xdotool", "getwindowfocus"], env=self.dulmo_env())
        return result.stdout.strip() == str(window).encode()

    def test_copied_entry_stays_after_close(self):
        process = self.desktop.popen([DULMO, *self.ENTRIES], env=self.dulmo_env(), stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
        self.addCleanup(self.desktop.end, process)
        window = self.window()
        self.assertTrue(wait_until(lambda: self.focused(window)), "the list window never got focus")
        geometry = self.xdotool("getwindowgeometry", window)
        height = int(re.search(r"Geometry: \d+x(\d+)", geometry).group(1))
        wanted = self.ENTRIES[0].encode()

        def double_click_copied():
            # The list's first row, just under the menu bar (the list is 361
            # px high). A double-click before the list takes input is lost;
            # another on the same entry copies the same text.
            self.xdotool("mousemove", "--window", window, 40, height - 361 + 6,
                         "click", "--repeat", 2, "--delay", 40, 1)
            return wait_until(lambda: self.desktop.xclip_out(within=2) == wanted, within=3)
        self.assertTrue(wait_until(double_click_copied), "the double-click copied nothing")
        self.xdotool("key", "alt+x")
        try:
            process.wait(timeout=PROMPT)
        except subprocess.TimeoutExpired:
            self.fail("the list window did not close")
        self.assertEqual((process.returncode, process.stderr.read()), (0, b""))
        self.assert_reaches_both(wanted)


class SwayAfterFocus(OneShotChecks, ListChecks, XwaylandTestCase):
    """sway once an X11 window has had focus: wlroots' manager answers
    SAVE_TARGETS at once and keeps nothing, so it must not be trusted."""

    SESSION = Sway

    def setUp(self):
        super().setUp()
        self.desktop.focus_x11_once()

    def test_text_is_kept_without_the_keeper(self):
        # wlroots' manager claims to have saved the text and keeps nothing:
        # the run's own process serves it on, with no keeper installed.
        lone = os.path.join(self.desktop.state, "lone")
        os.mkdir(lone)
        shutil.copy(DULMO, lone)
        os.chmod(lone, 0o755)
        result = self.run_dulmo("kept alone", program=os.path.join(lone, "dulmo"))
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assert_reaches_both(b"kept alone")


class SwayNeverFocused(XwaylandTestCase):
    """sway before any X11 window had focus (Xwayland windows go to a
    workspace never shown): wlroots ignores X11 selections, and there is no
    seat to answer SAVE_TARGETS. The text reaches X11 clients only, and the
    run is not held by the wait for focus."""

    SESSION, SESSION_OPTIONS = Sway, {"hidden": True}

    def test_text_reaches_x11_clients_only(self):
        result = self.run_dulmo("x11 only")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(self.desktop.xclip_out(), b"x11 only")
        self.assertIsNone(self.desktop.wl_paste(within=1))
        self.assertIn("no seat assigned to xwayland", self.desktop.log())


class KwinSession(OneShotChecks, ListChecks, XwaylandTestCase):
    SESSION = Kwin


class MutterSession(OneShotChecks, ListChecks, XwaylandTestCase):
    SESSION = Mutter


class WestonSession(OneShotChecks, XwaylandTestCase):
    """weston's bridge has faults of its own (after an X11 owner leaves it can
    serve X11 clients an empty text, and some owner changes crash it); the
    one-text run's hand-over while focused is what is checked here."""

    SESSION = Weston
