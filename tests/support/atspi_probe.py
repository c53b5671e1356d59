"""Reads the accessibility tree of the running dulmo through AT-SPI, as a
screen reader does, and prints it as JSON: each window of the application
with its role, name, action names and children (down to the list's
entries). With `activate ROW`, first runs the default action (the first)
of the list's entry ROW.

    DBUS_SESSION_BUS_ADDRESS=... python3 atspi_probe.py [activate ROW]

Prints null while no application named dulmo is on the bus.

A popup menu is not among an application's children: a screen reader
hears of it as it shows. With `popup`, prints "listening" once it hears,
then the first popup menu shown (as JSON, or null when none shows within
the bound).
"""

import json
import sys

import pyatspi
from gi.repository import GLib

# How long `popup` listens.
POPUP_BOUND_MS = 30000


def actions(accessible):
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def node(accessible, depth=0):
    children = [accessible.getChildAtIndex(i) for i in range(accessible.childCount)] if depth < 5 else []
    return {
        "role": accessible.getRoleName(),
        "name": accessible.name,
        "actions": actions(accessible),
        "children": [node(child, depth + 1) for child in children if child is not None],
    }


def find_list(accessible):
    if accessible.getRoleName() == "list":
        return accessible
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        found = child is not None and find_list(child)
        if found:
            return found
    return None


def watch_popup():
    shown = []

    def heard(event):
        if event.source.getRoleName() == "popup menu" and event.detail1:
            shown.append(node(event.source))
            pyatspi.Registry.stop()
    pyatspi.Registry.registerEventListener(heard, "object:state-changed:showing")
    GLib.timeout_add(POPUP_BOUND_MS, pyatspi.Registry.stop)
    print("listening", flush=True)
    pyatspi.Registry.start()
    print(json.dumps(shown[0] if shown else None))


def main():
    if sys.argv[1:2] == ["popup"]:
        watch_popup()
        return
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
    app = next((a for a in apps if a is not None and a.name == "dulmo"), None)
    if app is None:
        print("null")
        return
    if sys.argv[1:2] == ["activate"]:
        entry = find_list(app).getChildAtIndex(int(sys.argv[2]))
        entry.queryAction().doAction(0)
    print(json.dumps(node(app)))


main()
