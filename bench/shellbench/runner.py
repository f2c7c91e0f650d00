"""Running the program for the benchmark and recording its figures."""

import os
import queue
import statistics
import subprocess
import time

from bench_support import BenchError, Program, pss_by_process


class Proc(Program):
    """A program started for one measurement: standard output read line by
    line, each line stamped when it arrives; standard input open for
    commands; standard error in a log file."""

    def __init__(self, argv, env, cwd, log_path):
        self.log = open(log_path, "wb")
        try:
            super().__init__(argv, env=env, cwd=cwd, stderr=self.log,
                             stdin=subprocess.PIPE)
        except BaseException:
            self.log.close()
            raise
        self.exec_time = self.started
        self.exec_wall = self.started_wall
        self.pss = {}

    def wait_line(self, prefix, timeout=60):
        """(seconds since exec, line) of the next line starting with prefix.
        A "bench: error" line from the page fails the benchmark."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                stamp, line = self.next_line(deadline - time.monotonic())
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

    def elapsed(self):
        """Seconds since exec."""
        return time.monotonic() - self.exec_time

    def settle(self, since, seconds=1.0):
        """Sleeps until seconds after the moment since (seconds since
        exec)."""
        time.sleep(max(0.0, since + seconds - self.elapsed()))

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
        super().stop()
        self.log.close()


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


class Runner:
    """What every step uses: the build, the display, nginx's origin, the
    programs' arguments, the figures and the log of every run."""

    def __init__(self, build, work, display, origin, log, shell_args=()):
        self.build = build
        self.shell_args = list(shell_args)
        # The bare program runs its web processes in WebKit's sandbox
        # whenever linux-shell does, so start-up and memory compare the same
        # set of processes.
        self.bare_args = ([] if "--no-sandbox" in self.shell_args
                          else ["--sandbox"])
        self.work = work
        self.display = display
        self.origin = origin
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
        """A Proc, to use in a with block."""
        self.runs += 1
        return Proc(argv, self.env(), cwd,
                    os.path.join(self.work, "stderr%d" % self.runs))

    def start_shell(self, package, *args):
        """linux-shell of package, started in it."""
        return self.start([os.path.join(package, "linux-shell")]
                          + list(args) + self.shell_args, package)

    def start_bare(self, *args):
        """The bare WebKitGTK program."""
        return self.start([self.build.bare] + list(args) + self.bare_args,
                          os.path.dirname(self.build.bare))

    def note(self, text):
        self.log.write(text + "\n")
        self.log.flush()


def breakdown(pss):
    return "(%s)" % ", ".join("%s %d" % item for item in sorted(pss.items()))
