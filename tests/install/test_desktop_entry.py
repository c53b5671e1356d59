"""The installed desktop entry as desktops read it.

The build is installed into a staging root whose share/ is the only data
folder the session knows, so dulmo.desktop is the only application there;
the MIME cache is made as the package's trigger makes it. The defaults are
asked of the two lookups file managers and xdg-open use (GLib's, through
gio, and xdg-utils'), and the entry is launched as a file manager's "Open
with" launches it (GLib expands its %F).
"""

import os
import subprocess
import tempfile

from support.desktop import DesktopTestCase
from support.xsession import BUILD_DIR, PROMPT, stop_process, wait_until

# What a folder, an unknown file and a text file are.
TYPES = ["inode/directory", "application/octet-stream", "text/plain"]


class InstalledEntry(DesktopTestCase):
    def setUp(self):
        super().setUp()
        root = tempfile.TemporaryDirectory()
        self.addCleanup(root.cleanup)
        self.root = root.name
        stage = os.path.join(self.root, "stage")
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=stage),
                       check=True, stdout=subprocess.DEVNULL)
        self.usr = os.path.join(stage, "usr")
        self.share = os.path.join(self.usr, "share")
        self.entry = os.path.join(self.share, "applications", "dulmo.desktop")
        self.env = dict(self.x.env, HOME=self.folder("home"), XDG_CONFIG_HOME=self.folder("config"),
                        XDG_CONFIG_DIRS=self.folder("system-config"), XDG_DATA_HOME=self.folder("data"),
                        XDG_DATA_DIRS=self.share, XDG_CURRENT_DESKTOP="", XDG_MENU_PREFIX="",
                        PATH=os.path.join(self.usr, "bin") + os.pathsep + os.environ["PATH"])
        self.update_mime_cache(self.share)

    def folder(self, name):
        path = os.path.join(self.root, name)
        os.makedirs(path, exist_ok=True)
        return path

    def update_mime_cache(self, share):
        subprocess.run(["update-desktop-database", os.path.join(share, "applications")], check=True)

    def run_tool(self, *command, env=None):
        result = subprocess.run(command, env=env or self.env, stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=PROMPT)
        return result.stdout.decode() + result.stderr.decode()

    def defaults(self, env=None):
        """For each type, what xdg-mime and gio answer as its default application."""
        return {kind: (self.run_tool("xdg-mime", "query", "default", kind, env=env).strip(),
                       self.run_tool("gio", "mime", kind, env=env).splitlines()[0])
                for kind in TYPES}

    def test_nothing_opens_with_dulmo_by_default(self):
        for kind, (xdg, gio) in self.defaults().items():
            with self.subTest(kind=kind):
                self.assertNotIn("dulmo", xdg)
                self.assertNotIn("dulmo", gio)

    def test_an_entry_that_claims_the_types_would_be_their_default(self):
        # The same lookups do pick an entry that declares the types, as the
        # entry once did: the test above sees the staged applications.
        claiming = os.path.join(self.root, "claiming", "share")
        os.makedirs(os.path.join(claiming, "applications"))
        with open(self.entry) as entry, open(os.path.join(claiming, "applications", "dulmo.desktop"), "w") as copy:
            copy.write(entry.read() + "MimeType=" + "".join(kind + ";" for kind in TYPES) + "\n")
        self.update_mime_cache(claiming)
        for kind, (xdg, gio) in self.defaults(dict(self.env, XDG_DATA_DIRS=claiming)).items():
            with self.subTest(kind=kind):
                self.assertEqual(xdg, "dulmo.desktop")
                self.assertIn("dulmo.desktop", gio)

    def test_open_with_hands_dulmo_the_chosen_file(self):
        chosen = os.path.join(self.folder("files"), "a folder's name with spaces")
        os.makedirs(chosen)
        self.run_tool("gio", "launch", self.entry, chosen)
        self.assertEqual(self.clipboard_once_it_is(chosen.encode()), chosen.encode())

    def test_open_with_several_files_lists_them(self):
        files = [os.path.join(self.folder("files"), name) for name in ("one", "two")]
        for name in files:
            open(name, "w").close()
        launcher = subprocess.Popen(["gio", "launch", self.entry, *files], env=self.env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop_process, launcher)
        window = self.wait_for_main_window()
        self.double_click(window, 40, self.row_centres(window, 2)[1])
        self.assertEqual(self.clipboard_once_it_is(files[1].encode()), files[1].encode())
        self.tool("wmctrl", "-i", "-c", hex(window))
        self.assertTrue(wait_until(lambda: not self.visible_windows()))


if __name__ == "__main__":
    import unittest
    unittest.main()
