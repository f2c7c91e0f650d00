"""Frames while loading: what a player sees when a game loads its data as
it animates. A page redraws a canvas on every requestAnimationFrame and
records the intervals between frames while it loads (a) 64 MiB with
fetch().arrayBuffer() and (b) 400 files of 32 KiB at once, from its own
app:// origin (www/ in one package, assets.dat in another) and the same
from nginx on 127.0.0.1 (CORS), and while it loads nothing (idle). Each
measurement gives the median, 95th and 99th percentile and the longest
frame interval; the table compares the app:// load with the idle page and
with the same load from nginx, in the same program and run."""

from .build import MANY_FILES, MANY_SIZE

GROUP = "frames"
CASES = ("big", "many")
STATS = ("median", "p95", "p99", "longest")
# How often a measurement repeats its load (one after the other): the many
# small files take a fraction of a second, too few frames for a p99.
REPEATS = {"big": 1, "many": 3}
# How long the idle page is watched, in ms.
IDLE_MS = 3000
CASE_NAMES = {"big": "64 MiB arrayBuffer()",
              "many": "%d x %d KiB at once" % (MANY_FILES, MANY_SIZE // 1024)}
WHERE = {"www": "www/", "dat": "assets.dat"}
GOALS = {"p95": "<= 1.0", "longest": "<= 1.0"}


def frames_run(run, r, package, label):
    with run.start_shell(package) as p:
        p.wait_line("bench: loaded")
        p.command("frames %d %s %d %s" % (
            r, run.origin, IDLE_MS,
            ",".join("%s:%d" % (case, REPEATS[case]) for case in CASES)))
        while True:
            _, line = p.wait_line("bench: ", timeout=600)
            words = line.split()
            if words[1] == "done":
                break
            if words[1] != "frames":
                continue
            # frames SOURCE CASE ROUND MEDIAN P95 P99 LONGEST COUNT LOAD_MS
            source, case = words[2], words[3]
            values = [float(v) for v in words[5:]]
            for stat, value in zip(STATS + ("count", "load"), values):
                run.samples.add(key(label, source, case, stat), r, value)
            run.note("round %d frames %s %s %s: %s"
                     % (r, label, source, case,
                        ", ".join("%s %.1f" % item for item in
                                  zip(STATS + ("count", "load ms"),
                                      values))))


def key(label, source, case, stat):
    return "frames %s %s %s %s" % (label, source, case, stat)


def steps(run, r, packages):
    return [lambda: frames_run(run, r, packages.frames_www, "www"),
            lambda: frames_run(run, r, packages.frames_dat, "dat")]


HEADERS = ("frame interval while loading", "idle", "app://", "nginx",
           "app:// / idle", "nginx / idle", "app:// / nginx", "goal")
EXPLANATION = (
    "Frames: the intervals between requestAnimationFrame callbacks of a "
    "page that\nredraws a canvas on every frame, during the load (app:// "
    "from the package, or\nnginx on 127.0.0.1 with CORS) and while idle; "
    "medians over the rounds. The\nratio app:// / nginx is the one with a "
    "goal: at most 1.0, a load from the app\nscheme no worse for the frames "
    "than the same load from a web server.")


def rows(samples):
    """The frames table's rows (none when the group did not run)."""
    result = []
    for label in ("www", "dat"):
        for case in CASES:
            for stat in STATS:
                idle = samples.median(key(label, "none", "idle", stat))
                app = samples.median(key(label, "app", case, stat))
                web = samples.median(key(label, "nginx", case, stat))
                if app is None:
                    continue
                result.append((
                    "%s from %s, %s" % (CASE_NAMES[case], WHERE[label], stat),
                    ms(idle), ms(app), ms(web), ratio(app, idle),
                    ratio(web, idle), ratio(app, web), GOALS.get(stat, "-")))
    return result


def ms(value):
    return "-" if value is None else "%.1f ms" % value


def ratio(a, b):
    return "-" if None in (a, b) or not b else "%.2f" % (a / b)
