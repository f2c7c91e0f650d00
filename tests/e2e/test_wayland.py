"""Under a Wayland desktop, as on Raspberry Pi OS: Debian's weston with
XWayland stands in for the boards' compositor. The program runs through
XWayland there: the sample app starts and reports ready, keys reach the
page, fullscreen (the page message and the element's own) goes through
weston's X window manager, and the close button of weston's window frame
ends the program with 0. With Wayland but no XWayland the program says so
in one line.

weston runs on its X11 back end inside the harness's Xvfb rather than on
its headless one: headless weston has no pointer, and XWayland aborts when
asked to move one; nested, xdotool on the outer display is a real mouse and
keyboard for weston, which routes them as for any Wayland seat."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from harness import (ShellTestCase, XServer, die_with_parent, geometry,
                     page, wait_until)
from test_sample import start_sample_app
from test_window import send_js

NO_XWAYLAND = ("Error: no X display: the app runs on X11, under a Wayland "
               "desktop through XWayland; turn XWayland on in the compositor "
               "and set DISPLAY.\n")


class Weston:
    """weston in an Xvfb of its own, optionally with XWayland. Offers what
    the tests use of XServer: env() and run() for XWayland's display, and
    size; outer_run() drives the mouse and keyboard."""

    def __init__(self, xwayland=True):
        # weston's output, and room beside it on the outer display from
        # which the pointer enters weston's window (weston takes the pointer
        # from the first enter on).
        self.outer = XServer(size="1600x1000")
        self.size = (1280, 800)
        self.runtime = tempfile.mkdtemp(prefix="e2e-weston-")
        os.chmod(self.runtime, 0o700)
        self.socket = os.path.join(self.runtime, "wayland-e2e")
        self.log = os.path.join(self.runtime, "weston.log")
        args = ["weston", "--backend=x11-backend.so", "--use-pixman",
                "--socket=wayland-e2e",
                "--width=%d" % self.size[0], "--height=%d" % self.size[1],
                "--idle-time=0", "--log=" + self.log]
        if xwayland:
            args.append("--xwayland")
        env = self.outer.env()
        env["XDG_RUNTIME_DIR"] = self.runtime
        env.pop("WAYLAND_DISPLAY", None)
        self.proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL,
                                     preexec_fn=die_with_parent)
        self.display = None
        try:
            wait_until(lambda: os.path.exists(self.socket), 20,
                       "weston's socket")
            # The outer display has no window manager: give weston's window
            # the keyboard for good, rather than to whatever lies under the
            # pointer.
            window = wait_until(lambda: self.outer.run(
                ["xdotool", "search", "--class", "Weston Compositor"],
                check=False).split(), 20, "weston's window")[0]
            self.outer.run(["xdotool", "windowfocus", "--sync", window])
            self.outer.run(["xdotool", "mousemove", "--sync", "1500", "950",
                            "sleep", "0.2", "mousemove", "--sync", "640",
                            "400"])
            if xwayland:
                self.display = wait_until(self._x_display, 20,
                                          "weston's XWayland display")
        except AssertionError:
            self.stop()
            raise

    def _x_display(self):
        if self.proc.poll() is not None:
            raise AssertionError("weston ended:\n" + self.weston_log())
        found = re.search(r"xserver listening on display (:\d+)",
                          self.weston_log())
        return found.group(1) if found else None

    def weston_log(self):
        try:
            with open(self.log, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def env(self):
        env = dict(os.environ)
        # An absolute path: the program gets a runtime folder of its own.
        env["WAYLAND_DISPLAY"] = self.socket
        env["XDG_SESSION_TYPE"] = "wayland"
        if self.display:
            env["DISPLAY"] = self.display
        else:
            env.pop("DISPLAY", None)
        return env

    def run(self, args, check=True):
        return subprocess.run(args, env=self.env(), capture_output=True,
                              text=True, timeout=20, check=check).stdout

    def outer_run(self, args):
        return self.outer.run(args)

    def screenshot(self, path):
        return self.outer.screenshot(path)

    def stop(self):
        if self.proc.poll() is None:
            # weston ends its XWayland and clients with it.
            os.killpg(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        self.outer.stop()
        shutil.rmtree(self.runtime, ignore_errors=True)


def weston_missing():
    for program in ("weston", "Xwayland", "Xvfb", "xdotool"):
        if not shutil.which(program):
            return program
    return None


class WestonTestCase(ShellTestCase):

    xwayland = True

    @classmethod
    def setUpClass(cls):
        for name in ("E2E_SHELL", "E2E_RECORDER", "E2E_XTOOL"):
            if not os.environ.get(name):
                raise unittest.SkipTest(name + " is not built")
        missing = weston_missing()
        if missing:
            raise unittest.SkipTest(missing + " is not installed")

    def setUp(self):
        # A desktop of its own for each test: what one test leaves in
        # weston's focus and stacking does not reach the next.
        super().setUp()
        self.x = Weston(xwayland=self.xwayland)
        self.addCleanup(self.x.stop)

    def fullscreen(self, window):
        return "_NET_WM_STATE_FULLSCREEN" in self.x.run(
            ["xprop", "-id", str(window), "_NET_WM_STATE"])

    def close_by_frame(self, app, window):
        """Clicks the close button of weston's frame (its top right corner,
        above the window's own) and waits for the program's exit code. The
        frame is drawn again a moment after the window leaves fullscreen,
        so a click that came too early is made again."""
        for _ in range(5):
            # Read each time: weston may still be placing a new window.
            left, top, width, _ = geometry(self.x, window)
            self.x.outer_run(["xdotool", "mousemove", "--sync",
                              str(left + width // 2), str(top + 40),
                              "sleep", "0.2", "mousemove", "--sync",
                              str(left + width - 14), str(top - 14),
                              "sleep", "0.2", "click", "1"])
            try:
                return app.proc.wait(4)
            except subprocess.TimeoutExpired:
                pass
        self.screenshot("wayland-close-failed")
        return app.wait_exit()


# A game's page: keys are noted, and "f" asks for fullscreen as a game's
# key for it does.
KEYS_PAGE = page(
    head="<style>html,body{margin:0;height:100%;overflow:hidden}"
         "canvas{display:block;width:100%;height:100%;"
         "background:rgb(0,128,255)}</style>",
    body="""
    const canvas = document.createElement('canvas');
    document.body.appendChild(canvas);
    window.keys = [];
    window.changes = [];
    addEventListener('keydown', (e) => {
      keys.push(e.key);
      if (e.key === 'f')
        canvas.requestFullscreen().catch(() => changes.push('refused'));
    });
    document.addEventListener('fullscreenchange', () => {
      changes.push(document.fullscreenElement ? 'enter' : 'exit');
    });""")


class WaylandDesktopTest(WestonTestCase):

    def test_sample_app_is_ready_and_the_frames_close_button_ends_it(self):
        app, _ = start_sample_app(self, self.x)
        window = app.window_id(self.x)
        self.screenshot("wayland-sample-app")
        self.assertEqual(self.close_by_frame(app, window), 0, app.stderr())
        self.assertNotIn("Error: ", app.stderr())

    def test_keys_and_fullscreen_through_the_window_manager(self):
        app = self.make_app({"name": "Wayland", "id": "e2e-wayland",
                             "window": {"width": 800, "height": 600}},
                            www={"index.html": KEYS_PAGE})
        app.start(self.x)
        app.wait_loaded()
        window = app.window_id(self.x)
        wait_until(lambda: geometry(self.x, window)[2:] == (800, 600), 10,
                   "the configured size")
        before = geometry(self.x, window)
        screen = (0, 0) + self.x.size
        # A click on the page gives it the keyboard, as a player's would.
        self.x.outer_run(["xdotool", "mousemove", "--sync",
                          str(before[0] + 100), str(before[1] + 100),
                          "sleep", "0.2", "click", "1", "sleep", "0.2",
                          "type", "--delay", "50", "go"])
        wait_until(lambda: app.js("return keys.join('');") == "go", 10,
                   "the keys to reach the page")

        def wait_window(full, what):
            wanted = screen if full else before
            try:
                wait_until(lambda: geometry(self.x, window)[2:] == wanted[2:]
                           and self.fullscreen(window) == full and
                           (not full or geometry(self.x, window) == wanted),
                           10, what)
            except AssertionError:
                self.screenshot("wayland-failed")
                self.fail("%s: geometry %s, fullscreen %s, page %s" % (
                    what, geometry(self.x, window), self.fullscreen(window),
                    app.js("return [keys.join(''), changes.join(','), "
                           "!!document.fullscreenElement];")))

        app.js(send_js({"type": "set-fullscreen", "fullscreen": True}))
        wait_window(True, "fullscreen by the page message")
        self.screenshot("wayland-fullscreen")
        app.js(send_js({"type": "set-fullscreen", "fullscreen": False}))
        wait_window(False, "back by the page message")

        # The element's own, from a key press (a user gesture), once the
        # page has the keyboard again: weston gives it back a moment after
        # the window has left fullscreen.
        for _ in range(5):
            self.x.outer_run(["xdotool", "mousemove", "--sync",
                              str(before[0] + 100), str(before[1] + 100),
                              "sleep", "0.2", "click", "1", "sleep", "0.2",
                              "key", "f"])
            try:
                wait_until(lambda: "f" in app.js("return keys.join('');"), 3,
                           "the key")
                break
            except AssertionError:
                pass
        wait_window(True, "fullscreen by the element")
        wait_until(lambda: app.js("return [!!document.fullscreenElement, "
                                  "changes.join(',')];") == [True, "enter"],
                   10, "the page in fullscreen")
        self.x.outer_run(["xdotool", "key", "Escape"])
        wait_window(False, "back after Escape")
        wait_until(lambda: app.js("return changes.join(',');") ==
                   "enter,exit", 10, "the page out of fullscreen")

        self.assertEqual(self.close_by_frame(app, window), 0, app.stderr())


class WaylandWithoutXWaylandTest(WestonTestCase):

    xwayland = False

    def test_one_line_says_that_xwayland_is_needed(self):
        app = self.make_app({"name": "Wayland", "id": "e2e-no-xwayland"},
                            www={"index.html": page()})
        code, out, err = app.run_to_end(self.x)
        self.assertEqual((code, out, err), (1, "", NO_XWAYLAND))


if __name__ == "__main__":
    unittest.main()
