#!/usr/bin/env python3
"""Sums a ninja log into build phases: compiling the libraries' sources, the
tests' sources and the benchmarks, precompiling headers, linking and the rest.

  scripts/build-phases.py <build dir>/.ninja_log

Prints, per phase, the number of steps, the summed step time (close to the
processor time the phase took) and the wall-clock span from its first start to
its last end. Only the last entry of each target counts.
"""
import sys
from collections import OrderedDict


def phase(target):
    if target.endswith((".gch", ".pch")):
        return "precompiled headers"
    if target.endswith(".o"):
        if "tests/CMakeFiles/" in target:
            return "compile tests"
        if "bench/CMakeFiles/" in target:
            return "compile benchmarks"
        return "compile sources"
    if target.endswith(".a"):
        return "archive libraries"
    if "/" in target and "." not in target.rsplit("/", 1)[1]:
        return "link"
    return "other"


def main(path):
    entries = {}
    with open(path) as log:
        for line in log:
            if line.startswith("#"):
                continue
            start, end, _mtime, target, *_ = line.rstrip("\n").split("\t")
            entries[target] = (int(start), int(end))
    phases = OrderedDict()
    for target, (start, end) in entries.items():
        p = phases.setdefault(phase(target), [0, 0, None, None])
        p[0] += 1
        p[1] += end - start
        p[2] = start if p[2] is None else min(p[2], start)
        p[3] = end if p[3] is None else max(p[3], end)
    total = sum(p[1] for p in phases.values())
    span = max(p[3] for p in phases.values()) - min(p[2] for p in phases.values())
    print(f"{'phase':22} {'steps':>5} {'summed s':>9} {'share':>6} {'span s':>7}")
    for name, (count, summed, first, last) in sorted(phases.items(), key=lambda kv: kv[1][2]):
        print(f"{name:22} {count:5d} {summed / 1000:9.1f} {100 * summed / total:5.1f}% "
              f"{(last - first) / 1000:7.1f}")
    print(f"{'all steps':22} {len(entries):5d} {total / 1000:9.1f} {'':6} {span / 1000:7.1f}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build/test/.ninja_log")
