"""Which display system a run speaks, chosen at start-up: native Wayland where
the compositor offers data-control, else X11 where DISPLAY reaches a server,
else Wayland through the window's keyboard focus; neither reachable is one
line naming both variables.

The path taken shows in libwayland's own trace (WAYLAND_DEBUG=client), which
a user can read the same way: the request that sets the selection is that of
a data-control device, of the core data device, or none (the X11 path)."""

import os
import re
import subprocess
import tempfile
import unittest

from support.compositors import TRACE_ID, CompositorTestCase, Kwin, Mutter, Sway
from support.xsession import DULMO, PROMPT, XTestCase, stop_process, wait_until
from wayland.session import paste, run_dulmo

TEXT = "選ばれた道 path".encode()

SET_SELECTION = re.compile(rb"-> (\w+)" + TRACE_ID + rb"\.set_selection\(")


def selection_requests(trace):
    """The interfaces through which a run's trace set the selection."""
    return [match.decode() for match in SET_SELECTION.findall(trace)]


class ChoiceChecks:
    """EXPECTED: the interfaces that set the selection ([] for the X11 path)."""

    EXPECTED = None

    def test_the_run_takes_the_expected_path_and_the_text_arrives(self):
        result = run_dulmo(self.desktop, TEXT, env=self.desktop.env(WAYLAND_DEBUG="client"))
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        self.assertEqual(selection_requests(result.stderr), self.EXPECTED)
        self.assertEqual(paste(self.desktop), TEXT)
        if self.desktop.xwayland and not self.EXPECTED:
            self.assertEqual(self.desktop.xclip_out(), TEXT)


class X11ReaderChecks:
    """sway and kwin hand a Wayland selection to Xwayland while an X11
    window has focus, as when the user pastes into an X11 program. The run
    copies while that window has focus: kwin 6 hands over a selection that
    changes then, not one made before the window took focus (wl-copy's
    neither)."""

    def test_an_x11_client_reads_the_text_copied_while_an_x11_window_has_focus(self):
        env = self.desktop.env(wayland=False)
        probe = self.desktop.popen(["xmessage", "-name", "dulmo-probe", "probe"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop_process, probe)
        self.addCleanup(self.desktop.kill, "xmessage")

        def probe_focused():
            found = self.desktop.run(["xdotool", "search", "--onlyvisible", "--classname", "^dulmo-probe$"],
                                     env=env).stdout.split()
            focus = self.desktop.run(["xdotool", "getwindowfocus"], env=env).stdout.strip()
            return found and focus in found
        self.assertTrue(wait_until(probe_focused), "the X11 window never got focus")
        result = run_dulmo(self.desktop, TEXT)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        seen = []
        wait_until(lambda: seen.append(self.desktop.xclip_out(within=2)) or seen[-1] == TEXT)
        self.assertEqual(seen[-1], TEXT)


class SwayWithXwayland(ChoiceChecks, X11ReaderChecks, CompositorTestCase):
    SESSION = Sway
    EXPECTED = ["zwlr_data_control_device_v1"]


class KwinWithXwayland(ChoiceChecks, X11ReaderChecks, CompositorTestCase):
    SESSION = Kwin
    EXPECTED = ["zwlr_data_control_device_v1"]


class MutterWithXwayland(ChoiceChecks, CompositorTestCase):
    # No data-control: the X11 path, and mutter carries its clipboard over.
    SESSION = Mutter
    EXPECTED = []


class MutterWaylandOnly(ChoiceChecks, CompositorTestCase):
    # No data-control and no X server: the window's keyboard focus.
    SESSION, SESSION_OPTIONS = Mutter, {"xwayland": False}
    EXPECTED = ["wl_data_device"]


class X11WhenWaylandIsUnreachable(XTestCase):
    def test_a_wayland_display_that_answers_not_leaves_the_x11_path(self):
        with tempfile.TemporaryDirectory() as runtime:
            env = dict(self.x.env, WAYLAND_DISPLAY="wayland-nobody", XDG_RUNTIME_DIR=runtime)
            result = self.run_dulmo(TEXT, env=env)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(self.clipboard(), TEXT)


class NeitherReachable(unittest.TestCase):
    def test_one_line_naming_both_variables_and_status_1(self):
        base = {name: value for name, value in os.environ.items()
                if name not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET")}
        with tempfile.TemporaryDirectory() as runtime:
            base["XDG_RUNTIME_DIR"] = runtime
            no_x11 = b"X display (DISPLAY is not set)"
            cases = [
                ({}, [no_x11, b"WAYLAND_DISPLAY is not set"]),
                ({"DISPLAY": "", "WAYLAND_DISPLAY": ""}, [no_x11, b"WAYLAND_DISPLAY is not set"]),
                ({"WAYLAND_DISPLAY": "wayland-nobody"},
                 [no_x11, b'WAYLAND_DISPLAY="wayland-nobody"']),
                ({"DISPLAY": ":999", "WAYLAND_DISPLAY": "wayland-nobody"},
                 [b'DISPLAY=":999"', b'WAYLAND_DISPLAY="wayland-nobody"']),
                ({"DISPLAY": ":999"}, [b'DISPLAY=":999"', b"WAYLAND_DISPLAY is not set"]),
            ]
            for variables, named in cases:
                for arguments in (["x"], ["a", "b"]):
                    with self.subTest(variables=variables, arguments=arguments):
                        result = subprocess.run([DULMO, *arguments], env=dict(base, **variables),
                                                stdin=subprocess.DEVNULL, capture_output=True, timeout=PROMPT)
                        self.assertEqual(result.returncode, 1)
                        self.assertEqual(result.stdout, b"")
                        self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
                        self.assertTrue(result.stderr.startswith(b"dulmo: "), result.stderr)
                        for words in named:
                            self.assertIn(words, result.stderr)
