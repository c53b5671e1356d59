"""What goes on serving a native Wayland run's text (the one-shot run's
child, dulmo-wl-keeper) holds of its caller: the checks both displays share
(tests/support/keeping.py), under sway and kwin."""

import os

from support.compositors import CompositorTestCase, Kwin, Sway
from support.keeping import KeepingChecks
from support.xsession import BIN_DIR, DULMO, wait_until
from wayland.session import WL_KEEPER_NAME, paste, servers, wayland_env


class WaylandKeeping(KeepingChecks):
    KEEPER_NAME = WL_KEEPER_NAME
    KEEPER_VARIABLES = {b"WAYLAND_DISPLAY", b"XDG_RUNTIME_DIR"}

    def keeper_env(self, **extra):
        return wayland_env(self.desktop, **extra)

    def start_keeper(self, env, channel):
        keeper = self.desktop.popen([os.path.join(BIN_DIR, WL_KEEPER_NAME)], env=env, stdin=channel,
                                    stdout=channel)
        self.addCleanup(self.desktop.end, keeper)
        return keeper

    def run_copy(self, text, env, argv=()):
        return self.desktop.run([*argv, DULMO, text], env=env)

    def offer(self, data):
        self.desktop.wl_copy(data)
        wait_until(lambda: paste(self.desktop) == data)

    def clipboard(self):
        return paste(self.desktop)

    def serving(self):
        return servers(self.desktop)


class SwayKeeping(WaylandKeeping, CompositorTestCase):
    SESSION, SESSION_OPTIONS = Sway, {"xwayland": False}


class KwinKeeping(WaylandKeeping, CompositorTestCase):
    SESSION, SESSION_OPTIONS = Kwin, {"xwayland": False}
