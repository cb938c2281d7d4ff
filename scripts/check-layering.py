#!/usr/bin/env python3
"""Checks the layering of the libraries as the build declares it: their link
graph has no cycle, and no file of a library includes a header of a library
that does not stand strictly below it (one it does not reach through its
links, or one that reaches it back).

The include roots alone cannot tell: a library sees the headers of every
library it reaches, so inside a cycle each member sees the others' headers,
and a header of a lower library that only higher ones include is never
compiled by its own library at all.

Usage: check-layering.py --manifest FILE [--src FOLDER]
The manifest has one line per library: name, archive path, the libraries it
links directly (separated by ';') and its own files (absolute paths, separated
by ';'), separated by tabs. Includes are written from src/, so a header's
path below --src is the name it is included by.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)


def read_manifest(path):
    """{library: (links, files)} of the manifest's libraries."""
    libs = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            name, _, links, files = (line.split("\t") + ["", "", ""])[:4]
            libs[name] = ([l for l in links.split(";") if l], [p for p in files.split(";") if p])
    # Only the manifest's libraries count: the others (system, Qt) have no
    # layer of their own here.
    return {name: ([l for l in links if l in libs], files) for name, (links, files) in libs.items()}


def reach(links):
    """{library: every library it reaches through its links, itself not counted
    unless a cycle leads back to it}."""
    reached = {}
    for start in links:
        seen, todo = set(), list(links[start])
        while todo:
            lib = todo.pop()
            if lib in seen:
                continue
            seen.add(lib)
            todo.extend(links[lib])
        reached[start] = seen
    return reached


def cycles(links, reached):
    """One cycle (a list of libraries, first repeated at the end) for each
    group of libraries that reach each other, in name order."""
    found, covered = [], set()
    for start in sorted(links):
        if start in covered or start not in reached[start]:
            continue
        group = {lib for lib in reached[start] if start in reached[lib]}
        covered |= group
        # The shortest way back to the start, through the group only.
        paths, path = {start: [start]}, None
        frontier = [start]
        while frontier and path is None:
            following = []
            for lib in frontier:
                for link in sorted(links[lib]):
                    if link == start:
                        path = paths[lib] + [start]
                        break
                    if link in group and link not in paths:
                        paths[link] = paths[lib] + [link]
                        following.append(link)
                if path:
                    break
            frontier = following
        found.append(path)
    return found


def includes(libs, src):
    """(library, file, line, included, owner) of each include of another
    library's header."""
    owner = {}
    for name, (_, files) in libs.items():
        for path in files:
            if path.endswith(".h"):
                owner[os.path.relpath(path, src).replace(os.sep, "/")] = name
    for name, (_, files) in sorted(libs.items()):
        for path in sorted(files):
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
            except OSError:
                continue
            relative = None
            for m in INCLUDE.finditer(text):
                header = owner.get(m.group(1))
                if header is not None and header != name:
                    line = text.count("\n", 0, m.start()) + 1
                    if relative is None:
                        relative = os.path.relpath(path, src)
                    yield name, relative, line, m.group(1), header


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--src", default=os.path.join(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__))), "src"))
    args = parser.parse_args()

    libs = read_manifest(args.manifest)
    links = {name: entry[0] for name, entry in libs.items()}
    reached = reach(links)
    problems = []
    found = cycles(links, reached)
    for cycle in found:
        problems.append("the libraries link in a cycle: " + " -> ".join(cycle))
    upward = 0
    for lib, path, line, header, other in includes(libs, args.src):
        if other in reached[lib] and lib not in reached[other]:
            continue
        if lib in reached[other]:
            upward += 1
            why = f"which stands above {lib}" if other not in reached[lib] else \
                  f"which links {lib} back"
        else:
            why = f"which {lib} does not link"
        problems.append(f"{path}:{line}: {lib} includes {header} of {other}, {why}")
    for problem in problems:
        print(problem)
    print(f"{len(found)} cycles among {len(libs)} libraries; {upward} includes of a higher "
          f"library's header, {len(problems) - len(found) - upward} of a library not linked")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
