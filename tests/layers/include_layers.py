#!/usr/bin/env python3
"""Checks that folders of the tree include one way and that no units include each other round.

    include_layers.py ROOT [--base=FOLDER,...] LAYER...

The LAYERs are given the lowest first; a layer is a FOLDER, or several: FOLDER+FOLDER, which
may include each other, or FOLDER,FOLDER, siblings, neither of which may include the other. A
file in a folder (below it, unless a longer FOLDER holds it) may include, between quotes, only
files of its own folder, of a folder it shares a layer with by '+', of a lower layer, or of a
base folder: what lies below all the layers, not looked at itself. A unit is a header and its
source file together (Forms.h and Forms.cpp); the units of all the layers may not include one
another in a circle, one through the other's header or source file.
Says what breaks either rule and exits 1; exits 0 when nothing does.
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SUFFIXES = {".h", ".cpp"}


class Folder:
    def __init__(self, path, level, shared):
        self.path = path
        self.level = level    # the layer's place, the lowest 0
        self.shared = shared  # whether the layer's folders may include each other


def parse_layers(layers):
    """The folders of the layers given, each with its level."""
    folders = []
    for level, layer in enumerate(layers):
        shared = "+" in layer
        for path in layer.replace("+", ",").split(","):
            folders.append(Folder(path.rstrip("/"), level, shared))
    return folders


def holder(path, folders):
    """The longest of folders that holds path, or None."""
    best = None
    for folder in folders:
        if (path == folder.path or path.startswith(folder.path + "/")) and (
                best is None or len(folder.path) > len(best.path)):
            best = folder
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


def check(root, folders, base=()):
    """The rules broken below root, as lines to print."""
    faults = []
    edges = {}
    for folder in folders:
        for file in sorted((root / folder.path).rglob("*")):
            if file.suffix not in SUFFIXES:
                continue
            name = file.relative_to(root).as_posix()
            if holder(name, folders) is not folder:
                continue  # a longer folder holds it and looks at it
            for included in INCLUDE.findall(file.read_text(encoding="utf-8")):
                below = holder(included, folders)
                if below is None:
                    if not any(included.startswith(folder + "/") for folder in base):
                        faults.append(f"{name} includes {included}, which is in none of the layers")
                    continue
                if below.level > folder.level:
                    faults.append(f"{name} includes {included}: {below.path} is above {folder.path}")
                elif below.level == folder.level and below is not folder and not folder.shared:
                    faults.append(f"{name} includes {included}: {below.path} and {folder.path} are siblings")
                if unit_of(included) != unit_of(name):
                    edges.setdefault(unit_of(name), set()).add(unit_of(included))
    circle = find_circle(edges)
    if circle:
        faults.append("units include each other round: " + " -> ".join(circle))
    return faults


def main():
    arguments = sys.argv[2:]
    base = []
    if arguments and arguments[0].startswith("--base="):
        base = [folder.rstrip("/") for folder in arguments.pop(0)[len("--base="):].split(",") if folder]
    if len(sys.argv) < 2 or not arguments:
        sys.exit(__doc__)
    faults = check(pathlib.Path(sys.argv[1]), parse_layers(arguments), base)
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
