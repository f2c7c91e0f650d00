"""The machine the benchmark runs on, and what on it moves the figures."""

import contextlib
import os
import platform
import socket
import subprocess


def command_output(argv):
    try:
        result = subprocess.run(argv, capture_output=True, text=True,
                                timeout=30)
        return (result.stdout + result.stderr).strip()
    except OSError:
        return "not found"


def other_webkit_processes():
    """WebKit processes already running: they share libraries with the
    measured ones, which lowers the measured PSS."""
    count = 0
    for entry in os.listdir("/proc"):
        with contextlib.suppress(OSError):
            with open("/proc/%s/comm" % entry) as f:
                if f.read().startswith("WebKit"):
                    count += 1
    return count


def port_free(port):
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


def machine(build):
    """[(name, value)] to print above the table."""
    cpu = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        mem_kib = int(f.readline().split()[1])
    build_type = "?"
    with contextlib.suppress(OSError):
        with open(os.path.join(build.dir, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith("CMAKE_BUILD_TYPE:"):
                    build_type = line.split("=", 1)[1].strip()
    return [
        ("CPU", "%s, %d cores" % (cpu, os.cpu_count())),
        ("memory", "%.1f GiB" % (mem_kib / 1024 / 1024)),
        ("system", "%s %s" % (platform.system(), platform.release())),
        ("WebKitGTK", command_output(["pkg-config", "--modversion",
                                      "webkit2gtk-4.1"])),
        ("GStreamer", command_output(["pkg-config", "--modversion",
                                      "gstreamer-1.0"])),
        ("nginx", command_output(["nginx", "-v"]).replace("nginx version: ",
                                                          "")),
        ("build type", build_type),
        ("load average at start", "%.2f %.2f %.2f" % os.getloadavg()),
        ("other WebKit processes", str(other_webkit_processes())),
        ("port 9222 at start", "free" if port_free(9222) else
         "HELD by another program: linux-shell's inspector cannot start"),
    ]
