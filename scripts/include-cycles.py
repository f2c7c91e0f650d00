#!/usr/bin/env python3
"""Lists include cycles among the C++ modules of the project.

A module is a header with its source file (one node: "cefwrapper/path_util"
stands for path_util.h and path_util.cc); an edge is a quoted #include that
resolves to a file of the project, looked up as the compiler does: beside the
including file, then in the build's include folders (the project root,
cefcompat/ and tests/unit/). Includes of generated or system files resolve to
nothing and add no edge. Build trees (folders holding CMakeCache.txt, or named
build*) and hidden folders are skipped.

Prints the number of modules and edges, then each cycle (a strongly
connected group of two or more modules), or "no cycles". Exits 1 when there
is a cycle. Usage: scripts/include-cycles.py [project root]
"""
import os
import re
import sys

SOURCE_ENDINGS = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".m", ".mm")
# The folders the CMake targets add with target_include_directories.
INCLUDE_FOLDERS = ("", "cefcompat", "tests/unit")
INCLUDE_LINE = re.compile(r'\s*#\s*(?:include|import)\s*"([^"]+)"')


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        if folder != root and "CMakeCache.txt" in files:
            subfolders[:] = []
            continue
        subfolders[:] = sorted(
            name for name in subfolders
            if not name.startswith(".") and
            not (folder == root and name.startswith("build")))
        for name in sorted(files):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.relpath(os.path.join(folder, name), root)


def module_of(path):
    return os.path.splitext(path)[0]


def resolve(root, including, name, known):
    """The project file |name| in |including| names, or None."""
    for base in (os.path.dirname(including),) + INCLUDE_FOLDERS:
        candidate = os.path.normpath(os.path.join(base, name))
        if candidate in known:
            return candidate
        if not candidate.startswith("..") and os.path.isfile(
                os.path.join(root, candidate)):
            return None  # there, but no module (another ending, skipped)
    return None


def module_edges(root):
    files = list(source_files(root))
    known = set(files)
    edges = {}
    for path in files:
        node = module_of(path)
        targets = edges.setdefault(node, set())
        with open(os.path.join(root, path), errors="replace") as f:
            for line in f:
                m = INCLUDE_LINE.match(line)
                if not m:
                    continue
                target = resolve(root, path, m.group(1), known)
                if target and module_of(target) != node:
                    targets.add(module_of(target))
    return edges


def cycles(edges):
    """Tarjan's strongly connected components of two or more nodes."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    sys.setrecursionlimit(max(sys.getrecursionlimit(), 4 * len(edges) + 100))
    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    edges = module_edges(root)
    print(f"{len(edges)} modules, "
          f"{sum(len(t) for t in edges.values())} include edges")
    found = cycles(edges)
    for group in found:
        print("cycle: " + " <-> ".join(group))
    if not found:
        print("no cycles")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
