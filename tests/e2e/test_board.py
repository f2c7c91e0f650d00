"""What the package says about the board: the GPU switch reaches the engine
and the page still draws either way, and the page's memory limit ends a
page that grows past it (the program loads it again and stays up) while it
leaves an ordinary page alone."""

import re
import time

from harness import ShellTestCase, geometry, page, wait_until
from test_window import wait_pixel

# A page of one colour with a WebGL canvas cleared to another, so that a
# screenshot shows both the page's own drawing and the GPU path's.
DRAWN = page(
    head="<style>html,body{margin:0;height:100%;background:rgb(0,128,255)}"
    "canvas{position:fixed;left:0;top:0;width:200px;height:200px}</style>",
    body="const c = document.createElement('canvas');"
    "c.width = c.height = 200; document.body.appendChild(c);"
    "const gl = c.getContext('webgl', {preserveDrawingBuffer: true});"
    "gl.clearColor(1, 0, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT);")

# WebKit answers this media query from its compositor: true only when the
# page is drawn with accelerated compositing.
COMPOSITED = "return matchMedia('(-webkit-transform-3d)').matches;"


class HardwareAccelerationTest(ShellTestCase):

    def test_the_switch_reaches_the_engine_and_the_page_draws(self):
        for value, composited in (("off", False), ("on", True),
                                  ("auto", True)):
            with self.subTest(value=value):
                app = self.make_app({"name": "GPU", "id": "e2e-gpu",
                                     "hardware-acceleration": value},
                                    www={"index.html": DRAWN})
                app.start(self.x)
                app.wait_loaded()
                self.assertEqual(app.js(COMPOSITED), composited)
                # WebGL still draws without the GPU, in software.
                self.assertEqual(app.js(
                    "const p = new Uint8Array(4);"
                    "const gl = document.querySelector('canvas')"
                    ".getContext('webgl');"
                    "gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, p);"
                    "return Array.from(p);"), [255, 0, 0, 255])
                # The canvas in the page's corner, then the page beside it.
                left, top, _, _ = geometry(self.x, app.window_id(self.x))
                wait_pixel(self, "gpu-" + value + "-canvas", left + 100,
                           top + 100, (255, 0, 0))
                wait_pixel(self, "gpu-" + value + "-page", left + 400,
                           top + 300, (0, 128, 255))
                app.kill()

    def test_the_users_variable_wins_over_the_package(self):
        app = self.make_app({"name": "GPU", "id": "e2e-gpu-user",
                             "hardware-acceleration": "on"},
                            www={"index.html": DRAWN})
        app.start(self.x, env_update={"WEBKIT_DISABLE_COMPOSITING_MODE": "1"})
        app.wait_loaded()
        self.assertFalse(app.js(COMPOSITED))


class MemoryLimitTest(ShellTestCase):

    LIMIT = 300

    def test_a_page_past_the_limit_is_ended_and_loaded_again(self):
        app = self.make_app({"name": "Memory", "id": "e2e-memory",
                             "memory-limit-mb": self.LIMIT},
                            www={"index.html": page()})
        app.start(self.x)
        app.wait_loaded()
        app.mark()
        # Grows by 32 MB every 50 ms, each byte written so that it counts;
        # once only (the test agent runs its commands again after a reload).
        app.js("if (localStorage.getItem('grown')) return false;"
               "localStorage.setItem('grown', '1');"
               "window.hog = [];"
               "(function grow() {"
               "  const block = new Uint8Array(32 << 20); block.fill(7);"
               "  hog.push(block); setTimeout(grow, 50); })();"
               "return true;")
        app.wait_loaded(timeout=60)
        wait_until(lambda: "Error: " in app.stderr(), 10, "the error line")
        lines = [line for line in app.stderr().splitlines()
                 if line.startswith("Error: ")]
        self.assertEqual(len(lines), 1, app.stderr())
        self.assertRegex(lines[0], re.escape(
            "it used more than its memory limit of %d MB); loading it again"
            % self.LIMIT))
        # The program stayed up and the new page answers.
        self.assertIsNone(app.proc.poll())
        self.assertEqual(app.js("return typeof window.hog;"), "undefined")

    def test_an_ordinary_page_under_the_limit_is_left_alone(self):
        app = self.make_app({"name": "Memory", "id": "e2e-memory-ok",
                             "memory-limit-mb": self.LIMIT},
                            www={"index.html": page()})
        app.start(self.x)
        app.wait_loaded()
        # Some memory of its own, well under the limit, held across several
        # of the engine's measurements (every 2 s).
        app.js("window.kept = new Uint8Array(32 << 20); kept.fill(1);"
               "return kept.length;")
        time.sleep(7)
        self.assertEqual(app.js("return kept[12345] + kept.length;"),
                         1 + (32 << 20))
        self.assertNotIn("Error: ", app.stderr())


if __name__ == "__main__":
    import unittest
    unittest.main()
