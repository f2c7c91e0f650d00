"""Starting and stopping what the tests and benchmarks run.

An Xvfb on a free display (XServer), programs that end with the process
that started them (start, Program), free TCP ports on loopback (free_port),
and the process trees below a program (children_of, descendants_of,
stop_tree). The end-to-end tests (tests/e2e/harness.py), cefcompat's tests
(tests/compat/compat_tests.py), the package tests (tests/deb/) and the
benchmarks (bench/) all start their processes here, so that whatever they
start ends: stop_tree kills a program with everything below it, and a child
gets SIGKILL when its starter dies, even when that is killed itself (a CTest
timeout).
"""

import contextlib
import ctypes
import os
import queue
import signal
import socket
import subprocess
import threading
import time

_PR_SET_PDEATHSIG = 1


def _die_with_starter():
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def die_with_parent():
    """Runs in each child before exec: a session and process group of its
    own (so that stop_tree reaches what it starts), and SIGKILL when its
    starter ends."""
    os.setsid()
    _die_with_starter()


def start(argv, new_session=True, **popen_args):
    """subprocess.Popen(argv, **popen_args) for a child that dies with us;
    end it with stop_tree. new_session=False keeps it in our session: with
    the kernel's autogroup scheduling, a session of its own also gets a CPU
    share of its own, which changes how fast it runs beside the starter's
    own tools on a busy machine."""
    return subprocess.Popen(
        argv, preexec_fn=die_with_parent if new_session else _die_with_starter,
        **popen_args)


def free_port():
    """A TCP port on 127.0.0.1 that nothing listens on now."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(predicate, timeout, what):
    """predicate()'s first true value, polled every 0.1 s; AssertionError
    after timeout seconds."""
    deadline = time.time() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.time() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.1)


# Process trees, from /proc.

def _processes_by_parent():
    """{parent pid: [(pid, state, name), ...]} of every process, from one
    pass over /proc."""
    by_parent = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                text = f.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text[text.rindex(")") + 2:].split()
        by_parent.setdefault(int(fields[1]), []).append(
            (int(entry), fields[0], name))
    return by_parent


def children_of(pid):
    """(pid, state, name) of each process whose parent is pid."""
    return _processes_by_parent().get(pid, [])


def descendants_of(pid):
    """(pid, state, name) of every process below pid, at any depth."""
    by_parent = _processes_by_parent()
    result, todo = [], [pid]
    while todo:
        for child in by_parent.get(todo.pop(), []):
            result.append(child)
            todo.append(child[0])
    return result


def _running(pid):
    """Whether pid exists and is not a zombie."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def stop_tree(proc, timeout=10):
    """Kills a program started by start() and every process below it (also
    those that left its process group), reaps it and waits up to timeout
    seconds until the others are gone, so that the next run can take over
    the same files. Nothing happens when the program has already been
    reaped: its number may belong to someone else by now."""
    if proc is None or proc.poll() is not None:
        return
    below = [pid for pid, _, _ in descendants_of(proc.pid)]
    with contextlib.suppress(ProcessLookupError, PermissionError):
        # Its group only when it leads one: otherwise the group is ours.
        if os.getpgid(proc.pid) == proc.pid:
            os.killpg(proc.pid, signal.SIGKILL)
        else:
            proc.kill()
    for pid in below:
        with contextlib.suppress(ProcessLookupError, PermissionError):
            os.kill(pid, signal.SIGKILL)
    proc.wait()
    deadline = time.monotonic() + timeout
    while (time.monotonic() < deadline and
           any(_running(pid) for pid in below)):
        time.sleep(0.05)


class Program:
    """A program started with start(), its standard output read line by line
    on a thread of its own, each line stamped with time.monotonic() when it
    arrives. Standard error goes where stderr says (by default where ours
    goes). stop(), or the end of a with block, ends it and all it started."""

    def __init__(self, argv, env=None, cwd=None, stderr=None, stdin=None,
                 new_session=True):
        self.lines = queue.Queue()
        self.started = time.monotonic()
        self.started_wall = time.time()
        self.proc = start(argv, new_session=new_session, env=env, cwd=cwd,
                          stdin=stdin, stdout=subprocess.PIPE, stderr=stderr)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in iter(self.proc.stdout.readline, b""):
            self.lines.put((time.monotonic(),
                            line.decode("utf-8", "replace").rstrip("\n")))
        self.lines.put((time.monotonic(), None))

    def next_line(self, timeout):
        """(stamp, line) of the next line; line None once output has ended.
        queue.Empty after timeout seconds."""
        return self.lines.get(timeout=max(0.01, timeout))

    def stop(self):
        stop_tree(self.proc)
        for stream in (self.proc.stdin, self.proc.stdout):
            if stream:
                with contextlib.suppress(OSError):
                    stream.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


class XServer:
    """An Xvfb on a free display, optionally with a window manager."""

    def __init__(self, window_manager=False, size="1280x800",
                 audit_log=None):
        """With audit_log (a path), the server writes every client's
        connection and disconnection there and resets itself whenever its
        last client leaves, as an X server does by default."""
        self.size = tuple(int(v) for v in size.split("x"))
        self.wm = None
        read_fd, write_fd = os.pipe()
        argv = ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                size + "x24", "-nolisten", "tcp"]
        log = subprocess.DEVNULL
        if audit_log:
            argv += ["-audit", "4"]
            log = open(audit_log, "wb")
        else:
            argv.append("-noreset")
        try:
            self.xvfb = start(argv, pass_fds=(write_fd,),
                              stdout=subprocess.DEVNULL, stderr=log)
        finally:
            if audit_log:
                log.close()
        os.close(write_fd)
        number = b""
        deadline = time.time() + 20
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n") and time.time() < deadline:
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.stop()
            raise RuntimeError("Xvfb did not report a display")
        self.display = ":" + number.decode().strip()
        if window_manager:
            self.wm = start(["openbox", "--sm-disable"], env=self.env(),
                            stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
            try:
                wait_until(
                    lambda: self.root_property("_NET_SUPPORTING_WM_CHECK"),
                    10, "the window manager to start")
            except BaseException:
                self.stop()
                raise

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        return env

    def run(self, args, check=True):
        return subprocess.run(args, env=self.env(), capture_output=True,
                              text=True, timeout=20, check=check).stdout

    def root_property(self, name):
        result = subprocess.run(["xprop", "-root", name], env=self.env(),
                                capture_output=True, text=True, timeout=10)
        return "not found" not in result.stdout and result.returncode == 0

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env(),
                       capture_output=True, timeout=30, check=True)
        return path

    def stop(self):
        stop_tree(self.wm)
        stop_tree(self.xvfb)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
