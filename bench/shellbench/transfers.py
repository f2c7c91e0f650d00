"""app:// throughput: the app scheme from www/ and from assets.dat against
nginx on 127.0.0.1, in the same page (nginx's side runs in an iframe of its
own origin): small files, ranges, 64 MiB as arrayBuffer, stream and XHR,
and seeks in a video."""

from . import messages

GROUP = "throughput"
CASES = ["small100", "ranges200", "big_arraybuffer", "big_stream",
         "big_xhr", "video_seek10"]
GOALS = {"small100": ">= 1.5", "ranges200": ">= 1.5",
         "big_arraybuffer": ">= 0.4", "big_stream": ">= 0.6",
         "big_xhr": ">= 0.35", "video_seek10": "<= 1.2"}


def shell_throughput(run, r, package, label, cases):
    with run.start_shell(package) as p:
        p.wait_line("bench: loaded")
        p.command("run %d %s %s" % (r, run.origin, ",".join(cases)))
        while True:
            _, line = p.wait_line("bench: ", timeout=600)
            words = line.split()
            if words[1] == "done":
                break
            if words[1] != "result":
                continue
            source, case, ms = words[2], words[3], float(words[5])
            who = "shell" if source == "app" else source
            key = ("%s %s" % (who, case) if case == messages.SHELL_CASE else
                   "%s %s %s" % (source, label, case))
            run.samples.add(key, r, ms)
            run.note("round %d %s %s %s: %.1f ms"
                     % (r, label, source, case, ms))


def steps(run, r, packages):
    """The www/ package also runs linux-shell's side of the round trips."""
    return [lambda: shell_throughput(run, r, packages.www, "www",
                                     [messages.SHELL_CASE] + CASES),
            lambda: shell_throughput(run, r, packages.dat, "dat", CASES)]


def rows(table):
    for label, where in (("www", "www/"), ("dat", "assets.dat")):
        for case in CASES:
            direction = "time" if case == "video_seek10" else "speed"
            table.row("app:// from %s: %s" % (where, case),
                      "app %s %s" % (label, case),
                      "nginx %s %s" % (label, case), "ms", direction,
                      GOALS[case])
