"""The page-side client sdk/js/shell-bridge.mjs in the real program, with the
example extension: the handshake, calls (also 100 at once), a component
nobody registered, subscriptions, the page's own callback beside the module,
and the window commands, observed from outside."""

import json
import os
import shutil
import unittest

from harness import ShellTestCase, geometry, page, wait_until

MODULE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                      "sdk", "js", "shell-bridge.mjs")

# The agent registers its callback first (a classic script); the module
# script runs after the document is parsed and takes the shell's callback.
PAGE = page(head="<script type='module'>import * as bridge from "
                 "'./shell-bridge.mjs'; window.bridge = bridge;</script>")


def make_sdk_app(test_class, prefix, package):
    example = os.environ.get("E2E_EXAMPLE_EXTENSION", "")
    if not os.path.exists(example):
        raise unittest.SkipTest("the example extension is not built")
    app = test_class.start_class_app(prefix, package, www={"index.html": PAGE})
    shutil.copy2(MODULE, os.path.join(app.www, "shell-bridge.mjs"))
    shutil.copy2(example, os.path.join(app.dir, "example.ext.so"))
    return app


class SdkTest(ShellTestCase):
    """Without a window manager, so positions and sizes are exact."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.app = make_sdk_app(cls, "e2e-sdk-",
                               {"name": "SDK", "id": "e2e-sdk",
                                "window": {"width": 640, "height": 360}})
        cls.app.start(cls.x)
        cls.app.wait_loaded()
        cls.window = cls.app.window_id(cls.x)

    def error_lines(self):
        return [l for l in self.app.stderr().splitlines()
                if l.startswith("Error: ")]

    def test_ready_lists_the_extensions(self):
        answers = self.app.js("return [bridge.available(), "
                              "await bridge.ready(), await bridge.ready()];")
        expected = {"registeredComponentIds": ["example", "recorder"]}
        self.assertEqual(answers, [True, expected, expected])

    def test_call_resolves_with_the_reply_params(self):
        self.assertEqual(
            self.app.js('return await bridge.call("example", "add", [2, 3]);'),
            {"sum": 5})

    def test_100_calls_in_flight_each_get_their_own_reply(self):
        replies = self.app.js("""
            const calls = [];
            for (let i = 0; i < 100; i++) {
              calls.push(i % 2
                  ? bridge.call("example", "add", [i, 0.5])
                  : bridge.call("example", "echo", [i, "s" + i, i % 4 == 0]));
            }
            return await Promise.all(calls);""")
        expected = [{"sum": i + 0.5} if i % 2 else
                    {"value0": i, "value1": "s%d" % i, "value2": i % 4 == 0}
                    for i in range(100)]
        self.assertEqual(replies, expected)

    def test_call_to_an_unknown_component_times_out(self):
        message = self.app.js("""
            return await bridge.call("nobody", "ping", [1], {timeoutMs: 1000})
                .then(() => "resolved", (error) => error.message);""")
        self.assertIn('"nobody"', message)
        self.assertIn('"ping"', message)
        self.assertIn("no reply", message)
        self.assertEqual(self.error_lines(), [])

    def test_on_receives_messages_from_the_extension_thread(self):
        ticks = self.app.js("""
            const ticks = [];
            const stop = bridge.on("example", "tick",
                (params, message) => ticks.push(
                    [message.componentId, message.asyncId, params.n]));
            bridge.notify("example", "ticks", [true]);
            while (ticks.length < 2)
              await new Promise((resolve) => setTimeout(resolve, 50));
            stop();
            bridge.notify("example", "ticks", [false]);
            return ticks.slice(0, 2);""")
        self.assertEqual(ticks, [["example", -1, 1], ["example", -1, 2]])

    def test_page_callback_registered_again_receives_host_texts(self):
        result = self.app.js("""
            hostTexts.length = 0;
            const registered = n6_linux_cef_set_message_callback(onHostText);
            const reply = await bridge.call("example", "add", [20, 22]);
            return [registered, reply, hostTexts.filter(
                (text) => text.includes('"add-result"'))];""")
        registered, reply, texts = result
        self.assertEqual((registered, reply), (True, {"sum": 42}))
        self.assertEqual(len(texts), 1)
        self.assertRegex(texts[0], r'^\{"asyncId":[1-9][0-9]*\.0,'
                         r'"componentId":"example","messageId":"add-result",'
                         r'"params":\{"sum":42\.0\},"type":"extension-message"\}$')

    def test_window_commands_move_and_resize_the_window(self):
        _, _, w0, h0 = geometry(self.x, self.window)
        steps = [
            ("bridge.setWindowPosition(100, 50)", (100, 50, w0, h0)),
            ("bridge.setWindowSize(700, 400)", (100, 50, 700, 400)),
            ("bridge.setWindowPosition(-100, 30.9)", (-100, 30, 700, 400)),
            ("bridge.setWindowSize(640.7, 480)", (-100, 30, 640, 480)),
        ]
        for code, expected in steps:
            with self.subTest(code=code):
                self.app.js(code + ";")
                try:
                    wait_until(lambda: geometry(self.x, self.window) ==
                               expected, 10, code)
                except AssertionError:
                    pass
                self.assertEqual(geometry(self.x, self.window), expected)


class SdkFullscreenTest(ShellTestCase):
    """Under a window manager, which carries out fullscreen requests."""

    window_manager = True

    def fullscreen(self, window):
        atoms = self.x.run(["xprop", "-id", str(window), "_NET_WM_STATE"])
        return "_NET_WM_STATE_FULLSCREEN" in atoms

    def test_set_fullscreen_enters_and_leaves_fullscreen(self):
        app = make_sdk_app(type(self), "e2e-sdk-fs-",
                           {"name": "SDK", "id": "e2e-sdk-fs",
                            "window": {"width": 640, "height": 360}})
        app.start(self.x)
        app.wait_loaded()
        window = app.window_id(self.x)
        for wanted in (True, False, True):
            with self.subTest(fullscreen=wanted):
                app.js("bridge.setFullscreen(%s);" % json.dumps(wanted))
                try:
                    wait_until(lambda: self.fullscreen(window) == wanted and
                               (geometry(self.x, window)[2:] == self.x.size)
                               == wanted, 10, "fullscreen %s" % wanted)
                except AssertionError:
                    pass
                self.assertEqual((self.fullscreen(window),
                                  geometry(self.x, window)[2:] == self.x.size),
                                 (wanted, wanted))
        app.close_window(self.x)
        self.assertEqual(app.wait_exit(), 0)
