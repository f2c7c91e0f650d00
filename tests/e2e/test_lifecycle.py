"""One instance per data folder, and the end of a run: closing the window
ends the program with 0 after the extensions were unloaded in load order."""

import os
import subprocess

from harness import ShellTestCase, page, wait_until

PACKAGE = {"name": "Life", "id": "e2e-life"}
# CEF's exit code for a start that handed itself to a running instance.
NOTIFIED_EXIT_CODE = 24


class LifecycleTest(ShellTestCase):

    window_manager = True

    def active_window(self):
        return int(self.x.run([os.environ["E2E_XTOOL"], "active"]).strip())

    def test_second_start_activates_the_first_and_close_ends_with_0(self):
        app = self.make_app(PACKAGE, www={"index.html": page()},
                            extensions=("recorder", "a", "b"))
        first = app.start(self.x)
        app.wait_loaded()
        window = app.window_id(self.x)

        # Another window takes the focus.
        other = subprocess.Popen(["xmessage", "-name", "e2e-other", "other"],
                                 env=self.x.env(), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            other_window = wait_until(lambda: self.x.run(
                ["xdotool", "search", "--onlyvisible", "--classname",
                 "e2e-other"], check=False).split(), 10, "xmessage")[0]
            self.x.run(["xdotool", "windowactivate", "--sync", other_window],
                       check=False)
            wait_until(lambda: self.active_window() == int(other_window), 10,
                       "the other window to be active")

            # The second start with the same data folder.
            second_root = os.path.join(app.root, "second")
            os.makedirs(second_root)
            result = subprocess.run(
                [app.exe], cwd=second_root, capture_output=True, timeout=30,
                env=dict(self.x.env(), **app.env,
                         RECORDER_LOG=os.path.join(second_root, "log")))
            self.assertEqual(result.returncode, NOTIFIED_EXIT_CODE,
                             result.stderr)
            self.assertEqual(result.stdout, b"")
            wait_until(lambda: self.active_window() == window, 10,
                       "the first window to be activated")
            windows = self.x.run(["xdotool", "search", "--onlyvisible",
                                  "--classname", PACKAGE["id"]],
                                 check=False).split()
            self.assertEqual(len(windows), 1, "the second start made a window")
        finally:
            other.kill()
            other.wait()

        self.assertIsNone(first.poll())
        self.assertEqual(app.js("return 1 + 1;"), 2)
        app.close_window(self.x)
        self.assertEqual(app.wait_exit(), 0, app.stderr())

        calls = [(r["ext"], r["call"]) for r in app.records()
                 if r["pid"] == first.pid and r["call"] != "message"]
        order = [ext for ext, call in calls if call == "init"]
        self.assertEqual(sorted(order), ["a", "b", "recorder"])
        self.assertEqual(calls[-3:], [(e, "destroy") for e in order])
        self.assertEqual([c for c in calls if c[1] == "destroy"],
                         [(e, "destroy") for e in order])

    def test_messages_in_flight_at_shutdown_are_dropped_safely(self):
        # Every extension keeps sending from its own thread until Destroy,
        # and sends once more from Destroy, after the page is gone.
        for run in range(2):
            with self.subTest(run=run):
                app = self.make_app(PACKAGE, www={"index.html": page()},
                                    extensions=("recorder", "a"),
                                    env={"RECORDER_CHATTER": "1"})
                app.start(self.x)
                app.wait_loaded()
                wait_until(lambda: len([t for t in app.host_texts()
                                        if '"chatter"' in t]) > 20, 20,
                           "chatter to reach the page")
                app.close_window(self.x)
                self.assertEqual(app.wait_exit(), 0, app.stderr())
                destroyed = [r["ext"] for r in app.records()
                             if r["call"] == "destroy"]
                self.assertEqual(sorted(destroyed), ["a", "recorder"])
