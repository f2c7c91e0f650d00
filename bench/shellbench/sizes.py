"""Sizes: stripped copies of the installed program and its module, and of
the bare program and its module."""

import os
import subprocess


def stripped_size(path, work):
    copy = os.path.join(work, "strip-" + os.path.basename(path))
    subprocess.run(["strip", "--strip-all", "-o", copy, path], check=True)
    size = os.path.getsize(copy)
    os.remove(copy)
    return size


def sizes(stage, build, work):
    """[(name, bytes)]."""
    result = []
    program = os.path.join(stage, "linux-shell")
    result.append(("linux-shell, stripped", stripped_size(program, work)))
    webext = os.path.join(stage, "webext")
    for name in sorted(os.listdir(webext)):
        result.append(("webext/" + name + ", stripped",
                       stripped_size(os.path.join(webext, name), work)))
    result.append(("bare WebKitGTK program, stripped",
                   stripped_size(build.bare, work)))
    for name in sorted(os.listdir(build.bare_webext)):
        result.append(("bare program's module, stripped",
                       stripped_size(os.path.join(build.bare_webext, name),
                                     work)))
    return result
