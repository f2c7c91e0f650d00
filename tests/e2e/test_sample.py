"""The sample app of examples/ with the example extension: it reports that
every one of its checks passed, and its window shows the page."""

import os
import shutil
import unittest

from harness import ShellTestCase, geometry, wait_until


def start_sample_app(test, x):
    """Starts the staged sample app with its own extension on x and waits
    for its ready report: (app, {check: result})."""
    sample = os.environ.get("E2E_SAMPLE_APP", "")
    if not os.path.exists(os.path.join(sample, "package.json")):
        raise unittest.SkipTest("the sample app is not staged")
    app = test.make_app(None, extensions=())
    # The app's own files only: the staged folder may also hold a program
    # installed there by an earlier run of scripts/run-sample.sh.
    shutil.copytree(os.path.join(sample, "www"), os.path.join(app.dir, "www"))
    for name in os.listdir(sample):
        if name == "package.json" or name.endswith(".ext.so"):
            shutil.copy2(os.path.join(sample, name), app.dir)
    ready = os.path.join(app.root, "ready")
    app.start(x, env_update={"EXAMPLE_READY_FILE": ready})
    def read_ready():
        if not os.path.exists(ready):
            return None
        with open(ready) as f:
            return f.read().strip()
    summary = wait_until(read_ready, 60, "the sample app to report ready")
    checks = dict(item.split("=") for item in summary.split())
    # A fresh profile: its first start.
    test.assertEqual(checks.pop("starts"), "1", summary)
    test.assertEqual(sorted(checks), sorted(
        ["image", "font", "handshake", "hello", "extension", "tick", "sound",
         "video"]))
    test.assertEqual([k for k, v in checks.items() if v != "ok"], [],
                     summary)
    return app, checks


class SampleAppTest(ShellTestCase):

    def test_sample_app_reports_ready_with_every_check_passed(self):
        app, _ = start_sample_app(self, self.x)
        window = app.window_id(self.x)
        self.assertEqual(geometry(self.x, window)[2:], (900, 640))
        self.screenshot("sample-app")
        app.close_window(self.x)
        self.assertEqual(app.wait_exit(), 0)
