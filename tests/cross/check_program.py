"""Checks an installed linux-shell that may be built for another machine,
through an emulator, on what needs no display: its start-up lines and exit
codes, child-process starts, and an assetpack round trip.

    check_program.py <program-folder> <assetpack> <www-folder> [emulator...]

The expected lines are the program's own, the same on every architecture.
"""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

LOAD_ERROR = ("Error: unable to load package.json from the executable "
              "folder. Ensure the file exists and has valid content.\n")
NAME_ERROR = ("Error: no \"name\" field specified in package.json. Ensure a "
              "valid non-empty name is specified.\n")
ID_ERROR = ("Error: no \"id\" field specified in package.json. Ensure a "
            "valid non-empty id is specified.\n")
GPU_ERROR = ("Error: \"hardware-acceleration\" in package.json must be "
             "\"auto\", \"on\" or \"off\".\n")
MEMORY_ERROR = ("Error: \"memory-limit-mb\" in package.json must be a whole "
                "number of megabytes from 1 to 1048576.\n")
# A valid package without a display stops before the engine starts.
NO_DISPLAY = ("Error: unable to open the X display \"\": the app needs an X "
              "display (under a Wayland desktop, XWayland's).\n")
# A Wayland desktop without XWayland.
NO_XWAYLAND = ("Error: no X display: the app runs on X11, under a Wayland "
               "desktop through XWayland; turn XWayland on in the compositor "
               "and set DISPLAY.\n")

PROGRAM = ASSETPACK = WWW = None
EMULATOR = []


def run(args, cwd, timeout=60, extra_env=None):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.update(extra_env or {})
    result = subprocess.run(EMULATOR + args, cwd=cwd, env=env,
                            stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=timeout)
    return (result.returncode, result.stdout.decode(),
            result.stderr.decode("utf-8", "replace"))


class StartupWithoutDisplayTest(unittest.TestCase):

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="cross-check-")
        self.app = os.path.join(self.root, "app")
        shutil.copytree(PROGRAM, self.app, symlinks=True)
        self.exe = os.path.join(self.app, "linux-shell")
        self.home = os.path.join(self.root, "home")
        os.makedirs(self.home)

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def write_package(self, text):
        path = os.path.join(self.app, "package.json")
        if os.path.exists(path):
            os.remove(path)
        if text is not None:
            with open(path, "w") as f:
                f.write(text)

    def test_package_failures_print_one_line_and_exit_with_1(self):
        cases = [
            (None, LOAD_ERROR),
            ("", LOAD_ERROR),
            ("{", LOAD_ERROR),
            ("[]", LOAD_ERROR),
            ("null", NAME_ERROR),
            ("{\"name\": 5, \"id\": \"i\"}", NAME_ERROR),
            ("{\"name\": \"n\"}", ID_ERROR),
            ("{\"name\": \"n\", \"id\": \"\"}", ID_ERROR),
            ("{\"name\": \"n\", \"id\": \"i\", "
             "\"hardware-acceleration\": \"gpu\"}", GPU_ERROR),
            ("{\"name\": \"n\", \"id\": \"i\", \"memory-limit-mb\": 0}",
             MEMORY_ERROR),
        ]
        for text, expected in cases:
            with self.subTest(package=text):
                self.write_package(text)
                self.assertEqual(run([self.exe], self.root),
                                 (1, "", expected))

    def test_child_process_start_reads_no_package_and_prints_nothing(self):
        self.write_package(None)
        for process_type in ("renderer", "gpu-process", "utility"):
            with self.subTest(type=process_type):
                self.assertEqual(
                    run([self.exe, "--type=" + process_type], self.root),
                    (0, "", ""))

    def test_valid_package_without_display_says_what_is_missing(self):
        self.write_package("{\"name\": \"n\", \"id\": \"cross-check\"}")
        cases = [
            ({}, NO_DISPLAY),
            # A Wayland desktop whose compositor runs no XWayland.
            ({"WAYLAND_DISPLAY": "wayland-0",
              "XDG_RUNTIME_DIR": self.home}, NO_XWAYLAND),
        ]
        for extra_env, expected in cases:
            with self.subTest(env=extra_env):
                self.assertEqual(run([self.exe], self.root,
                                     extra_env=extra_env),
                                 (1, "", expected))

    def test_assetpack_round_trip(self):
        bundle = os.path.join(self.root, "assets.dat")
        out = os.path.join(self.root, "out")
        for args in (["pack", WWW, bundle], ["verify", bundle],
                     ["extract", bundle, out]):
            code, _, err = run([ASSETPACK] + args, self.root)
            self.assertEqual((code, err), (0, ""), args)
        comparison = filecmp.dircmp(WWW, out)
        def differences(c):
            found = c.left_only + c.right_only + c.diff_files + c.funny_files
            for sub in c.subdirs.values():
                found += differences(sub)
            return found
        self.assertEqual(differences(comparison), [])
        self.assertTrue(comparison.common_files or comparison.common_dirs)


if __name__ == "__main__":
    PROGRAM, ASSETPACK, WWW = (os.path.abspath(p) for p in sys.argv[1:4])
    EMULATOR = sys.argv[4:]
    unittest.main(argv=[sys.argv[0], "-v"])
