"""The Debian package on a clean system, as a new user would try it.

A minimal Debian (debootstrap's minbase, of the release this machine runs or
the one DULMO_CLEAN_RELEASE names, from the mirror its apt uses) gets the package from apt with its Depends
alone, no Recommends. dulmo runs there, in a chroot, against a private X
server of the test's own (the chroot shares the machine's abstract X
sockets); xclip and the window tools run outside, as other clients of that
desktop.

Slow: the first run downloads the system and Qt. The minbase tarball and the
downloaded packages are kept in the build tree (clean-system/), so later
runs only unpack them; the system itself is made anew for every run.
"""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from support.desktop import DesktopTestCase
from support.xsession import BUILD_DIR, PROMPT, root_missing, stop_process
CACHE = os.path.join(BUILD_DIR, "clean-system")
# Downloads and package installs: generous, for a busy machine and mirror.
SLOW = 600


def release():
    with open("/etc/os-release") as file:
        return re.search(r"^VERSION_CODENAME=(\S+)", file.read(), re.M).group(1)


def mirror(codename):
    """The Debian mirror that apt uses here for `codename`'s main component;
    for a release apt does not use here, the one it uses for this machine's
    (a Debian mirror carries every release)."""
    for path in glob.glob("/etc/apt/sources.list.d/*.sources"):
        with open(path) as file:
            for stanza in file.read().split("\n\n"):
                fields = dict(re.findall(r"^(\w[\w-]*):\s*(.*)$", stanza, re.M))
                if codename in fields.get("Suites", "").split() and "main" in fields.get("Components", "").split():
                    return fields["URIs"].split()[0]
    for path in ["/etc/apt/sources.list", *glob.glob("/etc/apt/sources.list.d/*.list")]:
        if os.path.exists(path):
            with open(path) as file:
                for line in file:
                    words = re.sub(r"\[[^]]*\]", "", line).split()
                    if words[:1] == ["deb"] and len(words) >= 4 and words[2] == codename and "main" in words[3:]:
                        return words[1]
    if codename != release():
        return mirror(release())
    raise unittest.SkipTest(f"no Debian mirror for {codename} in apt's sources")


def run(command, **arguments):
    result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=SLOW, **arguments)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed ({result.returncode}):\n"
                             + result.stdout.decode(errors="replace")[-2000:] + result.stderr.decode(errors="replace"))


class CleanSystem(DesktopTestCase):
    NEEDS_ROOT = "makes a Debian system with debootstrap and runs the package in it through chroot"

    @classmethod
    def setUpClass(cls):
        reason = root_missing(cls.NEEDS_ROOT)
        if reason:
            raise unittest.SkipTest(reason)
        os.makedirs(CACHE, exist_ok=True)
        cls.work = tempfile.mkdtemp(prefix="run-", dir=CACHE)
        cls.root = os.path.join(cls.work, "root")
        try:
            cls.make_system()
            cls.package = cls.build_package()
            cls.install_package()
        except BaseException:
            shutil.rmtree(cls.work, ignore_errors=True)
            raise

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)
        # What is kept for the next run belongs to whoever owns the build tree
        # (a user whose test ran through sudo), who may then remove it.
        owner = os.stat(BUILD_DIR)
        for folder, folders, files in os.walk(CACHE):
            for name in [folder, *(os.path.join(folder, entry) for entry in folders + files)]:
                os.lchown(name, owner.st_uid, owner.st_gid)

    @classmethod
    def make_system(cls):
        codename = os.environ.get("DULMO_CLEAN_RELEASE") or release()
        tarball = os.path.join(CACHE, f"{codename}-minbase.tgz")
        source = mirror(codename)
        if not os.path.exists(tarball):
            partial = tarball + ".partial"
            run(["debootstrap", "--variant=minbase", f"--make-tarball={partial}", codename,
                 os.path.join(cls.work, "download"), source])
            os.rename(partial, tarball)
        run(["debootstrap", "--variant=minbase", f"--unpack-tarball={tarball}", codename, cls.root, source])
        shutil.copy("/etc/resolv.conf", os.path.join(cls.root, "etc", "resolv.conf"))

    @classmethod
    def build_package(cls):
        run(["cpack", "-G", "DEB", "-B", os.path.join(cls.work, "package")], cwd=BUILD_DIR)
        [package] = glob.glob(os.path.join(cls.work, "package", "*.deb"))
        shutil.copy(package, os.path.join(cls.root, "tmp", "dulmo.deb"))
        return "/tmp/dulmo.deb"

    @classmethod
    def chroot(cls, *command):
        """`command` inside the system, with /proc mounted for it in a mount
        namespace of its own (gone with its last process) and the package
        cache of the build tree as apt's."""
        archives = os.path.join(CACHE, "archives")
        os.makedirs(os.path.join(archives, "partial"), exist_ok=True)
        script = ('mount -t proc proc "$0/proc" && mount --bind "$1" "$0/var/cache/apt/archives" && '
                  'shift && exec chroot "$0" "$@"')
        return ["unshare", "--mount", "--fork", "--kill-child", "--", "sh", "-c", script, cls.root, archives,
                *command]

    @classmethod
    def system_env(cls, **variables):
        return dict(PATH="/usr/sbin:/usr/bin:/sbin:/bin", HOME="/root", DEBIAN_FRONTEND="noninteractive", **variables)

    @classmethod
    def apt(cls, *arguments):
        run(cls.chroot("apt-get", "-y", "-q", "-o", "APT::Keep-Downloaded-Packages=true", *arguments),
            env=cls.system_env())

    @classmethod
    def install_package(cls):
        cls.apt("update")
        cls.apt("install", "--no-install-recommends", cls.package)

    # A run of the installed program in the system.

    def system_dulmo(self, *arguments):
        return self.chroot("/usr/bin/dulmo", *arguments)

    def dulmo_env(self):
        # XAUTHORITY names no file inside the system; it marks the keeper as this
        # server's, see XServer.keepers().
        return self.system_env(DISPLAY=self.x.display, XAUTHORITY=self.x.xauthority)

    def start_system_dulmo(self, *arguments):
        process = subprocess.Popen(self.system_dulmo(*arguments), env=self.dulmo_env(), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(stop_process, process)
        return process

    def window_program(self, window):
        """The executable of the process that shows `window`."""
        pid = re.search(r"= (\d+)", self.xprop("-id", str(window), "_NET_WM_PID")).group(1)
        return os.readlink(f"/proc/{pid}/exe")

    def system_path(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def test_the_system_has_a_japanese_font_from_the_dependencies(self):
        fonts = subprocess.run(self.chroot("fc-list", ":lang=ja", "family"), env=self.system_env(),
                               capture_output=True, timeout=PROMPT)
        self.assertEqual(fonts.returncode, 0, fonts.stderr)
        self.assertTrue(fonts.stdout.strip(), "no font for Japanese")

    def test_one_argument_run_copies(self):
        result = subprocess.run(self.system_dulmo("clean system text"), env=self.dulmo_env(),
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=PROMPT)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.clipboard(), b"clean system text")
        keepers = self.x.keepers()
        self.assertEqual(len(keepers), 1)
        # The run's own process serves on, forked.
        self.assertEqual(os.readlink(f"/proc/{keepers[0]}/exe"), self.system_path("/usr/bin/dulmo"))

    def test_list_run_shows_japanese_and_its_copy_outlives_the_window(self):
        entries = ["clean one", "clean two"]
        process = self.start_system_dulmo(*entries)
        window = self.wait_for_main_window()
        # The package's program, which execs its full program for the list.
        self.assertEqual(self.window_program(window), self.system_path("/usr/libexec/dulmo/dulmo-list"))
        self.assert_menu_caption_is_glyphs(self.menu_bar_ink(window))
        self.double_click(window, 40, self.row_centres(window, 2)[1])
        self.assertEqual(self.clipboard_once_it_is(b"clean two"), b"clean two")
        self.tool("wmctrl", "-i", "-c", hex(window))
        self.assertEqual(self.wait_for_end(process), 0)
        self.assertEqual(self.clipboard(), b"clean two")

    # The package removed or upgraded while a list window is open: the window
    # hands its copy at close to the keeper it found at its start.

    def dpkg(self, *arguments):
        run(self.chroot("dpkg", *arguments), env=self.system_env())

    def assert_copy_outlives_the_window_after(self, change):
        process = self.start_system_dulmo("kept one", "kept two")
        window = self.wait_for_main_window()
        self.double_click(window, 40, self.row_centres(window, 2)[0])
        self.assertEqual(self.clipboard_once_it_is(b"kept one"), b"kept one")
        self.addCleanup(self.dpkg, "-i", self.package)
        change()
        self.tool("wmctrl", "-i", "-c", hex(window))
        self.assertEqual(self.wait_for_end(process), 0, process.stderr.read())
        self.assertEqual(self.clipboard(), b"kept one")
        [keeper] = self.x.keepers()
        # The keeper installed with the program that started it, whose file
        # the change has since unlinked.
        self.assertEqual(os.readlink(f"/proc/{keeper}/exe"),
                         self.system_path("/usr/libexec/dulmo/dulmo-keeper") + " (deleted)")

    def test_removing_the_package_while_a_list_window_is_open_keeps_its_copy(self):
        self.assert_copy_outlives_the_window_after(lambda: self.apt("remove", "dulmo"))
        self.assertFalse(os.path.exists(self.system_path("/usr/libexec/dulmo/dulmo-keeper")))

    def test_upgrading_the_package_while_a_list_window_is_open_keeps_its_copy(self):
        # Installing the package again replaces every file, as an upgrade does.
        self.assert_copy_outlives_the_window_after(lambda: self.dpkg("-i", self.package))


if __name__ == "__main__":
    unittest.main()
