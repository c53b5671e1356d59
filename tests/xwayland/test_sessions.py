"""The harness itself: each kind of session starts, and the peers' clipboard
travels where that compositor carries it. The other tests of this folder, and
the native Wayland ones, stand on these sessions."""

import json

from support.compositors import CompositorTestCase, Kwin, Mutter, Sway, Weston
from support.xsession import wait_until

TEXT = "peer テキスト".encode()


class SessionChecks:
    """Wayland to Wayland always; X11 to X11 when Xwayland runs; across the
    bridge both ways only where the compositor carries an X11 clipboard
    without an X11 window having focus (mutter, weston)."""

    BRIDGES_UNFOCUSED = False

    def test_wayland_client_reads_wayland_copy(self):
        self.desktop.wl_copy(TEXT)
        self.assertEqual(self.desktop.wl_paste(), TEXT)

    def test_x11_client_reads_x11_copy(self):
        if not self.desktop.xwayland:
            self.assertIsNone(self.desktop.display)
            self.assertNotIn("DISPLAY", self.desktop.env())
            return
        self.assertTrue(self.desktop.xclip_in(TEXT), "xclip never served its text")
        self.assertEqual(self.desktop.xclip_out(), TEXT)

    def test_bridge_both_ways(self):
        if not self.desktop.xwayland:
            self.skipTest("a session without Xwayland")
        if not self.BRIDGES_UNFOCUSED:
            self.skipTest(f"{self.desktop.NAME} carries the clipboard between X11 and Wayland "
                          "only while an X11 window has focus")
        self.desktop.wl_copy(TEXT)
        self.assertEqual(read_once_equal(self.desktop.xclip_out, TEXT), TEXT)
        other = b"from X11"
        self.assertTrue(self.desktop.xclip_in(other))
        self.assertEqual(read_once_equal(self.desktop.wl_paste, other), other)


def read_once_equal(read, text):
    """`read`'s answer once it is `text` (a bridge copies asynchronously), or its last one."""
    answers = []
    wait_until(lambda: answers.append(read()) or answers[-1] == text)
    return answers[-1]


class SwayUnfocused(SessionChecks, CompositorTestCase):
    SESSION, SESSION_OPTIONS = Sway, {"hidden": True}

    def test_x11_window_gets_no_focus_and_wlroots_ignores_x11_selections(self):
        view, close = self.desktop.map_x11_window()
        self.addCleanup(close)
        self.assertFalse(view["focused"])
        self.assertTrue(self.desktop.xclip_in(TEXT))
        self.assertTrue(wait_until(lambda: "no seat assigned to xwayland" in self.desktop.log()))


class SwayFocusedOnce(SessionChecks, CompositorTestCase):
    SESSION = Sway

    def setUp(self):
        super().setUp()
        self.desktop.focus_x11_once()

    def test_virtual_pointer_gives_the_seat_a_pointer(self):
        def seat():
            return json.loads(self.desktop.swaymsg("-t", "get_seats", "-r"))[0]
        self.assertFalse(seat()["capabilities"] & 1)
        pointer = self.desktop.pointer()
        pointer.move(200, 300)
        self.assertTrue(seat()["capabilities"] & 1)
        self.assertIn("pointer", [device["type"] for device in seat()["devices"]])


class SwayWaylandOnly(SessionChecks, CompositorTestCase):
    SESSION, SESSION_OPTIONS = Sway, {"xwayland": False}


class KwinSession(SessionChecks, CompositorTestCase):
    SESSION = Kwin


class KwinWaylandOnly(SessionChecks, CompositorTestCase):
    SESSION, SESSION_OPTIONS = Kwin, {"xwayland": False}


class MutterSession(SessionChecks, CompositorTestCase):
    SESSION = Mutter
    BRIDGES_UNFOCUSED = True


class MutterWaylandOnly(SessionChecks, CompositorTestCase):
    SESSION, SESSION_OPTIONS = Mutter, {"xwayland": False}


class WestonSession(SessionChecks, CompositorTestCase):
    SESSION = Weston
    BRIDGES_UNFOCUSED = True


class WestonWaylandOnly(SessionChecks, CompositorTestCase):
    SESSION, SESSION_OPTIONS = Weston, {"xwayland": False}
