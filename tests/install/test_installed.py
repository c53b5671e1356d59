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

    def test_one_argument_run_copies_through_the_installed_keeper(self):
        result = self.run_dulmo("installed text", program=self.program)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(self.clipboard(), b"installed text")
        keepers = self.x.keepers()
        self.assertEqual(len(keepers), 1)
        self.assertEqual(os.readlink(f"/proc/{keepers[0]}/exe"),
                         os.path.join(self.tree, "libexec", "dulmo", "dulmo-keeper"))

    def test_list_run_opens_the_installed_window_module(self):
        process = self.start_dulmo("first", "second", program=self.program)
        window = self.wait_for_main_window()
        maps = open(f"/proc/{process.pid}/maps").read()
        self.assertIn(os.path.join(self.tree, "libexec", "dulmo", "dulmo-qt.so"), maps)
        self.tool("wmctrl", "-i", "-c", hex(window))
        self.assertEqual(self.wait_for_end(process), 0)
        self.assertTrue(wait_until(lambda: not self.visible_windows()))


if __name__ == "__main__":
    unittest.main()
