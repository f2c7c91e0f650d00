"""What real apps on an unattended board need: module scripts and other
types the engine enforces, hash routes and cache-busting queries, many
requests at once, recovery from a dead web process, no screen blanking while
fullscreen, keyboard focus without a window manager, and shared memory
between threads for cross-origin isolated apps."""

import json
import os
import resource
import shutil
import signal
import time

from harness import (START_TIMEOUT, ShellTestCase, descendants_of, env_path,
                     geometry, page, raw_property, wait_until)

PACKAGE = {"name": "Apps", "id": "e2e-apps"}
HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE_MEDIA = os.path.join(HERE, "..", "..", "examples", "sample-app", "www",
                            "media")

# A WebAssembly module exporting ans() = 42.
WASM = bytes.fromhex("0061736d01000000" "0105016000017f" "03020100"
                     "07070103616e730000" "0a06010400412a0b")


def send_to_recorder(message_id, params):
    return ("n6_linux_cef_sendmessage(JSON.stringify({type: "
            "'extension-message', componentId: 'recorder', messageId: %s, "
            "params: %s}));" % (json.dumps(message_id), json.dumps(params)))


class ModulesAndTypesTest(ShellTestCase):
    """Types that the engine checks before it runs or applies a file."""

    def test_module_graph_styles_json_modules_and_wasm_load(self):
        app = self.make_app(PACKAGE, www={
            "index.html": page(head="<link rel='stylesheet' href='s.css'>"),
            "s.css": "#text{margin-left:17px}",
            "main.mjs": "import {twice} from './lib/util.mjs';\n"
                        "import data from './data.json' with {type: 'json'};\n"
                        "export const value = twice(data.n);\n",
            "lib/util.mjs": "import {one} from './one.mjs?v=3';\n"
                            "export function twice(n) { return 2 * n + one; }\n",
            "lib/one.mjs": "export const one = 1;\n",
            "data.json": "{\"n\": 20}",
            "worker.mjs": "import {one} from './lib/one.mjs';\n"
                          "postMessage(one + 1);\n",
            "m.wasm": WASM,
        })
        app.start(self.x)
        app.wait_loaded()
        self.assertEqual(app.js("return (await import('./main.mjs')).value;"),
                         41)
        self.assertEqual(app.js(
            "const w = new Worker('worker.mjs', {type: 'module'});"
            "return await new Promise((ok, no) => {"
            " w.onmessage = (e) => ok(e.data); w.onerror = () => no('error');"
            "});"), 2)
        self.assertEqual(app.js(
            "const {instance} = await WebAssembly.instantiateStreaming("
            "fetch('m.wasm'));"
            "return instance.exports.ans();"), 42)
        self.assertEqual(app.js(
            "return getComputedStyle(document.getElementById('text'))"
            ".marginLeft;"), "17px")
        types = app.js(
            "const out = {};"
            "for (const p of ['main.mjs', 'data.json', 's.css', 'm.wasm'])"
            " out[p] = (await fetch(p)).headers.get('content-type');"
            "return out;")
        self.assertEqual(types, {
            "main.mjs": "application/javascript; charset=utf-8",
            "data.json": "application/json; charset=utf-8",
            "s.css": "text/css; charset=utf-8",
            "m.wasm": "application/wasm"})


class RoutesAndQueriesTest(ShellTestCase):

    def test_hash_route_start_page_reload_and_cache_busting_urls(self):
        app = self.make_app(
            dict(PACKAGE, main="index.html#/a"),
            www={"index.html": page(head="<script src='app.js?v=3'></script>"),
                 "app.js": "window.appVersion = 3;",
                 "odd?v=1.txt": "literal"})
        app.start(self.x)
        loaded = app.wait_loaded()
        self.assertEqual(loaded["params"][0]["text"],
                         "app://localhost/index.html#/a")
        self.assertEqual(app.js("return window.appVersion;"), 3)
        answers = app.js(
            "const out = [];"
            "for (const p of ['app.js?v=4', 'index.html?x=1', 'odd%3Fv=1.txt',"
            "                 'missing.js?v=1']) {"
            " const r = await fetch(p);"
            " out.push([r.status, r.headers.get('content-type'),"
            "           (await r.text()).slice(0, 80)]);"
            "}"
            "return out;")
        self.assertEqual(answers[0], [200, "application/javascript; "
                                      "charset=utf-8", "window.appVersion = 3;"])
        self.assertEqual(answers[1][:2], [200, "text/html; charset=utf-8"])
        # The missing file's page names what was asked for.
        self.assertEqual(answers[3][0], 404)
        self.assertIn("missing.js?v=1", answers[3][2])

        # Reloading on a hash route loads the same page again.
        app.mark()
        app.js("location.hash = '#/level/2';"
               "setTimeout(() => location.reload(), 50); return 1;")
        loaded = app.wait_loaded()
        self.assertEqual(loaded["params"][0]["text"],
                         "app://localhost/index.html#/level/2")


FETCH_MANY = """
const count = %d;
const answers = await Promise.all(Array.from({length: count}, (_, i) =>
    fetch('f' + (i %% 50) + '.txt?n=' + i, {cache: 'no-store'})
        .then(async (r) => r.status + ':' + (await r.text()).length,
              (e) => 'failed')));
const tally = {};
for (const a of answers) tally[a] = (tally[a] || 0) + 1;
return tally;
"""


# Every response first, then the bodies: until a body is read, its request
# keeps its file open.
FETCH_HELD = """
const count = %d;
const responses = await Promise.all(Array.from({length: count}, (_, i) =>
    fetch('b' + (i %% 10) + '.txt?n=' + i, {cache: 'no-store'})
        .catch((e) => null)));
const tally = {};
for (const r of responses) {
  const a = r ? r.status + ':' + (await r.text()).length : 'failed';
  tally[a] = (tally[a] || 0) + 1;
}
return tally;
"""
BIG_FILE = 1024 * 1024


class ManyRequestsTest(ShellTestCase):

    def make_many(self, big=False):
        www = {"index.html": page()}
        for i in range(50):
            www["f%d.txt" % i] = "x" * 100
        for i in range(10 if big else 0):
            www["b%d.txt" % i] = "x" * BIG_FILE
        return self.make_app(PACKAGE, www=www)

    def start_with_file_limit(self, app, soft, hard):
        # Through a shell that sets the limits and then execs the program,
        # so the limits are the program's from its first instruction.
        launcher = os.path.join(app.root, "limited.sh")
        with open(launcher, "w") as f:
            f.write("#!/bin/sh\nulimit -S -n %d && ulimit -H -n %d && "
                    "exec %s \"$@\"\n" % (soft, hard, app.exe))
        os.chmod(launcher, 0o755)
        program, app.exe = app.exe, launcher
        try:
            app.start(self.x)
        finally:
            app.exe = program
        app.wait_loaded()

    def test_1500_requests_at_once_are_all_answered(self):
        hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
        if hard != resource.RLIM_INFINITY and hard < 4096:
            self.skipTest("the hard file limit is too low to raise")
        app = self.make_many()
        # The usual soft limit; the program raises it to the hard one.
        self.start_with_file_limit(app, 1024, hard)
        self.assertEqual(resource.prlimit(app.proc.pid,
                                          resource.RLIMIT_NOFILE),
                         (hard, hard))
        self.assertEqual(app.js(FETCH_MANY % 1500, timeout=120),
                         {"200:100": 1500})
        # The extension and the page's commands still work.
        app.mark()
        app.js(send_to_recorder("send", ["after", 1, "ok", True]) +
               "return 1;")
        app.wait_record(lambda r: r["call"] == "message" and
                        r["id"] == "host" and "after" in r["params"][0]["text"],
                        what="the extension's answer")

    def test_requests_beyond_the_limit_get_500_at_once(self):
        app = self.make_many(big=True)
        app.start(self.x)
        app.wait_loaded()
        # Leave the running program only a few spare descriptors. Each body
        # is larger than what is read ahead of the page, and the page reads
        # none until every response has come, so each answered request
        # holds its file open until then and requests run out of
        # descriptors whatever the machine's pace.
        in_use = len(os.listdir("/proc/%d/fd" % app.proc.pid))
        resource.prlimit(app.proc.pid, resource.RLIMIT_NOFILE,
                         (in_use + 40, in_use + 40))
        tally = app.js(FETCH_HELD % 120, timeout=120)
        self.assertEqual(sum(tally.values()), 120, tally)
        self.assertEqual(set(tally) - {"200:%d" % BIG_FILE, "500:81"}, set(),
                         tally)
        self.assertIn("500:81", tally)
        self.assertIn("200:%d" % BIG_FILE, tally)
        # Afterwards the descriptors are free again: fewer requests at once
        # than there are spare descriptors all succeed.
        self.assertEqual(app.js(FETCH_MANY % 20, timeout=60),
                         {"200:100": 20})


ISOLATION_HEADERS = {"cross-origin-opener-policy": "same-origin",
                     "cross-origin-embedder-policy": "require-corp",
                     "cross-origin-resource-policy": "same-origin"}

# Workers of the isolated app: one sleeps in Atomics.wait until the other
# wakes it; one writes into a shared WebAssembly memory.
THREAD_FILES = {
    "waiter.js": "onmessage = (e) => {"
                 " const i32 = new Int32Array(e.data);"
                 " const result = Atomics.wait(i32, 0, 0, 15000);"
                 " postMessage([result, Atomics.load(i32, 1)]); };",
    # Notifies until a waiter was woken: notify() counts only threads that
    # sleep, so a count of 1 means the waiter was asleep and is awake.
    "waker.js": "onmessage = (e) => {"
                " const i32 = new Int32Array(e.data);"
                " Atomics.store(i32, 1, 42);"
                " let woken = 0;"
                " for (let i = 0; i < 10000 && !woken; i++) {"
                "  woken = Atomics.notify(i32, 0, 1);"
                "  if (!woken) Atomics.wait(i32, 2, 0, 1); }"
                " postMessage(woken); };",
    "memory.js": "onmessage = (e) => {"
                 " const bytes = new Uint8Array(e.data.buffer);"
                 " bytes[0] = 7; bytes[65535] = 9; postMessage('written'); };",
}

THREADS = """
const answer = (w) => new Promise((ok, no) => {
  w.onmessage = (e) => ok(e.data);
  w.onerror = (e) => no('worker error: ' + e.message);
});
const sab = new SharedArrayBuffer(16);
const waiter = new Worker('waiter.js'), waker = new Worker('waker.js');
const waited = answer(waiter), woken = answer(waker);
waiter.postMessage(sab);
waker.postMessage(sab);

const memory = new WebAssembly.Memory({initial: 1, maximum: 1, shared: true});
const writer = new Worker('memory.js');
const written = answer(writer);
writer.postMessage(memory);
await written;
const bytes = new Uint8Array(memory.buffer);
return {waited: await waited, woken: await woken,
        memory: [memory.buffer instanceof SharedArrayBuffer, bytes[0],
                 bytes[65535]]};
"""

STATE = """return {isolated: crossOriginIsolated,
                   sab: typeof SharedArrayBuffer,
                   coop: (await fetch('index.html')).headers.get(
                       'cross-origin-opener-policy')};"""


class CrossOriginIsolationTest(ShellTestCase):
    """"cross-origin-isolated": true gives the app's threads shared memory
    (Emscripten pthreads, threaded engine builds) and keeps the rest
    working; without it nothing changes."""

    def isolated_app(self, env=None):
        # The page and the workers from assets.dat (when assetpack is built),
        # the agent, its commands and the data from www/: both sources carry
        # the headers.
        files = dict(THREAD_FILES, **{"index.html": page()})
        www = {"data.bin": bytes(range(100))}
        package = dict(PACKAGE, **{"cross-origin-isolated": True})
        if env_path("E2E_ASSETPACK"):
            return self.make_app(package, www=www, bundle=files, env=env)
        return self.make_app(package, www=dict(www, **files), env=env)

    def test_with_the_key_workers_share_memory_and_wake_each_other(self):
        app = self.isolated_app()
        shutil.copy(os.path.join(SAMPLE_MEDIA, "chime.ogg"), app.www)
        app.start(self.x)
        app.wait_loaded()
        self.assertEqual(app.js(STATE), {"isolated": True, "sab": "function",
                                         "coop": "same-origin"})
        self.assertEqual(app.js(THREADS), {"waited": ["ok", 42], "woken": 1,
                                           "memory": [True, 7, 9]})

        # Every kind of answer carries the headers; ranges stay exact.
        answers = app.js("""
            const out = [];
            for (const [path, range] of [['index.html', null],
                ['data.bin', 'bytes=10-13'], ['data.bin', 'bytes=200-'],
                ['missing.js', null]]) {
              const r = await fetch(path, {headers: range ? {Range: range} : {}});
              const headers = {};
              for (const name of %s) headers[name] = r.headers.get(name);
              out.push([r.status, headers,
                        Array.from(new Uint8Array(await r.arrayBuffer()))
                            .slice(0, 4)]);
            }
            return out;""" % json.dumps(sorted(ISOLATION_HEADERS)))
        self.assertEqual([a[0] for a in answers], [200, 206, 416, 404])
        for status, headers, _ in answers:
            self.assertEqual(headers, ISOLATION_HEADERS, status)
        self.assertEqual(answers[1][2], [10, 11, 12, 13])

        # Sound through the engine's media player, and the bridge.
        self.assertEqual(app.js("""
            const el = new Audio('chime.ogg');
            return await new Promise((ok) => {
              el.onended = () => ok('ended');
              el.onerror = () => ok('error ' + (el.error && el.error.code));
              el.play().catch((e) => ok(e.name));
            });""", timeout=40), "ended")
        app.js("n6_linux_cef_sendmessage('{\"type\":\"wrapper-init\"}');"
               "return 1;")
        app.wait_record(lambda r: r["call"] == "message" and
                        r["id"] == "host" and r["params"][0]["text"] ==
                        '{"registeredComponentIds":["recorder"],'
                        '"type":"wrapper-init-response"}',
                        what="the handshake")

    def test_a_program_built_with_emscripten_pthreads_runs(self):
        program = env_path("E2E_THREADS_PROGRAM")
        if not program:
            self.skipTest("emcc is not installed")
        app = self.isolated_app()
        for name in ("sum.js", "sum.worker.js", "sum.wasm"):
            shutil.copy(os.path.join(program, name), app.www)
        app.start(self.x)
        app.wait_loaded()
        # main() runs in a thread of its own, as Emscripten advises; all
        # threads are workers started from the app's folder.
        self.assertEqual(app.js("""
            const lines = [];
            const printed = new Promise((ok) => {
              window.Module = {
                print: (text) => { lines.push(text); ok(); },
                printErr: (text) => lines.push('stderr: ' + text),
                onAbort: (what) => { lines.push('abort: ' + what); ok(); },
              };
              window.addEventListener('error', (e) => {
                lines.push('error: ' + e.message); ok(); });
            });
            const script = document.createElement('script');
            script.src = 'sum.js';
            document.body.appendChild(script);
            await printed;
            return lines;""", timeout=40), ["sum 450015000 from 3 threads"])

    def test_the_engine_option_follows_the_key_and_the_user(self):
        # Without the key nothing is isolated, and WebKit shows no
        # SharedArrayBuffer. A value the user gave JavaScriptCore wins over
        # the key.
        cases = [
            ("no key", False, None,
             {"isolated": False, "sab": "undefined", "coop": None}),
            ("the user's option off", True,
             {"JSC_useSharedArrayBuffer": "false"},
             {"isolated": True, "sab": "undefined", "coop": "same-origin"}),
        ]
        for name, key, env, expected in cases:
            with self.subTest(name):
                app = (self.isolated_app(env=env) if key else
                       self.make_app(PACKAGE, www={"index.html": page()},
                                     env=env))
                app.start(self.x)
                app.wait_loaded()
                self.assertEqual(app.js(STATE), expected)
                app.kill()


class FocusWithoutWindowManagerTest(ShellTestCase):
    """A kiosk without a window manager: nobody clicks the window."""

    def test_keys_reach_the_page_without_a_click(self):
        app = self.make_app(PACKAGE, www={"index.html": page(
            "document.addEventListener('keydown', (e) => tell('key', [e.key]));")})
        app.start(self.x)
        app.wait_loaded()
        window = app.window_id(self.x)
        # X's input focus is on the window (or one of its children).
        def focused():
            out = self.x.run(["xdotool", "getwindowfocus", "-f"]).strip()
            return out and int(out) == window
        wait_until(focused, 10, "the window to take the focus")
        # Typed into whatever has the focus, as a keyboard would.
        self.x.run(["xdotool", "type", "--delay", "50", "kb"])
        for key in ("k", "b"):
            app.wait_record(lambda r: r["call"] == "message" and
                            r["id"] == "key" and r["params"][0]["text"] == key,
                            what="the key " + key)


def web_processes(pid):
    """The engine's web-content processes started by pid, also those that
    run inside WebKit's sandbox (bubblewrap stands between them)."""
    return [child for child, _, name in descendants_of(pid)
            if name.startswith("WebKitWebProces")]


class WebProcessCrashTest(ShellTestCase):
    """The page's process is killed as an out-of-memory killer would."""

    def kill_web_process(self, app, killed):
        """SIGKILLs the web process that is not yet in killed."""
        def fresh():
            return [p for p in web_processes(app.proc.pid) if p not in killed]
        victims = wait_until(fresh, START_TIMEOUT, "a new web process")
        for pid in victims:
            os.kill(pid, signal.SIGKILL)
            killed.add(pid)

    def error_lines(self, app):
        return [l for l in app.stderr().splitlines() if l.startswith("Error: ")]

    def test_killed_twice_the_page_comes_back_in_the_same_window(self):
        app = self.make_app(PACKAGE, www={"index.html": page()})
        app.start(self.x)
        app.wait_loaded()
        window = app.window_id(self.x)
        app.js("n6_linux_cef_sendmessage(JSON.stringify({type: "
               "'set-window-size', windowWidth: 500, windowHeight: 300}));"
               "return 1;")
        wait_until(lambda: geometry(self.x, window)[2:] == (500, 300), 10,
                   "the new size")
        killed = set()
        for number in (1, 2):
            with self.subTest(kill=number):
                app.mark()
                self.kill_web_process(app, killed)
                loaded = app.wait_loaded()
                self.assertEqual(loaded["params"][0]["text"],
                                 "app://localhost/index.html")
                # The handshake and the extension answer the new page.
                app.js(send_to_recorder("send", ["pong", number]) +
                       "n6_linux_cef_sendmessage('{\"type\":\"wrapper-init\"}');"
                       "return 1;")
                for what in ("pong", "wrapper-init-response"):
                    app.wait_record(
                        lambda r: r["call"] == "message" and
                        r["id"] == "host" and what in r["params"][0]["text"],
                        what=what)
                self.assertEqual(app.windows(self.x), [window])
                self.assertEqual(geometry(self.x, window)[2:], (500, 300))
                self.assertEqual(len(self.error_lines(app)), number)
        self.assertTrue(all("loading it again" in l
                            for l in self.error_lines(app)))

    def test_killed_five_times_fast_an_error_page_shows(self):
        # Each kill as soon as the page is back; the engine itself can't
        # take a kill while its process is still being launched.
        app = self.make_app(PACKAGE, www={"index.html": page()})
        app.start(self.x)
        app.wait_loaded()
        window = app.window_id(self.x)
        stopped = ("UTF8_STRING", b"The app stopped")
        killed = set()
        for number in range(1, 6):
            app.mark()
            self.kill_web_process(app, killed)
            wait_until(lambda: len(self.error_lines(app)) == number, 20,
                       "the line for death %d" % number)
            if number < 4:
                app.wait_loaded()
            else:
                wait_until(lambda: raw_property(self.x, window,
                                                "_NET_WM_NAME") == stopped,
                           20, "the error page's title")
                wait_until(lambda: web_processes(app.proc.pid), 20,
                           "the error page's process")
        lines = self.error_lines(app)
        self.assertEqual(["loading it again" in l for l in lines],
                         [True, True, True, False, False], lines)
        # No start page after the third death; the window stays.
        self.assertEqual(
            [r for r in app.records()[app.log_offset:]
             if r["call"] == "message" and r["id"] == "loaded"], [])
        self.assertEqual(app.windows(self.x), [window])
        self.assertIsNone(app.proc.poll())

    def test_a_process_that_dies_whatever_it_shows_is_started_rarely(self):
        # Every web process ends as it loads its modules: without a pause
        # between starts the program would start several a second for ever.
        app = self.make_app(PACKAGE, www={"index.html": page()})
        shutil.copy2(os.environ["E2E_CRASH_MODULE"],
                     os.path.join(app.dir, "webext", "zz-crash.so"))
        app.start(self.x)
        started = time.monotonic()
        # The limit, the error page's process, and the first pause.
        wait_until(lambda: len(self.error_lines(app)) >= 6, 40,
                   "six deaths")
        time.sleep(max(0, started + 20 - time.monotonic()))
        lines = self.error_lines(app)
        self.assertLessEqual(len(lines), 8, lines[:8])
        self.assertEqual(["loading it again" in l for l in lines[:4]],
                         [True, True, True, False], lines)
        self.assertIn("showing an error page instead", lines[3])
        self.assertIn("showing an error page in 5 s, as it keeps ending",
                      lines[4])
        self.assertIn("in 10 s", lines[5])
        self.assertIsNone(app.proc.poll())
        app.close_window(self.x)
        self.assertEqual(app.wait_exit(), 0)


# What a page written for Chromium calls before a big save or at start.
WEB_FEATURES = """
const worker = (source) => new Promise((resolve) => {
  const w = new Worker(URL.createObjectURL(new Blob([source])));
  w.onmessage = (e) => { resolve(e.data); w.terminate(); };
  w.onerror = (e) => resolve('error: ' + e.message);
});
const estimate = await navigator.storage.estimate();
const persisted = await navigator.storage.persist();
const webgl = await worker(`
  const gl = new OffscreenCanvas(4, 4).getContext('webgl');
  postMessage(!!gl);`);
return {quota: estimate.quota > 0, usage: typeof estimate.usage,
        persist: typeof persisted,
        persisted: typeof await navigator.storage.persisted(),
        webgl, directory: typeof navigator.storage.getDirectory,
        orientation: typeof screen.orientation.type};
"""


class WebFeaturesTest(ShellTestCase):
    """Features Chromium has on that the engine leaves off by default."""

    def test_storage_orientation_and_webgl_in_workers(self):
        app = self.make_app(PACKAGE, www={"index.html": page()})
        app.start(self.x)
        app.wait_loaded()
        self.assertEqual(app.js(WEB_FEATURES), {
            "quota": True, "usage": "number", "persist": "boolean",
            "persisted": "boolean", "directory": "undefined",
            "webgl": True, "orientation": "string"})


class HungPageTest(ShellTestCase):
    """A page that stops answering (an endless loop in a game's update) is
    ended and loaded again; a page that is only busy for a while is not."""

    def error_lines(self, app):
        return [l for l in app.stderr().splitlines() if l.startswith("Error: ")]

    def test_an_endless_loop_is_ended_and_the_page_comes_back(self):
        app = self.make_app(PACKAGE, www={"index.html": page(
            "addEventListener('load', () => setTimeout(() => {"
            " while (true) {} }, 300));")})
        app.start(self.x)
        app.wait_loaded()
        app.mark()
        # 15 s until the engine calls it unresponsive, 15 s more of grace,
        # a few seconds between the engine's questions, then a start.
        app.wait_loaded(timeout=75)
        lines = self.error_lines(app)
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("it did not answer for 30 s); loading it again",
                      lines[0])
        self.assertIsNone(app.proc.poll())

    def test_a_page_busy_for_fifteen_seconds_is_left_alone(self):
        app = self.make_app(PACKAGE, www={"index.html": page()})
        app.start(self.x)
        app.wait_loaded()
        app.mark()
        app.js("setTimeout(() => { const end = Date.now() + 15000;"
               " while (Date.now() < end) {} tell('done', []); }, 0);"
               "return 1;")
        app.wait_record(lambda r: r["call"] == "message" and
                        r["id"] == "done", timeout=40, what="the busy end")
        # Still the same page, answering.
        self.assertEqual(app.js("return 6 * 7;"), 42)
        self.assertEqual(self.error_lines(app), [])
        self.assertEqual(
            [r for r in app.records()[app.log_offset:]
             if r["call"] == "message" and r["id"] == "loaded"], [])


class ScreenSaverTest(ShellTestCase):
    """A game played with a gamepad makes no X input: the screen saver must
    not start while the window is fullscreen."""

    def saver_state(self):
        return self.x.run([os.environ["E2E_XTOOL"], "saver-state"]).strip()

    def saver_states_for(self, seconds):
        """Every state the screen saver showed, sampled for seconds."""
        states = set()
        deadline = time.time() + seconds
        while time.time() < deadline:
            states.add(self.saver_state())
            time.sleep(0.25)
        return states

    def test_fullscreen_keeps_the_saver_off_windowed_does_not(self):
        app = self.make_app(dict(PACKAGE, window={
            "width": 640, "height": 360, "start-up-fullscreen": True}),
            www={"index.html": page()})
        app.start(self.x)
        app.wait_loaded()
        window = app.window_id(self.x)
        wait_until(lambda: geometry(self.x, window)[2:] == self.x.size, 10,
                   "fullscreen")
        # A 2-second timeout, counted from the last input.
        self.x.run([os.environ["E2E_XTOOL"], "saver", "2"])
        self.x.run(["xdotool", "mousemove", "5", "5"])
        self.assertNotIn("on", self.saver_states_for(10))

        # Windowed again: the saver starts after the timeout.
        app.js("n6_linux_cef_sendmessage(JSON.stringify({type: "
               "'set-fullscreen', fullscreen: false})); return 1;")
        wait_until(lambda: geometry(self.x, window)[2:] != self.x.size, 10,
                   "the window to leave fullscreen")
        self.x.run(["xdotool", "mousemove", "6", "6"])
        wait_until(lambda: self.saver_state() == "on", 15,
                   "the screen saver to start")
        self.assertEqual(app.proc.poll(), None)

    def test_a_screen_wake_lock_keeps_the_saver_off_until_released(self):
        app = self.make_app(PACKAGE, www={"index.html": page()})
        app.start(self.x)
        app.wait_loaded()
        self.assertEqual(app.js(
            "window.lock = await navigator.wakeLock.request('screen');"
            "return window.lock.type;"), "screen")
        self.x.run([os.environ["E2E_XTOOL"], "saver", "2"])
        self.x.run(["xdotool", "mousemove", "7", "7"])
        self.assertNotIn("on", self.saver_states_for(10))

        app.js("await window.lock.release(); return 1;")
        self.x.run(["xdotool", "mousemove", "8", "8"])
        wait_until(lambda: self.saver_state() == "on", 15,
                   "the screen saver to start")
