"""A watcher of the windows that clients make on the root window (their
top-level windows), from outside them.

An Expose goes only to the client that asked for it on that window, and a
window manager's frame hides the window's own mapping from the root; so the
watcher records the server's traffic itself (the RECORD extension, as xmacro
and xdotool's recorders do): for every client that connects once it runs,
the requests that make, name, map and destroy a window, and the Expose and
MapNotify events the server delivers to the client. Nothing is missed
however late the watcher's own process gets to run, as the server keeps
what it records until the watcher reads it.

    with WindowWatch(display_name) as watch:
        ... start clients ...
        flashes = watch.wait_for_closed(count)
"""

import struct
import threading

from Xlib import display
from Xlib.ext import record

from support.xsession import PROMPT

# Core request opcodes and event codes of the protocol.
CREATE_WINDOW, DESTROY_WINDOW, MAP_WINDOW, CHANGE_PROPERTY = 1, 4, 8, 18
EXPOSE, MAP_NOTIFY = 12, 19


class Flash:
    """One top-level window of one client, as the server saw it: what
    happened to it, in the order it happened, and its caption."""

    def __init__(self, client, window):
        self.client, self.window = client, window
        self.steps = []
        self.caption = None

    def note(self, step):
        self.steps.append(step)

    @property
    def closed(self):
        return "destroyed" in self.steps or "client gone" in self.steps

    def shown_in_order(self):
        """True when the window's map was asked for, then it was mapped, then
        exposed (the last Expose of a series), then destroyed by its own
        client, and nothing of it came after."""
        order = ["map requested", "mapped", "exposed", "destroyed"]
        if any(step not in self.steps for step in order) or self.steps[-1] != "destroyed":
            return False
        firsts = [self.steps.index(step) for step in order]
        return firsts == sorted(firsts)

    def __repr__(self):
        return f"Flash(client={self.client:#x}, window={self.window:#x}, caption={self.caption!r}, steps={self.steps})"


class WindowWatch:
    def __init__(self, display_name):
        self._control = display.Display(display_name)
        self._data = display.Display(display_name)
        self._root = self._control.screen().root.id
        self._wm_name = self._control.intern_atom("WM_NAME")
        self._lock = threading.Condition()
        # Every top-level window in the order made, and those of the clients
        # still connected by (client, window): a client's resource ids are
        # given to another once it has gone.
        self._flashes = []
        self._live = {}
        self._started = False
        self._context = self._control.record_create_context(
            0, [record.FutureClients],
            [{
                "core_requests": (CREATE_WINDOW, CHANGE_PROPERTY),
                "core_replies": (0, 0),
                "ext_requests": (0, 0, 0, 0),
                "ext_replies": (0, 0, 0, 0),
                "delivered_events": (EXPOSE, MAP_NOTIFY),
                "device_events": (0, 0),
                "errors": (0, 0),
                "client_started": False,
                "client_died": True,
            }])
        # The context must exist on the server before the other connection
        # enables it.
        self._control.sync()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self):
        self._thread.start()
        with self._lock:
            if not self._lock.wait_for(lambda: self._started, PROMPT):
                raise TimeoutError("the RECORD context did not start")
        return self

    def __exit__(self, *exc):
        self._control.record_disable_context(self._context)
        self._control.sync()
        self._thread.join(PROMPT)
        self._control.record_free_context(self._context)
        self._control.close()
        self._data.close()

    def _shown(self):
        """The windows meant to be seen: named or mapped (a client's hidden
        windows are neither)."""
        return [f for f in self._flashes if f.caption or "map requested" in f.steps]

    def wait_for_closed(self, count, within=PROMPT):
        """The first `count` windows meant to be seen, in the order they were
        made, once each of them is closed (or the time is up: then as they
        are, perhaps fewer)."""
        def done():
            shown = self._shown()
            return len(shown) >= count and all(f.closed for f in shown[:count])
        with self._lock:
            self._lock.wait_for(done, within)
            return self._shown()[:count]

    def _run(self):
        self._data.record_enable_context(self._context, self._receive)

    def _receive(self, reply):
        with self._lock:
            if reply.category == record.StartOfData:
                self._started = True
            elif reply.category == record.FromClient:
                self._requests(reply.id_base, bytes(reply.data))
            elif reply.category == record.FromServer:
                self._events(reply.id_base, bytes(reply.data))
            elif reply.category == record.ClientDied:
                for key in [key for key in self._live if key[0] == reply.id_base]:
                    flash = self._live.pop(key)
                    if not flash.closed:
                        flash.note("client gone")
            self._lock.notify_all()

    def _flash(self, client, window):
        return self._live.get((client, window))

    def _requests(self, client, data):
        """A record's data holds one or more requests, each as long as its
        length field says (in four-byte units; 0 for an extended length)."""
        offset = 0
        while offset + 4 <= len(data):
            (units,) = struct.unpack_from("=H", data, offset + 2)
            if units == 0:
                (units,) = struct.unpack_from("=I", data, offset + 4)
            self._request(client, data[offset:offset + units * 4])
            offset += max(units, 1) * 4

    def _request(self, client, data):
        opcode = data[0]
        if opcode == CREATE_WINDOW:
            window, parent = struct.unpack_from("=II", data, 4)
            if parent == self._root:
                flash = self._live[client, window] = Flash(client, window)
                self._flashes.append(flash)
        elif opcode in (DESTROY_WINDOW, MAP_WINDOW):
            (window,) = struct.unpack_from("=I", data, 4)
            flash = self._flash(client, window)
            if flash:
                flash.note("destroyed" if opcode == DESTROY_WINDOW else "map requested")
        elif opcode == CHANGE_PROPERTY:
            window, prop = struct.unpack_from("=II", data, 4)
            (units,) = struct.unpack_from("=I", data, 20)
            flash = self._flash(client, window)
            if flash and prop == self._wm_name and data[16] == 8:
                flash.caption = bytes(data[24:24 + units])

    def _events(self, client, data):
        for offset in range(0, len(data) - 31, 32):
            code = data[offset] & 0x7F
            if code == EXPOSE:
                (window,) = struct.unpack_from("=I", data, offset + 4)
                (count,) = struct.unpack_from("=H", data, offset + 16)
                flash = self._flash(client, window)
                if flash and count == 0:
                    flash.note("exposed")
            elif code == MAP_NOTIFY:
                (window,) = struct.unpack_from("=I", data, offset + 8)
                flash = self._flash(client, window)
                if flash:
                    flash.note("mapped")
