"""The plain window of the one-shot runs, as a window manager sees it."""

import subprocess

from Xlib import X, Xatom

from support.requestor import Requestor
from support.window_watch import WindowWatch
from support.xsession import DULMO, PROMPT, XTestCase, wait_until

SCREEN = (1280, 1024)
OUTER = (529, 411)


class PlainWindow(XTestCase):
    """The test plays the window manager: it intercepts the window's MapRequest."""

    def setUp(self):
        super().setUp()
        self.wm = Requestor(self.x.display)
        self.addCleanup(self.wm.close)
        self.wm.d.screen().root.change_attributes(event_mask=X.SubstructureRedirectMask)
        self.wm.d.sync()

    def test_caption_size_centre_and_colour_until_the_first_paint(self):
        for arguments in (["one"], []):
            with self.subTest(arguments):
                run = subprocess.Popen([DULMO, *arguments], env=self.x.env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                request = self.wm.next_event(X.MapRequest)
                window = request.window
                self.assertEqual(window.get_wm_name(), "Dulmo")
                net_name = window.get_full_property(self.wm.atom("_NET_WM_NAME"), self.wm.atom("UTF8_STRING"))
                self.assertEqual(net_name.value, b"Dulmo")
                geometry = window.get_geometry()
                centre = ((SCREEN[0] - OUTER[0]) // 2, (SCREEN[1] - OUTER[1]) // 2)
                self.assertEqual((geometry.width, geometry.height), OUTER)
                self.assertEqual((geometry.x, geometry.y), centre)
                hints = window.get_full_property(Xatom.WM_NORMAL_HINTS, Xatom.WM_SIZE_HINTS).value
                self.assertTrue(hints[0] & 1, "USPosition")  # the WM keeps our centred position
                self.assertEqual((hints[1], hints[2]), centre)
                self.assertEqual(self.background_after_mapping(window), (0xF0, 0xF0, 0xF0))
                out, err = run.communicate(timeout=PROMPT)
                self.assertEqual((run.returncode, err), (0, b""))

    def background_after_mapping(self, window):
        # Mapped under a server grab, the window holds its background before
        # dulmo can react to the Expose and close it.
        self.wm.d.grab_server()
        window.map()
        image = window.get_image(0, 0, 1, 1, X.ZPixmap, 0xFFFFFFFF)
        self.wm.d.ungrab_server()
        self.wm.d.flush()
        blue, green, red = image.data[0], image.data[1], image.data[2]
        return red, green, blue

    def test_the_run_ends_at_the_take_and_its_window_waits_for_its_paint(self):
        # The run the caller waits for ends once the text is owned; the
        # window stays, unmapped, until the window manager maps it, and
        # closes at its first paint. The text is served all along.
        run = subprocess.Popen([DULMO, "while open"], env=self.x.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        request = self.wm.next_event(X.MapRequest)
        self.assertEqual(run.wait(timeout=PROMPT), 0)
        self.assertEqual(run.stderr.read(), b"")
        self.assertEqual(self.clipboard(), b"while open")
        window = request.window
        window.change_attributes(event_mask=X.StructureNotifyMask)
        self.assertEqual(window.get_wm_name(), "Dulmo")
        window.map()
        self.wm.d.flush()
        self.assertEqual(self.wm.next_event(X.DestroyNotify).window, window)
        self.assertEqual(self.clipboard(), b"while open")
        self.assertEqual(len(self.x.keepers()), 1)

    def test_once_another_client_takes_the_clipboard_the_run_stops_serving_and_keeps_nothing(self):
        run = subprocess.Popen([DULMO, "superseded"], env=self.x.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        request = self.wm.next_event(X.MapRequest)
        owner = self.wm.owner("CLIPBOARD")
        prop = self.wm.atom("P")
        self.assertEqual(self.wm.ask_window(owner, "UTF8_STRING", prop).property, prop)
        self.offer(b"newer")
        self.assertEqual(self.wm.ask_window(owner, "UTF8_STRING", prop).property, X.NONE)
        request.window.map()
        self.wm.d.flush()
        out, err = run.communicate(timeout=PROMPT)
        self.assertEqual((run.returncode, err), (0, b""))
        # The window still flashes; then nothing of the run stays.
        self.assertTrue(self.x.wait_for_no_keeper())
        self.assertEqual(self.clipboard(), b"newer")

    def test_a_server_that_goes_away_before_the_paint_ends_what_the_run_left(self):
        # The run has ended, with its text owned; the server's end ends its
        # serving child, which was waiting for the window's paint.
        run = subprocess.Popen([DULMO, "lost"], env=self.x.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.wm.next_event(X.MapRequest)
        out, err = run.communicate(timeout=PROMPT)
        self.assertEqual((run.returncode, err), (0, b""))
        self.assertEqual(len(self.x.keepers()), 1)
        self.x.kill()
        self.assertTrue(self.x.wait_for_no_keeper())

    def test_a_run_without_text_leaves_its_window_to_a_child_that_ends_with_it(self):
        run = subprocess.Popen([DULMO], env=self.x.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
        request = self.wm.next_event(X.MapRequest)
        out, err = run.communicate(timeout=PROMPT)
        self.assertEqual((run.returncode, out, err), (0, b"", b""))
        # It keeps nothing, and goes by the program's name.
        self.assertEqual(self.x.keepers(), [])
        self.assertEqual(len(self.x.processes("dulmo")), 1)
        window = request.window
        window.change_attributes(event_mask=X.StructureNotifyMask)
        window.map()
        self.wm.d.flush()
        self.assertEqual(self.wm.next_event(X.DestroyNotify).window, window)
        self.assertTrue(wait_until(lambda: not self.x.processes("dulmo")))


class UnderOpenbox(XTestCase):
    def test_one_shot_runs_end_under_a_real_window_manager(self):
        self.start_openbox()
        for arguments, expected in ((["under openbox"], b"under openbox"), ([], b"under openbox")):
            with self.subTest(arguments):
                result = self.run_dulmo(*arguments)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertEqual(self.clipboard(), expected)

    def test_every_run_flashes_its_window_under_a_real_window_manager(self):
        # Seen from outside: the window made on the root with its caption,
        # framed and mapped by openbox, exposed, and only then closed by its
        # own client (the paint handler closes it), in every run, with and
        # without a text, however soon the run itself has returned.
        self.start_openbox()
        runs = [["flash 1"], [], ["flash 2"], [], ["flash 3"], []]
        with WindowWatch(self.x.display) as watch:
            for arguments in runs:
                result = self.run_dulmo(*arguments)
                self.assertEqual((result.returncode, result.stderr), (0, b""), arguments)
            flashes = watch.wait_for_closed(len(runs))
        self.assertEqual(len(flashes), len(runs), flashes)
        for arguments, flash in zip(runs, flashes):
            with self.subTest(arguments=arguments):
                self.assertEqual(flash.caption, b"Dulmo")
                self.assertTrue(flash.shown_in_order(), flash)
        self.assertEqual(self.clipboard(), b"flash 3")
