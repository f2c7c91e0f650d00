#!/usr/bin/env python3
"""Benchmark of cefcompat's custom scheme against nginx on loopback.

Usage: compat_bench.py PROGRAM. The same files are served to the same
engine in the same run: over test://app/files/ by the test program's
scheme handler (one pread per piece WebKit asks for), and over
http://127.0.0.1:PORT/ by nginx. Prints times and ratios (nginx time /
scheme time, so above 1 means the scheme is faster). Not a test.
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                ".."))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "e2e"))
from compat_tests import App, Xvfb  # noqa: E402
from harness import descendants_of  # noqa: E402


def make_files(root):
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                             "bench.html"), root)
    os.mkdir(os.path.join(root, "small"))
    for i in range(100):
        with open(os.path.join(root, "small", "%d.bin" % i), "wb") as f:
            f.write(os.urandom(1024))
    with open(os.path.join(root, "ranges.bin"), "wb") as f:
        f.write(os.urandom(200 * 65536))
    with open(os.path.join(root, "mid.bin"), "wb") as f:
        f.write(os.urandom(16 << 20))
    with open(os.path.join(root, "big.bin"), "wb") as f:
        for _ in range(64):
            f.write(os.urandom(1 << 20))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_nginx(root, work):
    port = free_port()
    conf = os.path.join(work, "nginx.conf")
    with open(conf, "w") as f:
        f.write("""
daemon off; worker_processes 1; pid %(work)s/nginx.pid;
error_log %(work)s/error.log;
events { worker_connections 256; }
http {
  access_log off;
  client_body_temp_path %(work)s; proxy_temp_path %(work)s;
  fastcgi_temp_path %(work)s; uwsgi_temp_path %(work)s; scgi_temp_path %(work)s;
  types { text/html html; application/octet-stream bin; }
  server { listen 127.0.0.1:%(port)d; root %(root)s;
           add_header Cache-Control no-store; }
}
""" % {"work": work, "root": root, "port": port})
    proc = subprocess.Popen(["nginx", "-c", conf, "-p", work],
                            stderr=subprocess.DEVNULL)
    for _ in range(50):
        try:
            socket.create_connection(("127.0.0.1", port), 0.2).close()
            return proc, port
        except OSError:
            time.sleep(0.1)
    raise RuntimeError("nginx did not start")


def run(program, display, args):
    app = App(program, display, args)
    try:
        app.wait_line("page: done", timeout=600)
        results = {}
        for line in app.seen:
            if line.startswith("page: result "):
                _, _, name, ms = line.split()
                results[name] = float(ms)
            if line.startswith("page: error"):
                raise RuntimeError(line)
        return results
    finally:
        app.stop()


def descendants(pid):
    """pid and all its descendant process ids."""
    return [pid] + [child for child, _, _ in descendants_of(pid)]


def total_pss_kib(pid):
    total = 0
    for p in descendants(pid):
        try:
            with open("/proc/%d/smaps_rollup" % p) as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def startup(command, display, loaded_line, runs=3):
    """Best time from exec to the page's load event, and the PSS then."""
    best, pss = None, None
    for _ in range(runs):
        t = time.time()
        app = App(command[0], display, command[1:])
        try:
            app.wait_line(loaded_line, timeout=60)
            elapsed = (time.time() - t) * 1000
            time.sleep(1.0)
            memory = total_pss_kib(app.proc.pid)
        finally:
            app.stop()
        if best is None or elapsed < best:
            best = elapsed
        pss = memory if pss is None else min(pss, memory)
    return best, pss


def bare_roundtrips(bare, display):
    app = App(bare, display, ["--roundtrips"])
    try:
        line = app.wait_prefix("result roundtrip1000 ", timeout=120)
        return float(line.split()[2])
    finally:
        app.stop()


def main():
    program = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="compat-bench-")
    root = os.path.join(work, "www")
    os.mkdir(root)
    make_files(root)
    os.chmod(work, 0o755)
    nginx, port = start_nginx(root, work)
    bare = os.path.join(os.path.dirname(program), "compat_bare_webkit")
    xvfb = Xvfb()
    try:
        scheme = run(program, xvfb.display,
                     ["--files-dir=" + root,
                      "--url=test://app/files/bench.html"])
        http = run(program, xvfb.display,
                   ["--url=http://127.0.0.1:%d/bench.html" % port])
        bare_rt = bare_roundtrips(bare, xvfb.display)
        compat_start = startup([program, "--page=startup.html"],
                               xvfb.display, "page: loaded")
        bare_start = startup([bare], xvfb.display, "loaded")
    finally:
        xvfb.stop()
        nginx.terminate()
        nginx.wait()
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
