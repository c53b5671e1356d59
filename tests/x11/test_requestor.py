"""ICCCM requests that peers never make, and faults, against dulmo's clipboard owner."""

import subprocess
import threading
import time

from Xlib import X
from Xlib.protocol import event as xevent

from support.requestor import Requestor
from support.xsession import DULMO, LARGEST_ARGUMENT, PROMPT, SMALL_REQUEST_PROPERTY_LIMIT, XTestCase


def printable(size):
    """`size` bytes that cycle through printable ASCII. Made by repetition, not
    byte by byte: ctest imports this module each time it lists the tests."""
    cycle = bytes(range(33, 127))
    return (cycle * (size // len(cycle) + 1))[:size]


LARGE = printable(LARGEST_ARGUMENT)
BEYOND_A_REQUEST = printable(SMALL_REQUEST_PROPERTY_LIMIT + 40_000)
# How long the owner waits for a requestor to take the next INCR piece.
STALL_LIMIT = 5
SERVED = {"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "UTF8_STRING", "text/plain;charset=utf-8", "TEXT"}


class RequestorTestCase(XTestCase):
    def setUp(self):
        super().setUp()
        self.r = Requestor(self.x.display)
        self.addCleanup(self.r.close)

    def ownership_time(self):
        return self.r.receive("TIMESTAMP")[0]

    def vanish_mid_request(self):
        """Requestors that ask and are gone before the answer arrives."""
        for _ in range(5):
            gone = Requestor(self.x.display)
            for target in ("UTF8_STRING", "TARGETS", "TIMESTAMP"):
                gone.window.convert_selection(gone.atom("CLIPBOARD"), gone.atom(target), gone.atom("P"),
                                              X.CurrentTime)
            gone.window.destroy()
            gone.close()

    def assert_still_serves(self, text):
        self.assertEqual(self.clipboard(), text)
        # One keeper serves; one it replaced may still be on its way out.
        deadline = time.monotonic() + PROMPT
        while len(self.x.keepers()) > 1 and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(len(self.x.keepers()), 1)


class Conformance(RequestorTestCase):
    def test_targets_lists_exactly_what_is_served(self):
        for text, latin1 in (("日本".encode(), False), (b"ascii", True)):
            with self.subTest(text):
                self.copy(text)
                self.r.request("TARGETS", self.r.atom("P"))
                kind, fmt, atoms = self.r.read(self.r.atom("P"), delete=True)
                self.assertEqual((kind, fmt), ("ATOM", 32))
                names = [self.r.name(a) for a in atoms]
                self.assertEqual(len(names), len(set(names)))
                self.assertEqual(set(names), SERVED | ({"STRING", "text/plain"} if latin1 else set()))
                for name in names:
                    if name != "MULTIPLE":
                        self.assertIsNotNone(self.r.receive(name), name)

    def test_timestamp_is_an_integer_of_the_ownership_time(self):
        self.copy(b"x")
        prop = self.r.atom("P")
        self.r.request("TIMESTAMP", prop)
        kind, fmt, value = self.r.read(prop)
        self.assertEqual((kind, fmt, len(value)), ("INTEGER", 32, 1))
        self.assertNotEqual(value[0], X.CurrentTime)

    def test_multiple_converts_each_pair_and_marks_the_failed_ones(self):
        self.copy("日本".encode())
        a = self.r.atom
        props = [a(f"P{i}") for i in range(6)]
        pairs = [a("UTF8_STRING"), props[0], a("STRING"), props[1], a("image/png"), props[2],
                 a("TIMESTAMP"), props[3], a("MULTIPLE"), props[4], a("TEXT"), X.NONE]
        request_prop = a("PAIRS")
        self.r.set_atoms(request_prop, pairs)
        notify = self.r.request("MULTIPLE", request_prop)
        self.assertEqual(notify.property, request_prop)
        # The failed pairs (no Latin-1 form, not served, nested, no property)
        # have None for their property, where the requestors of GTK and Tk
        # look; their targets stay.
        expected = list(pairs)
        for failed in (3, 5, 9, 11):
            expected[failed] = X.NONE
        kind, fmt, value = self.r.read(request_prop)
        self.assertEqual((kind, fmt, list(value)), ("ATOM_PAIR", 32, expected))
        self.assertEqual(self.r.read(props[0])[2], "日本".encode())
        self.assertEqual(self.r.read(props[3])[0], "INTEGER")
        self.assertIsNone(self.r.read(props[1]))
        # Exactly one SelectionNotify: the next one answers the next request.
        self.assertEqual(self.r.request("TARGETS", a("P")).target, a("TARGETS"))

    def test_a_text_that_fits_in_one_request_goes_whole(self):
        # Every INCR piece costs the reader a round trip: what fits goes at once.
        self.copy(LARGE)
        self.r.request("UTF8_STRING", self.r.atom("WHOLE"))
        self.assertEqual(self.r.read(self.r.atom("WHOLE")), ("UTF8_STRING", 8, LARGE))

    def test_texts_around_the_core_request_length_go_whole_and_exact(self):
        # Up to 65,535 four-byte units a request states its length in 16 bits;
        # beyond, BIG-REQUESTS' 32-bit form. Each size pads differently.
        core_limit = 65535 * 4 - 24
        for size in (core_limit - 1, core_limit, core_limit + 1, core_limit + 2, core_limit + 3, core_limit + 4):
            with self.subTest(size=size):
                text = bytes(33 + (i * 7) % 94 for i in range(size))
                self.keep(text)
                prop = self.r.atom("SIZED")
                self.r.request("UTF8_STRING", prop)
                self.assertEqual(self.r.read(prop, delete=True), ("UTF8_STRING", 8, text))
                self.assertEqual(self.clipboard(), text)
                self.assertEqual(self.clipboard_by_xsel(), text)
                self.assertIn("UTF8_STRING", self.targets())

    def test_a_request_without_property_gets_the_target_as_property(self):
        self.copy(b"obsolete requestor")
        notify = self.r.request("UTF8_STRING", X.NONE)
        self.assertEqual(notify.property, self.r.atom("UTF8_STRING"))
        self.assertEqual(self.r.read(notify.property)[2], b"obsolete requestor")

    def test_a_request_from_before_the_ownership_is_refused(self):
        self.copy(b"timed")
        owned_at = self.ownership_time()
        prop = self.r.atom("P")
        cases = [(owned_at - 1, X.NONE), (owned_at - 100000, X.NONE), (owned_at, prop), (owned_at + 5, prop),
                 (X.CurrentTime, prop)]
        for when, answered in cases:
            with self.subTest(when=when):
                self.assertEqual(self.r.request("UTF8_STRING", prop, when=when).property, answered)

    def test_an_answer_carries_nothing_but_the_answer(self):
        # SelectionNotify is 32 bytes on the wire; the 8 after its fields are
        # unused and must be zero, not bytes of the owner's memory.
        self.copy(b"padded")
        a = self.r.atom
        self.r.set_atoms(a("PAIRS"), [a("UTF8_STRING"), a("ONE"), a("image/png"), a("TWO")])
        for target, prop in (("UTF8_STRING", a("P")), ("TARGETS", a("P")), ("TIMESTAMP", a("P")),
                             ("image/png", a("P")), ("MULTIPLE", a("PAIRS"))):
            with self.subTest(target):
                notify = self.r.request(target, prop)
                self.assertEqual(bytes(notify._binary[24:32]), bytes(8))

    def test_multiple_of_every_text_target_is_served_whole(self):
        # The bound on what one request may cost leaves a real request alone:
        # each target once, the largest text a run can be given.
        self.copy(LARGE)
        a = self.r.atom
        names = ["TARGETS", "TIMESTAMP", "UTF8_STRING", "TEXT", "text/plain;charset=utf-8", "STRING", "text/plain",
                 "SAVE_TARGETS"]
        pairs = [atom for index, name in enumerate(names) for atom in (a(name), a(f"P{index}"))]
        self.r.set_atoms(a("PAIRS"), pairs)
        self.assertEqual(self.r.request("MULTIPLE", a("PAIRS")).property, a("PAIRS"))
        # Nothing failed: the list is as the requestor wrote it.
        self.assertEqual(list(self.r.read(a("PAIRS"))[2]), pairs)
        for index, name in enumerate(names[2:7], start=2):
            with self.subTest(name):
                self.assertEqual(self.r.take(a(f"P{index}")), LARGE)

    def test_requests_for_other_targets_are_refused(self):
        self.copy(b"text")
        for target in ("image/png", "text/html", "PIXMAP", "DELETE"):
            with self.subTest(target):
                self.assertIsNone(self.r.receive(target))


class Faults(RequestorTestCase):
    def test_malformed_multiple_requests_are_refused(self):
        self.copy(b"robust")
        a = self.r.atom
        prop = a("PAIRS")
        cases = {
            "odd length": dict(atoms=[a("UTF8_STRING"), a("P1"), a("TEXT")]),
            "wrong type": dict(atoms=[a("UTF8_STRING"), a("P1")], kind="INTEGER"),
            "wrong format": dict(atoms=b"\x01\x02\x03\x04\x05\x06\x07\x08", fmt=8),
            "absurd size": dict(atoms=[a("UTF8_STRING"), a("P1")] * 30_000),
            "no list at all": None,
        }
        for name, contents in cases.items():
            with self.subTest(name):
                self.r.window.delete_property(prop)
                if contents is not None:
                    self.r.set_atoms(prop, **contents)
                self.assertEqual(self.r.request("MULTIPLE", prop).property, X.NONE)
        self.assertEqual(self.r.request("MULTIPLE", X.NONE).property, X.NONE)
        self.assert_still_serves(b"robust")

    def test_multiple_naming_one_large_target_many_times_is_bounded(self):
        # 200 copies of the largest text for one request, asked again and
        # again, would take the owner from every other reader.
        self.copy(LARGE)
        a = self.r.atom
        props = [a(f"COPY{index}") for index in range(200)]
        pairs = [atom for prop in props for atom in (a("UTF8_STRING"), prop)]
        self.r.set_atoms(a("PAIRS"), pairs)
        self.assertEqual(self.r.request("MULTIPLE", a("PAIRS")).property, a("PAIRS"))
        answered = list(self.r.read(a("PAIRS"))[2])
        served = [prop for prop in props if self.r.read(prop) is not None]
        # As many as one of each text target would write, and each pair that
        # went beyond marked failed.
        self.assertTrue(1 <= len(served) <= 5, len(served))
        self.assertEqual(served, props[:len(served)])
        for index, prop in enumerate(props):
            with self.subTest(index):
                self.assertEqual(answered[2 * index], a("UTF8_STRING"))
                self.assertEqual(answered[2 * index + 1], prop if prop in served else X.NONE)
                if prop in served:
                    self.assertEqual(self.r.read(prop, delete=True)[2], LARGE)
        # The next request is served in full again.
        self.assertEqual(self.r.receive("UTF8_STRING"), LARGE)
        self.assert_still_serves(LARGE)

    def test_a_selection_clear_sent_by_a_client_is_not_believed(self):
        # Only the server reports a loss; a forged one would make the owner
        # stop serving and, at the end, keep nothing.
        self.copy(b"still ours")
        owner_id = self.r.owner("CLIPBOARD")
        owner = self.r.d.create_resource_object("window", owner_id)
        owner.send_event(xevent.SelectionClear(time=X.CurrentTime, window=owner_id,
                                               atom=self.r.atom("CLIPBOARD")))
        self.r.d.flush()
        self.assert_still_serves(b"still ours")

    def test_a_requestor_that_vanishes_is_ignored(self):
        for text in (b"small", LARGE):
            with self.subTest(len(text)):
                self.copy(text)
                self.vanish_mid_request()
                self.assert_still_serves(text)


class HandOver(RequestorTestCase):
    def test_requests_made_while_runs_hand_over_are_all_answered(self):
        # One-argument runs one after the other, each handing the clipboard to
        # a new keeper while a requestor asks again and again: whoever owns
        # CLIPBOARD at a request, dulmo or a keeper on its way out, must
        # answer it before it goes.
        stop = threading.Event()
        unanswered = []

        def ask_until_stopped():
            asker = Requestor(self.x.display)
            try:
                while not stop.is_set():
                    if asker.owner("CLIPBOARD") == X.NONE:
                        continue
                    try:
                        asker.request("UTF8_STRING", asker.atom("ASKED"))
                    except TimeoutError:
                        unanswered.append(asker.owner("CLIPBOARD"))
            finally:
                asker.close()

        self.copy(b"run 0")
        asker = threading.Thread(target=ask_until_stopped)
        asker.start()
        try:
            for run in range(1, 150):
                self.copy(b"run %d" % run)
        finally:
            stop.set()
            asker.join()
        self.assertEqual(unanswered, [])
        self.assert_still_serves(b"run 149")


class Incr(RequestorTestCase):
    """Texts larger than one request, on a server that takes requests of about
    4 MiB at most; the keeper is fed them directly, since no argument is that long.
    xsel reads no more than 4,000,000 bytes of one property, so xclip reads here."""

    SMALL_REQUESTS = True

    def test_incr_starts_just_above_the_largest_request(self):
        cases = {"fills a request": (SMALL_REQUEST_PROPERTY_LIMIT, "UTF8_STRING"),
                 "one byte more": (SMALL_REQUEST_PROPERTY_LIMIT + 1, "INCR")}
        for name, (size, kind) in cases.items():
            with self.subTest(name):
                text = bytes(33 + i % 94 for i in range(size))
                self.keep(text)
                prop = self.r.atom("SIZED")
                self.r.request("UTF8_STRING", prop)
                self.assertEqual(self.r.read(prop)[0], kind)
                self.assertEqual(self.r.take(prop), text)
                self.assertEqual(self.clipboard(), text)

    def test_multiple_with_a_large_text_goes_by_incr_in_its_property(self):
        self.keep(BEYOND_A_REQUEST)
        a = self.r.atom
        self.r.set_atoms(a("PAIRS"), [a("UTF8_STRING"), a("BIG")])
        notify = self.r.request("MULTIPLE", a("PAIRS"))
        self.assertEqual(notify.property, a("PAIRS"))
        self.assertEqual(self.r.take(a("BIG")), BEYOND_A_REQUEST)

    def test_a_requestor_that_vanishes_mid_transfer_is_ignored(self):
        self.keep(BEYOND_A_REQUEST)
        self.vanish_mid_request()
        self.assert_still_serves(BEYOND_A_REQUEST)

    def test_a_stuck_incr_requestor_stalls_no_one(self):
        self.keep(BEYOND_A_REQUEST)
        stuck = Requestor(self.x.display)
        self.addCleanup(stuck.close)
        # Selecting nothing itself, its window's event masks are the owner's alone.
        stuck.window.change_attributes(event_mask=0)
        prop = stuck.atom("STUCK")
        stuck.request("UTF8_STRING", prop)
        # It got the INCR announcement and never deletes it.
        self.assertEqual(stuck.read(prop)[0], "INCR")
        self.assertTrue(self.watched_by_owner(stuck))
        self.assertEqual(self.clipboard(), BEYOND_A_REQUEST)
        self.assertEqual(self.r.receive("UTF8_STRING"), BEYOND_A_REQUEST)
        # Once the stall limit has passed, the owner has dropped the transfer
        # and no longer watches the window.
        deadline = time.monotonic() + STALL_LIMIT + PROMPT
        while self.watched_by_owner(stuck) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertFalse(self.watched_by_owner(stuck))
        self.assert_still_serves(BEYOND_A_REQUEST)

    @staticmethod
    def watched_by_owner(requestor):
        return bool(requestor.window.get_attributes().all_event_masks & X.PropertyChangeMask)

    def test_a_request_naming_the_owners_own_window_changes_nothing_there(self):
        # Any client may send a SelectionRequest whose requestor is the
        # owner's own window. Served, it would start an INCR transfer that
        # never progresses and, once given up, clear the owner's event mask
        # on its window: it could never fetch a timestamp to take CLIPBOARD
        # again.
        self.keep(BEYOND_A_REQUEST)
        owner_id = self.r.owner("CLIPBOARD")
        owner = self.r.d.create_resource_object("window", owner_id)
        prop = self.r.atom("P")
        owner.send_event(xevent.SelectionRequest(time=X.CurrentTime, owner=owner_id, requestor=owner_id,
                                                 selection=self.r.atom("CLIPBOARD"),
                                                 target=self.r.atom("UTF8_STRING"), property=prop))
        self.r.d.flush()
        self.assert_still_serves(BEYOND_A_REQUEST)
        self.assertIsNone(owner.get_full_property(prop, X.AnyPropertyType))
        # Past the time a stalled transfer is given up.
        time.sleep(STALL_LIMIT + 1)
        self.assertTrue(owner.get_attributes().all_event_masks & X.PropertyChangeMask)
        self.assert_still_serves(BEYOND_A_REQUEST)


class ManagerProtocol(RequestorTestCase):
    """The hand-off at exit, against a scripted clipboard manager."""

    def run_against_manager(self, text, answer):
        self.assertTrue(self.r.own("CLIPBOARD_MANAGER"))
        run = subprocess.Popen([DULMO, text], env=self.x.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
        request = self.r.next_event(X.SelectionRequest)
        self.assertEqual((self.r.name(request.selection), self.r.name(request.target)),
                         ("CLIPBOARD_MANAGER", "SAVE_TARGETS"))
        # The manager is asked once the run has ended, by what serves on
        # after it: the run's status never waits for the manager's answer.
        out, err = run.communicate(timeout=PROMPT)
        self.assertEqual((run.returncode, err), (0, b""))
        return answer(request)

    def test_manager_that_saves_gets_the_exact_text_and_no_keeper_starts(self):
        for text in (b"to the manager", LARGE):
            with self.subTest(len(text)):
                def save(request):
                    targets = [self.r.name(t) for t in self.r.receive("TARGETS")]
                    self.assertIn("SAVE_TARGETS", targets)
                    data = self.r.receive("UTF8_STRING")
                    self.r.notify(request, request.property)
                    return data
                self.assertEqual(self.run_against_manager(text, save), text)
                self.assertTrue(self.x.wait_for_no_keeper(), self.x.keepers())

    def test_manager_that_refuses_or_never_answers_leaves_it_to_the_keeper(self):
        answers = {"refuses": lambda request: self.r.notify(request, X.NONE),
                   "never answers": lambda request: None}
        for name, answer in answers.items():
            with self.subTest(name):
                self.run_against_manager(b"kept anyway", answer)
                self.assertEqual(self.clipboard(), b"kept anyway")
                self.assertEqual(len(self.x.keepers()), 1)
