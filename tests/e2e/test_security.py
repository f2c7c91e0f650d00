"""What content and other local programs must not be able to do: links handed
to the desktop (schemes, gestures, rate, never blocking), downloads, the
single-instance channel, a second start's extensions, the web-process
sandbox and the debugging port."""

import fcntl
import http.server
import json
import os
import re
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from harness import (ShellTestCase, children_of, descendants_of, page,
                     wait_until)

PACKAGE = {"name": "Security", "id": "e2e-security"}
NOTIFIED_EXIT_CODE = 24
PROFILE_IN_USE_EXIT_CODE = 21
NOBODY = 65534


def click_at_top_left(x, window):
    x.run(["xdotool", "mousemove", "--window", str(window), "60", "40",
           "click", "1"])


BIG_LINK = """
    const a = document.createElement('a');
    a.id = 'big-link'; a.href = %s; a.target = '_blank';
    a.textContent = 'link';
    a.style = 'position:fixed;left:0;top:0;width:200px;height:100px;' +
              'display:block;background:red';
    document.body.appendChild(a);
    await new Promise((r) => requestAnimationFrame(r));"""


class ExternalLinksTest(ShellTestCase):
    """One run; a fake xdg-open records its arguments and whether the
    inspector's address reached it."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.app = cls.start_class_app(
            "e2e-links-", PACKAGE, www={"index.html": page()})
        cls.env_log = os.path.join(cls.app.root, "xdg-open-env.log")
        cls.done_marker = os.path.join(cls.app.root, "xdg-open-done")
        cls.write_fake(sleep=0)
        cls.app.start(cls.x)
        cls.app.wait_loaded()
        cls.window = cls.app.window_id(cls.x)

    @classmethod
    def write_fake(cls, sleep):
        fake = os.path.join(cls.app.fake_bin, "xdg-open")
        with open(fake + ".new", "w") as f:
            f.write("#!/usr/bin/env python3\n"
                    "import json, os, sys, time\n"
                    "with open(%r, 'a') as f:\n"
                    "    f.write(json.dumps(sys.argv[1:]) + '\\n')\n"
                    "with open(%r, 'a') as f:\n"
                    "    f.write(json.dumps(sorted(k for k in os.environ\n"
                    "        if k.startswith('WEBKIT_INSPECTOR'))) + '\\n')\n"
                    "time.sleep(%d)\n"
                    "open(%r, 'w').close()\n"
                    % (cls.app.xdg_open_log, cls.env_log, sleep,
                       cls.done_marker))
        os.chmod(fake + ".new", 0o755)
        os.rename(fake + ".new", fake)

    def calls(self):
        log = self.app.xdg_open_log
        if not os.path.exists(log):
            return []
        with open(log) as f:
            return [json.loads(l) for l in f if l.strip()]

    def click_link(self, url):
        """A real click on a target=_blank link, a second after the last
        link that may have gone to the desktop."""
        time.sleep(1.1)
        self.app.js(BIG_LINK % json.dumps(url))
        click_at_top_left(self.x, self.window)

    def remove_link(self):
        self.app.js("document.getElementById('big-link').remove();")

    def open_with_click(self, url):
        """Clicks a link to url and returns what reached xdg-open since."""
        before = len(self.calls())
        self.click_link(url)
        got = wait_until(lambda: self.calls()[before:], 15,
                         "xdg-open for " + url)
        self.remove_link()
        return got

    def test_only_web_and_mail_links_reach_the_desktop(self):
        # WebKit itself never opens a local file from the app's page: that
        # click comes to nothing before the handler.
        refused = ["smb://host/x.desktop", "sftp://host/x", "ssh://host",
                   "vscode://file/x", "made-up:whatever"]
        before = len(self.calls())
        for url in ["file:///etc/passwd"] + refused:
            self.click_link(url)
            if url in refused:
                scheme = url.split(":")[0]
                wait_until(lambda: ('scheme "%s"' % scheme) in
                           self.app.stderr(), 15, "the refusal of " + scheme)
            self.remove_link()
        # The first URL that may go does, and is the only one that went.
        got = self.open_with_click("mailto:someone@example.com")
        self.assertEqual(self.calls()[before:], [["mailto:someone@example.com"]])
        self.assertEqual(got, [["mailto:someone@example.com"]])
        stderr = self.app.stderr()
        # The lines name the scheme, never the URL.
        self.assertNotIn("x.desktop", stderr)
        self.assertNotIn("file/x", stderr)
        self.assertEqual(len([l for l in stderr.splitlines()
                              if l.startswith("Error: a new-window link "
                                              "with the scheme")]),
                         len(refused))

    def test_without_a_gesture_nothing_reaches_the_desktop(self):
        before = len(self.calls())
        # From the page's own script, in a burst, and from a cross-origin
        # frame that never saw a click.
        self.app.js("""
            for (let i = 0; i < 5; ++i)
              window.open('https://example.com/burst' + i);
            const frame = document.createElement('iframe');
            const done = new Promise((r) => window.addEventListener(
                'message', (e) => { if (e.data === 'opened') r(); }));
            frame.src = 'data:text/html,<script>' +
                'window.open("https://example.com/from-frame");' +
                'parent.postMessage("opened", "*");</scr' + 'ipt>';
            document.body.appendChild(frame);
            await done;
            frame.remove();""")
        got = self.open_with_click("https://example.com/clicked")
        self.assertEqual(got, [["https://example.com/clicked"]])
        self.assertEqual(self.calls()[before:],
                         [["https://example.com/clicked"]])
        self.assertGreaterEqual(
            self.app.stderr().count("without a user gesture"), 6)

    def test_one_click_opening_many_windows_hands_over_one(self):
        time.sleep(1.1)
        before = len(self.calls())
        self.app.js("""
            const b = document.createElement('button');
            b.id = 'big-link';
            b.style = 'position:fixed;left:0;top:0;width:200px;height:100px';
            b.onclick = () => {
              for (let i = 0; i < 5; ++i)
                window.open('https://example.com/many' + i);
            };
            document.body.appendChild(b);
            await new Promise((r) => requestAnimationFrame(r));""")
        refusals = self.app.stderr().count("less than a second")
        click_at_top_left(self.x, self.window)
        wait_until(lambda: self.app.stderr().count("less than a second") >=
                   refusals + 4, 15, "four refusals")
        # The one that went may still be on its way to the log.
        got = wait_until(lambda: self.calls()[before:], 15, "xdg-open")
        self.remove_link()
        self.assertEqual(got, [["https://example.com/many0"]])

    def test_slow_xdg_open_neither_blocks_nor_leaves_a_zombie(self):
        if os.path.exists(self.done_marker):
            os.unlink(self.done_marker)
        type(self).write_fake(sleep=8)
        try:
            got = self.open_with_click("https://example.com/slow")
            self.assertEqual(got, [["https://example.com/slow"]])
            # While xdg-open still runs, the page and the host still talk.
            self.assertEqual(self.app.js("return 6 * 7;"), 42)
            self.assertFalse(os.path.exists(self.done_marker))
            wait_until(lambda: os.path.exists(self.done_marker), 30,
                       "xdg-open to end")
            # Once it has ended it is reaped.
            wait_until(lambda: not [c for c in children_of(self.app.proc.pid)
                                    if c[1] == "Z"], 10,
                       "no zombie children")
        finally:
            type(self).write_fake(sleep=0)

    def test_the_inspector_address_never_reaches_the_desktop(self):
        self.open_with_click("https://example.com/env")
        with open(self.env_log) as f:
            seen = [json.loads(l) for l in f if l.strip()]
        self.assertTrue(seen)
        self.assertEqual([s for s in seen if s], [])


class _PayloadHandler(http.server.BaseHTTPRequestHandler):
    """Serves files to save from another origin than the app's."""

    payload = b"\x00\x01\x02evil\x00" * 100

    def do_GET(self):
        self.server.requests.append(self.path)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(self.payload)))
        self.send_header("Content-Disposition",
                         'attachment; filename="%s"' % self.path.lstrip("/"))
        self.end_headers()
        self.wfile.write(self.payload)

    def log_message(self, *args):
        pass


class DownloadsTest(ShellTestCase):

    def test_downloads_leave_no_file_under_home(self):
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                                 _PayloadHandler)
        server.requests = []
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        origin = "http://127.0.0.1:%d" % server.server_address[1]

        app = self.make_app(PACKAGE, www={
            "index.html": page(), "payload.bin": _PayloadHandler.payload})
        app.start(self.x)
        app.wait_loaded()
        window = app.window_id(self.x)
        # The app's own download link clicked by script, frames of another
        # origin whose documents are files to save (one a dot-file), none
        # with a gesture, and the app's download link clicked for real.
        app.js("""
            const a = document.createElement('a');
            a.href = 'payload.bin'; a.download = '.hidden-file';
            document.body.appendChild(a); a.click(); a.remove();
            for (const name of ['/evil.desktop', '/.hidden']) {
              const f = document.createElement('iframe');
              f.src = %s + name;
              document.body.appendChild(f);
            }""" % json.dumps(origin))
        app.js(BIG_LINK.replace("a.target = '_blank';",
                                "a.download = 'clicked.bin';")
               % json.dumps("payload.bin"))
        click_at_top_left(self.x, window)
        wait_until(lambda: app.stderr().count("A download was cancelled") >= 4,
                   20, "four cancelled downloads")
        self.assertEqual(sorted(server.requests), ["/.hidden", "/evil.desktop"])
        # The page is still there, and no file anywhere holds the bytes
        # (the app's www/ aside).
        self.assertEqual(app.js("return 1 + 1;"), 2)
        saved = []
        for folder, _, files in os.walk(app.root):
            if os.path.commonpath([folder, app.dir]) == app.dir:
                continue
            for name in files:
                path = os.path.join(folder, name)
                if not os.path.isfile(path) or os.path.islink(path):
                    continue
                with open(path, "rb") as f:
                    head = f.read(len(_PayloadHandler.payload))
                if name.endswith(".wkdownload") or (
                        head and _PayloadHandler.payload.startswith(head)):
                    saved.append(path)
        self.assertEqual(saved, [])


def socket_inodes(pid):
    inodes = set()
    for fd in os.listdir("/proc/%d/fd" % pid):
        try:
            target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    return inodes


def listening_unix_names(pid):
    """The names of the listening Unix sockets of pid ("@" for abstract)."""
    inodes = socket_inodes(pid)
    names = []
    with open("/proc/net/unix") as f:
        next(f)
        for line in f:
            fields = line.split()
            # Flags 00010000: listening.
            if len(fields) >= 8 and fields[6] in inodes and \
                    int(fields[3], 16) & 0x10000:
                names.append(fields[7])
    return names


PEER_AS_NOBODY = r"""
import ctypes, os, socket, sys
libc = ctypes.CDLL(None, use_errno=True)
# Keep root's capabilities (to reach the private folder) while the
# effective user, which the peer sees, becomes nobody.
PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP = 28, 1 << 2
if libc.prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP, 0, 0, 0) != 0:
    sys.exit(3)
os.seteuid(%d)
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(20)
s.connect(sys.argv[1])
print(repr(s.recv(16)))
"""

PLANTED_SERVER = r"""
import os, socket, sys
os.setgid(%d)
os.setuid(%d)
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1])
s.listen(5)
print("listening", flush=True)
s.settimeout(60)
try:
    c, _ = s.accept()
    with open(sys.argv[2], "w") as f:
        f.write("connected")
    c.settimeout(5)
    with open(sys.argv[2], "a") as f:
        f.write(repr(c.recv(4096)))
except socket.timeout:
    pass
"""


class SingletonTest(ShellTestCase):

    window_manager = True

    def long_data_home(self, app):
        # A data folder path of well over 100 characters.
        home = os.path.join(app.root, "d" * 110)
        os.makedirs(home, exist_ok=True)
        return home

    def test_socket_is_a_private_path_and_refuses_other_users(self):
        app = self.make_app(PACKAGE, www={"index.html": page()})
        home = self.long_data_home(app)
        app.env["XDG_DATA_HOME"] = home
        data = os.path.join(home, PACKAGE["id"])
        self.assertGreaterEqual(len(data), 100)
        app.start(self.x)
        app.wait_loaded()

        link = os.path.join(data, "SingletonSocket")
        target = wait_until(lambda: os.path.islink(link) and
                            os.readlink(link), 10, "the socket link")
        self.assertEqual(listening_unix_names(app.proc.pid), [target])
        # In the session's private runtime folder.
        self.assertEqual(os.path.dirname(os.path.dirname(target)),
                         app.env["XDG_RUNTIME_DIR"])
        folder = os.lstat(os.path.dirname(target))
        self.assertTrue(stat.S_ISDIR(folder.st_mode))
        self.assertEqual(stat.S_IMODE(folder.st_mode), 0o700)
        self.assertEqual(folder.st_uid, os.geteuid())

        # Two idle connections do not hold up a later start.
        idle = []
        for _ in range(2):
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            s.connect(target)
            idle.append(s)
        try:
            second = subprocess.run(
                [app.exe, "--from-second"], cwd=app.root, capture_output=True,
                timeout=30, env=dict(self.x.env(), **app.env,
                                     RECORDER_LOG=os.path.join(app.root,
                                                               "log2")))
        finally:
            for s in idle:
                s.close()
        self.assertEqual(second.returncode, NOTIFIED_EXIT_CODE,
                         second.stderr)

        if os.geteuid() != 0:
            self.skipTest("another user id needs root")
        peer = subprocess.run(
            [sys.executable, "-c", PEER_AS_NOBODY % NOBODY, target],
            capture_output=True, text=True, timeout=30)
        if peer.returncode == 3:
            self.skipTest("this machine does not let root keep capabilities")
        self.assertEqual(peer.returncode, 0, peer.stderr)
        # Closed without the acknowledgement.
        self.assertEqual(peer.stdout.strip(), "b''")
        wait_until(lambda: "Refused a relaunch connection from another user"
                   in app.stderr(), 10, "the refusal")
        self.assertIsNone(app.proc.poll())

    def test_trickling_peers_are_dropped_and_a_later_start_hands_over(self):
        app = self.make_app(PACKAGE, www={"index.html": page()})
        data = os.path.join(app.env["XDG_DATA_HOME"], PACKAGE["id"])
        app.start(self.x)
        app.wait_loaded()
        link = os.path.join(data, "SingletonSocket")
        target = wait_until(lambda: os.path.islink(link) and
                            os.readlink(link), 10, "the socket link")

        # As many peers as the program has threads for them, each sending a
        # well-formed message a byte every half second: never slow enough
        # for a limit on each read. Bounded at 40 bytes (20 s).
        message = (64).to_bytes(4, "little") + b"x" * 64
        sent = []
        lock = threading.Lock()

        def trickle():
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            count = 0
            try:
                s.connect(target)
                for byte in message[:40]:
                    s.send(bytes([byte]))
                    count += 1
                    time.sleep(0.5)
            except OSError:
                pass  # the program closed its end
            finally:
                s.close()
                with lock:
                    sent.append(count)

        peers = [threading.Thread(target=trickle) for _ in range(4)]
        for peer in peers:
            peer.start()
        try:
            time.sleep(0.5)
            second = subprocess.run(
                [app.exe, "--from-second"], cwd=app.root, capture_output=True,
                timeout=30, env=dict(self.x.env(), **app.env,
                                     RECORDER_LOG=os.path.join(app.root,
                                                               "log2")))
        except subprocess.TimeoutExpired as e:
            self.fail("the later start did not end: %r; the first: %r, %s" %
                      (e.stderr, app.proc.poll(), app.stderr()))
        finally:
            for peer in peers:
                peer.join()
        self.assertEqual(second.returncode, NOTIFIED_EXIT_CODE,
                         second.stderr)
        # Dropped after about the two seconds a whole message may take.
        self.assertEqual(len(sent), 4)
        self.assertTrue(all(count < 12 for count in sent), sent)
        self.assertIsNone(app.proc.poll())

    def test_a_later_start_never_talks_to_another_users_socket(self):
        if os.geteuid() != 0:
            self.skipTest("another user id needs root")
        app = self.make_app(PACKAGE, www={"index.html": page()})
        data = os.path.join(app.env["XDG_DATA_HOME"], PACKAGE["id"])
        os.makedirs(data)
        # Another user's private folder with a listening socket, linked from
        # the data folder while the lock is held.
        planted = tempfile.mkdtemp(prefix="e2e-planted-")
        self.addCleanup(shutil.rmtree, planted, True)
        os.chown(planted, NOBODY, NOBODY)
        os.chmod(planted, 0o700)
        record = os.path.join(planted, "planted.log")
        sock = os.path.join(planted, "SingletonSocket")
        server = subprocess.Popen(
            [sys.executable, "-c", PLANTED_SERVER % (NOBODY, NOBODY), sock,
             record], stdout=subprocess.PIPE, text=True)
        self.addCleanup(server.stdout.close)
        self.addCleanup(server.wait)
        self.addCleanup(server.kill)
        self.assertEqual(server.stdout.readline().strip(), "listening")
        os.symlink(sock, os.path.join(data, "SingletonSocket"))
        lock = open(os.path.join(data, "SingletonLock"), "w")
        self.addCleanup(lock.close)
        fcntl.flock(lock, fcntl.LOCK_EX)

        code, _, err = app.run_to_end(self.x, ["--secret-argument"],
                                      timeout=40)
        self.assertEqual(code, PROFILE_IN_USE_EXIT_CODE, err)
        self.assertFalse(os.path.exists(record))


class SecondStartTest(ShellTestCase):

    window_manager = True

    def test_second_start_destroys_and_closes_its_extensions(self):
        app = self.make_app(PACKAGE, www={"index.html": page()},
                            extensions=("recorder", "a", "b"),
                            env={"RECORDER_CLOSE": "1"})
        first = app.start(self.x)
        app.wait_loaded()
        log = os.path.join(app.root, "second.log")
        second = subprocess.run(
            [app.exe], cwd=app.root, capture_output=True, timeout=30,
            env=dict(self.x.env(), **app.env, RECORDER_LOG=log))
        self.assertEqual(second.returncode, NOTIFIED_EXIT_CODE, second.stderr)
        with open(log) as f:
            records = [json.loads(l) for l in f if l.strip()]
        order = [r["ext"] for r in records if r["call"] == "init"]
        self.assertEqual(sorted(order), ["a", "b", "recorder"])
        ends = [(r["ext"], r["call"]) for r in records
                if r["call"] in ("destroy", "close")]
        # Destroy, then close, one extension after the other in load order.
        self.assertEqual(ends, [(e, c) for e in order
                                for c in ("destroy", "close")])
        self.assertIsNone(first.poll())


class SandboxTest(ShellTestCase):

    def web_processes(self, app):
        return wait_until(
            lambda: [p for p, _, name in descendants_of(app.proc.pid)
                     if name.startswith("WebKitWebProc")], 20,
            "a web process")

    def namespaces(self, pid):
        return {ns: os.readlink("/proc/%d/ns/%s" % (pid, ns))
                for ns in ("net", "pid", "ipc")}

    @staticmethod
    def sandbox_can_start():
        """Whether bubblewrap can make the sandbox's namespaces here (not in
        every container)."""
        bwrap = shutil.which("bwrap")
        if not bwrap:
            return False
        return subprocess.run(
            [bwrap, "--unshare-all", "--die-with-parent", "--ro-bind", "/",
             "/", "--proc", "/proc", "--dev", "/dev", "true"],
            capture_output=True, timeout=30).returncode == 0

    def test_web_processes_run_in_the_sandbox_unless_it_cannot_start(self):
        possible = self.sandbox_can_start()
        # (arguments, a fake bwrap that fails first on PATH, sandboxed)
        cases = [((), False, possible), (("--no-sandbox",), False, False),
                 ((), True, False)]
        for args, broken_bwrap, sandboxed in cases:
            with self.subTest(args=args, broken_bwrap=broken_bwrap):
                app = self.make_app(PACKAGE, www={"index.html": page()})
                if broken_bwrap:
                    fake = os.path.join(app.fake_bin, "bwrap")
                    with open(fake, "w") as f:
                        f.write("#!/bin/sh\necho 'bwrap: No permissions to "
                                "create new namespace' >&2\nexit 1\n")
                    os.chmod(fake, 0o755)
                app.start(self.x, args, follow_sandbox_choice=False)
                app.wait_loaded()
                self.assertEqual(app.js("return 3 * 3;"), 9)
                own = self.namespaces(app.proc.pid)
                for pid in self.web_processes(app):
                    self.assertEqual(self.namespaces(pid) != own, sandboxed)
                warnings = [l for l in app.stderr().splitlines()
                            if "without a sandbox" in l]
                fallback = not sandboxed and "--no-sandbox" not in args
                self.assertEqual(len(warnings), 1 if fallback else 0,
                                 app.stderr())
                if broken_bwrap:
                    self.assertIn("No permissions to create new namespace",
                                  warnings[0])
                app.kill()


DEBUG_PORT = 9222


def http_exchange(head, read_all=True, port=DEBUG_PORT):
    """Sends a request head to the debugging port; returns the answer."""
    s = socket.create_connection(("127.0.0.1", port), timeout=20)
    try:
        s.sendall(head.encode())
        data = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
            if not read_all and b"\r\n\r\n" in data:
                break
        return data.decode("latin-1")
    finally:
        s.close()


# Ports that browsers never connect to (the Fetch standard's bad ports) and
# that need no privilege to listen on.
BLOCKED_PORTS = {1719, 1720, 1723, 2049, 3659, 4045, 5060, 5061, 6000, 6566,
                 6665, 6666, 6667, 6668, 6669, 6697, 10080}


def listening_tcp_ports(pid):
    """(address, port) of the TCP sockets pid listens on."""
    inodes = socket_inodes(pid)
    found = []
    with open("/proc/net/tcp") as f:
        next(f)
        for line in f:
            fields = line.split()
            # State 0A: listening.
            if fields[3] == "0A" and fields[9] in inodes:
                address, port = fields[1].split(":")
                octets = bytes.fromhex(address)[::-1]
                found.append((".".join(str(o) for o in octets),
                              int(port, 16)))
    return found


def port_in_use():
    try:
        socket.create_connection(("127.0.0.1", DEBUG_PORT), timeout=2).close()
        return True
    except OSError:
        return False


class _ProxyRecorder(http.server.BaseHTTPRequestHandler):
    """A desktop proxy that notes each request line and refuses it."""

    def refuse(self):
        self.server.requests.append(self.requestline)
        self.send_error(502)

    do_GET = do_CONNECT = refuse

    def log_message(self, *args):
        pass


class DebugPortTest(ShellTestCase):

    def wait_for_free_port(self):
        # Another run on this machine may hold the port for a while.
        deadline = time.time() + 60
        while port_in_use() and time.time() < deadline:
            time.sleep(1)
        if port_in_use():
            self.skipTest("port %d is held by another program" % DEBUG_PORT)

    def test_pages_still_load_through_the_desktops_proxy(self):
        # The program's own loopback connections to the inspector skip the
        # desktop's proxy settings; what pages load must not.
        self.wait_for_free_port()
        proxy = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                                _ProxyRecorder)
        proxy.requests = []
        threading.Thread(target=proxy.serve_forever, daemon=True).start()
        self.addCleanup(proxy.server_close)
        self.addCleanup(proxy.shutdown)
        address = "http://127.0.0.1:%d/" % proxy.server_address[1]
        app = self.make_app(PACKAGE, www={"index.html": page(
            "const probe = new Image();"
            "probe.src = 'http://proxied.invalid/probe.png';"
            "document.body.appendChild(probe);")})
        app.start(self.x, env_update={"http_proxy": address,
                                      "https_proxy": address},
                  unset=("no_proxy", "NO_PROXY", "GIO_USE_PROXY_RESOLVER"))
        app.wait_loaded()
        if "Unable to open the debugging port" in app.stderr():
            self.skipTest("port %d was taken meanwhile" % DEBUG_PORT)
        wait_until(lambda: proxy.requests, 20, "a request at the proxy")
        self.assertIn("proxied.invalid", proxy.requests[0])

    def test_only_loopback_clients_of_the_port_itself_are_served(self):
        self.wait_for_free_port()
        app = self.make_app(PACKAGE, www={"index.html": page(
            head="<title>inspect me</title>")})
        app.start(self.x)
        app.wait_loaded()
        if "Unable to open the debugging port" in app.stderr():
            self.skipTest("port %d was taken meanwhile" % DEBUG_PORT)
        index = wait_until(
            lambda: http_exchange("GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n"
                                  "\r\n" % DEBUG_PORT), 20,
            "the inspector's page")
        self.assertTrue(index.startswith("HTTP/1.1 200"), index[:200])
        # WebKit's page lists the inspectable pages with their WebSocket paths.
        paths = re.findall(r"/socket/[0-9]+/[0-9]+/[A-Za-z]+", index)
        self.assertTrue(paths, index)
        ws_path = paths[0]

        def upgrade(headers):
            return ("GET %s HTTP/1.1\r\n%s"
                    "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                    "Sec-WebSocket-Version: 13\r\n\r\n" % (ws_path, headers))

        host = "Host: 127.0.0.1:%d\r\n" % DEBUG_PORT
        cases = [
            ("plain request, foreign Host",
             "GET / HTTP/1.1\r\nHost: evil.example:%d\r\n\r\n" % DEBUG_PORT,
             "403"),
            ("plain request, no Host", "GET / HTTP/1.0\r\n\r\n", "403"),
            ("plain request, localhost",
             "GET / HTTP/1.1\r\nHost: localhost:%d\r\n\r\n" % DEBUG_PORT,
             "200"),
            ("WebSocket, foreign Origin",
             upgrade(host + "Origin: http://evil.example\r\n"), "403"),
            ("WebSocket, rebound Host",
             upgrade("Host: evil.example:%d\r\n" % DEBUG_PORT), "403"),
            ("WebSocket, Origin of the port itself",
             upgrade(host + "Origin: http://127.0.0.1:%d\r\n" % DEBUG_PORT),
             "101"),
            ("WebSocket, no Origin", upgrade(host), "101"),
        ]
        for name, head, status in cases:
            with self.subTest(name):
                answer = http_exchange(head, read_all=status != "101")
                self.assertTrue(answer.startswith("HTTP/1.1 " + status),
                                answer[:200])
        self.assertIn("Refused a request on the debugging port",
                      app.stderr())
        # WebKit's own HTTP server listens where no web page can connect;
        # anything else the program listens on does not speak HTTP.
        listening = listening_tcp_ports(app.proc.pid)
        self.assertIn(("127.0.0.1", DEBUG_PORT), listening)
        self.assertTrue(all(a == "127.0.0.1" for a, _ in listening),
                        listening)
        http_ports = [p for _, p in listening
                      if http_exchange("GET / HTTP/1.1\r\nHost: 127.0.0.1:"
                                       "%d\r\n\r\n" % p, port=p,
                                       read_all=False).startswith("HTTP/")]
        self.assertEqual(len(http_ports), 2, listening)
        self.assertTrue(set(http_ports) - {DEBUG_PORT} <= BLOCKED_PORTS,
                        http_ports)


if __name__ == "__main__":
    unittest.main()
