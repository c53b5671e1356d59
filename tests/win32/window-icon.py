"""window-icon.py WINDOW HICOLOR-DIR

Reads the icon that an X window shows (_NET_WM_ICON: width, height, then
ARGB pixels, for each size) and compares each size against the render of
the program's icon at that size, HICOLOR-DIR/<N>x<N>/apps/dulmo.png.
Prints "yes" when at least one size is there and every size matches, else
"no" and why.
"""

import os
import subprocess
import sys

from Xlib import display, X


def icon_images(window_id):
    connection = display.Display()
    window = connection.create_resource_object("window", window_id)
    atom = connection.intern_atom("_NET_WM_ICON")
    reply = window.get_full_property(atom, X.AnyPropertyType, sizehint=1 << 20)
    values = list(reply.value) if reply else []
    images = {}
    while len(values) >= 2:
        width, height = values[0], values[1]
        images[(width, height)] = values[2 : 2 + width * height]
        values = values[2 + width * height :]
    return images


def render(path):
    raw = subprocess.run(["convert", path, "rgba:-"], check=True, capture_output=True).stdout
    return [tuple(raw[i : i + 4]) for i in range(0, len(raw), 4)]


def matches(argb, rgba):
    """The colour of every visible pixel and every alpha, within a small
    difference that resampling and rounding may bring."""
    if len(argb) != len(rgba):
        return False
    worst = 0
    for pixel, (r, g, b, a) in zip(argb, rgba):
        shown = ((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255, (pixel >> 24) & 255)
        worst = max(worst, abs(shown[3] - a))
        if a > 128:
            worst = max(worst, *(abs(x - y) for x, y in zip(shown[:3], (r, g, b))))
    return worst <= 24


def main():
    window_id = int(sys.argv[1], 0)
    images = icon_images(window_id)
    if not images:
        print("no (the window has no _NET_WM_ICON)")
        return
    for (width, height), argb in sorted(images.items()):
        path = os.path.join(sys.argv[2], f"{width}x{height}", "apps", "dulmo.png")
        if not os.path.exists(path):
            print(f"no (an icon of {width}x{height}, a size the program's icon does not have)")
            return
        if not matches(argb, render(path)):
            print(f"no (the {width}x{height} icon is not the program's)")
            return
    print("yes")


main()
