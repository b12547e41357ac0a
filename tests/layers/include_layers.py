#!/usr/bin/env python3
"""Checks that folders of the tree include one way and that no units include each other round.

    include_layers.py ROOT FOLDER...

The FOLDERs are layers, the lowest first. A file in one (below it, unless a longer FOLDER holds
it) may include, between quotes, only files of its own layer or of a lower one. A unit is a
header and its source file together (Forms.h and Forms.cpp); the units of all the layers may
not include one another in a circle, one through the other's header or source file.
Says what breaks either rule and exits 1; exits 0 when nothing does.
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SUFFIXES = {".h", ".cpp"}


def layer_of(path, folders):
    """The index of the longest of folders that holds path, or None."""
    best = None
    for index, folder in enumerate(folders):
        if (path == folder or path.startswith(folder + "/")) and (
                best is None or len(folder) > len(folders[best])):
            best = index
    return best


def unit_of(path):
    return path.rsplit(".", 1)[0]


def find_circle(edges):
    """A list of units that include one another round, first one repeated at the end, or None."""
    state = {}  # unit -> "open" while on the path, "done" once all it reaches was looked at
    path = []

    def visit(unit):
        state[unit] = "open"
        path.append(unit)
        for nxt in sorted(edges.get(unit, ())):
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                circle = visit(nxt)
                if circle:
                    return circle
        path.pop()
        state[unit] = "done"
        return None

    for unit in sorted(edges):
        if unit not in state:
            circle = visit(unit)
            if circle:
                return circle
    return None


def check(root, folders):
    """The rules broken below root, as lines to print."""
    faults = []
    edges = {}
    for folder in folders:
        for file in sorted((root / folder).rglob("*")):
            if file.suffix not in SUFFIXES:
                continue
            name = file.relative_to(root).as_posix()
            layer = layer_of(name, folders)
            if folders[layer] != folder:
                continue  # a longer folder holds it and looks at it
            for included in INCLUDE.findall(file.read_text(encoding="utf-8")):
                below = layer_of(included, folders)
                if below is None:
                    faults.append(f"{name} includes {included}, which is in none of the layers")
                elif below > layer:
                    faults.append(f"{name} includes {included}: {folders[below]} is above {folders[layer]}")
                if below is not None and unit_of(included) != unit_of(name):
                    edges.setdefault(unit_of(name), set()).add(unit_of(included))
    circle = find_circle(edges)
    if circle:
        faults.append("units include each other round: " + " -> ".join(circle))
    return faults


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    faults = check(pathlib.Path(sys.argv[1]), [folder.rstrip("/") for folder in sys.argv[2:]])
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
