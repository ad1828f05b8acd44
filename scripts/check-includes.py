#!/usr/bin/env python3
"""Fails when the #include lines break the module layering.

Every C++ file under engine/ belongs to a module: the folder below engine/ it is in (files right
under engine/ form the module `engine`, the engine's top). The folders src/ (the game), app/,
tools/ and web/ are layers above the engine, one module each, and may include any engine module.
The include lines make a graph of modules, and the check fails, one line per problem, on
  - a cycle of modules (naming one include on each edge),
  - an engine module including code of a layer above the engine,
  - a header under a module's detail/ folder included from another module,
  - an include that the layering file does not allow (engine/modules.txt: its comments say how
    to read it), and a module that it does not list.

Usage: check-includes.py [--root TREE] [--layering FILE]
"""

import argparse
import collections
import os
import re
import sys

ABOVE_ENGINE = ("src", "app", "tools", "web")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
ROOT_MODULE = "engine"

Include = collections.namedtuple("Include", "file line target")


class Layering:
    """The layering file: which module may include which, folders that belong to another module's
    unit, and edges tolerated while another branch removes them."""

    def __init__(self, path, errors):
        self.path = path
        self.allowed = {}  # module -> set of modules it may include
        self.unit_of = {}  # folder -> the module it belongs to
        self.known = []  # (from, to) edges tolerated in a cycle until they are gone
        with open(path, encoding="utf-8") as text:
            for number, raw in enumerate(text, 1):
                line = raw.split("#", 1)[0].strip()
                if line:
                    self._read(line, f"{path}:{number}", errors)
        for module, deps in self.allowed.items():
            for dep in sorted(deps - set(self.allowed)):
                errors.append(f"{path}: {module} may include '{dep}', which is not a module of the layering")
        for folder, unit in self.unit_of.items():
            if unit not in self.allowed:
                errors.append(f"{path}: {folder} belongs to '{unit}', which is not a module of the layering")
        for cycle in cycles_of({m: sorted(d) for m, d in self.allowed.items()}):
            errors.append(f"{path}: the layering itself has a cycle: {' -> '.join(cycle)}")

    def _read(self, line, where, errors):
        words = line.split()
        if words[0] == "known" and len(words) == 4 and words[2] == "->":
            self.known.append((words[1], words[3]))
        elif len(words) == 3 and words[1] == "=":
            self.unit_of[words[0]] = words[2]
        elif words[0].endswith(":"):
            self.allowed[words[0][:-1]] = set(words[1:])
        else:
            errors.append(f"{where}: cannot read '{line}' (expected 'module: modules it may include', "
                          "'folder = module' or 'known from -> to')")

    def module_of(self, folder):
        return self.unit_of.get(folder, folder)


def folder_of(relative):
    """The module folder of a path relative to the tree, or None outside the scanned layers."""
    parts = relative.split("/")
    if parts[0] == "engine":
        return parts[1] if len(parts) > 2 else ROOT_MODULE
    return parts[0] if parts[0] in ABOVE_ENGINE else None


def source_files(root):
    for top in ("engine",) + ABOVE_ENGINE:
        for directory, folders, files in os.walk(os.path.join(root, top)):
            folders.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")


def resolve(root, relative, quote, name):
    """The tree-relative path an include names, searched as the build's include paths do."""
    places = [os.path.dirname(relative)] if quote == '"' else []
    places += ["", "src"]
    for place in places:
        candidate = os.path.normpath(os.path.join(place, name)).replace(os.sep, "/")
        if not candidate.startswith("../") and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def read_includes(root):
    for relative in source_files(root):
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if match:
                    target = resolve(root, relative, match.group(1), match.group(2))
                    if target:
                        yield Include(relative, number, target)


def cycles_of(graph):
    """One shortest cycle through each edge that lies on a cycle, each cycle once, as module lists
    starting and ending with the same module. graph: module -> sorted list of modules."""
    found = {}
    for start in sorted(graph):
        for first in graph[start]:
            path = shortest_path(graph, first, start)
            if path is None:
                continue
            cycle = [start] + path
            ring = cycle[:-1]
            turn = ring.index(min(ring))
            ring = ring[turn:] + ring[:turn]
            found.setdefault(tuple(ring), ring + [ring[0]])
    return [found[key] for key in sorted(found)]


def shortest_path(graph, source, target):
    previous = {source: None}
    queue = collections.deque([source])
    while queue:
        at = queue.popleft()
        if at == target:
            path = []
            while at is not None:
                path.append(at)
                at = previous[at]
            return path[::-1]
        for nxt in graph.get(at, []):
            if nxt not in previous:
                previous[nxt] = at
                queue.append(nxt)
    return None


def describe(include):
    return f"{include.file}:{include.line} includes {include.target}"


def describe_cycle(cycle, edges):
    steps = "; ".join(describe(edges[(a, b)]) for a, b in zip(cycle, cycle[1:]))
    return f"{' -> '.join(cycle)} ({steps})"


def check(root, layering_path):
    """The problem lines and the notes of a tree; no problem lines means the tree passes."""
    problems = []
    layering = Layering(layering_path, problems)
    if problems:
        return problems, []
    layering_name = os.path.relpath(layering_path, root).replace(os.sep, "/")
    if layering_name.startswith("../"):
        layering_name = layering_path

    edges = {}  # (from, to) -> the first include that makes it
    private = {}  # (from, header's module) -> the first include of a private header
    modules = {layering.module_of(folder_of(file)) for file in source_files(root)}
    for include in read_includes(root):
        source_folder, target_folder = folder_of(include.file), folder_of(include.target)
        if target_folder is None:
            continue
        source, target = layering.module_of(source_folder), layering.module_of(target_folder)
        is_private = include.target.startswith(f"engine/{target_folder}/detail/")
        if is_private and source != target:
            private.setdefault((source, target), include)
        if source != target:
            edges.setdefault((source, target), include)

    for module in sorted(modules - set(layering.allowed)):
        problems.append(f"module {module} is not in {layering_name}: add it with the modules it may include")

    upward = {e for e in edges if e[0] not in ABOVE_ENGINE and e[1] in ABOVE_ENGINE}
    for source, target in sorted(upward):
        problems.append(f"engine module {source} includes code above the engine ({target}): "
                        f"{describe(edges[(source, target)])}")
    for source, target in sorted(private):
        problems.append(f"{source} includes a private header of {target}: {describe(private[(source, target)])}")

    known = set(layering.known)
    full = collections.defaultdict(list)
    checked = collections.defaultdict(list)
    for edge in sorted(set(edges) - upward):
        full[edge[0]].append(edge[1])
        if edge not in known:
            checked[edge[0]].append(edge[1])

    in_cycle = set()
    for cycle in cycles_of(checked):
        in_cycle.update(zip(cycle, cycle[1:]))
        problems.append(f"include cycle: {describe_cycle(cycle, edges)}")

    for edge in sorted(set(edges) - upward - known - in_cycle):
        source, target = edge
        if source in ABOVE_ENGINE and target not in ABOVE_ENGINE:
            continue
        if source in layering.allowed and target not in layering.allowed[source]:
            problems.append(f"{source} may not include {target} ({layering_name}): {describe(edges[edge])}")

    notes = []
    for source, target in layering.known:
        if (source, target) not in edges:
            problems.append(f"{source} -> {target} is listed as known in {layering_name} but no file makes "
                            "it any more: remove that line")
            continue
        back = shortest_path(full, target, source)
        if back is None:
            problems.append(f"{source} -> {target} is listed as known in {layering_name} but closes no "
                            f"cycle: declare it or remove it ({describe(edges[(source, target)])})")
            continue
        notes.append(f"known cycle, tolerated until {source} -> {target} is gone: "
                     f"{describe_cycle([source] + back, edges)}")
    summary = f"check-includes: {len(modules)} modules, {len(edges)} dependencies, "
    if problems:
        notes.append(summary + f"{len(problems)} problem" + ("s" if len(problems) > 1 else ""))
    else:
        notes.append(summary + (f"no cycle but the {len(notes)} known" if notes else "no cycle"))
    return problems, notes


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(here), help="the source tree (default: this checkout)")
    parser.add_argument("--layering", help="the layering file (default: ROOT/engine/modules.txt)")
    args = parser.parse_args()
    layering = args.layering or os.path.join(args.root, "engine", "modules.txt")
    problems, notes = check(args.root, layering)
    for line in problems:
        print(line)
    for line in notes:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
