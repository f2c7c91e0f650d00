"""The sample app's Debian package, as a player meets it: installed with
apt-get, started by its launcher name from the desktop entry, closed, removed.

Needs root (it installs and removes a package on this machine): run it
through scripts/test-deb.sh, which builds the package first. The environment
names the package (DEB_FILE) and the e2e helper that closes a window as a
window manager would (E2E_XTOOL).
"""

import configparser
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "e2e"))
from harness import XServer, die_with_parent, wait_until, wm_class  # noqa

START_TIMEOUT = 90


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=600,
                          **kwargs)


class InstalledAppTest(unittest.TestCase):

    def setUp(self):
        self.deb = os.environ.get("DEB_FILE", "")
        if not os.path.exists(self.deb):
            raise unittest.SkipTest("DEB_FILE names no package")
        if os.geteuid() != 0:
            raise unittest.SkipTest("installing a package needs root")
        self.package = run(["dpkg-deb", "--field", self.deb,
                            "Package"]).stdout.strip()
        self.root = tempfile.mkdtemp(prefix="deb-test-")
        self.home = os.path.join(self.root, "home")
        os.makedirs(self.home)
        self.proc = None
        self.x = None

    def tearDown(self):
        if self.proc and self.proc.poll() is None:
            os.killpg(self.proc.pid, 9)
            self.proc.wait()
        if self.x:
            self.x.stop()
        # Never leave the package installed, whatever failed.
        run(["apt-get", "purge", "-y", "-qq", self.package],
            env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        shutil.rmtree(self.root, ignore_errors=True)

    def installed_files(self):
        listing = run(["dpkg-deb", "--contents", self.deb]).stdout
        paths = []
        for line in listing.splitlines():
            path = line.split()[5]
            if not path.endswith("/"):
                paths.append(path[1:])  # "./opt/..." -> "/opt/..."
        return paths

    def test_install_start_from_the_menu_entry_close_and_remove(self):
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        result = run(["apt-get", "install", "-y", "-qq",
                      os.path.abspath(self.deb)], env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        files = self.installed_files()
        for path in files:
            self.assertTrue(os.path.lexists(path), path)

        # The desktop entry is valid, and its Exec is the launcher, which
        # Debian keeps in /usr/games for games.
        desktop = "/usr/share/applications/%s.desktop" % self.package
        result = run(["desktop-file-validate", desktop])
        self.assertEqual((result.returncode, result.stdout), (0, ""),
                         result.stderr)
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(desktop, encoding="utf-8")
        section = entry["Desktop Entry"]
        command = shlex.split(section["Exec"])
        launcher = "/usr/games/" + self.package
        self.assertEqual(command, [launcher])
        self.assertEqual(os.path.realpath(launcher),
                         "/opt/%s/linux-shell" % self.package)
        self.assertTrue(os.access(launcher, os.X_OK))
        icon = "/usr/share/icons/hicolor/96x96/apps/%s.png" % self.package
        self.assertIn(icon, files)
        self.assertEqual(section["Icon"], self.package)

        # Started as the menu would, with a home of its own.
        self.x = XServer(window_manager=True)
        ready = os.path.join(self.root, "ready")
        stderr_path = os.path.join(self.root, "stderr")
        env = self.x.env()
        env.update({"HOME": self.home, "EXAMPLE_READY_FILE": ready})
        env.pop("XDG_DATA_HOME", None)
        with open(stderr_path, "wb") as err:
            self.proc = subprocess.Popen(
                command, cwd=self.home, env=env, stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=err,
                preexec_fn=die_with_parent)

        def read_ready():
            if self.proc.poll() is not None:
                with open(stderr_path, encoding="utf-8",
                          errors="replace") as f:
                    raise AssertionError("the app ended (%s): %s"
                                         % (self.proc.returncode, f.read()))
            if not os.path.exists(ready):
                return None
            with open(ready) as f:
                return f.read().strip()
        summary = wait_until(read_ready, START_TIMEOUT,
                             "the installed app to report ready")
        checks = dict(item.split("=") for item in summary.split())
        self.assertEqual(checks.pop("starts"), "1", summary)
        self.assertEqual([k for k, v in checks.items() if v != "ok"], [],
                         summary)
        self.assertIn("extension", checks)

        # Its window is the one the desktop entry groups: WM_CLASS's class
        # is the entry's StartupWMClass.
        windows = self.x.run(["xdotool", "search", "--all", "--pid",
                              str(self.proc.pid), "--onlyvisible", "--name",
                              ""], check=False).split()
        classed = [w for w in windows if wm_class(self.x, int(w)) != [b""]]
        self.assertEqual(len(classed), 1, windows)
        window = classed[0]
        self.assertEqual(wm_class(self.x, int(window)),
                         [self.package.encode(),
                          section["StartupWMClass"].encode()])
        # The process carries the launcher's name.
        with open("/proc/%d/comm" % self.proc.pid) as f:
            self.assertEqual(f.read().strip(), self.package[:15])

        subprocess.run([os.environ["E2E_XTOOL"], "close", window],
                       env=self.x.env(), check=True, capture_output=True,
                       timeout=10)
        self.assertEqual(self.proc.wait(30), 0)
        data = os.path.join(self.home, ".local", "share", self.package)
        self.assertTrue(os.path.isdir(data), data)

        # Removed (and, were anything left, purged): none of its files
        # remain, the player's data do.
        result = run(["apt-get", "remove", "-y", "-qq", self.package],
                     env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        self.assertEqual(result.returncode, 0, result.stderr)
        result = run(["dpkg", "--purge", self.package])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotEqual(
            run(["dpkg-query", "-W", self.package]).returncode, 0)
        self.assertEqual([p for p in files if os.path.lexists(p)], [])
        self.assertFalse(os.path.exists("/opt/" + self.package))
        self.assertTrue(os.path.isdir(data), data)
        self.assertNotEqual(os.listdir(data), [])


if __name__ == "__main__":
    unittest.main()
