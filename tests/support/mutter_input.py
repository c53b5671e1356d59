"""Input for a headless mutter, through its RemoteDesktop D-Bus interface.

Run inside the session (Mutter.start() does it): opens a RemoteDesktop
session, presses and releases one key, which makes mutter give the seat a
keyboard (wl-copy and wl-paste need one: mutter has no data-control
protocol), prints "ok", then takes one command a line and answers "ok" or
"error: ...":

    key CODE          press and release an evdev key code
    press CODE / release CODE
    motion DX DY      relative pointer motion
    button CODE 0|1   an evdev button (272 is the left one) released or pressed

Before mutter has registered the interface it prints "retry: ..." and ends.
The session lives as long as this process.
"""

import sys

import dbus

SERVICE = "org.gnome.Mutter.RemoteDesktop"
PATH = "/org/gnome/Mutter/RemoteDesktop"
KEY_LEFTSHIFT = 42


def main():
    try:
        bus = dbus.SessionBus()
        desktop = dbus.Interface(bus.get_object(SERVICE, PATH), SERVICE)
        session_path = desktop.CreateSession()
    except dbus.exceptions.DBusException as error:
        print("retry:", error.get_dbus_message(), flush=True)
        return
    session = dbus.Interface(bus.get_object(SERVICE, session_path), SERVICE + ".Session")
    session.Start()
    session.NotifyKeyboardKeycode(dbus.UInt32(KEY_LEFTSHIFT), True)
    session.NotifyKeyboardKeycode(dbus.UInt32(KEY_LEFTSHIFT), False)
    print("ok", flush=True)
    for line in sys.stdin:
        words = line.split()
        try:
            if words[0] == "key":
                session.NotifyKeyboardKeycode(dbus.UInt32(int(words[1])), True)
                session.NotifyKeyboardKeycode(dbus.UInt32(int(words[1])), False)
            elif words[0] in ("press", "release"):
                session.NotifyKeyboardKeycode(dbus.UInt32(int(words[1])), words[0] == "press")
            elif words[0] == "motion":
                session.NotifyPointerMotionRelative(float(words[1]), float(words[2]))
            elif words[0] == "button":
                session.NotifyPointerButton(dbus.Int32(int(words[1])), words[2] == "1")
            else:
                raise ValueError(f"unknown command {words[0]}")
        except (IndexError, ValueError, dbus.exceptions.DBusException) as error:
            print("error:", error, flush=True)
            continue
        print("ok", flush=True)


if __name__ == "__main__":
    main()
