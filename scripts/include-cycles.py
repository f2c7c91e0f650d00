#!/usr/bin/env python3
"""Lists include cycles among the modules of cefcompat/src.

A module is a header with its source file (one node); an edge is an
`#include "src/..."` line. Prints the number of modules and edges, then each
cycle (a strongly connected group of two or more modules), or "no cycles".
Exits 1 when there is a cycle. Usage: scripts/include-cycles.py [cefcompat]
"""
import os
import re
import sys


def module_edges(root):
    edges = {}
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for name in sorted(files):
            if not name.endswith((".h", ".cc")):
                continue
            path = os.path.join(folder, name)
            node = os.path.relpath(os.path.splitext(path)[0], root)
            targets = edges.setdefault(node, set())
            with open(path) as f:
                for line in f:
                    m = re.match(r'#include "(src/[^"]+)"', line)
                    if m and os.path.splitext(m.group(1))[0] != node:
                        targets.add(os.path.splitext(m.group(1))[0])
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

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "cefcompat"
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
