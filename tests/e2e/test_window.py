"""The main window: size, place, class and titles at start, the window
commands of the page, and fullscreen (under a window manager)."""

import json
import os
import subprocess
import time

from harness import (ShellTestCase, geometry, page, raw_property, wait_until,
                     wm_class)

NAME = "E2E W\u00efndow"
ID = "e2e-window"
CONFIGURED_TITLE = "Start t\u00edtle \u2713"

# A page filled with one colour, so a screenshot shows that it was drawn.
COLOURED = page(head="<style>html,body{margin:0;height:100%;"
                "background:rgb(0,128,255)}</style>")


def convert_tool():
    # ImageMagick's own, ahead of any other program of that name on PATH.
    return "/usr/bin/convert" if os.path.exists("/usr/bin/convert") \
        else "convert"


def pixel(path, px, py):
    out = subprocess.run([convert_tool(), path, "-crop", "1x1+%d+%d" % (px, py),
                          "-depth", "8", "txt:-"], capture_output=True,
                         text=True, timeout=30, check=True).stdout
    # "0,0: (0,128,255)  #0080FF  srgb(0,128,255)"
    hex_part = [w for w in out.split()
                if w.startswith("#") and len(w) in (7, 9)][0]
    return tuple(int(hex_part[i:i + 2], 16) for i in (1, 3, 5))


def wait_pixel(test, name, px, py, colour):
    """Screenshots until the pixel shows colour (the page paints a moment
    after it has loaded or after the window changed size)."""
    deadline = time.time() + 10
    while True:
        shot = test.screenshot(name)
        seen = pixel(shot, px, py)
        if seen == colour or time.time() > deadline:
            test.assertEqual(seen, colour, "pixel %d,%d of %s" % (px, py,
                                                                   shot))
            return
        time.sleep(0.5)


def send_js(message):
    return "return n6_linux_cef_sendmessage(%s);" % json.dumps(
        json.dumps(message) if not isinstance(message, str) else message)


class WindowTest(ShellTestCase):
    """Without a window manager, so positions and sizes are exact."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.app = cls.start_class_app("e2e-window-", {
            "name": NAME, "id": ID, "app-icon": "icons/app.png",
            "window": {"title": CONFIGURED_TITLE, "width": 640,
                       "height": 360, "window-icon": "icons/window.png"}},
            www={"index.html": COLOURED})
        os.makedirs(os.path.join(cls.app.dir, "icons"))
        for name, size, colour in (("app", 48, "green"), ("window", 24, "red")):
            subprocess.run([convert_tool(), "-size", "%dx%d" % (size, size),
                            "xc:" + colour, os.path.join(cls.app.dir, "icons",
                                                         name + ".png")],
                           check=True, timeout=30)
        cls.app.start(cls.x)
        cls.app.wait_loaded()
        cls.window = cls.app.window_id(cls.x)

    def wait_geometry(self, expected, what):
        def matches():
            current = geometry(self.x, self.window)
            return current if current == expected else None
        try:
            wait_until(matches, 10, what)
        except AssertionError:
            self.assertEqual(geometry(self.x, self.window), expected, what)

    def test_1_starts_centred_at_configured_size_with_class_and_title(self):
        width, height = self.x.size
        x, y, w, h = geometry(self.x, self.window)
        self.assertEqual((w, h), (640, 360))
        self.assertAlmostEqual(x, (width - 640) // 2, delta=2)
        self.assertAlmostEqual(y, (height - 360) // 2, delta=2)
        self.assertEqual(wm_class(self.x, self.window),
                         [ID.encode(), NAME.encode()])
        # The page has no title of its own, so the configured one stays.
        self.assertEqual(raw_property(self.x, self.window, "_NET_WM_NAME"),
                         ("UTF8_STRING", CONFIGURED_TITLE.encode()))
        wait_pixel(self, "window-start", x + w // 2, y + h // 2,
                   (0, 128, 255))

    def test_1_window_and_app_icons_are_set(self):
        type_name, data = raw_property(self.x, self.window, "_NET_WM_ICON")
        self.assertEqual(type_name, "CARDINAL")
        # 32-bit items: width, height, pixels, then the next icon.
        items = [int.from_bytes(data[i:i + 4], "little")
                 for i in range(0, len(data), 4)]
        sizes = []
        while len(items) >= 2:
            w, h = items[0], items[1]
            sizes.append((w, h))
            items = items[2 + w * h:]
        self.assertIn((24, 24), sizes)
        self.assertIn((48, 48), sizes)

    def test_2_page_title_reaches_net_wm_name_as_utf8(self):
        for title in ("\u00dcn\u00efcode \u2713 \u7a97\u53e3", "plain"):
            with self.subTest(title=title):
                self.app.js("document.title = %s;" % json.dumps(title))
                expected = ("UTF8_STRING", title.encode())
                try:
                    wait_until(lambda: raw_property(
                        self.x, self.window, "_NET_WM_NAME") == expected,
                        10, "the title")
                except AssertionError:
                    pass
                self.assertEqual(raw_property(self.x, self.window,
                                              "_NET_WM_NAME"), expected)

    def test_3_window_commands_follow_the_reading_rules(self):
        _, _, w0, h0 = geometry(self.x, self.window)
        # (message, expected (x, y, width, height) afterwards); None keeps
        # the previous value. A no-op is followed by a move, so that its
        # having been handled is visible.
        steps = [
            ({"type": "set-window-position", "windowX": 100, "windowY": 50},
             (100, 50, w0, h0)),
            ({"type": "set-window-position"}, (0, 0, w0, h0)),
            ({"type": "set-window-position", "windowX": -100,
              "windowY": 50}, (-100, 50, w0, h0)),
            ({"type": "set-window-size", "windowWidth": 700,
              "windowHeight": 400}, (-100, 50, 700, 400)),
            ({"type": "set-window-size", "windowWidth": 1280},
             (-100, 50, 700, 400)),
            ({"type": "set-window-size", "windowWidth": 800.9,
              "windowHeight": "600"}, (-100, 50, 700, 400)),
            ({"type": "set-window-size", "windowWidth": 0,
              "windowHeight": 300}, (-100, 50, 700, 400)),
            ({"type": "set-window-size", "windowWidth": 640.7,
              "windowHeight": 480}, (-100, 50, 640, 480)),
            ({"type": "set-window-position", "windowX": 30.9,
              "windowY": "7"}, (30, 0, 640, 480)),
            # Sizes beyond the monitor's work area are limited to it.
            ({"type": "set-window-size", "windowWidth": 30000,
              "windowHeight": 30000}, (30, 0) + self.x.size),
            ({"type": "set-window-size", "windowWidth": 2000,
              "windowHeight": 300}, (30, 0, self.x.size[0], 300)),
            ({"type": "set-window-size", "windowWidth": 640,
              "windowHeight": 480}, (30, 0, 640, 480)),
        ]
        for number, (message, expected) in enumerate(steps):
            with self.subTest(message=message):
                self.assertTrue(self.app.js(send_js(message)))
                if expected[2:] == geometry(self.x, self.window)[2:] and \
                        message["type"] == "set-window-size":
                    # Prove the message was handled: move, then look.
                    marker = (10 + number, 20)
                    self.app.js(send_js({"type": "set-window-position",
                                         "windowX": marker[0],
                                         "windowY": marker[1]}))
                    self.wait_geometry(marker + expected[2:],
                                       "marker move after %s" % message)
                    self.app.js(send_js({"type": "set-window-position",
                                         "windowX": expected[0],
                                         "windowY": expected[1]}))
                self.wait_geometry(expected, str(message))
        self.assertEqual([l for l in self.app.stderr().splitlines()
                          if l.startswith("Error: ")], [])


class FullscreenTest(ShellTestCase):
    """Under a window manager, which carries out fullscreen requests."""

    window_manager = True

    def fullscreen(self, window):
        atoms = self.x.run(["xprop", "-id", str(window), "_NET_WM_STATE"])
        return "_NET_WM_STATE_FULLSCREEN" in atoms

    def wait_state(self, window, wanted, what):
        try:
            wait_until(lambda: self.fullscreen(window) == wanted and
                       (geometry(self.x, window)[2:] == self.x.size) == wanted,
                       10, what)
        except AssertionError:
            self.fail("%s: fullscreen state %s, geometry %s" % (
                what, self.fullscreen(window), geometry(self.x, window)))

    def test_fullscreen_at_start_and_on_page_command(self):
        app = self.make_app({"name": NAME, "id": ID, "window": {
            "width": 640, "height": 360, "start-up-fullscreen": True}},
            www={"index.html": COLOURED})
        app.start(self.x)
        app.wait_loaded()
        window = app.window_id(self.x)
        self.wait_state(window, True, "fullscreen at start")
        wait_pixel(self, "fullscreen-start", self.x.size[0] - 20,
                   self.x.size[1] - 5, (0, 128, 255))
        steps = [
            ({"type": "set-fullscreen", "fullscreen": False}, False),
            ({"type": "set-fullscreen", "fullscreen": True}, True),
            ({"type": "set-fullscreen", "fullscreen": 1}, False),
            ({"type": "set-fullscreen", "fullscreen": True}, True),
            ({"type": "set-fullscreen"}, False),
        ]
        for message, wanted in steps:
            with self.subTest(message=message):
                app.js(send_js(message))
                self.wait_state(window, wanted, str(message))
        app.close_window(self.x)
        self.assertEqual(app.wait_exit(), 0)


# A canvas over the whole page that asks for fullscreen when clicked, as a
# game's fullscreen button does; the page notes each fullscreenchange.
CANVAS_PAGE = page(
    head="<style>html,body{margin:0;height:100%;overflow:hidden}"
         "canvas{display:block;width:100%;height:100%;"
         "background:rgb(0,128,255)}</style>",
    body="""
    const canvas = document.createElement('canvas');
    document.body.appendChild(canvas);
    window.changes = [];
    canvas.addEventListener('click', () => {
      canvas.requestFullscreen().catch((e) => changes.push('refused'));
    });
    document.addEventListener('fullscreenchange', () => {
      changes.push(document.fullscreenElement ? 'enter' : 'exit');
    });""")


class ElementFullscreenMixin:
    """A page's own fullscreen request (a click on a canvas) makes the
    window fullscreen, and every way out brings it back."""

    def run_element_fullscreen(self, window_fullscreen):
        app = self.make_app({"name": NAME, "id": ID, "window": {
            "width": 800, "height": 600}}, www={"index.html": CANVAS_PAGE})
        app.start(self.x)
        app.wait_loaded()
        window = app.window_id(self.x)
        wait_until(lambda: geometry(self.x, window)[2:] == (800, 600), 10,
                   "the configured size")
        before = geometry(self.x, window)
        screen = (0, 0) + self.x.size

        def state():
            return app.js("return [!!document.fullscreenElement, "
                          "changes.join(',')];")

        def wait_window(full, what):
            wanted = screen if full else before
            try:
                wait_until(lambda: geometry(self.x, window) == wanted and
                           window_fullscreen(window) in (None, full), 10,
                           what)
            except AssertionError:
                self.fail("%s: geometry %s, fullscreen %s, page %s" % (
                    what, geometry(self.x, window), window_fullscreen(window),
                    state()))

        def click():
            self.x.run(["xdotool", "mousemove", "--window", str(window),
                        "200", "200", "click", "1"])

        # Without a gesture the engine refuses, and nothing changes.
        app.js("document.body.requestFullscreen().catch(() => "
               "changes.push('refused')); return 1;")
        wait_until(lambda: state()[1] == "refused", 10, "the refusal")
        self.assertEqual(geometry(self.x, window), before)
        app.js("changes.length = 0; return 1;")

        ways_out = [
            ("Escape", lambda: self.x.run(["xdotool", "key", "Escape"])),
            ("exitFullscreen", lambda: app.js(
                "document.exitFullscreen(); return 1;")),
            ("set-fullscreen false", lambda: app.js(send_js(
                {"type": "set-fullscreen", "fullscreen": False}))),
        ]
        for name, leave in ways_out:
            with self.subTest(way_out=name):
                click()
                wait_window(True, "fullscreen after the click")
                wait_until(lambda: state() == [True, "enter"], 10,
                           "the page in fullscreen")
                # Asking again for what already is changes nothing.
                app.js(send_js({"type": "set-fullscreen",
                                "fullscreen": True}))
                leave()
                wait_window(False, "back after " + name)
                wait_until(lambda: state() == [False, "enter,exit"], 10,
                           "the page out of fullscreen")
                app.js("changes.length = 0; return 1;")

        # A window made fullscreen by the page message stays so when the
        # element leaves, and the message brings both back.
        app.js(send_js({"type": "set-fullscreen", "fullscreen": True}))
        wait_window(True, "fullscreen by the message")
        click()
        wait_until(lambda: state() == [True, "enter"], 10,
                   "the page in fullscreen")
        self.x.run(["xdotool", "key", "Escape"])
        wait_until(lambda: state() == [False, "enter,exit"], 10,
                   "the page out of fullscreen")
        time.sleep(1)
        wait_window(True, "still fullscreen by the message")
        app.js(send_js({"type": "set-fullscreen", "fullscreen": False}))
        wait_window(False, "back by the message")
        app.close_window(self.x)
        self.assertEqual(app.wait_exit(), 0)


class ElementFullscreenBareTest(ElementFullscreenMixin, ShellTestCase):
    """On an X server without a window manager, as a kiosk runs."""

    def test_a_click_fills_the_screen_and_every_way_out_restores(self):
        self.run_element_fullscreen(lambda window: None)


class ElementFullscreenManagedTest(ElementFullscreenMixin, ShellTestCase):
    """Under a window manager, which carries out fullscreen itself."""

    window_manager = True

    def test_a_click_fills_the_screen_and_every_way_out_restores(self):
        def fullscreen(window):
            return "_NET_WM_STATE_FULLSCREEN" in self.x.run(
                ["xprop", "-id", str(window), "_NET_WM_STATE"])
        self.run_element_fullscreen(fullscreen)
