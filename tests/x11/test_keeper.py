"""The text outlives the program: handed to a clipboard manager, or kept by dulmo-keeper."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from Xlib import display
from Xlib.ext import xfixes

from support.keeping import KeepingChecks
from support.xsession import (DULMO, KEEPER, KEEPER_NAME, IDLE_CPU_BOUND, LARGEST_ARGUMENT, PROMPT, SMALL_REQUEST_PROPERTY_LIMIT, XTestCase,
                              cpu_seconds, stop_process, wait_until)


class Keeper(XTestCase):
    def test_keeper_serves_the_text_after_the_program_ended(self):
        self.copy(b"kept text")
        keepers = self.x.keepers()
        self.assertEqual(len(keepers), 1)
        self.assertEqual(self.clipboard(), b"kept text")
        self.assertEqual(self.clipboard_by_xsel(), b"kept text")

    def test_keeper_is_detached_and_holds_nothing_of_the_caller(self):
        self.copy(b"detached")
        [keeper] = self.x.keepers()
        with open(f"/proc/{keeper}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        parent, session = int(fields[1]), int(fields[3])
        self.assertNotEqual(parent, os.getpid())
        self.assertNotEqual(session, os.getsid(0))
        self.assertEqual(os.readlink(f"/proc/{keeper}/cwd"), "/")
        descriptors = {int(fd): os.readlink(f"/proc/{keeper}/fd/{fd}") for fd in os.listdir(f"/proc/{keeper}/fd")}
        self.assertEqual([descriptors[fd] for fd in (0, 1, 2)], ["/dev/null"] * 3)
        # Beyond the standard streams, only its own X connection.
        others = [target for fd, target in descriptors.items() if fd > 2]
        self.assertEqual(len(others), 1, descriptors)
        self.assertTrue(others[0].startswith("socket:"), descriptors)

    def test_keeper_ends_once_another_client_takes_the_clipboard(self):
        self.copy(b"first")
        self.assertEqual(len(self.x.keepers()), 1)
        self.offer(b"someone else's")
        self.assertTrue(self.x.wait_for_no_keeper())
        self.assertEqual(self.clipboard(), b"someone else's")

    def test_a_new_run_replaces_the_previous_keeper(self):
        self.copy(b"first")
        self.copy(b"second")
        self.assertEqual(self.clipboard(), b"second")
        deadline = time.monotonic() + PROMPT
        while len(self.x.keepers()) > 1 and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(len(self.x.keepers()), 1)

    def test_keeper_ends_when_the_x_server_goes_away(self):
        self.copy(b"until the server dies")
        self.assertEqual(len(self.x.keepers()), 1)
        keepers_before = self.x.keepers()
        [keeper] = keepers_before
        # Waiting idle, it sleeps: a second of waiting costs it next to no CPU.
        used_before = cpu_seconds(keeper)
        time.sleep(1)
        self.assertLess(cpu_seconds(keeper) - used_before, IDLE_CPU_BOUND)
        used_before = cpu_seconds(keeper)
        self.x.kill()
        deadline = time.monotonic() + PROMPT
        used = used_before
        while any(alive(pid) for pid in keepers_before) and time.monotonic() < deadline:
            used = cpu_seconds(keeper) or used
            time.sleep(0.05)
        self.assertFalse(any(alive(pid) for pid in keepers_before))
        # No busy loop on the broken connection on its way out.
        self.assertLess((cpu_seconds(keeper) or used) - used_before, IDLE_CPU_BOUND)


class KeeperWindowDestroyed(XTestCase):
    """Any client may destroy the keeper's window, which takes the clipboard
    from it without a SelectionClear."""

    def keepers_window(self):
        from Xlib import display
        connection = display.Display(self.x.display)
        self.addCleanup(connection.close)
        owner = connection.get_selection_owner(connection.intern_atom("CLIPBOARD"))
        self.assertNotEqual(getattr(owner, "id", owner), 0)
        return connection, owner

    def test_the_keeper_ends_when_its_window_is_destroyed(self):
        self.copy(b"first")
        [keeper] = self.x.keepers()
        connection, window = self.keepers_window()
        window.destroy()
        connection.sync()
        self.assertTrue(wait_until(lambda: not alive(keeper)))
        # A later copy is served by its own keeper alone.
        self.copy(b"second")
        self.assertEqual(self.clipboard(), b"second")
        self.assertEqual(len(self.x.keepers()), 1)

    def test_a_destroy_notice_sent_by_a_client_is_not_believed(self):
        from Xlib.protocol import event
        self.copy(b"still kept")
        connection, window = self.keepers_window()
        window.send_event(event.DestroyNotify(event=window, window=window), event_mask=0xFFFFFF)
        connection.sync()
        # The keeper has seen the notice once it answers a request after it.
        self.assertEqual(self.clipboard(), b"still kept")
        self.assertEqual(len(self.x.keepers()), 1)


class KeeperEnvironment(XTestCase):
    """The keeper outlives the shell that started it, and its environment can
    be read in /proc as long as it runs: it keeps only what it needs to reach
    the display, on a server that asks for its cookie."""

    AUTHORIZED = True

    def keeper_environment(self, env, text):
        result = self.run_dulmo(text, env=env)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        keepers = self.x.keepers(env.get("XAUTHORITY") or os.path.join(env["HOME"], ".Xauthority"))
        # One given another authority file is not this server's to stop.
        for keeper in keepers:
            self.addCleanup(lambda pid=keeper: subprocess.run(["kill", "-KILL", str(pid)], capture_output=True))
        [keeper] = keepers
        with open(f"/proc/{keeper}/environ", "rb") as environ:
            variables = dict(entry.split(b"=", 1) for entry in environ.read().split(b"\0") if entry)
        # It reached the display with what it kept.
        self.assertEqual(self.clipboard(), text)
        return variables

    def test_only_the_display_and_locale_variables_are_kept(self):
        env = dict(self.x.env, API_TOKEN="secret", HOME="/nonexistent", PATH="/usr/bin:/bin", LANG="C.UTF-8",
                   LC_CTYPE="C.UTF-8", LANGUAGE="en")
        variables = self.keeper_environment(env, b"kept with little")
        self.assertEqual(set(variables), {b"DISPLAY", b"XAUTHORITY", b"LANG", b"LC_CTYPE", b"LANGUAGE"})
        self.assertEqual(variables[b"XAUTHORITY"], self.x.xauthority.encode())

    def test_without_xauthority_it_is_given_the_home_file(self):
        with tempfile.TemporaryDirectory() as home:
            shutil.copy(self.x.xauthority, os.path.join(home, ".Xauthority"))
            env = {name: value for name, value in self.x.env.items() if name != "XAUTHORITY"}
            env.update(HOME=home, API_TOKEN="secret")
            variables = self.keeper_environment(env, b"found at home")
            self.assertEqual(variables[b"XAUTHORITY"], os.path.join(home, ".Xauthority").encode())
            self.assertNotIn(b"HOME", variables)
            self.assertNotIn(b"API_TOKEN", variables)

class Keeping(KeepingChecks, XTestCase):
    """The serving child of a one-shot run and dulmo-keeper itself."""

    KEEPER_NAME = KEEPER_NAME
    KEEPER_VARIABLES = {b"DISPLAY", b"XAUTHORITY"}

    def keeper_env(self, **extra):
        return dict(self.x.env, **extra)

    def start_keeper(self, env, channel):
        keeper = subprocess.Popen([KEEPER], env=env, stdin=channel, stdout=channel, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (keeper.kill(), keeper.wait()))
        return keeper

    def run_copy(self, text, env, argv=()):
        return subprocess.run([*argv, DULMO, text], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=PROMPT)

    def serving(self):
        return self.x.keepers()


class OwnerChanges(XTestCase):
    """A copy changes the clipboard's owner once, as xclip's does: tools that
    keep a history of the clipboard by watching its owner (clipit, diodon)
    record one entry per copy, not a burst of them."""

    def watch_owner(self):
        watcher = display.Display(self.x.display)
        self.addCleanup(watcher.close)
        watcher.xfixes_query_version()
        watcher.xfixes_select_selection_input(watcher.screen().root, watcher.intern_atom("CLIPBOARD"),
                                              xfixes.XFixesSetSelectionOwnerNotifyMask)
        watcher.sync()
        return watcher

    def owners_seen(self, watcher):
        # The round trip brings in every notification sent before it.
        watcher.sync()
        owners = []
        while watcher.pending_events():
            event = watcher.next_event()
            # python-xlib makes the extension's event classes per display.
            if type(event).__name__ == "SetSelectionOwnerNotify":
                owners.append(event.owner.id)
        return owners

    def test_each_one_argument_run_changes_the_owner_once(self):
        cases = {"short": b"once", "largest argument": bytes(33 + i % 94 for i in range(LARGEST_ARGUMENT))}
        for name, text in cases.items():
            with self.subTest(name):
                watcher = self.watch_owner()
                self.copy(text)
                # Every change the run makes is made before it ends.
                owners = self.owners_seen(watcher)
                self.assertEqual(len(owners), 1, owners)
                self.assertEqual(self.clipboard(), text)
                self.assertEqual(self.owners_seen(watcher), [])
                # The run before's process ends once this copy is the clipboard's.
                self.assertTrue(wait_until(lambda: len(self.x.keepers()) == 1), self.x.keepers())


class Load(XTestCase):
    READERS = 200
    # How long they may take together: some 15 s on an idle machine, several
    # times that beside other builds.
    READING_BOUND = 150
    # Requests of about 4 MiB at most, so that the larger text goes by INCR to every reader at once.
    SMALL_REQUESTS = True

    def test_parallel_readers_all_get_a_large_text_and_the_keeper_serves_on(self):
        sources = {"whole, from a run": (100_000, self.copy),
                   "by INCR, fed to the keeper": (SMALL_REQUEST_PROPERTY_LIMIT + 40_000, self.keep)}
        for name, (size, source) in sources.items():
            with self.subTest(name):
                text = bytes(48 + (i * 7) % 75 for i in range(size))
                before = set(self.x.keepers())
                source(text)
                readers = [subprocess.Popen(["xclip", "-selection", "clipboard", "-o"], env=self.x.env,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                            stderr=subprocess.DEVNULL)
                           for _ in range(self.READERS)]
                for reader in readers:
                    self.addCleanup(stop_process, reader)
                deadline = time.monotonic() + self.READING_BOUND
                received = [reader.communicate(timeout=max(0, deadline - time.monotonic()))[0]
                            for reader in readers]
                self.assertEqual(sum(data == text for data in received), self.READERS)
                # The case before's process ends on its SelectionClear, after
                # a last round trip to a server that is busy with these
                # readers' transfers: its end is waited for.
                self.assertTrue(wait_until(lambda: not before & set(self.x.keepers())), self.x.keepers())
                self.assertEqual(len(self.x.keepers()), 1)
                self.assertEqual(self.clipboard(), text)


class ClipboardManager(XTestCase):
    """A real clipboard manager: xfsettingsd, from Xfce."""

    def start_manager(self):
        env = dict(self.x.env, NO_AT_BRIDGE="1", GTK_A11Y="none", XDG_CONFIG_HOME=self.home, HOME=self.home)
        manager = subprocess.Popen(["dbus-run-session", "--", "xfsettingsd", "--disable-wm-check"], env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        self.addCleanup(stop_group, manager)
        deadline = time.monotonic() + PROMPT
        while not self.manager_runs() and time.monotonic() < deadline:
            self.assertIsNone(manager.poll(), "xfsettingsd ended")
            time.sleep(0.1)
        self.assertTrue(self.manager_runs())

    def manager_runs(self):
        from Xlib import display
        connection = display.Display(self.x.display)
        try:
            owner = connection.get_selection_owner(connection.intern_atom("CLIPBOARD_MANAGER"))
            return getattr(owner, "id", owner) != 0
        finally:
            connection.close()

    def setUp(self):
        super().setUp()
        import tempfile
        home = tempfile.TemporaryDirectory()
        self.addCleanup(home.cleanup)
        self.home = home.name
        self.start_manager()

    def test_manager_takes_the_text_and_no_keeper_runs(self):
        for text in (b"managed", bytes(65 + i % 26 for i in range(100_000))):
            with self.subTest(len(text)):
                self.copy(text)
                # The run's child, which asked the manager after the run had
                # ended, ends once the manager has the text.
                self.assertTrue(self.x.wait_for_no_keeper(), self.x.keepers())
                self.assertEqual(self.clipboard(), text)


# A session bus's configuration without the standard service folders:
# nothing can be started on it by name.
BUS_WITHOUT_SERVICES = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class SilentClipboardManager(XTestCase):
    """xfce4-clipman owns CLIPBOARD_MANAGER, asks for our targets when told
    to save, and never answers: the keeper must keep the text all the same."""

    def setUp(self):
        super().setUp()
        import tempfile
        home = tempfile.TemporaryDirectory()
        self.addCleanup(home.cleanup)
        # A session bus of its own (xfce4-clipman 1.6.6 ends without one) on
        # which D-Bus starts no service: on one with the standard services it
        # would start the document portal, whose mount in the home folder
        # outlives the test.
        config = os.path.join(home.name, "bus.conf")
        with open(config, "w") as file:
            file.write(BUS_WITHOUT_SERVICES)
        env = dict(self.x.env, NO_AT_BRIDGE="1", GTK_A11Y="none", XDG_CONFIG_HOME=home.name, HOME=home.name)
        manager = subprocess.Popen(["dbus-run-session", f"--config-file={config}", "--", "xfce4-clipman"], env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        self.addCleanup(stop_group, manager)
        self.assertTrue(wait_until(lambda: manager.poll() is not None or ClipboardManager.manager_runs(self)))
        self.assertIsNone(manager.poll(), "xfce4-clipman ended")

    def test_keeper_keeps_the_text(self):
        for text in (b"kept", "テキスト".encode()):
            with self.subTest(text):
                self.copy(text)
                # The run before's child gives up on the manager once this
                # run's copy is the clipboard's.
                self.assertTrue(wait_until(lambda: len(self.x.keepers()) == 1), self.x.keepers())
                self.assertEqual(self.clipboard(), text)


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def kill_quietly(pid, number=signal.SIGKILL):
    try:
        os.kill(pid, number)
    except ProcessLookupError:
        pass


def stop_group(process):
    try:
        os.killpg(process.pid, 9)
    except ProcessLookupError:
        pass
    process.wait()


if __name__ == "__main__":
    unittest.main()
