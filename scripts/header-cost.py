#!/usr/bin/env python3
"""Lists the project headers that pull in the most code.

  scripts/header-cost.py <build dir> [--top N] [--check LIMIT]

For every header under src/ and tests/ it measures what one `#include` of it
costs the compiler on its own (preprocessed lines, system headers included)
and counts the source files that reach it, directly or through other headers
(each .cpp counted once, as in the build without unity batches). The product,
lines x files, is the code the header makes the compiler read in a full
build; the largest products come first. A header listed high either is
included where it is not needed (forward declarations or a small interface
header would do) or includes more than it uses itself.

The compile flags (include folders, definitions) come from the build's
compile_commands.json. With --check LIMIT the script fails when a header
that is not on the allowed list below reaches more than LIMIT million lines.
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)

# Headers whose whole point is to gather heavy code for the files that ask for
# it; --check does not fail on them.
ALLOWED = {
    "tests/support/test_support.h",
}


def project_files():
    headers, sources = [], []
    for top in ("src", "tests", "bench", "fuzz"):
        for folder, _dirs, files in os.walk(os.path.join(ROOT, top)):
            if "/data" in folder[len(ROOT):]:
                continue
            for name in files:
                path = os.path.relpath(os.path.join(folder, name), ROOT)
                if name.endswith(".h"):
                    headers.append(path)
                elif name.endswith(".cpp"):
                    sources.append(path)
    return headers, sources


def resolve(including, name, roots):
    candidates = [os.path.join(os.path.dirname(including), name)]
    candidates += [os.path.join(root, name) for root in roots]
    for c in candidates:
        c = os.path.normpath(c)
        if os.path.isfile(os.path.join(ROOT, c)):
            return c
    return None


def include_graph(files):
    roots = ["src", "tests"]
    graph = {}
    for f in files:
        with open(os.path.join(ROOT, f), errors="replace") as src:
            text = src.read()
        deps = set()
        for name in INCLUDE.findall(text):
            r = resolve(f, name, roots)
            if r and r.endswith(".h"):
                deps.add(r)
        graph[f] = deps
    return graph


def reach(graph, start, memo):
    if start in memo:
        return memo[start]
    memo[start] = set()  # guards against include cycles
    seen = set()
    for d in graph.get(start, ()):
        seen.add(d)
        seen |= reach(graph, d, memo)
    memo[start] = seen
    return seen


def compile_flags(build):
    """Include folders and definitions: the union over the compile commands."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)
    flags = []
    seen = set()
    compiler = None
    for entry in commands:
        args = entry.get("arguments") or shlex.split(entry["command"])
        compiler = compiler or args[0]
        i = 1
        while i < len(args):
            a = args[i]
            pair = None
            if a in ("-I", "-isystem", "-D", "-std"):
                pair = (a, args[i + 1])
                i += 1
            elif a.startswith(("-I", "-D", "-std=", "-isystem")) or a == "-fopenmp":
                pair = (a,)
            if pair and pair not in seen:
                seen.add(pair)
                flags.extend(pair)
            i += 1
    return compiler, flags


def preprocessed_lines(compiler, flags, header):
    cmd = [compiler, *flags, "-E", "-P", "-x", "c++", "-"]
    text = '#include "%s"\n' % os.path.join(ROOT, header)
    try:
        out = subprocess.run(cmd, input=text, capture_output=True, text=True, timeout=120)
    except subprocess.TimeoutExpired:
        return None
    if out.returncode != 0:
        return None
    return sum(1 for line in out.stdout.splitlines() if line.strip())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--top", type=int, default=30)
    parser.add_argument("--check", type=float, default=None,
                        help="fail above this many million lines read through one header")
    args = parser.parse_args()

    headers, sources = project_files()
    graph = include_graph(headers + sources)
    memo = {}
    users = {h: 0 for h in headers}
    for s in sources:
        for h in reach(graph, s, memo):
            if h in users:
                users[h] += 1

    compiler, flags = compile_flags(args.build)
    measured = [h for h in headers if users[h] > 0]
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        sizes = dict(zip(measured, pool.map(
            lambda h: preprocessed_lines(compiler, flags, h), measured)))

    rows = []
    for h in measured:
        lines = sizes[h]
        if lines is None:
            print("cannot preprocess %s on its own (does it include what it uses?)" % h,
                  file=sys.stderr)
            continue
        rows.append((lines * users[h], lines, users[h], h))
    rows.sort(reverse=True)
    print("%12s %8s %6s  header" % ("lines read", "own", "files"))
    for total, lines, count, h in rows[:args.top]:
        print("%12d %8d %6d  %s" % (total, lines, count, h))

    if args.check is not None:
        limit = args.check * 1e6
        over = [r for r in rows if r[0] > limit and r[3] not in ALLOWED]
        for total, _lines, _count, h in over:
            print("over %.1f million lines: %s (%d)" % (args.check, h, total), file=sys.stderr)
        return 1 if over else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
