#!/usr/bin/env python3
"""End-to-end tests of cefcompat with its own test program under Xvfb.

Usage: compat_tests.py PROGRAM CASE. Each run starts its own X server on a
free display, runs the program, reads its standard output and looks at its
window with xprop/xdotool. Both are started by the starter the end-to-end
tests and benchmarks share (tests/launch.py), which ends every process it
started, also when a case fails.
"""
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                ".."))
from launch import Program, XServer, free_port  # noqa: E402


class App(Program):
    """The test program on a display; its output lines are kept in seen.
    Its standard error goes to ours unless stderr says otherwise. It runs in
    the test's session, sharing its CPU share with the X tools the cases
    run: the window case reads the first geometry in the 500 ms before the
    program's first window command."""

    def __init__(self, program, display, args, cwd=None, stderr=None):
        super().__init__([program] + args,
                         env=dict(os.environ, DISPLAY=display), cwd=cwd,
                         stderr=stderr, new_session=False)
        self.seen = []
        self.ended = False

    def wait_for(self, predicate, timeout=30):
        for line in self.seen:
            if predicate(line):
                return line
        end = time.time() + timeout
        while time.time() < end and not self.ended:
            try:
                _, line = self.next_line(min(0.2, end - time.time()))
            except queue.Empty:
                continue
            if line is None:
                self.ended = True
                break
            self.seen.append(line)
            if predicate(line):
                return line
        raise AssertionError(
            ("the program ended (%s)" % self.proc.poll() if self.ended
             else "timed out") + "; output so far:\n" + "\n".join(self.seen))

    def wait_line(self, text, timeout=30):
        return self.wait_for(lambda l: l == text, timeout)

    def wait_prefix(self, prefix, timeout=30):
        return self.wait_for(lambda l: l.startswith(prefix), timeout)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def x(display, *args):
    env = dict(os.environ, DISPLAY=display, LC_ALL="C.UTF-8")
    return subprocess.run(list(args), env=env,
                          capture_output=True, text=True).stdout


def find_window(display, name, timeout=20):
    end = time.time() + timeout
    while time.time() < end:
        ids = x(display, "xdotool", "search", "--name", name).split()
        if ids:
            return ids[0]
        time.sleep(0.2)
    raise AssertionError("no window named " + name)


def geometry(display, wid):
    out = x(display, "xdotool", "getwindowgeometry", "--shell", wid)
    values = dict(l.split("=") for l in out.split() if "=" in l)
    return {k: int(v) for k, v in values.items() if k != "SCREEN"}


def case_fetch(program, display):
    app = App(program, display, ["--page=fetch.html"])
    try:
        app.wait_line("page: done")
        # The same answers through the older entry points the program uses
        # and through CEF's current ones (Open, Read, Skip answered later).
        for entry in ("", "current "):
            full = app.wait_prefix("page: %sfull " % entry)
            check("status=200" in full and "len=1000" in full and
                  "type=application/octet-stream" in full and
                  "cache=no-store" in full and "first=0 " in full and
                  "last=246" in full, full)
            rng = app.wait_prefix("page: %srange " % entry)
            # bytes 100..199 of a file whose byte i is i % 251.
            check("status=206" in rng and
                  "range=bytes 100-199/1000" in rng and "len=100" in rng and
                  "first=100 " in rng and "last=199" in rng, rng)
        missing = app.wait_prefix("page: missing ")
        check("status=404" in missing and "type=text/plain" in missing and
              "len=22" in missing, missing)
        slow = app.wait_prefix("page: slow ")
        check("status=200" in slow and "len=1000" in slow and
              "last=246" in slow, slow)
    finally:
        app.stop()


def case_bridge(program, display):
    app = App(program, display, ["--page=bridge.html"])
    try:
        app.wait_line("page: done")
        app.wait_line("page: hello")
        app.wait_line("page: callback echo:hello")
        app.wait_line("page: callback echo:second")
        types = app.wait_prefix("page: types ")
        check(types == "page: types function false", types)
        # The iframe's script reports through its parent: it has no function.
        app.wait_line("page: iframe sees undefined")
        # A reload releases the old context: its callback is not called for
        # the new document's messages, which wait for a new registration.
        app.wait_line("page: reloaded")
        app.wait_line("page: callback2 echo:again")
        check("page: callback echo:reloaded" not in app.seen and
              "page: callback2 echo:reloaded" not in app.seen, app.seen)
    finally:
        app.stop()


def case_window(program, display):
    app = App(program, display,
              ["--page=window.html",
               "--commands=pos:40,50;size:500,300;fullscreen"])
    try:
        app.wait_line("page: ready")
        wid = find_window(display, "Window Title")
        # The title's UTF-8 bytes, exactly.
        name = x(display, "xprop", "-id", wid, "-f", "_NET_WM_NAME", "8x",
                 "_NET_WM_NAME")
        expected = ", ".join("0x%x" % b for b in "Window Title ✓".encode())
        check(name.strip().endswith("= " + expected), name)
        g = geometry(display, wid)
        check(g["WIDTH"] == 640 and g["HEIGHT"] == 400, g)
        check(g["X"] == (1280 - 640) // 2 and g["Y"] == (800 - 400) // 2, g)
        app.wait_line("applied pos:40,50")
        time.sleep(0.5)
        g = geometry(display, wid)
        check(g["X"] == 40 and g["Y"] == 50, g)
        app.wait_line("applied size:500,300")
        time.sleep(0.5)
        g = geometry(display, wid)
        check(g["WIDTH"] == 500 and g["HEIGHT"] == 300, g)
        app.wait_line("applied fullscreen")
        time.sleep(1)
        g = geometry(display, wid)
        check(g["WIDTH"] == 1280 and g["HEIGHT"] == 800, g)
    finally:
        app.stop()


def case_close(program, display):
    app = App(program, display, ["--page=close.html", "--commands=close"])
    try:
        app.wait_line("page: ready")
        app.wait_line("applied close")
        # The first CanClose asks the page; the window closes afterwards.
        app.wait_line("can close no")
        app.wait_line("can close yes")
        app.wait_line("before close")
        app.wait_line("window destroyed")
        app.wait_line("loop ended")
        app.wait_line("closed view gone")
        check(app.proc.wait(timeout=20) == 0, "exit code")
        order = [l for l in app.seen if l in
                 ("before close", "window destroyed", "loop ended")]
        check(order == ["before close", "window destroyed", "loop ended"],
              order)
    finally:
        app.stop()


def case_relaunch(program, display):
    root = tempfile.mkdtemp(prefix="compat-root-")
    try:
        # A killed instance leaves its lock and socket file behind.
        stale = App(program, display, ["--page=close.html", "--root=" + root])
        stale.wait_line("page: ready")
        stale.proc.kill()
        stale.stop()
        first = App(program, display, ["--page=close.html", "--root=" + root])
        try:
            first.wait_line("page: ready")
            cwd = tempfile.mkdtemp(prefix="compat-cwd-")
            second = App(program, display,
                         ["--root=" + root, "--marker=two"], cwd=cwd)
            code = second.proc.wait(timeout=30)
            second.stop()
            check(code == 24, "second start exit code %d" % code)
            check("initialize failed" in second.seen or
                  second.wait_line("initialize failed", 5), second.seen)
            first.wait_line("relaunch switch=two cwd=" + cwd)
            shutil.rmtree(cwd, ignore_errors=True)
        finally:
            first.stop()
    finally:
        shutil.rmtree(root, ignore_errors=True)


def case_media(program, display):
    media = tempfile.mkdtemp(prefix="compat-media-")
    try:
        # A 5-second clip, made for this run.
        subprocess.run(
            ["gst-launch-1.0", "-q", "videotestsrc", "num-buffers=150", "!",
             "video/x-raw,width=160,height=120,framerate=30/1", "!",
             "theoraenc", "!", "oggmux", "!", "filesink",
             "location=" + os.path.join(media, "clip.ogv")], check=True)
        # The handler answers ranges (206); or ignores them (200, the whole
        # file), so the bytes before each range are skipped by its Skip or,
        # without one, read and dropped.
        for ranges in ("honoured", "ignored", "ignored-noskip"):
            app = App(program, display,
                      ["--page=media.html", "--media-dir=" + media,
                       "--media-ranges=" + ranges])
            try:
                app.wait_line("page: metadata duration=5.0")
                app.wait_line("page: playing")
                app.wait_line("page: seeked at=2.0")
                app.wait_line("page: ended")
                errors = [l for l in app.seen if "media error" in l]
                check(not errors, (ranges, errors))
            finally:
                app.stop()
    finally:
        shutil.rmtree(media, ignore_errors=True)


# Streams big.bin (64 MiB of zeros), adding up every byte so that the web
# process is busy; once 1 MiB is in, fetches small.bin and sends a message
# whose echo the browser sends back. Reports which ended before big.bin.
BUSY_PAGE = """<html><body><script>
(async () => {
  let received = 0, sum = 0, small = 0, echo = 0;
  const echoed = new Promise((r) => compat_set_callback(() => {
    echo = performance.now(); r();
  }));
  const big = (async () => {
    const reader = (await fetch('big.bin')).body.getReader();
    for (;;) {
      const {done, value} = await reader.read();
      if (done) return performance.now();
      received += value.length;
      for (let i = 0; i < value.length; i++) sum += value[i];
    }
  })();
  while (received < (1 << 20)) await new Promise((r) => setTimeout(r, 5));
  compat_send('mid');
  await (await fetch('small.bin')).arrayBuffer();
  small = performance.now();
  await echoed;
  const end = await big;
  compat_send('busy received=' + received + ' sum=' + sum +
              ' small_first=' + (small < end) +
              ' echo_first=' + (echo < end));
})();
</script></body></html>"""


def case_busy_scheme(program, display):
    files = tempfile.mkdtemp(prefix="compat-busy-")
    try:
        with open(os.path.join(files, "busy.html"), "w") as f:
            f.write(BUSY_PAGE)
        with open(os.path.join(files, "small.bin"), "wb") as f:
            f.write(b"x" * 1000)
        with open(os.path.join(files, "big.bin"), "wb") as f:
            f.truncate(64 << 20)  # sparse: no disk
        app = App(program, display, ["--files-dir=" + files,
                                     "--url=test://app/files/busy.html"])
        try:
            # Neither another request nor a message round trip waits for
            # the big body to end.
            busy = app.wait_prefix("page: busy ", timeout=60)
            check(busy == "page: busy received=%d sum=0 small_first=true "
                  "echo_first=true" % (64 << 20), busy)
        finally:
            app.stop()
    finally:
        shutil.rmtree(files, ignore_errors=True)


def case_load_errors(program, display):
    app = App(program, display, ["--page=frame-error.html"])
    try:
        app.wait_line("page: ready")
        app.wait_line("load error sub -102 ERR_CONNECTION_REFUSED "
                      "http://127.0.0.1:59999/refused")
        # The error page replaces the iframe's content, not the page's.
        app.wait_line("page: iframe now data:text/html,failed")
        check(not [l for l in app.seen if l.startswith("load error main")],
              app.seen)
    finally:
        app.stop()


def case_popups(program, display):
    app = App(program, display, ["--page=popups.html"])
    try:
        app.wait_line("page: ready")
        # target=_blank and window.open (with or without features).
        for url in ("https://example.com/blank", "https://example.com/open",
                    "https://example.com/sized"):
            app.wait_line("popup 3 " + url)
        # An iframe navigates freely; the main frame may not leave test://app/.
        app.wait_line("page: iframe navigated")
        app.wait_line("browse cancel https://example.com/plain")
        app.wait_line("load error main -3 ERR_ABORTED https://example.com/plain")
        app.wait_line("page: still here test://app/popups.html")
        # Cancelled after the load has already failed: still cancelled.
        app.wait_line("browse cancel http://127.0.0.1:59999/cancel-late")
        app.wait_line("load error main -3 ERR_ABORTED "
                      "http://127.0.0.1:59999/cancel-late")
        app.wait_line("page: still here after test://app/popups.html")
        check(not [l for l in app.seen if "browse" in l and "data:" in l],
              app.seen)
        # Permission prompts (geolocation = 256) carry the page's origin.
        app.wait_line("prompt 256 test://app/")
        # An allowed popup gets its own browser and a default 800x600 window.
        app.wait_line("popup 3 test://app/close.html?allow")
        app.wait_line("after created popup")
        app.wait_line("browse allow test://app/close.html?allow")
        wid = find_window(display, "close")
        g = geometry(display, wid)
        check(g["WIDTH"] == 800 and g["HEIGHT"] == 600, g)
    finally:
        app.stop()


def case_link_clicks(program, display):
    app = App(program, display, ["--page=links.html"])
    try:
        app.wait_line("page: ready")
        wid = find_window(display, "links")
        time.sleep(0.5)
        # Real clicks: plain, ctrl, middle, shift (Chromium's dispositions).
        # On a link without a target only the modified clicks open popups.
        blank = "https://example.com/link"
        plain = "https://example.com/plain-link"
        clicks = [([], "1", 3, "50", blank), (["ctrl"], "1", 4, "50", blank),
                  ([], "2", 4, "50", blank), (["shift"], "1", 6, "50", blank),
                  (["ctrl"], "1", 4, "300", plain), ([], "2", 4, "300", plain),
                  (["shift"], "1", 6, "300", plain)]
        for keys, button, disposition, y, url in clicks:
            count = len([l for l in app.seen if l.startswith("popup ")])
            x(display, "xdotool", "mousemove", "--window", wid, "50", y)
            for k in keys:
                x(display, "xdotool", "keydown", k)
            x(display, "xdotool", "click", button)
            for k in keys:
                x(display, "xdotool", "keyup", k)
            line = app.wait_for(lambda l: l.startswith("popup ") and
                                len([s for s in app.seen
                                     if s.startswith("popup ")]) > count)
            check(line == "popup %d %s" % (disposition, url),
                  (keys, button, line))
        # The page itself never tried to go there.
        check(not [l for l in app.seen if l.startswith("browse cancel")],
              app.seen)
    finally:
        app.stop()


def case_x_errors(program, display):
    app = App(program, display, ["--page=window.html", "--x-handler",
                                 "--commands=x-error;pos:10,20"])
    try:
        app.wait_line("page: ready")
        # The program's handler, installed before CefInitialize, gets the
        # error (BadWindow from X_MapWindow) and the program carries on.
        app.wait_line("x error 3 request 8")
        app.wait_line("applied x-error")
        app.wait_line("applied pos:10,20")
        check(app.proc.poll() is None, "the program ended")
    finally:
        app.stop()


def case_storage(program, display):
    root = tempfile.mkdtemp(prefix="compat-storage-")
    try:
        for expected in ("null", "v1", "v2"):
            app = App(program, display, ["--page=storage.html",
                                         "--root=" + root, "--commands=close"])
            try:
                app.wait_line("page: stored " + expected)
                app.wait_line("loop ended")
                check(app.proc.wait(timeout=20) == 0, "exit code")
            finally:
                app.stop()
        check(os.path.isdir(os.path.join(root, "cache")) or
              os.listdir(root), os.listdir(root))
    finally:
        shutil.rmtree(root, ignore_errors=True)


def case_history(program, display):
    # The renderer's CefBrowser: IsLoading from the main document's state,
    # CanGoBack/CanGoForward from its session history.
    app = App(program, display, ["--page=history.html"])
    try:
        app.wait_line("page: loading loading=1 back=0 forward=0")
        app.wait_line("page: first loading=0 back=0 forward=0")
        app.wait_line("page: next loading=0 back=1 forward=0")
        app.wait_line("page: back loading=0 back=0 forward=1")
    finally:
        app.stop()


def case_debug_port(program, display):
    import urllib.request
    port = free_port()
    app = App(program, display, ["--page=window.html",
                                 "--debug-port=%d" % port])
    try:
        app.wait_line("page: ready")
        # WebKit's inspector server answers on loopback with the pages.
        body = ""
        for _ in range(50):
            try:
                body = urllib.request.urlopen(
                    "http://127.0.0.1:%d/" % port, timeout=2).read().decode()
                break
            except OSError:
                time.sleep(0.2)
        check("Window Title" in body or "window.html" in body, body[:500])
    finally:
        app.stop()


def main():
    program, case = os.path.abspath(sys.argv[1]), sys.argv[2]
    with XServer() as x:
        globals()["case_" + case](program, x.display)
    print("ok", case)


if __name__ == "__main__":
    main()
