"""Start-up: the failure lines and exit codes, child-process starts, the data
folder and the asset bundle message."""

import os
import re

from harness import ShellTestCase, XServer, page

LOAD_ERROR = ("Error: unable to load package.json from the executable "
              "folder. Ensure the file exists and has valid content.\n")
NAME_ERROR = ("Error: no \"name\" field specified in package.json. Ensure a "
              "valid non-empty name is specified.\n")
ID_ERROR = ("Error: no \"id\" field specified in package.json. Ensure a "
            "valid non-empty id is specified.\n")
BUNDLE_ERROR = "Error: unable to read asset bundle file assets.dat\n"

GOOD = {"name": "Data App", "id": "data-app"}


class StartupFailureTest(ShellTestCase):

    def test_invalid_packages_print_one_line_and_exit_with_1(self):
        cases = [
            # (package.json text, or None for no file; expected line)
            (None, LOAD_ERROR),
            ("", LOAD_ERROR),
            ("{", LOAD_ERROR),
            ("[]", LOAD_ERROR),
            ("\"text\"", LOAD_ERROR),
            ("{\"name\": \"n\", \"id\": \"i\"} x", LOAD_ERROR),
            ("{\"name\": \"n\", /* c */ \"id\": \"i\"}", LOAD_ERROR),
            ("null", NAME_ERROR),
            ("{}", NAME_ERROR),
            ("{\"id\": \"i\"}", NAME_ERROR),
            ("{\"name\": 5, \"id\": \"i\"}", NAME_ERROR),
            ("{\"name\": \"\", \"id\": \"i\"}", NAME_ERROR),
            ("{\"name\": \"n\"}", ID_ERROR),
            ("{\"name\": \"n\", \"id\": \"\"}", ID_ERROR),
            ("{\"name\": \"n\", \"id\": 7}", ID_ERROR),
        ]
        for text, expected in cases:
            with self.subTest(package=text):
                app = self.make_app(text, www={"index.html": page()})
                code, out, err = app.run_to_end(self.x)
                self.assertEqual(err, expected)
                self.assertEqual(out, "")
                self.assertEqual(code, 1)
                self.assertFalse(app.records(), "no extension may load")

    def test_package_json_that_is_a_folder_is_a_load_error(self):
        app = self.make_app(None)
        os.mkdir(os.path.join(app.dir, "package.json"))
        code, out, err = app.run_to_end(self.x)
        self.assertEqual((code, out, err), (1, "", LOAD_ERROR))

    def test_child_process_start_reads_no_package_and_prints_nothing(self):
        # package.json is a pipe without a writer: opening it would block
        # until the timeout.
        for process_type in ("renderer", "gpu-process"):
            with self.subTest(type=process_type):
                app = self.make_app(None)
                os.mkfifo(os.path.join(app.dir, "package.json"))
                code, out, err = app.run_to_end(
                    self.x, ["--type=" + process_type], timeout=15)
                self.assertIsNotNone(code, "it blocked on package.json")
                self.assertEqual((out, err), ("", ""))
                self.assertNotEqual(code, 1)


class XServerResetTest(ShellTestCase):
    """On a display that nobody else uses (a kiosk's), the X server resets
    itself whenever its last client leaves, and takes no new client until
    it has compiled its keymap again."""

    def test_start_up_never_leaves_the_x_server_without_a_client(self):
        log_path = os.path.join(self.root, "xvfb-audit.log")
        with XServer(audit_log=log_path) as x:
            app = self.make_app(GOOD, www={"index.html": page()})
            app.start(x)
            app.wait_loaded()
            with open(log_path) as log:
                events = re.findall(r"client (\d+) (connected|disconnected)",
                                    log.read())
            app.close_window(x)
            self.assertEqual(app.wait_exit(), 0, app.stderr())
        self.assertTrue(events, "the audit log shows no client")
        connected = set()
        for client, what in events:
            if what == "connected":
                connected.add(client)
            else:
                connected.discard(client)
                self.assertTrue(connected,
                                "client %s was the last to leave: %s"
                                % (client, events))


class DataFolderTest(ShellTestCase):
    """The data folder per XDG_DATA_HOME, and localStorage kept there."""

    def run_twice(self, app, env_update=None, unset=()):
        app.start(self.x, env_update=env_update, unset=unset)
        app.wait_loaded()
        value = app.js("localStorage.setItem('k', 'v' + location.pathname);"
                       "return localStorage.getItem('k');")
        init = [r for r in app.records() if r["call"] == "init"][-1]
        app.close_window(self.x)
        self.assertEqual(app.wait_exit(), 0, app.stderr())
        app.mark()
        app.start(self.x, env_update=env_update, unset=unset)
        app.wait_loaded()
        again = app.js("return localStorage.getItem('k');")
        app.close_window(self.x)
        self.assertEqual(app.wait_exit(), 0, app.stderr())
        self.assertEqual(again, value)
        self.assertEqual([l for l in app.stderr().splitlines()
                          if l.startswith("Error: ")], [])
        return init["data"]

    def test_data_folder_follows_xdg_data_home(self):
        cases = ["set", "set with final slash", "unset", "empty"]
        for case in cases:
            with self.subTest(case=case):
                app = self.make_app(GOOD, www={"index.html": page()})
                exe_dir = os.path.realpath(app.dir) + "/"
                xdg = os.path.join(app.root, "xdg-" + case.replace(" ", "-"))
                if case == "set":
                    env, unset = {"XDG_DATA_HOME": xdg}, ()
                    expected = xdg + "/data-app/"
                elif case == "set with final slash":
                    env, unset = {"XDG_DATA_HOME": xdg + "/"}, ()
                    expected = xdg + "//data-app/"
                elif case == "unset":
                    env, unset = None, ("XDG_DATA_HOME",)
                    expected = app.home + "/.local/share/data-app/"
                else:
                    env, unset = {"XDG_DATA_HOME": ""}, ()
                    expected = exe_dir + "browser_data/"
                data = self.run_twice(app, env, unset)
                self.assertEqual(data, expected)
                self.assertTrue(os.path.isdir(expected) and
                                os.listdir(expected),
                                "nothing was stored in " + expected)
                others = [p for p in (xdg + "/data-app",
                                      app.home + "/.local/share/data-app",
                                      exe_dir + "browser_data")
                          if os.path.normpath(p) != os.path.normpath(expected)]
                for other in others:
                    self.assertFalse(os.path.exists(other), other)


class DataFolderErrorTest(ShellTestCase):
    """A data folder that can't be made ends the start with one clear line."""

    def test_data_folder_that_cannot_be_created(self):
        cases = ["file in its place", "file in a parent's place"]
        if os.geteuid() != 0:
            cases.append("parent not writable")
        for case in cases:
            with self.subTest(case=case):
                app = self.make_app(GOOD, www={"index.html": page()})
                xdg = os.path.join(app.root, "xdg")
                if case == "file in its place":
                    os.makedirs(xdg)
                    open(os.path.join(xdg, "data-app"), "w").close()
                    reason = "Not a directory"
                elif case == "file in a parent's place":
                    open(xdg, "w").close()
                    reason = "Not a directory"
                else:
                    os.makedirs(xdg, mode=0o555)
                    reason = "Permission denied"
                code, out, err = app.run_to_end(
                    self.x, env_update={"XDG_DATA_HOME": xdg})
                self.assertEqual(err, "Error: unable to create the data "
                                 "folder %s/data-app/: %s\n" % (xdg, reason))
                self.assertEqual((code, out), (1, ""))
                self.assertFalse(app.records(), "no extension may load")


class BundleMessageTest(ShellTestCase):

    def test_unreadable_bundle_is_reported_once_and_www_serves(self):
        app = self.make_app(GOOD, www={"index.html": page()})
        with open(os.path.join(app.dir, "assets.dat"), "wb") as f:
            f.write(b"this is not a bundle" * 10)
        app.start(self.x)
        record = app.wait_loaded()
        self.assertEqual(record["params"][0]["text"],
                         "app://localhost/index.html")
        app.close_window(self.x)
        self.assertEqual(app.wait_exit(), 0)
        errors = [l for l in app.stderr().splitlines(True)
                  if l.startswith("Error: ")]
        self.assertEqual(errors, [BUNDLE_ERROR])


def listeners(port):
    """Local addresses listening on a TCP port, from /proc/net/tcp{,6}."""
    found = []
    for name in ("/proc/net/tcp", "/proc/net/tcp6"):
        if not os.path.exists(name):
            continue
        with open(name) as f:
            for line in f.readlines()[1:]:
                fields = line.split()
                address, port_hex = fields[1].rsplit(":", 1)
                if int(port_hex, 16) == port and fields[3] == "0A":
                    found.append(address)
    return found


class DevtoolsPortTest(ShellTestCase):
    """The debugging port 9222: loopback only, and closed when disabled."""

    def test_debugging_port_follows_enable_devtools(self):
        loopback4 = "0100007F"
        for enabled in (None, True, False):
            with self.subTest(enable_devtools=enabled):
                package = dict(GOOD)
                if enabled is not None:
                    package["enable-devtools"] = enabled
                app = self.make_app(package, www={"index.html": page()})
                app.start(self.x)
                app.wait_loaded()
                addresses = listeners(9222)
                app.close_window(self.x)
                self.assertEqual(app.wait_exit(), 0)
                if enabled is False:
                    self.assertEqual(addresses, [])
                else:
                    self.assertEqual(addresses, [loopback4])
