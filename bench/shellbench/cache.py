"""WebKit's two cache models for the program: start-up, memory and a
reload of a page of 100 files, with each."""

GROUP = "cache"
MODELS = ("web-browser", "document-viewer")


def cache_model(run, r, package, model):
    """Start-up, PSS and a reload with one of WebKit's cache models."""
    with run.start_shell(package, "--webkit-cache-model=" + model) as p:
        load, _ = p.wait_line("bench: loaded")
        p.settle(load)
        pss = p.pss_kib()
        asked = p.elapsed()
        p.command("reload")
        reloaded, _ = p.wait_line("bench: loaded")
        p.settle(reloaded)
        pss_reload = p.pss_kib()
    run.samples.add("cache %s startup" % model, r, load * 1000)
    run.samples.add("cache %s pss" % model, r, pss)
    run.samples.add("cache %s reload" % model, r, (reloaded - asked) * 1000)
    run.samples.add("cache %s pss_reload" % model, r, pss_reload)
    run.note("round %d cache model %s: load %.0f ms, pss %d KiB, "
             "reload %.0f ms, pss after %d KiB"
             % (r, model, load * 1000, pss, (reloaded - asked) * 1000,
                pss_reload))


def steps(run, r, packages):
    return [lambda model=model: cache_model(run, r, packages.reload, model)
            for model in MODELS]


def rows(table):
    for figure, name, unit in (
            ("start-up: exec -> page of 100 files loaded", "startup", "ms"),
            ("total PSS 1 s after load", "pss", "KiB"),
            ("reload of the page of 100 files", "reload", "ms"),
            ("total PSS 1 s after the reload", "pss_reload", "KiB")):
        table.row("cache model document-viewer vs web-browser: " + figure,
                  "cache document-viewer " + name,
                  "cache web-browser " + name, unit, "time", "-")
