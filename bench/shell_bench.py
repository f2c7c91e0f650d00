#!/usr/bin/env python3
"""Benchmark of linux-shell as users run it. Not a test.

Usage: shell_bench.py BUILD_DIR [--quick] [--rounds N]

Builds what it runs (target shell_bench_deps), installs the program into a
temporary folder, makes packages of it (www/ and assets.dat), and compares
in the same run, on one virtual X display, with runs interleaved:

  start-up and memory   linux-shell on a one-line page against a bare
                        WebKitGTK program (tests/compat/bench/bare_webkit.cc)
  message round trips   page -> dispatcher -> example extension "echo" ->
                        page, against the bare program's user messages
  app:// throughput     the app scheme from www/ and from assets.dat against
                        nginx on 127.0.0.1, in the same page (nginx's side
                        runs in an iframe of its own origin)
  cache model           WebKit's two cache models for the program:
                        start-up, memory and a reload of a page of 100 files
  sizes                 stripped copies of the program and its module

Round 0 of everything is a warm-up and is discarded; the table gives the
median and the minimum over the other rounds. Everything runs on loopback
and a display of its own; every process, X server and nginx started here is
stopped here, also on failure or Ctrl-C.
"""

import argparse
import contextlib
import json
import os
import platform
import queue
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
PAGES = os.path.join(HERE, "shell_pages")
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
from harness import (XServer, _die_with_harness, descendants_of,  # noqa: E402
                     free_port)

MiB = 1 << 20
THROUGHPUT_CASES = ["small100", "ranges200", "big_arraybuffer", "big_stream",
                    "big_xhr", "video_seek10"]


class BenchError(RuntimeError):
    pass


# Processes.

def descendants(pid):
    """pid and all its descendants."""
    return [pid] + [child for child, _, _ in descendants_of(pid)]


def pss_by_process(pid):
    """{process name: proportional set size in KiB} over pid and its
    descendants (names that occur more than once are summed)."""
    result = {}
    for p in descendants(pid):
        try:
            with open("/proc/%d/comm" % p) as f:
                name = f.read().strip()
            with open("/proc/%d/smaps_rollup" % p) as f:
                for line in f:
                    if line.startswith("Pss:"):
                        kib = int(line.split()[1])
                        result[name] = result.get(name, 0) + kib
        except OSError:
            pass
    return result


class Proc:
    """A started program: standard output read line by line on a thread of
    its own, each line stamped with time.monotonic() when it arrives;
    standard input open for commands."""

    def __init__(self, argv, env, cwd, log_path):
        self.lines = queue.Queue()
        self.log = open(log_path, "wb")
        self.exec_time = time.monotonic()
        self.exec_wall = time.time()
        self.proc = subprocess.Popen(
            argv, env=env, cwd=cwd, stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=self.log,
            preexec_fn=_die_with_harness)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in iter(self.proc.stdout.readline, b""):
            self.lines.put((time.monotonic(),
                            line.decode("utf-8", "replace").rstrip("\n")))
        self.lines.put((time.monotonic(), None))

    def wait_line(self, prefix, timeout=60):
        """(seconds since exec, line) of the next line starting with prefix.
        A "bench: error" line from the page fails the benchmark."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                stamp, line = self.lines.get(
                    timeout=max(0.01, deadline - time.monotonic()))
            except queue.Empty:
                raise BenchError("timed out waiting for %r from %s"
                                 % (prefix, self.proc.args[0]))
            if line is None:
                raise BenchError("%s ended (%s) while waiting for %r"
                                 % (self.proc.args[0], self.proc.poll(),
                                    prefix))
            if line.startswith("bench: error"):
                raise BenchError("page: " + line)
            if line.startswith(prefix):
                return stamp - self.exec_time, line

    def command(self, text):
        self.proc.stdin.write(text.encode() + b"\n")
        self.proc.stdin.flush()

    def pss_kib(self):
        """Total PSS; the last breakdown by process stays in self.pss."""
        self.pss = pss_by_process(self.proc.pid)
        return sum(self.pss.values())

    def stop(self):
        """Kills the program and every process it started, and waits until
        they are gone (the next run takes over the same data folder)."""
        pids = descendants(self.proc.pid)
        with contextlib.suppress(ProcessLookupError):
            os.killpg(self.proc.pid, signal.SIGKILL)
        for pid in pids:
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGKILL)
        self.proc.wait()
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and any(
                os.path.exists("/proc/%d" % p) and not zombie(p)
                for p in pids[1:]):
            time.sleep(0.05)
        for stream in (self.proc.stdin, self.proc.stdout):
            with contextlib.suppress(OSError):
                stream.close()
        self.log.close()


def zombie(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


@contextlib.contextmanager
def running(argv, env, cwd, log_path):
    proc = Proc(argv, env, cwd, log_path)
    try:
        yield proc
    finally:
        proc.stop()


# Files, packages and servers.

def link_or_copy(src, dst):
    try:
        os.link(src, dst)
    except OSError:
        shutil.copy2(src, dst)


def make_files(root):
    """The app's files: the pages, 100 x 1 KiB, 200 x 64 KiB for ranges,
    64 MiB, and a 30 s Ogg (Theora, 1.2 Mbit/s, about 4.5 MB) video made
    with GStreamer's tools."""
    os.makedirs(os.path.join(root, "small"))
    for name in os.listdir(PAGES):
        shutil.copy(os.path.join(PAGES, name), root)
    for i in range(100):
        with open(os.path.join(root, "small", "%d.bin" % i), "wb") as f:
            f.write(os.urandom(1024))
    with open(os.path.join(root, "ranges.bin"), "wb") as f:
        f.write(os.urandom(200 * 65536))
    with open(os.path.join(root, "big.bin"), "wb") as f:
        for _ in range(64):
            f.write(os.urandom(MiB))
    subprocess.run(
        ["gst-launch-1.0", "-q", "videotestsrc", "num-buffers=750",
         "pattern=smpte", "horizontal-speed=4", "!",
         "video/x-raw,width=480,height=270,framerate=25/1", "!",
         "videoconvert", "!", "theoraenc", "bitrate=1200", "!", "oggmux",
         "!", "filesink",
         "location=" + os.path.join(root, "video.ogg")],
        check=True, timeout=600, stdout=subprocess.DEVNULL)


NGINX_CONF = """
daemon off; worker_processes 1; pid %(work)s/nginx.pid;
error_log %(work)s/error.log;
events { worker_connections 256; }
http {
  access_log off;
  client_body_temp_path %(work)s; proxy_temp_path %(work)s;
  fastcgi_temp_path %(work)s; uwsgi_temp_path %(work)s;
  scgi_temp_path %(work)s;
  types { text/html html; application/javascript js; video/ogg ogg;
          application/octet-stream bin; }
  server {
    listen 127.0.0.1:%(port)d; root %(root)s;
    add_header Cache-Control no-store always;
    # The start-up page (app://localhost) reads big.bin from here too.
    add_header Access-Control-Allow-Origin * always;
  }
}
"""


@contextlib.contextmanager
def nginx(root, work):
    port = free_port()
    conf = os.path.join(work, "nginx.conf")
    with open(conf, "w") as f:
        f.write(NGINX_CONF % {"work": work, "root": root, "port": port})
    proc = subprocess.Popen(["nginx", "-c", conf, "-p", work],
                            stderr=subprocess.DEVNULL,
                            preexec_fn=_die_with_harness)
    try:
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", port), 0.2).close()
                break
            except OSError:
                if proc.poll() is not None:
                    raise BenchError("nginx did not start")
                time.sleep(0.1)
        else:
            raise BenchError("nginx did not start")
        yield "http://127.0.0.1:%d" % port
    finally:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()


class Build:
    """Where the build put what the benchmark runs."""

    def __init__(self, build_dir):
        self.dir = os.path.abspath(build_dir)
        self.bench_ext = os.path.join(self.dir, "bench", "bench.ext.so")
        self.example_ext = os.path.join(self.dir, "examples", "extension",
                                        "example.ext.so")
        self.assetpack = os.path.join(self.dir, "assetpack")
        self.bare = os.path.join(self.dir, "tests", "compat", "app",
                                 "compat_bare_webkit")
        self.bare_webext = os.path.join(self.dir, "tests", "compat", "app",
                                        "bare_webext")

    def make(self):
        result = subprocess.run(
            ["cmake", "--build", self.dir, "--target", "shell_bench_deps"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if result.returncode != 0:
            sys.stdout.write(result.stdout[-4000:])
            raise BenchError("building shell_bench_deps failed")
        for path, what in ((self.bench_ext, "bench_extension"),
                           (self.example_ext, "example_extension"),
                           (self.assetpack, "assetpack"),
                           (self.bare, "compat_bare_webkit (tests on)")):
            if not os.path.exists(path):
                raise BenchError("missing %s: build %s" % (path, what))

    def install(self, stage):
        subprocess.run(["cmake", "--install", self.dir, "--prefix", stage],
                       check=True, stdout=subprocess.DEVNULL)


def make_package(path, stage, package_id, main, extensions, www=None,
                 bundle=None, window=None, settings=None):
    shutil.copytree(stage, path, copy_function=link_or_copy)
    config = {"name": "Bench", "id": package_id, "main": main}
    if window:
        config["window"] = window
    config.update(settings or {})
    with open(os.path.join(path, "package.json"), "w") as f:
        json.dump(config, f)
    for ext in extensions:
        link_or_copy(ext, os.path.join(path, os.path.basename(ext)))
    if www:
        os.mkdir(os.path.join(path, "www"))
        for name in www:
            src = www[name]
            if os.path.isdir(src):
                shutil.copytree(src, os.path.join(path, "www", name),
                                copy_function=link_or_copy)
            else:
                link_or_copy(src, os.path.join(path, "www", name))
    if bundle:
        shutil.copy(bundle, os.path.join(path, "assets.dat"))
    return path


# The measurements.

class Samples:
    """Figures by name; round 0 (the warm-up) is never recorded."""

    def __init__(self):
        self.values = {}

    def add(self, name, round_index, value):
        if round_index > 0:
            self.values.setdefault(name, []).append(value)

    def median(self, name):
        values = self.values.get(name)
        return statistics.median(values) if values else None

    def min(self, name):
        values = self.values.get(name)
        return min(values) if values else None


class Bench:

    def __init__(self, build, work, display, origin, rounds, log, only=None,
                 shell_args=()):
        self.build = build
        self.only = only  # the step groups to run; None runs all
        self.shell_args = list(shell_args)
        # The bare program runs its web processes in WebKit's sandbox
        # whenever linux-shell does, so start-up and memory compare the same
        # set of processes.
        self.bare_args = ([] if "--no-sandbox" in self.shell_args
                          else ["--sandbox"])
        self.work = work
        self.display = display
        self.origin = origin
        self.rounds = rounds
        self.samples = Samples()
        self.breakdowns = {}  # the last PSS by process, "shell" and "bare"
        self.log = log
        self.runs = 0
        self.home = os.path.join(work, "home")
        os.makedirs(self.home, exist_ok=True)

    def env(self):
        env = dict(os.environ)
        env.update({"DISPLAY": self.display, "HOME": self.home,
                    "XDG_DATA_HOME": os.path.join(self.home, "data")})
        return env

    def start(self, argv, cwd):
        self.runs += 1
        return running(argv, self.env(), cwd,
                       os.path.join(self.work, "stderr%d" % self.runs))

    def note(self, text):
        self.log.write(text + "\n")
        self.log.flush()

    # (a) and (b): start-up and memory.

    def bare_startup(self, r):
        bare_dir = os.path.dirname(self.build.bare)
        with self.start([self.build.bare] + self.bare_args, bare_dir) as p:
            load, _ = p.wait_line("loaded")
            time.sleep(max(0.0, load + 1.0 - p_elapsed(p)))
            pss = p.pss_kib()
        self.samples.add("bare startup_load", r, load * 1000)
        self.samples.add("bare startup_first", r, load * 1000)
        self.samples.add("bare pss_rest", r, pss)
        self.note("round %d bare: load %.0f ms, pss %d KiB %s"
                  % (r, load * 1000, pss, breakdown(p.pss)))
        self.breakdowns["bare"] = p.pss

    def shell_startup(self, r, package, big_source, big_url):
        with self.start([os.path.join(package, "linux-shell")]
                        + self.shell_args, package) as p:
            first, _ = p.wait_line("bench: first")
            load, line = p.wait_line("bench: loaded")
            page_load = float(line.split()[2]) - p.exec_wall * 1000
            time.sleep(max(0.0, load + 1.0 - p_elapsed(p)))
            pss = p.pss_kib()
            self.breakdowns["shell"] = p.pss
            p.command("big " + big_url)
            done, line = p.wait_line("bench: big-done", timeout=120)
            time.sleep(max(0.0, done + 1.0 - p_elapsed(p)))
            pss_big = p.pss_kib()
        self.samples.add("shell startup_first", r, first * 1000)
        self.samples.add("shell startup_load", r, load * 1000)
        self.samples.add("shell page_load_event", r, page_load)
        self.samples.add("shell pss_rest", r, pss)
        self.samples.add("shell pss_big_" + big_source, r, pss_big)
        self.note("round %d shell: first %.0f ms, load %.0f ms (page %.0f),"
                  " pss %d KiB %s, after 64 MiB from %s %d KiB %s"
                  % (r, first * 1000, load * 1000, page_load, pss,
                     breakdown(self.breakdowns["shell"]), big_source, pss_big,
                     breakdown(p.pss)))

    def cache_model(self, r, package, model):
        """Start-up, PSS and a reload with one of WebKit's cache models."""
        with self.start([os.path.join(package, "linux-shell"),
                         "--webkit-cache-model=" + model]
                        + self.shell_args, package) as p:
            load, _ = p.wait_line("bench: loaded")
            time.sleep(max(0.0, load + 1.0 - p_elapsed(p)))
            pss = p.pss_kib()
            asked = p_elapsed(p)
            p.command("reload")
            reloaded, _ = p.wait_line("bench: loaded")
            time.sleep(max(0.0, reloaded + 1.0 - p_elapsed(p)))
            pss_reload = p.pss_kib()
        self.samples.add("cache %s startup" % model, r, load * 1000)
        self.samples.add("cache %s pss" % model, r, pss)
        self.samples.add("cache %s reload" % model, r,
                         (reloaded - asked) * 1000)
        self.samples.add("cache %s pss_reload" % model, r, pss_reload)
        self.note("round %d cache model %s: load %.0f ms, pss %d KiB, "
                  "reload %.0f ms, pss after %d KiB"
                  % (r, model, load * 1000, pss, (reloaded - asked) * 1000,
                     pss_reload))

    def shell_startup_no_devtools(self, r, package):
        with self.start([os.path.join(package, "linux-shell")]
                        + self.shell_args, package) as p:
            load, _ = p.wait_line("bench: loaded")
            time.sleep(max(0.0, load + 1.0 - p_elapsed(p)))
            pss = p.pss_kib()
        self.samples.add("shell startup_load_nodev", r, load * 1000)
        self.samples.add("shell pss_rest_nodev", r, pss)
        self.note("round %d shell without the debugging port: load %.0f ms,"
                  " pss %d KiB %s" % (r, load * 1000, pss, breakdown(p.pss)))

    # (c) and (d): round trips and throughput.

    def bare_roundtrips(self, r):
        with self.start([self.build.bare, "--roundtrips"] + self.bare_args,
                        os.path.dirname(self.build.bare)) as p:
            _, line = p.wait_line("result roundtrip1000 ", timeout=300)
        ms = float(line.split()[2])
        self.samples.add("bare roundtrip1000", r, ms)
        self.note("round %d bare: 1000 round trips %.1f ms" % (r, ms))

    def shell_throughput(self, r, package, label, cases):
        with self.start([os.path.join(package, "linux-shell")]
                        + self.shell_args, package) as p:
            p.wait_line("bench: loaded")
            p.command("run %d %s %s" % (r, self.origin, ",".join(cases)))
            while True:
                _, line = p.wait_line("bench: ", timeout=600)
                words = line.split()
                if words[1] == "done":
                    break
                if words[1] != "result":
                    continue
                source, case, ms = words[2], words[3], float(words[5])
                who = "shell" if source == "app" else source
                key = ("%s %s" % (who, case) if case == "roundtrip1000" else
                       "%s %s %s" % (source, label, case))
                self.samples.add(key, r, ms)
                self.note("round %d %s %s %s: %.1f ms"
                          % (r, label, source, case, ms))

    def run(self, start_pkg, start_nodev_pkg, www_pkg, dat_pkg, reload_pkg):
        for r in range(self.rounds + 1):
            print("round %d of %d%s" % (r, self.rounds,
                                        " (warm-up)" if r == 0 else ""),
                  flush=True)
            steps = [
                ("startup", lambda: self.bare_startup(r)),
                ("startup", lambda: self.shell_startup(
                    r, start_pkg, "app", "app://localhost/big.bin")),
                ("startup", lambda: self.shell_startup(
                    r, start_pkg, "nginx", self.origin + "/big.bin")),
                ("startup", lambda: self.shell_startup_no_devtools(
                    r, start_nodev_pkg)),
                ("cache", lambda: self.cache_model(
                    r, reload_pkg, "web-browser")),
                ("cache", lambda: self.cache_model(
                    r, reload_pkg, "document-viewer")),
                ("roundtrips", lambda: self.bare_roundtrips(r)),
                ("throughput", lambda: self.shell_throughput(
                    r, www_pkg, "www", ["roundtrip1000"] + THROUGHPUT_CASES)),
                ("throughput", lambda: self.shell_throughput(
                    r, dat_pkg, "dat", THROUGHPUT_CASES)),
            ]
            steps = [step for group, step in steps
                     if self.only is None or group in self.only]
            # Interleaved: each round starts one step later.
            shift = r % len(steps)
            for step in steps[shift:] + steps[:shift]:
                step()


def breakdown(pss):
    return "(%s)" % ", ".join("%s %d" % item for item in sorted(pss.items()))


def p_elapsed(proc):
    return time.monotonic() - proc.exec_time


# (e) sizes.

def stripped_size(path, work):
    copy = os.path.join(work, "strip-" + os.path.basename(path))
    subprocess.run(["strip", "--strip-all", "-o", copy, path], check=True)
    size = os.path.getsize(copy)
    os.remove(copy)
    return size


def sizes(stage, build, work):
    result = []
    program = os.path.join(stage, "linux-shell")
    result.append(("linux-shell, stripped", stripped_size(program, work)))
    webext = os.path.join(stage, "webext")
    for name in sorted(os.listdir(webext)):
        result.append(("webext/" + name + ", stripped",
                       stripped_size(os.path.join(webext, name), work)))
    result.append(("bare WebKitGTK program, stripped",
                   stripped_size(build.bare, work)))
    for name in sorted(os.listdir(build.bare_webext)):
        result.append(("bare program's module, stripped",
                       stripped_size(os.path.join(build.bare_webext, name),
                                     work)))
    return result


# The machine.

def command_output(argv):
    try:
        result = subprocess.run(argv, capture_output=True, text=True,
                                timeout=30)
        return (result.stdout + result.stderr).strip()
    except OSError:
        return "not found"


def machine(build):
    cpu = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        mem_kib = int(f.readline().split()[1])
    build_type = "?"
    with contextlib.suppress(OSError):
        with open(os.path.join(build.dir, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith("CMAKE_BUILD_TYPE:"):
                    build_type = line.split("=", 1)[1].strip()
    return [
        ("CPU", "%s, %d cores" % (cpu, os.cpu_count())),
        ("memory", "%.1f GiB" % (mem_kib / 1024 / 1024)),
        ("system", "%s %s" % (platform.system(), platform.release())),
        ("WebKitGTK", command_output(["pkg-config", "--modversion",
                                      "webkit2gtk-4.1"])),
        ("GStreamer", command_output(["pkg-config", "--modversion",
                                      "gstreamer-1.0"])),
        ("nginx", command_output(["nginx", "-v"]).replace("nginx version: ",
                                                          "")),
        ("build type", build_type),
        ("load average at start", "%.2f %.2f %.2f" % os.getloadavg()),
        ("other WebKit processes", str(other_webkit_processes())),
        ("port 9222 at start", "free" if port_free(9222) else
         "HELD by another program: linux-shell's inspector cannot start"),
    ]


def other_webkit_processes():
    """WebKit processes already running: they share libraries with the
    measured ones, which lowers the measured PSS."""
    count = 0
    for entry in os.listdir("/proc"):
        with contextlib.suppress(OSError):
            with open("/proc/%s/comm" % entry) as f:
                if f.read().startswith("WebKit"):
                    count += 1
    return count


def port_free(port):
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


# The report.

def fmt(value, unit):
    if value is None:
        return "-"
    if unit == "KiB":
        return "%.1f MB" % (value * 1024 / 1e6)
    return "%.1f ms" % value if value < 100 else "%.0f ms" % value


def report(samples, breakdowns, sizes_list, machine_info, rounds,
           shell_args=()):
    s = samples
    print()
    for name, value in machine_info:
        print("%-22s %s" % (name + ":", value))
    print("%-22s %.2f %.2f %.2f" % (("load average at end:",)
                                    + os.getloadavg()))
    print("%-22s %d measured (after one warm-up), interleaved"
          % ("rounds:", rounds))
    if shell_args:
        print("%-22s %s" % ("linux-shell arguments:", " ".join(shell_args)))
    print("%-22s %s" % ("WebKit's sandbox:", "off on both sides"
                        if "--no-sandbox" in shell_args else
                        "on for both sides (bubblewrap)"))
    print()
    rows = []

    def row(figure, a, b, unit, direction, goal):
        """direction "time": ratio = a / b (lower is better for a);
        "speed": ratio = b / a (higher is better for a)."""
        am, an = s.median(a), s.min(a)
        bm, bn = (s.median(b), s.min(b)) if b else (None, None)
        if None in (am, bm):
            ratio = "-"
        elif direction == "time":
            ratio = "%.2f (%.2f)" % (am / bm, an / bn)
        else:
            ratio = "%.2f (%.2f)" % (bm / am, bn / an)
        rows.append((figure, "%s (%s)" % (fmt(am, unit), fmt(an, unit)),
                     "%s (%s)" % (fmt(bm, unit), fmt(bn, unit)) if b else "-",
                     ratio, goal))

    row("start-up: exec -> load event at host", "shell startup_load",
        "bare startup_load", "ms", "time", "<= 1.05")
    row("start-up: exec -> load event, debugging port off",
        "shell startup_load_nodev", "bare startup_load", "ms", "time", "-")
    row("start-up: exec -> load event, page's clock",
        "shell page_load_event", None, "ms", "time", "-")
    row("start-up: exec -> first page message at host",
        "shell startup_first", "bare startup_first", "ms", "time", "-")
    row("total PSS 1 s after load", "shell pss_rest", "bare pss_rest", "KiB",
        "time", "<= 1.05")
    row("total PSS 1 s after load, debugging port off",
        "shell pss_rest_nodev", "bare pss_rest", "KiB", "time", "-")
    row("total PSS after 64 MiB from app://, vs from nginx",
        "shell pss_big_app", "shell pss_big_nginx", "KiB", "time", "-")
    for figure, name, unit in (
            ("start-up: exec -> page of 100 files loaded", "startup", "ms"),
            ("total PSS 1 s after load", "pss", "KiB"),
            ("reload of the page of 100 files", "reload", "ms"),
            ("total PSS 1 s after the reload", "pss_reload", "KiB")):
        row("cache model document-viewer vs web-browser: " + figure,
            "cache document-viewer " + name, "cache web-browser " + name,
            unit, "time", "-")
    row("1,000 round trips page -> host -> page", "shell roundtrip1000",
        "bare roundtrip1000", "ms", "speed", ">= 0.95")
    goals = {"small100": ">= 1.5", "ranges200": ">= 1.5",
             "big_arraybuffer": ">= 0.4", "big_stream": ">= 0.6",
             "big_xhr": ">= 0.35", "video_seek10": "<= 1.2"}
    for label, where in (("www", "www/"), ("dat", "assets.dat")):
        for case in THROUGHPUT_CASES:
            direction = "time" if case == "video_seek10" else "speed"
            row("app:// from %s: %s" % (where, case),
                "app %s %s" % (label, case), "nginx %s %s" % (label, case),
                "ms", direction, goals[case])
    headers = ("figure", "linux-shell median (min)", "baseline median (min)",
               "ratio: medians (minima)", "goal")
    widths = [max(len(str(r[i])) for r in rows + [headers])
              for i in range(len(headers))]
    line = "  ".join("%%-%ds" % w for w in widths)
    print(line % headers)
    print(line % tuple("-" * w for w in widths))
    for r in rows:
        print(line % r)
    print()
    print("Baselines: start-up, PSS and round trips against the bare WebKitGTK"
          " program; the\nbare page's first message is its load message. "
          "Throughput against nginx on\n127.0.0.1 in the same page. Ratios: "
          "times (start-up, PSS, seeks) shell / baseline,\nso below 1 is "
          "better; speeds (round trips, transfers) baseline time / shell "
          "time,\nso above 1 is better.")
    print()
    for who in ("shell", "bare"):
        if who in breakdowns:
            print("PSS by process, %s, last round: %s"
                  % (who, ", ".join("%s %.1f MB" % (name, kib * 1024 / 1e6)
                                    for name, kib in
                                    sorted(breakdowns[who].items()))))
    print()
    for name, size in sizes_list:
        print("%-36s %9.2f MB (%d bytes)" % (name + ":", size / 1e6, size))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build_dir")
    parser.add_argument("--quick", action="store_true",
                        help="one measured round: checks that every case "
                             "runs, figures not for publishing")
    parser.add_argument("--rounds", type=int, default=5,
                        help="measured rounds after the warm-up (default 5)")
    parser.add_argument("--keep", action="store_true",
                        help="keep the work folder (logs, packages)")
    parser.add_argument("--only", metavar="GROUPS",
                        help="run only these step groups, comma-separated: "
                             "startup (start-up and memory), roundtrips "
                             "(the bare side; the shell's side runs with "
                             "throughput), throughput, cache (WebKit's "
                             "cache models)")
    parser.add_argument("--shell-arg", action="append", default=[],
                        metavar="ARG",
                        help="pass ARG to every linux-shell run (repeat for "
                             "more); for experiments, e.g. --no-sandbox")
    args = parser.parse_args()
    only = set(args.only.split(",")) if args.only else None
    if only and not only <= {"startup", "roundtrips", "throughput", "cache"}:
        parser.error("--only takes startup, roundtrips, throughput, cache")
    rounds = 1 if args.quick else args.rounds

    # Ctrl-C and kill end the same way as a failure: through the finallys.
    # SIGINT is set explicitly: a shell starts background jobs with it
    # ignored.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    build = Build(args.build_dir)
    build.make()
    info = machine(build)
    work = tempfile.mkdtemp(prefix="shell-bench-")
    print("work folder: " + work, flush=True)
    try:
        with contextlib.ExitStack() as stack:
            stage = os.path.join(work, "stage")
            build.install(stage)
            files = os.path.join(work, "files")
            print("making the files (64 MiB, a 30 s video) ...", flush=True)
            make_files(files)
            # nginx's worker may run as another user: let it read the files.
            for folder in (work, files):
                os.chmod(folder, 0o755)
            bundle = os.path.join(work, "assets.dat")
            subprocess.run([build.assetpack, "pack", files, bundle],
                           check=True, stdout=subprocess.DEVNULL)
            exts = [build.bench_ext, build.example_ext]
            # The bare program's window size: a larger window costs the web
            # process larger buffers, which is not the program's doing.
            start_pkg = make_package(
                os.path.join(work, "start"), stage, "bench-start",
                "startup.html", [build.bench_ext],
                www={n: os.path.join(files, n)
                     for n in ("startup.html", "big.bin")},
                window={"width": 640, "height": 400})
            # The same as a shipped app usually is: without the debugging
            # port (apppack warns when a package leaves it on).
            start_nodev_pkg = make_package(
                os.path.join(work, "start-nodev"), stage, "bench-start-nodev",
                "startup.html", [build.bench_ext],
                www={n: os.path.join(files, n) for n in ("startup.html",)},
                window={"width": 640, "height": 400},
                settings={"enable-devtools": False})
            reload_pkg = make_package(
                os.path.join(work, "reload"), stage, "bench-reload",
                "reload.html", [build.bench_ext],
                www={n: os.path.join(files, n)
                     for n in ("reload.html", "small")},
                window={"width": 640, "height": 400},
                settings={"enable-devtools": False})
            www_pkg = make_package(
                os.path.join(work, "www"), stage, "bench-www",
                "throughput.html", exts,
                www={n: os.path.join(files, n) for n in os.listdir(files)})
            dat_pkg = make_package(
                os.path.join(work, "dat"), stage, "bench-dat",
                "throughput.html", exts, bundle=bundle)
            origin = stack.enter_context(nginx(files, work))
            x = XServer(size="1280x800")
            stack.callback(x.stop)
            with open(os.path.join(work, "runs.log"), "w") as log:
                bench = Bench(build, work, x.display, origin, rounds, log,
                              only, args.shell_arg)
                bench.run(start_pkg, start_nodev_pkg, www_pkg, dat_pkg,
                          reload_pkg)
            size_list = sizes(stage, build, work)
        report(bench.samples, bench.breakdowns, size_list, info, rounds,
               args.shell_arg)
    except KeyboardInterrupt:
        print("shell_bench: interrupted; everything it started is stopped",
              file=sys.stderr)
        return 130
    except (BenchError, subprocess.CalledProcessError) as e:
        print("shell_bench: " + str(e), file=sys.stderr)
        print("logs kept in " + work, file=sys.stderr)
        args.keep = True
        return 1
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
