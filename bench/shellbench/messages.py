"""Message round trips: page -> dispatcher -> example extension "echo" ->
page, against the bare program's user messages. This group runs the bare
side; linux-shell's side runs in the page of the transfers (it needs the
example extension), as the case "roundtrip1000"."""

GROUP = "roundtrips"
SHELL_CASE = "roundtrip1000"


def bare_roundtrips(run, r):
    with run.start_bare("--roundtrips") as p:
        _, line = p.wait_line("result roundtrip1000 ", timeout=300)
    ms = float(line.split()[2])
    run.samples.add("bare roundtrip1000", r, ms)
    run.note("round %d bare: 1000 round trips %.1f ms" % (r, ms))


def steps(run, r, packages):
    return [lambda: bare_roundtrips(run, r)]


def rows(table):
    table.row("1,000 round trips page -> host -> page", "shell roundtrip1000",
              "bare roundtrip1000", "ms", "speed", ">= 0.95")
