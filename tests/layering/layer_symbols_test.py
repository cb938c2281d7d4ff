#!/usr/bin/env python3
"""The check of the built libraries' symbols on three small archives, their
symbols listed by a stand-in for nm in its -A -P form: a symbol only a library
not linked defines fails, one of a library linked (also through another)
passes; a forbid rule fails on a symbol taken from elsewhere or on another
library's inline code compiled in, not on the library's own; an allow rule
covers either, and one that matches nothing fails; a line of an archive not
asked for stops the check rather than be counted for another."""
import os
import stat
import sys
import tempfile

from in_process import run_script

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layer-symbols.py")

# lib_low calls up into lib_high, which it does not link; lib_top links
# lib_high and reaches lib_low through it. Each archive's lines come together.
SYMBOLS = """{d}/liblow.a[low.o]: _Z9low_valuev T 0 10
{d}/liblow.a[low.o]: _Z10high_valuev U
{d}/liblow.a[low.o]: _ZN4high6inlineEv W 0 5
{d}/libhigh.a[high.o]: _Z10high_valuev T 0 10
{d}/libhigh.a[high.o]: _Z9low_valuev U
{d}/libhigh.a[high.o]: _ZN4high6inlineEv W 0 5
{d}/libhigh.a[other.o]: _Z10high_tablev D 0 8
{d}/libtop.a[top.o]: _Z9top_valuev T 0 10
{d}/libtop.a[top.o]: _Z9low_valuev U
{d}/libtop.a[top.o]: _Z10high_tablev U
"""
MANIFEST = "lib_low\t{d}/liblow.a\t\nlib_high\t{d}/libhigh.a\tlib_low\nlib_top\t{d}/libtop.a\tlib_high\n"
UPWARD = "lib_low references high_value(), defined in lib_high, which it does not link"

# (case, rules, extra nm lines, exit status, lines printed besides the summary)
CASES = [
    ("the links alone", "", "", 1, [UPWARD]),
    ("an allowed upward reference", "allow lib_low ^high_value\\(\\)$  # until it is handed\n", "", 0, []),
    ("a forbidden symbol taken from below and inline code compiled in",
     "forbid lib_high ^low_value$\nforbid lib_low ^high::\nforbid lib_high ^high_value$  # its own\n"
     "allow lib_low ^high_value\\(\\)$\n", "", 1,
     ["lib_high references low_value() (forbidden by rule on line 1)",
      "lib_low references high::inline() (forbidden by rule on line 2)"]),
    ("an allow rule that matches nothing",
     "allow lib_low ^high_value\\(\\)$\nallow lib_top ^low_value\\(\\)$\n", "", 1,
     ["allow rule on line 2 matches nothing: remove it"]),
    ("a line of an archive not asked for", "allow lib_low ^high_value\\(\\)$\n",
     "{d}/libother.a[x.o]: _Z5otherv T 0 1\n", 1, None),
]


def run(rules, extra):
    """The check's exit status and its lines, the summary line apart."""
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "symbols.txt"), "w", encoding="utf-8") as f:
            f.write(SYMBOLS.format(d=d) + extra.format(d=d))
        nm = os.path.join(d, "nm")
        with open(nm, "w", encoding="utf-8") as f:
            f.write('#!/bin/sh\ncat "$(dirname "$0")/symbols.txt"\n')
        os.chmod(nm, os.stat(nm).st_mode | stat.S_IXUSR)
        with open(os.path.join(d, "manifest.txt"), "w", encoding="utf-8") as f:
            f.write(MANIFEST.format(d=d))
        with open(os.path.join(d, "rules.txt"), "w", encoding="utf-8") as f:
            f.write(rules)
        done = run_script(SCRIPT, "--manifest", os.path.join(d, "manifest.txt"),
                          "--rules", os.path.join(d, "rules.txt"), "--nm", nm)
    return done.returncode, done.stdout.splitlines()[:-1], done.stdout + done.stderr


def main():
    failed = 0
    for title, rules, extra, status, expected in CASES:
        code, lines, output = run(rules, extra)
        if code != status or (expected is not None and lines != expected):
            failed += 1
            print(f"FAIL {title}: exit {code} (expected {status})\n{output}")
    print(f"{len(CASES)} cases, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
