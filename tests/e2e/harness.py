"""Harness for the end-to-end tests of linux-shell.

Each test builds a small app package in a temporary folder (the installed
program, package.json, www/ or assets.dat, copies of the recorder extension),
runs it on a virtual X display of its own, and observes it from outside:
the recorder's log, standard error, the exit code, X window properties and
screenshots. The X server and the program are started by the starter the
compat tests and benchmarks share (tests/launch.py); everything started
here is stopped here.

The build tells where things are through the environment (see
CMakeLists.txt): E2E_BUILD_DIR, E2E_CMAKE, E2E_SHELL, E2E_RECORDER,
E2E_ASSETPACK, E2E_XTOOL.
"""

import atexit
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
# What the tests use from the shared starter comes through here too.
from launch import (XServer, children_of, descendants_of,  # noqa: E402,F401
                    die_with_parent, free_port, start, stop_tree, wait_until)

AGENT_JS = os.path.join(HERE, "pages", "agent.js")

# Start-up of a WebKit page under Xvfb on a loaded 2-core machine.
START_TIMEOUT = 45
STEP_TIMEOUT = 20


def env_path(name):
    value = os.environ.get(name, "")
    return value if value and os.path.exists(value) else None


_stage = None


def program_stage():
    """The installed program (linux-shell and what lies beside it)."""
    global _stage
    if _stage:
        return _stage
    stage = tempfile.mkdtemp(prefix="e2e-stage-")
    # One stage per test process, removed when it ends.
    atexit.register(shutil.rmtree, stage, True)
    build = os.environ.get("E2E_BUILD_DIR")
    cmake = os.environ.get("E2E_CMAKE", "cmake")
    result = subprocess.run([cmake, "--install", build, "--prefix", stage],
                            capture_output=True, text=True)
    if result.returncode != 0 or not os.path.exists(
            os.path.join(stage, "linux-shell")):
        # Without install rules: the program and its module folder as built.
        shell = os.environ["E2E_SHELL"]
        shutil.copy2(shell, stage)
        webext = os.path.join(os.path.dirname(shell), "webext")
        if os.path.isdir(webext):
            shutil.copytree(webext, os.path.join(stage, "webext"),
                            dirs_exist_ok=True)
    _stage = stage
    return stage


def copy_tree_linked(source, target):
    """Copies a folder, with hard links where the file system allows."""
    def link(src, dst):
        try:
            os.link(src, dst)
        except OSError:
            shutil.copy2(src, dst)
    shutil.copytree(source, target, copy_function=link, dirs_exist_ok=True)


def page(body="", head=""):
    """A start page that loads the test agent, then runs body as script."""
    return ("<!DOCTYPE html><html><head><meta charset='utf-8'>" + head +
            "<script src='agent.js'></script></head><body>" +
            "<p id='text'>e2e page</p>" +
            ("<script>" + body + "</script>" if body else "") +
            "</body></html>")


class App:
    """One package and the runs of the program in it."""

    def __init__(self, root, package, www=None, extensions=("recorder",),
                 bundle=None, env=None):
        self.root = root
        self.dir = os.path.join(root, "app")
        os.makedirs(self.dir, exist_ok=True)
        copy_tree_linked(program_stage(), self.dir)
        self.exe = os.path.join(self.dir, "linux-shell")
        if package is not None:
            with open(os.path.join(self.dir, "package.json"), "w",
                      encoding="utf-8") as f:
                f.write(package if isinstance(package, str)
                        else json.dumps(package))
        self.www = os.path.join(self.dir, "www")
        if www is not None:
            self.write_www(www)
        if bundle is not None:
            self.make_bundle(bundle)
        for name in extensions:
            shutil.copy2(os.environ["E2E_RECORDER"],
                         os.path.join(self.dir, name + ".ext.so"))
        self.log = os.path.join(root, "recorder.log")
        self.xdg_open_log = os.path.join(root, "xdg-open.log")
        self.home = os.path.join(root, "home")
        os.makedirs(self.home, exist_ok=True)
        self.fake_bin = os.path.join(root, "bin")
        os.makedirs(self.fake_bin, exist_ok=True)
        fake = os.path.join(self.fake_bin, "xdg-open")
        with open(fake, "w") as f:
            f.write("#!/usr/bin/env python3\nimport json, sys\n"
                    "with open(%r, 'a') as f:\n"
                    "    f.write(json.dumps(sys.argv[1:]) + '\\n')\n"
                    % self.xdg_open_log)
        os.chmod(fake, 0o755)
        # A private runtime folder of the test's own, as a desktop session
        # has one: what a killed run leaves there goes with the test.
        runtime = os.path.join(root, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env = {"HOME": self.home,
                    "XDG_DATA_HOME": os.path.join(root, "xdg"),
                    "XDG_RUNTIME_DIR": runtime}
        self.env.update(env or {})
        self.proc = None
        self.stderr_path = None
        self.stdout_path = None
        self.runs = 0
        self.command_seq = 0
        self.log_offset = 0

    def write_www(self, files):
        for name, content in files.items():
            path = os.path.join(self.www, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            mode = "wb" if isinstance(content, bytes) else "w"
            with open(path, mode) as f:
                f.write(content)
        shutil.copy2(AGENT_JS, os.path.join(self.www, "agent.js"))

    def make_bundle(self, files):
        tool = env_path("E2E_ASSETPACK")
        if not tool:
            raise unittest.SkipTest("assetpack is not built")
        source = os.path.join(self.root, "bundle-src")
        for name, content in files.items():
            path = os.path.join(source, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb" if isinstance(content, bytes) else "w") as f:
                f.write(content)
        subprocess.run([tool, "pack", source,
                        os.path.join(self.dir, "assets.dat")],
                       check=True, capture_output=True, timeout=60)

    # Running.

    def start(self, x, args=(), env_update=None, unset=(),
              follow_sandbox_choice=True, cwd=None):
        """Starts the program, in cwd or else the run's root. With
        E2E_NO_SANDBOX set, web processes run without WebKit's sandbox (the
        suite runs both ways), unless the test picks for itself
        (follow_sandbox_choice=False)."""
        if follow_sandbox_choice and os.environ.get("E2E_NO_SANDBOX"):
            args = list(args) + ["--no-sandbox"]
        env = x.env()
        env.update(self.env)
        env["RECORDER_LOG"] = self.log
        env["PATH"] = self.fake_bin + os.pathsep + env.get("PATH", "")
        env.update(env_update or {})
        for name in unset:
            env.pop(name, None)
        self.runs += 1
        self.stderr_path = os.path.join(self.root, "stderr%d" % self.runs)
        self.stdout_path = os.path.join(self.root, "stdout%d" % self.runs)
        with open(self.stderr_path, "wb") as err, \
                open(self.stdout_path, "wb") as out:
            self.proc = start(
                [self.exe] + list(args), cwd=cwd or self.root, env=env,
                stdout=out, stderr=err, stdin=subprocess.DEVNULL)
        return self.proc

    def run_to_end(self, x, args=(), timeout=30, **kwargs):
        """Runs the program once and returns (exit code, stdout, stderr)."""
        proc = self.start(x, args, **kwargs)
        try:
            code = proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            code = None
        return code, self.stdout(), self.stderr()

    def wait_exit(self, timeout=STEP_TIMEOUT):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("linux-shell did not exit; stderr:\n" +
                                 self.stderr())

    def kill(self):
        stop_tree(self.proc)

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def stdout(self):
        with open(self.stdout_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    # The recorder's log.

    def records(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            text = f.read()
        # The recorder may be half-way through a line: only whole lines count.
        lines = text.split("\n")[:-1]
        return [json.loads(line) for line in lines if line.strip()]

    def wait_record(self, predicate, timeout=STEP_TIMEOUT, what="a record"):
        def find():
            for record in self.records()[self.log_offset:]:
                if predicate(record):
                    return record
            if self.proc and self.proc.poll() is not None:
                raise AssertionError(
                    "linux-shell ended (%s) while waiting for %s; stderr:\n%s"
                    % (self.proc.returncode, what, self.stderr()))
            return None
        try:
            return wait_until(find, timeout, what)
        except AssertionError as e:
            if not str(e).startswith("timed out"):
                raise
            # What the program said is the first clue to a hang.
            raise AssertionError(
                "%s; linux-shell's stderr:\n%s\nlast records: %s"
                % (e, self.stderr()[-4000:], self.records()[-5:])) from None

    def messages(self, message_id=None):
        return [r for r in self.records()[self.log_offset:]
                if r["call"] == "message" and
                (message_id is None or r["id"] == message_id)]

    def host_texts(self):
        """The host texts the page's callback received, in order."""
        return [r["params"][0]["text"] for r in self.messages("host")]

    def wait_loaded(self, timeout=START_TIMEOUT):
        return self.wait_record(
            lambda r: r["call"] == "message" and r["id"] == "loaded",
            timeout, "the page to load")

    def mark(self):
        """Later waits look only at records written from now on."""
        self.log_offset = len(self.records())

    # Commands for the page (agent.js polls www/_cmd/<n>.js).

    def js(self, code, timeout=STEP_TIMEOUT):
        """Runs code as the body of an async function in the page and
        returns its JSON result."""
        self.command_seq += 1
        seq = self.command_seq
        folder = os.path.join(self.www, "_cmd")
        os.makedirs(folder, exist_ok=True)
        temp = os.path.join(folder, "tmp%d" % seq)
        with open(temp, "w", encoding="utf-8") as f:
            f.write(code)
        os.rename(temp, os.path.join(folder, "%d.js" % seq))
        record = self.wait_record(
            lambda r: r["call"] == "message" and r["id"] == "result" and
            r["params"][0]["number"] == seq, timeout,
            "the page to run command %d" % seq)
        outcome = json.loads(record["params"][1]["text"])
        if outcome.get("error"):
            raise AssertionError("page script failed: " + outcome["error"])
        return outcome.get("value")

    # The window.

    def windows(self, x):
        """The program's visible top-level windows (those with a class)."""
        result = subprocess.run(
            ["xdotool", "search", "--all", "--pid", str(self.proc.pid),
             "--onlyvisible", "--name", ""],
            env=x.env(), capture_output=True, text=True, timeout=10)
        return [int(w) for w in result.stdout.split()
                if raw_property(x, int(w), "WM_CLASS")[0]]

    def window_id(self, x, timeout=START_TIMEOUT):
        def find():
            ids = self.windows(x)
            return ids[0] if ids else None
        return wait_until(find, timeout, "the window to appear")

    def close_window(self, x):
        subprocess.run([os.environ["E2E_XTOOL"], "close",
                        str(self.window_id(x))], env=x.env(), check=True,
                       capture_output=True, timeout=10)


def geometry(x, window):
    """(x, y, width, height) of a window, its origin in root coordinates."""
    out = x.run(["xwininfo", "-id", str(window)])
    values = {}
    for line in out.splitlines():
        line = line.strip()
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width",
                    "Height"):
            if line.startswith(key + ":"):
                values[key] = int(line.split(":")[1])
    return (values["Absolute upper-left X"], values["Absolute upper-left Y"],
            values["Width"], values["Height"])


def raw_property(x, window, name):
    """(type name, bytes) of a window property, or (None, b"")."""
    out = x.run([os.environ["E2E_XTOOL"], "prop", str(window), name]).strip()
    if out == "none":
        return None, b""
    type_name, _, data = out.partition(" ")
    return type_name, bytes.fromhex(data)


def wm_class(x, window):
    _, data = raw_property(x, window, "WM_CLASS")
    return data.rstrip(b"\0").split(b"\0")


class ShellTestCase(unittest.TestCase):
    """Gives each test a temporary root, and stops what it started."""

    window_manager = False

    @classmethod
    def setUpClass(cls):
        for name in ("E2E_SHELL", "E2E_RECORDER", "E2E_XTOOL"):
            if not env_path(name):
                raise unittest.SkipTest(name + " is not built")
        cls.x = XServer(window_manager=cls.window_manager)
        # Class clean-ups run even when a subclass's setUpClass fails.
        cls.addClassCleanup(cls.x.stop)

    def start_class_app(cls, root_prefix, *args, **kwargs):
        """An App shared by the tests of a class, killed with the class."""
        app = App(tempfile.mkdtemp(prefix=root_prefix), *args, **kwargs)
        cls.addClassCleanup(shutil.rmtree, app.root, True)
        cls.addClassCleanup(app.kill)
        return app
    start_class_app = classmethod(start_class_app)

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="e2e-")
        self.apps = []

    def tearDown(self):
        for app in self.apps:
            app.kill()
        if not os.environ.get("E2E_KEEP"):
            shutil.rmtree(self.root, ignore_errors=True)

    def make_app(self, package, **kwargs):
        root = os.path.join(self.root, "run%d" % len(self.apps))
        os.makedirs(root)
        app = App(root, package, **kwargs)
        self.apps.append(app)
        return app

    def screenshot(self, name):
        folder = os.environ.get("E2E_SCREENSHOTS",
                                os.path.join(tempfile.gettempdir(),
                                             "e2e-screenshots"))
        os.makedirs(folder, exist_ok=True)
        return self.x.screenshot(os.path.join(folder, name + ".png"))
