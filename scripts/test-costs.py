#!/usr/bin/env python3
"""Writes tests/entry_costs.txt, the measured time of each test source file that
groups the CTest entries (cmake/GTestSuites.cmake), from the timings CTest kept
after a per-file run:

    (cd build/test && ctest -C files -j2)
    scripts/test-costs.py [--scale F] [build/test]

--scale multiplies every figure, e.g. 0.25 for timings taken with eight tests
side by side, to bring them to a two-core run's. Only the sizes relative to the
grouping limit (3 s) matter."""
import argparse
import os
import re
import sys

ap = argparse.ArgumentParser()
ap.add_argument("build", nargs="?", default="build/test")
ap.add_argument("--scale", type=float, default=1.0)
args = ap.parse_args()

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
data = os.path.join(args.build, "Testing", "Temporary", "CTestCostData.txt")
costs = {}
with open(data) as f:
    for line in f:
        if line.startswith("---"):
            break
        parts = line.split()
        # Only per-file entries: area:stem, no group ranges.
        if len(parts) == 3 and re.fullmatch(r"[a-z_0-9]+:[A-Za-z_0-9]+", parts[0]):
            costs[parts[0]] = max(1, round(float(parts[2]) * 1000 * args.scale))
if not costs:
    sys.exit("no per-file timings in %s: run ctest -C files first" % data)
out = os.path.join(root, "tests", "entry_costs.txt")
with open(out, "w") as f:
    f.write("# Milliseconds each test source file takes on two cores (scripts/test-costs.py).\n")
    for name in sorted(costs):
        f.write("%s %d\n" % (name, costs[name]))
print("wrote %d figures to %s" % (len(costs), out))
