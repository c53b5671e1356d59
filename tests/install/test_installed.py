"""The installed program, run from a relocated copy of the installed tree.

The tree is installed into a staging root as a package would lay it out,
then moved elsewhere as a whole: the program must still find its keeper and
its window module relative to itself.
"""

import os
import shutil
import subprocess
import tempfile
import unittest

from support.desktop import DesktopTestCase
from support.xsession import BUILD_DIR, wait_until


def install_relocated(into):
    """Installs the build into a staging root, moves the tree to `into`, and
    returns the path of its program."""
    stage = os.path.join(into, "stage")
    subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=stage),
                   check=True, stdout=subprocess.DEVNULL)
    moved = os.path.join(into, "elsewhere", "dulmo-tree")
    os.makedirs(os.path.dirname(moved))
    shutil.move(os.path.join(stage, "usr"), moved)
    shutil.rmtree(stage)
    return os.path.join(moved, "bin", "dulmo")


class RelocatedTree(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.root = tempfile.TemporaryDirectory()
        self.addCleanup(self.root.cleanup)
        self.program = install_relocated(self.root.name)
        self.tree = os.path.dirname(os.path.dirname(self.program))

    def test_one_argument_run_copies_and_serves_its_text_itself(self):
        result = self.run_dulmo("installed text", program=self.program)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(self.clipboard(), b"installed text")
        # The run's own process serves on, forked; the keeper is the list's.
        keepers = self.x.keepers()
        self.assertEqual(len(keepers), 1)
        self.assertEqual(os.readlink(f"/proc/{keepers[0]}/exe"), self.program)

    def test_list_run_opens_the_installed_window_module(self):
        process = self.start_dulmo("first", "second", program=self.program)
        window = self.wait_for_main_window()
        maps = open(f"/proc/{process.pid}/maps").read()
        self.assertIn(os.path.join(self.tree, "libexec", "dulmo", "dulmo-qt.so"), maps)
        self.tool("wmctrl", "-i", "-c", hex(window))
        self.assertEqual(self.wait_for_end(process), 0)
        self.assertTrue(wait_until(lambda: not self.visible_windows()))

    # The keeper's file removed or replaced (as a package removal or upgrade
    # does) while a list window is open: the copy made in the window still
    # outlives it, served by the keeper that was there when the run started.

    def assert_copy_outlives_the_window_after(self, change):
        keeper_path = os.path.join(self.tree, "libexec", "dulmo", "dulmo-keeper")
        process = self.start_dulmo("kept one", "kept two", program=self.program)
        window = self.wait_for_main_window()
        self.double_click(window, 40, self.row_centres(window, 2)[0])
        self.assertEqual(self.clipboard_once_it_is(b"kept one"), b"kept one")
        change(keeper_path)
        self.tool("wmctrl", "-i", "-c", hex(window))
        self.assertEqual(self.wait_for_end(process), 0, process.stderr.read())
        self.assertEqual(self.clipboard(), b"kept one")
        [keeper] = self.x.keepers()
        self.assertEqual(os.readlink(f"/proc/{keeper}/exe"), keeper_path + " (deleted)")

    def test_keeper_removed_while_a_list_window_is_open(self):
        self.assert_copy_outlives_the_window_after(os.unlink)

    def test_keeper_replaced_while_a_list_window_is_open(self):
        # A new file renamed over the old, as dpkg upgrades; this one would
        # fail at once if it were started.
        def replace(path):
            with open(path + ".new", "w") as new:
                new.write("#!/bin/sh\nexit 1\n")
            os.chmod(path + ".new", 0o755)
            os.rename(path + ".new", path)
        self.assert_copy_outlives_the_window_after(replace)


def sections(path):
    listing = subprocess.run(["readelf", "-SW", path], check=True, capture_output=True, text=True).stdout
    return {line.split("]", 1)[1].split()[0] for line in listing.splitlines()
            if line.strip().startswith("[") and "]" in line and line.split("]", 1)[1].split()}


def build_id(path):
    notes = subprocess.run(["readelf", "-n", path], check=True, capture_output=True, text=True).stdout
    return next(line.split(":", 1)[1].strip() for line in notes.splitlines() if "Build ID" in line)


class InstalledBinaries(unittest.TestCase):
    """What `cmake --install` installs carries no debug information (with
    it bin/dulmo is 6 MB instead of some 225 kB, and a kwin with its Wayland
    permission checks off reads a client's whole executable as it
    connects): it stays in the build tree, in a file beside each binary
    that the binary names and that belongs to the same build."""

    BINARIES = ("bin/dulmo", "libexec/dulmo/dulmo-list", "libexec/dulmo/dulmo-keeper",
                "libexec/dulmo/dulmo-wl-keeper", "libexec/dulmo/dulmo-qt.so")

    def test_installed_binaries_carry_no_debug_information(self):
        with tempfile.TemporaryDirectory() as root:
            subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", root], check=True,
                           stdout=subprocess.DEVNULL)
            for binary in self.BINARIES:
                with self.subTest(binary):
                    installed = os.path.join(root, binary)
                    found = sections(installed)
                    self.assertFalse({s for s in found if s.startswith(".debug")} | ({".symtab"} & found))
                    self.assertIn(".gnu_debuglink", found)
                    debug = os.path.join(BUILD_DIR, "bin", os.path.basename(binary) + ".debug")
                    self.assertIn(".symtab", sections(debug))
                    self.assertEqual(build_id(debug), build_id(installed))


if __name__ == "__main__":
    unittest.main()
