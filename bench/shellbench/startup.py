"""Start-up and memory: linux-shell on a one-line page against the bare
WebKitGTK program (bench/bare_webkit.cc), the package as shipped (without
the debugging port), and memory after a 64 MiB body from app:// and from
nginx."""

from .runner import breakdown

GROUP = "startup"


def bare_startup(run, r):
    with run.start_bare() as p:
        load, _ = p.wait_line("loaded")
        p.settle(load)
        pss = p.pss_kib()
    run.samples.add("bare startup_load", r, load * 1000)
    run.samples.add("bare startup_first", r, load * 1000)
    run.samples.add("bare pss_rest", r, pss)
    run.note("round %d bare: load %.0f ms, pss %d KiB %s"
             % (r, load * 1000, pss, breakdown(p.pss)))
    run.breakdowns["bare"] = p.pss


def shell_startup(run, r, package, big_source, big_url):
    with run.start_shell(package) as p:
        first, _ = p.wait_line("bench: first")
        load, line = p.wait_line("bench: loaded")
        page_load = float(line.split()[2]) - p.exec_wall * 1000
        p.settle(load)
        pss = p.pss_kib()
        run.breakdowns["shell"] = p.pss
        p.command("big " + big_url)
        done, line = p.wait_line("bench: big-done", timeout=120)
        p.settle(done)
        pss_big = p.pss_kib()
    run.samples.add("shell startup_first", r, first * 1000)
    run.samples.add("shell startup_load", r, load * 1000)
    run.samples.add("shell page_load_event", r, page_load)
    run.samples.add("shell pss_rest", r, pss)
    run.samples.add("shell pss_big_" + big_source, r, pss_big)
    run.note("round %d shell: first %.0f ms, load %.0f ms (page %.0f),"
             " pss %d KiB %s, after 64 MiB from %s %d KiB %s"
             % (r, first * 1000, load * 1000, page_load, pss,
                breakdown(run.breakdowns["shell"]), big_source, pss_big,
                breakdown(p.pss)))


def shell_startup_no_devtools(run, r, package):
    with run.start_shell(package) as p:
        load, _ = p.wait_line("bench: loaded")
        p.settle(load)
        pss = p.pss_kib()
    run.samples.add("shell startup_load_nodev", r, load * 1000)
    run.samples.add("shell pss_rest_nodev", r, pss)
    run.note("round %d shell without the debugging port: load %.0f ms,"
             " pss %d KiB %s" % (r, load * 1000, pss, breakdown(p.pss)))


def steps(run, r, packages):
    return [
        lambda: bare_startup(run, r),
        lambda: shell_startup(run, r, packages.start, "app",
                              "app://localhost/big.bin"),
        lambda: shell_startup(run, r, packages.start, "nginx",
                              run.origin + "/big.bin"),
        lambda: shell_startup_no_devtools(run, r, packages.start_nodev),
    ]


def rows(table):
    table.row("start-up: exec -> load event at host", "shell startup_load",
              "bare startup_load", "ms", "time", "<= 1.05")
    table.row("start-up: exec -> load event, debugging port off",
              "shell startup_load_nodev", "bare startup_load", "ms", "time",
              "-")
    table.row("start-up: exec -> load event, page's clock",
              "shell page_load_event", None, "ms", "time", "-")
    table.row("start-up: exec -> first page message at host",
              "shell startup_first", "bare startup_first", "ms", "time", "-")
    table.row("total PSS 1 s after load", "shell pss_rest", "bare pss_rest",
              "KiB", "time", "<= 1.05")
    table.row("total PSS 1 s after load, debugging port off",
              "shell pss_rest_nodev", "bare pss_rest", "KiB", "time", "-")
    table.row("total PSS after 64 MiB from app://, vs from nginx",
              "shell pss_big_app", "shell pss_big_nginx", "KiB", "time", "-")
