"""What a test asks of a headless kwin over its D-Bus session.

Run inside the session (Kwin.desktop_helper() starts it): prints "ok", then
takes one command a line and answers "ok" or "error: ...":

    windows TOKEN     runs a KWin script that prints one line per window to
                      kwin's log, "dulmo-window TOKEN {json}", then
                      "dulmo-windows-end TOKEN" (print() output goes nowhere
                      else; the script may run after the answer)
    screenshot PATH   the whole workspace as a binary PPM (P6) at PATH, at
                      the compositor's logical size; "unavailable" where
                      kwin has no screenshot interface (kwin 6 has it only
                      when it composites with OpenGL, which its virtual
                      backend does only on a GPU's render node)

kwin must run with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 for the screenshot.
"""

import os
import sys

import dbus

KWIN = "org.kde.KWin"

# Each window's caption, PID, whether it is active, whether it is a popup
# (a menu), its frame (with the decoration) and its buffer (the client's own
# surface), in logical pixels. kwin 6 lists them by windowList(), kwin 5 by
# clientList().
LISTING = """
var windows = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (var i = 0; i < windows.length; i++) {
    var w = windows[i], f = w.frameGeometry, b = w.bufferGeometry;
    print("dulmo-window TOKEN " + JSON.stringify({
        caption: w.caption, pid: w.pid, active: w.active, popup: w.popupWindow,
        frame: [f.x, f.y, f.width, f.height], buffer: [b.x, b.y, b.width, b.height]}));
}
print("dulmo-windows-end TOKEN");
"""

# QImage formats kwin hands out for a screenshot, whose 32-bit pixels are
# B, G, R, A in memory on a little-endian machine.
BGRA_FORMATS = {4, 5, 6}  # RGB32, ARGB32, ARGB32_Premultiplied


def list_windows(bus, token):
    path = os.path.join(os.environ["XDG_RUNTIME_DIR"], f"windows-{token}.js")
    with open(path, "w") as script:
        script.write(LISTING.replace("TOKEN", token))
    scripting = dbus.Interface(bus.get_object(KWIN, "/Scripting"), "org.kde.kwin.Scripting")
    name = f"dulmo-windows-{token}"
    # loadScript has a one-argument form too: name the signature.
    number = scripting.loadScript(path, name, signature="ss")
    if number < 0:
        raise ValueError(f"kwin did not load the script {path}")
    try:
        run_script(bus, number)
    finally:
        scripting.unloadScript(name)


def run_script(bus, number):
    """Runs loaded script `number`: kwin 6 names its object /Scripting/ScriptN, kwin 5 /N."""
    for path in (f"/Scripting/Script{number}", f"/{number}"):
        try:
            dbus.Interface(bus.get_object(KWIN, path), "org.kde.kwin.Script").run()
            return
        except dbus.DBusException as error:
            if error.get_dbus_name() != "org.freedesktop.DBus.Error.UnknownObject":
                raise
    raise ValueError(f"kwin has no object for the script {number}")


class Unavailable(Exception):
    pass


def screenshot(bus, path):
    shots = dbus.Interface(bus.get_object(KWIN, "/org/kde/KWin/ScreenShot2"), "org.kde.KWin.ScreenShot2")
    reader, writer = os.pipe()
    try:
        info = shots.CaptureWorkspace({"native-resolution": False}, dbus.types.UnixFd(writer))
    except dbus.DBusException as error:
        os.close(reader)
        if error.get_dbus_name() == "org.freedesktop.DBus.Error.UnknownObject":
            raise Unavailable() from error
        raise
    finally:
        os.close(writer)
    with os.fdopen(reader, "rb") as pipe:
        data = pipe.read()
    width, height, stride = int(info["width"]), int(info["height"]), int(info["stride"])
    if int(info["format"]) not in BGRA_FORMATS or len(data) < stride * height:
        raise ValueError(f"unexpected screenshot: {dict(info)} in {len(data)} bytes")
    pixels = b"".join(data[row * stride:row * stride + width * 4] for row in range(height))
    rgb = bytearray(width * height * 3)
    for channel, offset in enumerate((2, 1, 0)):
        rgb[channel::3] = pixels[offset::4]
    with open(path, "wb") as picture:
        picture.write(b"P6\n%d %d\n255\n" % (width, height) + rgb)


def main():
    bus = dbus.SessionBus()
    print("ok", flush=True)
    for line in sys.stdin:
        words = line.split()
        try:
            if len(words) == 2 and words[0] == "windows":
                list_windows(bus, words[1])
            elif len(words) == 2 and words[0] == "screenshot":
                screenshot(bus, words[1])
            else:
                raise ValueError(f"unknown command {line.strip()!r}")
        except Unavailable:
            print("unavailable", flush=True)
            continue
        except Exception as error:  # the test that asked reports it
            print("error:", error, flush=True)
            continue
        print("ok", flush=True)


if __name__ == "__main__":
    main()
