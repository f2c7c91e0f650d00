"""The page bridge, the dispatcher and the extension host through the real
program: one run, three copies of the recorder (components a, b, recorder),
which also talk during OnHostReady and from threads of their own."""

import json
import os
import time

from harness import ShellTestCase, page, wait_until

EXTENSIONS = ("a", "b", "recorder")
HANDSHAKE = ('{"registeredComponentIds":["a","b","recorder"],'
             '"type":"wrapper-init-response"}')


def ext_message(component, message_id, params=None, **members):
    message = {"type": "extension-message", "componentId": component,
               "messageId": message_id}
    if params is not None:
        message["params"] = params
    message.update(members)
    return message


class BridgeTest(ShellTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        frame = "<!DOCTYPE html><p>frame</p>"
        cls.app = cls.start_class_app("e2e-bridge-", {"name": "Bridge", "id": "e2e-bridge"},
                      www={"index.html": page(
                          head="<script>window.AGENT_CALLBACK_DELAY = 1500;"
                               "</script>"),
                           "frame.html": frame},
                      extensions=EXTENSIONS,
                      env={"RECORDER_SEND_ON_READY": "1"})
        cls.app.start(cls.x)
        cls.app.wait_loaded()
        # The page registers its callback late on purpose; let the messages
        # kept for it arrive before the checks begin.
        deadline = time.time() + 10
        while time.time() < deadline and len(
                [t for t in cls.app.host_texts() if '"from-' in t]) < 6:
            time.sleep(0.1)

    def send_texts(self, texts):
        """Sends raw texts from the page; returns sendmessage's results."""
        return self.app.js("return %s.map((t) => n6_linux_cef_sendmessage(t));"
                           % json.dumps(texts))

    def sync(self):
        """Returns once the host has handled everything sent before."""
        self.app.js("hostTexts.length = 0;"
                    "n6_linux_cef_sendmessage('{\"type\":\"wrapper-init\"}');"
                    "while (!hostTexts.some((t) => t.includes("
                    "'wrapper-init-response')))"
                    "  await new Promise((r) => setTimeout(r, 20));")

    def error_lines(self):
        return [l for l in self.app.stderr().splitlines()
                if l.startswith("Error: ")]

    def records_of(self, ext, since):
        return [r for r in self.app.records()[since:]
                if r["ext"] == ext and r["call"] == "message"
                and r["id"] not in ("host", "result", "loaded")]

    def test_extensions_start_in_order_with_folders(self):
        records = self.app.records()
        calls = [(r["ext"], r["call"]) for r in records
                 if r["call"] in ("init", "extensions-loaded", "host-ready")]
        order = [ext for ext, call in calls if call == "init"]
        self.assertEqual(sorted(order), sorted(EXTENSIONS))
        self.assertEqual(calls, [(e, "init") for e in order] +
                         [(e, "extensions-loaded") for e in order] +
                         [(e, "host-ready") for e in order])
        init = [r for r in records if r["call"] == "init"][0]
        exe = os.path.realpath(self.app.dir) + "/"
        self.assertEqual((init["exe"], init["www"]), (exe, exe + "www/"))
        self.assertTrue(all(r["registered"] for r in records
                            if r["call"] == "init"))

    def test_page_functions_exist_in_main_frame_only_with_exact_results(self):
        result = self.app.js("""
            const f = document.createElement('iframe');
            f.src = 'frame.html';
            await new Promise((r) => { f.onload = r;
                                       document.body.appendChild(f); });
            const send = n6_linux_cef_sendmessage;
            const set = n6_linux_cef_set_message_callback;
            const out = [typeof send, typeof set,
                         typeof f.contentWindow.n6_linux_cef_sendmessage,
                         typeof f.contentWindow.n6_linux_cef_set_message_callback,
                         send({}), send('a', 'b'), send(), send(5),
                         set('x'), set(), set(() => 0, () => 0)];
            f.remove();
            return out;""")
        self.assertEqual(result, ["function", "function", "undefined",
                                  "undefined", False, False, False, False,
                                  False, False, False])

    def test_handshake_answers_every_time_with_the_exact_text(self):
        texts = self.app.js("""
            hostTexts.length = 0;
            n6_linux_cef_sendmessage('{"type":"wrapper-init"}');
            n6_linux_cef_sendmessage('{"type":"wrapper-init","x":1}');
            while (hostTexts.length < 2)
              await new Promise((r) => setTimeout(r, 20));
            return hostTexts.slice();""")
        self.assertEqual(texts, [HANDSHAKE, HANDSHAKE])

    def test_messages_sent_before_the_callback_arrive_after_it(self):
        texts = wait_until(
            lambda: [t for t in self.app.host_texts()
                     if '"from-' in t] if len(
                [t for t in self.app.host_texts() if '"from-' in t]) >= 6
            else None, 20, "the early messages")
        expected = set()
        for ext in EXTENSIONS:
            expected.add('{"asyncId":-1.0,"componentId":"%s","messageId":'
                         '"from-ready","params":{"n":1.0},'
                         '"type":"extension-message"}' % ext)
            expected.add('{"asyncId":-1.0,"componentId":"%s","messageId":'
                         '"from-thread","params":{"n":2.0},'
                         '"type":"extension-message"}' % ext)
        self.assertEqual(sorted(texts), sorted(expected))

    def test_page_message_values_reach_the_extension(self):
        since = len(self.app.records())
        S, N, B, Z = 2, 1, 0, 3
        cases = [
            # (message, expected (id, asyncId, [(type, number, text)]) or
            # None when it must not arrive)
            (ext_message("a", "m1", [True, 2, "str", None, [1], {"k": 1},
                                     False], asyncId=7),
             ("m1", 7.0, [(B, 1.0, None), (N, 2.0, None), (S, 0.0, "str"),
                          (Z, 0.0, None), (Z, 0.0, None), (Z, 0.0, None),
                          (B, 0.0, None)])),
            (ext_message("a", "m2", [1.5]), ("m2", -1.0, [(N, 1.5, None)])),
            (ext_message("a", "m3", [], asyncId="7"), ("m3", -1.0, [])),
            (ext_message("a", "m4", ["h\u00e9llo \u2713", "a\u0000b"],
                         asyncId=2.5),
             ("m4", 2.5, [(S, 0.0, "h\u00e9llo \u2713"), (S, 0.0, "a")])),
            (ext_message("a", "m5", {"0": 1}), None),
            (ext_message("a", "m6"), None),
            (ext_message("nobody", "m7", []), None),
            (ext_message("a", "", []), None),
            (ext_message("A", "m8", []), None),
            ({"type": "extension-message", "componentId": 5,
              "messageId": "m9", "params": []}, None),
        ]
        results = self.send_texts([json.dumps(m) for m, _ in cases])
        self.assertEqual(results, [True] * len(cases))
        self.sync()
        got = [(r["id"], r["asyncId"],
                [(p["type"], p["number"], p["text"]) for p in r["params"]])
               for r in self.records_of("a", since)]
        self.assertEqual(got, [e for _, e in cases if e is not None])
        empty = [r for r in self.records_of("a", since) if r["id"] == "m3"]
        self.assertTrue(empty[0]["nullParams"])
        self.assertTrue(all(r["thread"] == "main"
                            for r in self.records_of("a", since)))
        self.assertEqual(self.records_of("b", since), [])

    def test_extension_messages_reach_the_page_exactly(self):
        # (extension, command, params, expected text)
        cases = [
            ("a", "send", ["m", 7, "ok", True, "n", 3.5],
             '{"asyncId":7.0,"componentId":"a","messageId":"m",'
             '"params":{"n":3.5,"ok":true},"type":"extension-message"}'),
            ("a", "send", ["dup", 1, "x", 1, "x", 2, "f", False],
             '{"asyncId":1.0,"componentId":"a","messageId":"dup",'
             '"params":{"f":false,"x":1.0},"type":"extension-message"}'),
            ("b", "send", ["u", 0, "s", "h\u00e9llo \u2713", "z", None],
             '{"asyncId":0.0,"componentId":"b","messageId":"u",'
             '"params":{"s":"h\u00e9llo \u2713","z":null},'
             '"type":"extension-message"}'),
            ("a", "send", ["empty", -2.5],
             '{"asyncId":-2.5,"componentId":"a","messageId":"empty",'
             '"params":{},"type":"extension-message"}'),
            ("b", "send-thread", ["t", 42, "k", "v"],
             '{"asyncId":42.0,"componentId":"b","messageId":"t",'
             '"params":{"k":"v"},"type":"extension-message"}'),
        ]
        for ext, command, params, expected in cases:
            with self.subTest(params=params):
                texts = self.app.js("""
                    hostTexts.length = 0;
                    n6_linux_cef_sendmessage(%s);
                    const t0 = Date.now();
                    while (hostTexts.length < 1 && Date.now() - t0 < 10000)
                      await new Promise((r) => setTimeout(r, 20));
                    return hostTexts.slice();"""
                    % json.dumps(json.dumps(ext_message(ext, command,
                                                        params))))
                self.assertEqual([t for t in texts if '"from-' not in t],
                                 [expected])

    def test_shared_values_are_one_table_for_all_extensions(self):
        def get(ext, name):
            texts = self.app.js("""
                hostTexts.length = 0;
                n6_linux_cef_sendmessage(%s);
                while (hostTexts.length < 1)
                  await new Promise((r) => setTimeout(r, 20));
                return hostTexts[0];"""
                % json.dumps(json.dumps(ext_message(ext, "get-shared",
                                                    [name]))))
            return json.loads(texts)["params"]["value"]

        def tell(ext, command, params):
            self.send_texts([json.dumps(ext_message(ext, command, params))])

        self.assertEqual(get("b", "nothing"), 0)
        tell("a", "set-shared", ["s", 42])
        self.assertEqual(get("b", "s"), 42)
        tell("recorder", "set-shared", ["s", -7])
        self.assertEqual(get("a", "s"), -7)
        tell("b", "remove-shared", ["s"])
        self.assertEqual(get("a", "s"), 0)

    def test_taken_component_id_is_refused(self):
        texts = self.app.js("""
            hostTexts.length = 0;
            n6_linux_cef_sendmessage(%s);
            n6_linux_cef_sendmessage(%s);
            while (hostTexts.length < 2)
              await new Promise((r) => setTimeout(r, 20));
            n6_linux_cef_sendmessage('{"type":"wrapper-init"}');
            while (hostTexts.length < 3)
              await new Promise((r) => setTimeout(r, 20));
            return hostTexts.slice();""" % (
            json.dumps(json.dumps(ext_message("recorder", "register",
                                              ["a"]))),
            json.dumps(json.dumps(ext_message("recorder", "register",
                                              ["r2"])))))
        self.assertEqual(
            texts[0], '{"asyncId":-1.0,"componentId":"recorder",'
            '"messageId":"registered","params":{"id":"a","ok":false},'
            '"type":"extension-message"}')
        # Its latest id is now r2, and its messages carry it.
        self.assertEqual(
            texts[1], '{"asyncId":-1.0,"componentId":"r2","messageId":'
            '"registered","params":{"id":"r2","ok":true},'
            '"type":"extension-message"}')
        self.assertEqual(texts[2], '{"registeredComponentIds":["a","b",'
                         '"r2","recorder"],"type":"wrapper-init-response"}')

    def test_threads_of_an_extension_use_the_host_like_the_main_thread(self):
        # Runs after the tests that check component ids: it registers one.
        # b's own thread sets a shared value, reads it, registers an id and
        # messages the page; the main thread then sees all of it.
        errors_before = len(self.error_lines())
        texts = self.app.js("""
            hostTexts.length = 0;
            n6_linux_cef_sendmessage(%s);
            while (!hostTexts.some((t) => t.includes('from-own-thread')))
              await new Promise((r) => setTimeout(r, 20));
            n6_linux_cef_sendmessage(%s);
            n6_linux_cef_sendmessage('{"type":"wrapper-init"}');
            while (hostTexts.length < 3)
              await new Promise((r) => setTimeout(r, 20));
            return hostTexts.slice();""" % (
            json.dumps(json.dumps(ext_message("b", "host-thread",
                                              ["th", 31, "b-thread"]))),
            json.dumps(json.dumps(ext_message("a", "get-shared", ["th"])))))
        self.assertEqual(
            texts[0], '{"asyncId":-1.0,"componentId":"b-thread","messageId":'
            '"from-own-thread","params":{"ok":true,"value":31.0},'
            '"type":"extension-message"}')
        self.assertEqual(json.loads(texts[1])["params"]["value"], 31)
        self.assertIn('"b-thread"', texts[2])
        self.assertEqual(self.error_lines()[errors_before:], [])

    def test_invalid_page_messages_are_reported_on_stderr(self):
        before = len(self.error_lines())
        cases = [
            ("", "Error: received invalid message from JavaScript: "),
            ("{", "Error: received invalid message from JavaScript: {"),
            ('{"type":"wrapper-init"} x',
             'Error: received invalid message from JavaScript: '
             '{"type":"wrapper-init"} x'),
            ('/* c */ {"type":"wrapper-init"}',
             'Error: received invalid message from JavaScript: '
             '/* c */ {"type":"wrapper-init"}'),
            ("{}", 'Error: unexpected JavaScript message type: ""'),
            ("[]", 'Error: unexpected JavaScript message type: ""'),
            ("5", 'Error: unexpected JavaScript message type: ""'),
            ('"s"', 'Error: unexpected JavaScript message type: ""'),
            ('{"TYPE":"wrapper-init"}',
             'Error: unexpected JavaScript message type: ""'),
            ('{"type":5}', 'Error: unexpected JavaScript message type: ""'),
            ('{"type":"nope"}',
             'Error: unexpected JavaScript message type: "nope"'),
            ('{"type":"\u00fcn\u00ef"}',
             'Error: unexpected JavaScript message type: "\u00fcn\u00ef"'),
            ('{"type":"set-window-size","windowWidth":0}', None),
            (json.dumps(ext_message("nobody", "x", [])), None),
        ]
        self.assertEqual(self.send_texts([t for t, _ in cases]),
                         [True] * len(cases))
        self.sync()
        self.assertEqual(self.error_lines()[before:],
                         [e for _, e in cases if e is not None])

    def test_throwing_and_replaced_callbacks(self):
        texts = self.app.js("""
            const first = [], second = [];
            n6_linux_cef_set_message_callback((t) => {
              first.push(t); throw new Error('boom'); });
            n6_linux_cef_sendmessage('{"type":"wrapper-init"}');
            while (first.length < 1)
              await new Promise((r) => setTimeout(r, 20));
            n6_linux_cef_sendmessage('{"type":"wrapper-init"}');
            while (first.length < 2)
              await new Promise((r) => setTimeout(r, 20));
            const ok = n6_linux_cef_set_message_callback((t) => second.push(t));
            n6_linux_cef_sendmessage('{"type":"wrapper-init"}');
            while (second.length < 1)
              await new Promise((r) => setTimeout(r, 20));
            await new Promise((r) => setTimeout(r, 200));
            n6_linux_cef_set_message_callback(onHostText);
            return [first.length, second.length, ok];""")
        self.assertEqual(texts, [2, 1, True])

    def xdg_open_calls(self):
        log = self.app.xdg_open_log
        if not os.path.exists(log):
            return []
        with open(log) as f:
            return [json.loads(l) for l in f if l.strip()]

    def click_page(self, button=1, key=None):
        """A real click at the page's top-left corner, at least a second
        after the last link went to the desktop (one a second goes)."""
        time.sleep(1.1)
        command = ["xdotool", "mousemove", "--window",
                   str(self.app.window_id(self.x)), "60", "40"]
        if key:
            command += ["keydown", key]
        command += ["click", str(button)]
        if key:
            command += ["keyup", key]
        self.x.run(command)

    def test_new_window_targets_go_to_xdg_open_and_navigation_stays(self):
        # Each kind of new window, opened from a real click's handler (a user
        # gesture).
        openers = ["window.open(url);",
                   "window.open(url, '', 'width=300,height=200');",
                   "const a = document.createElement('a'); a.href = url;"
                   "a.target = '_blank'; document.body.appendChild(a);"
                   "a.click(); a.remove();"]
        targets = ['https://example.com/a b?q=1&r=%22',
                   'https://example.com/popup',
                   'https://example.com/link']
        for opener, target in zip(openers, targets):
            with self.subTest(opener=opener):
                before = len(self.xdg_open_calls())
                url = self.app.js("""
                    const url = %s;
                    const b = document.createElement('button');
                    b.id = 'opener';
                    b.style = 'position:fixed;left:0;top:0;width:200px;' +
                              'height:100px';
                    b.onclick = () => { %s };
                    document.body.appendChild(b);
                    await new Promise((r) => requestAnimationFrame(r));
                    return new URL(url).href;""" % (json.dumps(target),
                                                    opener))
                self.click_page()
                got = wait_until(lambda: self.xdg_open_calls()[before:], 15,
                                 "xdg-open for " + url)
                self.app.js("document.getElementById('opener').remove();")
                self.assertEqual(got, [[url]])
        # No second window was opened.
        self.assertEqual(len(self.app.windows(self.x)), 1)
        # A main-frame navigation away from the app is cancelled.
        self.app.js("location.href = 'https://example.com/';")
        time.sleep(1.5)
        self.assertEqual(self.app.js("return location.href;"),
                         "app://localhost/index.html")

    def test_real_clicks_on_links_go_to_xdg_open(self):
        # (mouse button, modifier key, link target, URL); every one of these
        # asks for a new window or tab.
        cases = [
            (1, None, "_blank", "https://example.com/blank"),
            (2, None, "", "https://example.com/middle"),
            (1, "ctrl", "", "https://example.com/ctrl"),
            (1, "shift", "", "https://example.com/shift"),
        ]
        calls = self.xdg_open_calls
        for button, key, target, url in cases:
            with self.subTest(button=button, key=key, target=target):
                before = len(calls())
                self.app.js("""
                    const a = document.createElement('a');
                    a.id = 'big-link'; a.href = %s; a.target = %s;
                    a.textContent = 'link';
                    a.style = 'position:fixed;left:0;top:0;width:200px;' +
                              'height:100px;display:block;background:red';
                    document.body.appendChild(a);
                    await new Promise((r) => requestAnimationFrame(r));"""
                            % (json.dumps(url), json.dumps(target)))
                self.click_page(button, key)
                got = wait_until(lambda: calls()[before:] or None, 10,
                                 "xdg-open for " + url)
                self.app.js("document.getElementById('big-link').remove();")
                self.assertEqual(got, [[url]])
        self.assertEqual(self.app.js("return location.href;"),
                         "app://localhost/index.html")
        self.assertEqual(len(self.app.windows(self.x)), 1)
