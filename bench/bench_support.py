"""What the benchmarks of the program share (bench/shell_bench.py and
bench/compat_bench.py): the build folder's targets, the files served, nginx
on loopback, memory of a process tree, and the starter of the tests
(tests/launch.py: X server, programs, free ports), which ends whatever it
started, also on failure or Ctrl-C."""

import contextlib
import os
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, "tests"))
from launch import (Program, XServer, descendants_of,  # noqa: E402,F401
                    free_port, start, stop_tree)

MiB = 1 << 20


class BenchError(RuntimeError):
    pass


def build_targets(build_dir, target):
    """Builds target in build_dir; BenchError (with the build's last
    output) when that fails."""
    result = subprocess.run(["cmake", "--build", build_dir, "--target",
                             target], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        sys.stdout.write(result.stdout[-4000:])
        raise BenchError("building %s failed" % target)


def bare_program(build_dir):
    """The bare WebKitGTK program (bench/bare_webkit.cc) as built."""
    return os.path.join(build_dir, "bench", "bare", "bare_webkit")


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


# Files and servers.

def write_bodies(root):
    """The bodies both benchmarks fetch, below root: small/0..99.bin of
    1 KiB, ranges.bin of 200 x 64 KiB, big.bin of 64 MiB (random bytes,
    so that nothing compresses them)."""
    os.makedirs(os.path.join(root, "small"), exist_ok=True)
    for i in range(100):
        with open(os.path.join(root, "small", "%d.bin" % i), "wb") as f:
            f.write(os.urandom(1024))
    with open(os.path.join(root, "ranges.bin"), "wb") as f:
        f.write(os.urandom(200 * 65536))
    with open(os.path.join(root, "big.bin"), "wb") as f:
        for _ in range(64):
            f.write(os.urandom(MiB))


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
    # Pages of app://localhost read from here too (CORS).
    add_header Access-Control-Allow-Origin * always;
  }
}
"""


@contextlib.contextmanager
def nginx(root, work):
    """nginx serving root on a free port of 127.0.0.1, its files in work;
    yields its origin. work and root must be readable by nginx's worker,
    which may run as another user."""
    port = free_port()
    conf = os.path.join(work, "nginx.conf")
    with open(conf, "w") as f:
        f.write(NGINX_CONF % {"work": work, "root": root, "port": port})
    proc = start(["nginx", "-c", conf, "-p", work],
                 stderr=subprocess.DEVNULL)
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
        stop_tree(proc)
