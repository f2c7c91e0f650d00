#!/usr/bin/env python3
"""Benchmark of cefcompat's custom scheme against nginx on loopback.

Usage: compat_bench.py BUILD_DIR

Builds what it runs (target compat_bench_deps). The same files are served
to the same engine in the same run: over test://app/files/ by the test
program's scheme handler (one pread per piece WebKit asks for), and over
http://127.0.0.1:PORT/ by nginx. Prints times and ratios (nginx time /
scheme time, so above 1 means the scheme is faster). Not a test.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from bench_support import (BenchError, XServer, bare_program,  # noqa: E402
                           build_targets, nginx, pss_by_process,
                           write_bodies)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests", "compat"))
from compat_tests import App  # noqa: E402

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                     "compat_pages")


def make_files(root):
    """The shared bodies, 16 MiB more and the page."""
    write_bodies(root)
    shutil.copy(os.path.join(PAGES, "bench.html"), root)
    with open(os.path.join(root, "mid.bin"), "wb") as f:
        f.write(os.urandom(16 << 20))


def run(program, display, args):
    app = App(program, display, args, stderr=subprocess.DEVNULL)
    try:
        app.wait_line("page: done", timeout=600)
        results = {}
        for line in app.seen:
            if line.startswith("page: result "):
                _, _, name, ms = line.split()
                results[name] = float(ms)
            if line.startswith("page: error"):
                raise BenchError(line)
        return results
    finally:
        app.stop()


def startup(command, display, loaded_line, runs=3):
    """Best time from exec to the page's load event, and the PSS then."""
    best, pss = None, None
    for _ in range(runs):
        t = time.time()
        app = App(command[0], display, command[1:],
                  stderr=subprocess.DEVNULL)
        try:
            app.wait_line(loaded_line, timeout=60)
            elapsed = (time.time() - t) * 1000
            time.sleep(1.0)
            memory = sum(pss_by_process(app.proc.pid).values())
        finally:
            app.stop()
        if best is None or elapsed < best:
            best = elapsed
        pss = memory if pss is None else min(pss, memory)
    return best, pss


def bare_roundtrips(bare, display):
    app = App(bare, display, ["--roundtrips"], stderr=subprocess.DEVNULL)
    try:
        line = app.wait_prefix("result roundtrip1000 ", timeout=120)
        return float(line.split()[2])
    finally:
        app.stop()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("\n\n")[1])
    build = os.path.abspath(sys.argv[1])
    try:
        build_targets(build, "compat_bench_deps")
    except BenchError as e:
        sys.exit("compat_bench: %s" % e)
    program = os.path.join(build, "tests", "compat", "app", "compat_test_app")
    bare = bare_program(build)
    work = tempfile.mkdtemp(prefix="compat-bench-")
    try:
        root = os.path.join(work, "www")
        os.mkdir(root)
        make_files(root)
        os.chmod(work, 0o755)
        with nginx(root, work) as origin, XServer() as x:
            scheme = run(program, x.display,
                         ["--files-dir=" + root,
                          "--url=test://app/files/bench.html"])
            http = run(program, x.display, ["--url=%s/bench.html" % origin])
            bare_rt = bare_roundtrips(bare, x.display)
            compat_start = startup([program, "--page=startup.html"],
                                   x.display, "page: loaded")
            bare_start = startup([bare], x.display, "loaded")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    goals = {"small100": 1.5, "ranges200": 1.5, "big_arraybuffer": 0.4,
             "big_stream": 0.6}
    print("%-16s %12s %12s %8s %6s" % ("case", "scheme ms", "nginx ms",
                                       "ratio", "goal"))
    for name in ("small100", "ranges200", "big_arraybuffer", "big_stream",
                 "big_xhr", "mid_stream"):
        ratio = http[name] / scheme[name]
        print("%-16s %12.1f %12.1f %8.2f %6s" % (
            name, scheme[name], http[name], ratio, goals.get(name, "")))
    print()
    print("%-16s %12s %12s %8s %6s" % ("case", "cefcompat", "bare WebKit",
                                       "ratio", "goal"))
    print("%-16s %9.1f ms %9.1f ms %8.2f %6s" % (
        "roundtrip1000", scheme["roundtrip1000"], bare_rt,
        bare_rt / scheme["roundtrip1000"], ">=0.9"))
    print("%-16s %9.0f ms %9.0f ms %8.2f %6s" % (
        "startup", compat_start[0], bare_start[0],
        compat_start[0] / bare_start[0], "<=1.05"))
    print("%-16s %8.0f KiB %8.0f KiB %8.2f %6s" % (
        "pss_total", compat_start[1], bare_start[1],
        compat_start[1] / bare_start[1], "<=1.05"))


if __name__ == "__main__":
    main()
