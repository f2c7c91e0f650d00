#!/usr/bin/env python3
"""Benchmark of linux-shell as users run it. Not a test.

Usage: shell_bench.py BUILD_DIR [--quick] [--rounds N] [--only GROUPS]

Builds what it runs (target shell_bench_deps), installs the program into a
temporary folder, makes packages of it (www/ and assets.dat), and compares
in the same run, on one virtual X display, with runs interleaved:

  startup      start-up and memory: linux-shell on a one-line page against
               a bare WebKitGTK program (bench/bare_webkit.cc)
  roundtrips   message round trips: page -> dispatcher -> example extension
               "echo" -> page, against the bare program's user messages
  throughput   app:// throughput: the app scheme from www/ and from
               assets.dat against nginx on 127.0.0.1, in the same page
               (nginx's side runs in an iframe of its own origin)
  cache        WebKit's two cache models for the program: start-up, memory
               and a reload of a page of 100 files
  frames       frames while loading: a page animating with
               requestAnimationFrame while it loads 64 MiB or 400 files
               from app:// (www/, assets.dat) or from nginx, or nothing
  (always)     sizes: stripped copies of the program and its module

Each group is a module of bench/shellbench/. Round 0 of everything is a
warm-up and is discarded; the tables give the median and the minimum over
the other rounds. Everything runs on loopback and a display of its own;
every process, X server and nginx started here is stopped here, also on
failure or Ctrl-C.
"""

import argparse
import contextlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile

from bench_support import BenchError, XServer, nginx
from shellbench import (cache, frames, machine, messages, report, sizes,
                        startup, transfers)
from shellbench.build import Build, make_files, make_packages
from shellbench.runner import Runner

# The step groups, in the order of a round.
GROUPS = (startup, cache, messages, transfers, frames)


def run_rounds(run, rounds, packages, only):
    for r in range(rounds + 1):
        print("round %d of %d%s" % (r, rounds,
                                    " (warm-up)" if r == 0 else ""),
              flush=True)
        steps = [step for group in GROUPS
                 if only is None or group.GROUP in only
                 for step in group.steps(run, r, packages)]
        # Interleaved: each round starts one step later.
        shift = r % len(steps)
        for step in steps[shift:] + steps[:shift]:
            step()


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
    names = [group.GROUP for group in GROUPS]
    parser.add_argument("--only", metavar="GROUPS",
                        help="run only these step groups, comma-separated: "
                             "startup (start-up and memory), roundtrips "
                             "(the bare side; the shell's side runs with "
                             "throughput), throughput, cache (WebKit's "
                             "cache models), frames (frames while loading)")
    parser.add_argument("--shell-arg", action="append", default=[],
                        metavar="ARG",
                        help="pass ARG to every linux-shell run (repeat for "
                             "more); for experiments, e.g. --no-sandbox")
    args = parser.parse_args()
    only = set(args.only.split(",")) if args.only else None
    if only and not only <= set(names):
        parser.error("--only takes " + ", ".join(names))
    rounds = 1 if args.quick else args.rounds

    # Ctrl-C and kill end the same way as a failure: through the finallys.
    # SIGINT is set explicitly: a shell starts background jobs with it
    # ignored.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    build = Build(args.build_dir)
    work = None
    try:
        build.make()
        info = machine.machine(build)
        work = tempfile.mkdtemp(prefix="shell-bench-")
        print("work folder: " + work, flush=True)
        with contextlib.ExitStack() as stack:
            stage = os.path.join(work, "stage")
            build.install(stage)
            files = os.path.join(work, "files")
            print("making the files (64 MiB, a 30 s video) ...", flush=True)
            make_files(files)
            # nginx's worker may run as another user: let it read the files.
            for folder in (work, files):
                os.chmod(folder, 0o755)
            packages = make_packages(build, stage, files, work)
            origin = stack.enter_context(nginx(files, work))
            x = stack.enter_context(XServer(size="1280x800"))
            with open(os.path.join(work, "runs.log"), "w") as log:
                run = Runner(build, work, x.display, origin, log,
                             args.shell_arg)
                run_rounds(run, rounds, packages, only)
            size_list = sizes.sizes(stage, build, work)
        report.report(run.samples, run.breakdowns, size_list, info, rounds,
                      args.shell_arg)
    except KeyboardInterrupt:
        print("shell_bench: interrupted; everything it started is stopped",
              file=sys.stderr)
        return 130
    except (BenchError, subprocess.CalledProcessError) as e:
        print("shell_bench: " + str(e), file=sys.stderr)
        if work:
            print("logs kept in " + work, file=sys.stderr)
            args.keep = True
        return 1
    finally:
        if work and not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
