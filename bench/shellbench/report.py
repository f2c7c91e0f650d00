"""The printed report: the machine, one table of figures against their
baselines, PSS by process, the sizes."""

import os

from . import cache, frames, messages, startup, transfers


def fmt(value, unit):
    if value is None:
        return "-"
    if unit == "KiB":
        return "%.1f MB" % (value * 1024 / 1e6)
    return "%.1f ms" % value if value < 100 else "%.0f ms" % value


def print_table(headers, rows):
    widths = [max(len(str(r[i])) for r in rows + [headers])
              for i in range(len(headers))]
    line = "  ".join("%%-%ds" % w for w in widths)
    print(line % headers)
    print(line % tuple("-" * w for w in widths))
    for r in rows:
        print(line % r)


class Table:
    """Rows of figures against their baselines; figures the run did not
    measure (--only) are left out."""

    HEADERS = ("figure", "linux-shell median (min)", "baseline median (min)",
               "ratio: medians (minima)", "goal")

    def __init__(self, samples):
        self.samples = samples
        self.rows = []

    def row(self, figure, a, b, unit, direction, goal):
        """direction "time": ratio = a / b (lower is better for a);
        "speed": ratio = b / a (higher is better for a)."""
        s = self.samples
        am, an = s.median(a), s.min(a)
        if am is None:
            return
        bm, bn = (s.median(b), s.min(b)) if b else (None, None)
        if bm is None:
            ratio = "-"
        elif direction == "time":
            ratio = "%.2f (%.2f)" % (am / bm, an / bn)
        else:
            ratio = "%.2f (%.2f)" % (bm / am, bn / an)
        self.rows.append((figure, "%s (%s)" % (fmt(am, unit), fmt(an, unit)),
                          "%s (%s)" % (fmt(bm, unit), fmt(bn, unit))
                          if b else "-", ratio, goal))


def report(samples, breakdowns, sizes_list, machine_info, rounds,
           shell_args=()):
    print()
    for name, value in machine_info:
        print("%-22s %s" % (name + ":", value))
    print("%-22s %.2f %.2f %.2f" % (("load average at end:",)
                                    + os.getloadavg()))
    print("%-22s %d measured (after one warm-up), interleaved"
          % ("rounds:", rounds))
    if shell_args:
        print("%-22s %s" % ("linux-shell arguments:", " ".join(shell_args)))
    print("%-22s %s" % ("WebKit's sandbox:", "off on both sides"
                        if "--no-sandbox" in shell_args else
                        "on for both sides (bubblewrap)"))
    print()
    table = Table(samples)
    for part in (startup, cache, messages, transfers):
        part.rows(table)
    if table.rows:
        print_table(Table.HEADERS, table.rows)
        print()
        print("Baselines: start-up, PSS and round trips against the bare "
              "WebKitGTK program; the\nbare page's first message is its load "
              "message. Throughput against nginx on\n127.0.0.1 in the same "
              "page. Ratios: times (start-up, PSS, seeks) shell / "
              "baseline,\nso below 1 is better; speeds (round trips, "
              "transfers) baseline time / shell time,\nso above 1 is "
              "better.")
        print()
    frames_rows = frames.rows(samples)
    if frames_rows:
        print_table(frames.HEADERS, frames_rows)
        print()
        print(frames.EXPLANATION)
        print()
    for who in ("shell", "bare"):
        if who in breakdowns:
            print("PSS by process, %s, last round: %s"
                  % (who, ", ".join("%s %.1f MB" % (name, kib * 1024 / 1e6)
                                    for name, kib in
                                    sorted(breakdowns[who].items()))))
    print()
    for name, size in sizes_list:
        print("%-36s %9.2f MB (%d bytes)" % (name + ":", size / 1e6, size))
