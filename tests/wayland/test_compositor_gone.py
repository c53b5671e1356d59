"""What serves our text ends with the compositor: the one-shot run's own
process and the list run's keeper, each under a sway started inside the
session and then killed (the session's own compositor takes its namespace,
and every process in it, down with it)."""

import glob
import os

from support.compositors import CompositorTestCase, Sway
from support.xsession import wait_until
from wayland.session import (WL_KEEPER_NAME, InnerSway, SwayListWindow, paste, paste_once_it_is, run_dulmo,
                             servers)


class CompositorGone(CompositorTestCase):
    SESSION, SESSION_OPTIONS = Sway, {"xwayland": False}

    def setUp(self):
        super().setUp()
        self.inner = InnerSway(self.desktop)
        self.addCleanup(self.inner.stop)

    def test_the_one_shot_server_ends_with_the_compositor(self):
        result = run_dulmo(self.desktop, "served", env=self.inner.env())
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(paste(self.desktop, env=self.inner.env()), b"served")
        self.assertEqual(len(servers(self.desktop)), 1)
        self.inner.kill()
        self.assertTrue(wait_until(lambda: not servers(self.desktop)), "our server outlived its compositor")

    def test_the_keeper_ends_with_the_compositor(self):
        sockets = set(glob.glob(os.path.join(self.desktop.runtime_dir, "sway-ipc.*.sock"))) - {self.desktop.swaysock}
        self.assertEqual(len(sockets), 1, sockets)
        window = SwayListWindow(self.desktop, self.inner.env(), sockets.pop())
        self.addCleanup(window.stop)
        window.start(b"first", b"second")
        window.double_click_row(window.row_centres(2)[1])
        self.assertEqual(paste_once_it_is(self.desktop, b"second", env=self.inner.env()), b"second")
        self.assertEqual(window.close(), 0)
        self.assertEqual(paste(self.desktop, env=self.inner.env()), b"second")
        self.assertEqual(len(self.desktop.processes(WL_KEEPER_NAME)), 1)
        self.inner.kill()
        self.assertTrue(wait_until(lambda: not servers(self.desktop)), "the keeper outlived its compositor")
