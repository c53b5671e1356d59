"""Without data-control and without Xwayland (mutter with --no-x11): the
one-shot window sets the selection with the serial of its keyboard focus,
and once our process has gone, what mutter keeps of it is what stays."""

import os
import signal

from support.compositors import CompositorTestCase, Mutter
from support.xsession import wait_until
from wayland.session import paste, paste_types, run_dulmo, servers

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
