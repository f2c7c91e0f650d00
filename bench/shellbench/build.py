"""What the benchmark runs: the build's targets, the program installed,
the files served and the packages made of them."""

import json
import os
import shutil
import subprocess
import types

from bench_support import (HERE, BenchError, bare_program,
                           build_targets, write_bodies)

PAGES = os.path.join(HERE, "shell_pages")

# The frames benchmark's many small files: how many, and their size.
MANY_FILES = 400
MANY_SIZE = 32 * 1024


class Build:
    """Where the build put what the benchmark runs."""

    def __init__(self, build_dir):
        self.dir = os.path.abspath(build_dir)
        self.bench_ext = os.path.join(self.dir, "bench", "bench.ext.so")
        self.example_ext = os.path.join(self.dir, "examples", "extension",
                                        "example.ext.so")
        self.assetpack = os.path.join(self.dir, "assetpack")
        self.bare = bare_program(self.dir)
        self.bare_webext = os.path.join(os.path.dirname(self.bare),
                                        "bare_webext")

    def make(self):
        build_targets(self.dir, "shell_bench_deps")
        for path, what in ((self.bench_ext, "bench_extension"),
                           (self.example_ext, "example_extension"),
                           (self.assetpack, "assetpack"),
                           (self.bare, "bare_webkit")):
            if not os.path.exists(path):
                raise BenchError("missing %s: build %s" % (path, what))

    def install(self, stage):
        subprocess.run(["cmake", "--install", self.dir, "--prefix", stage],
                       check=True, stdout=subprocess.DEVNULL)


def link_or_copy(src, dst):
    try:
        os.link(src, dst)
    except OSError:
        shutil.copy2(src, dst)


def make_files(root):
    """The app's files: the pages, the shared bodies (100 x 1 KiB, 200 x
    64 KiB for ranges, 64 MiB), 400 x 32 KiB, and a 30 s Ogg (Theora,
    1.2 Mbit/s, about 4.5 MB) video made with GStreamer's tools."""
    os.makedirs(root)
    for name in os.listdir(PAGES):
        shutil.copy(os.path.join(PAGES, name), root)
    write_bodies(root)
    os.makedirs(os.path.join(root, "many"))
    for i in range(MANY_FILES):
        with open(os.path.join(root, "many", "%d.bin" % i), "wb") as f:
            f.write(os.urandom(MANY_SIZE))
    subprocess.run(
        ["gst-launch-1.0", "-q", "videotestsrc", "num-buffers=750",
         "pattern=smpte", "horizontal-speed=4", "!",
         "video/x-raw,width=480,height=270,framerate=25/1", "!",
         "videoconvert", "!", "theoraenc", "bitrate=1200", "!", "oggmux",
         "!", "filesink",
         "location=" + os.path.join(root, "video.ogg")],
        check=True, timeout=600, stdout=subprocess.DEVNULL)


def make_package(path, stage, package_id, main, extensions, www=None,
                 bundle=None, window=None, settings=None):
    shutil.copytree(stage, path, copy_function=link_or_copy)
    config = {"name": "Bench", "id": package_id, "main": main}
    if window:
        config["window"] = window
    config.update(settings or {})
    with open(os.path.join(path, "package.json"), "w") as f:
        json.dump(config, f)
    for ext in extensions:
        link_or_copy(ext, os.path.join(path, os.path.basename(ext)))
    if www:
        os.mkdir(os.path.join(path, "www"))
        for name in www:
            src = www[name]
            if os.path.isdir(src):
                shutil.copytree(src, os.path.join(path, "www", name),
                                copy_function=link_or_copy)
            else:
                link_or_copy(src, os.path.join(path, "www", name))
    if bundle:
        link_or_copy(bundle, os.path.join(path, "assets.dat"))
    return path


def make_packages(build, stage, files, work):
    """The packages the steps run, by name (see the attributes below)."""
    bundle = os.path.join(work, "assets.dat")
    subprocess.run([build.assetpack, "pack", files, bundle],
                   check=True, stdout=subprocess.DEVNULL)
    exts = [build.bench_ext, build.example_ext]

    def files_named(*names):
        return {n: os.path.join(files, n) for n in names}

    def package(name, main, extensions, **kwargs):
        return make_package(os.path.join(work, name), stage, "bench-" + name,
                            main, extensions, **kwargs)

    # The bare program's window size: a larger window costs the web process
    # larger buffers, which is not the program's doing.
    small_window = {"width": 640, "height": 400}
    return types.SimpleNamespace(
        start=package("start", "startup.html", [build.bench_ext],
                      www=files_named("startup.html", "big.bin"),
                      window=small_window),
        # The same as a shipped app usually is: without the debugging port
        # (apppack warns when a package leaves it on).
        start_nodev=package("start-nodev", "startup.html", [build.bench_ext],
                            www=files_named("startup.html"),
                            window=small_window,
                            settings={"enable-devtools": False}),
        reload=package("reload", "reload.html", [build.bench_ext],
                       www=files_named("reload.html", "small"),
                       window=small_window,
                       settings={"enable-devtools": False}),
        www=package("www", "throughput.html", exts,
                    www=files_named(*os.listdir(files))),
        dat=package("dat", "throughput.html", exts, bundle=bundle),
        frames_www=package("frames-www", "frames.html", [build.bench_ext],
                           www=files_named("frames.html", "bridge.js",
                                           "big.bin", "many")),
        frames_dat=package("frames-dat", "frames.html", [build.bench_ext],
                           bundle=bundle),
    )
