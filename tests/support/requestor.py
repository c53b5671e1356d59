"""A scripted X client, for the requests that xclip and xsel never make.

It asks for conversions the way ICCCM allows (MULTIPLE, no property, an old
time, INCR it never finishes) and plays a clipboard manager. Every wait is
bounded.
"""

import select
import time

from Xlib import X, display
from Xlib.protocol import event as xevent

from support.xsession import PROMPT


class Requestor:
    def __init__(self, display_name):
        self.d = display.Display(display_name)
        self.window = self.d.screen().root.create_window(
            0, 0, 1, 1, 0, X.CopyFromParent, event_mask=X.PropertyChangeMask)
        self.d.flush()

    def close(self):
        try:
            self.d.close()
        except Exception:  # the server may be gone already; nothing to release then
            pass

    def atom(self, name):
        return self.d.intern_atom(name)

    def name(self, atom):
        return self.d.get_atom_name(atom) if atom else None

    def next_event(self, wanted, timeout=PROMPT):
        """The next event of type `wanted`, others dropped; raises on time-out."""
        # One clock reading a round, taken before the events are read: an
        # event that came in by the deadline is always read.
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            while self.d.pending_events():
                received = self.d.next_event()
                if received.type == wanted:
                    return received
            if left <= 0:
                raise TimeoutError(f"no event of type {wanted}")
            select.select([self.d], [], [], left)

    def request(self, target, prop, when=X.CurrentTime, selection="CLIPBOARD"):
        """Converts the selection; returns the SelectionNotify."""
        self.window.convert_selection(self.atom(selection), self.atom(target) if isinstance(target, str) else target,
                                      prop, when)
        self.d.flush()
        return self.next_event(X.SelectionNotify)

    def read(self, prop, delete=False):
        """(type name, format, value) of our window's property, or None."""
        reply = self.window.get_full_property(prop, X.AnyPropertyType)
        if delete:
            self.window.delete_property(prop)
            self.d.flush()
        if reply is None:
            return None
        return self.name(reply.property_type), reply.format, reply.value

    def receive(self, target, prop_name="DULMO_TEST"):
        """The data of `target` as a reader would take it, INCR included; None if refused."""
        prop = self.atom(prop_name)
        notify = self.request(target, prop)
        if notify.property == X.NONE:
            return None
        return self.take(prop)

    def take(self, prop):
        kind, _, value = self.read(prop, delete=True)
        if kind != "INCR":
            return bytes(value) if isinstance(value, (bytes, str)) else value
        data = b""
        while True:
            notify = self.next_event(X.PropertyNotify)
            if notify.atom != prop or notify.state != X.PropertyNewValue:
                continue
            _, _, piece = self.read(prop, delete=True)
            if not piece:
                return data
            data += piece

    def set_atoms(self, prop, atoms, kind="ATOM_PAIR", fmt=32):
        self.window.change_property(prop, self.atom(kind), fmt, atoms)
        self.d.flush()

    def own(self, selection):
        self.window.set_selection_owner(self.atom(selection), X.CurrentTime)
        self.d.flush()
        return self.owner(selection) == self.window.id

    def owner(self, selection):
        """The id of the selection's owner window, X.NONE for none."""
        owner = self.d.get_selection_owner(self.atom(selection))
        return getattr(owner, "id", owner)

    def ask_window(self, owner, target, prop):
        """A SelectionRequest sent straight to `owner`, whether it owns CLIPBOARD or not."""
        request = xevent.SelectionRequest(time=X.CurrentTime, owner=owner, requestor=self.window,
                                          selection=self.atom("CLIPBOARD"), target=self.atom(target), property=prop)
        self.d.create_resource_object("window", owner).send_event(request)
        self.d.flush()
        return self.next_event(X.SelectionNotify)

    def notify(self, request, prop):
        """Answers a SelectionRequest with `prop` (X.NONE: refused)."""
        requestor = self.d.create_resource_object("window", request.requestor)
        requestor.send_event(xevent.SelectionNotify(time=request.time, requestor=request.requestor,
                                                     selection=request.selection, target=request.target,
                                                     property=prop))
        self.d.flush()
