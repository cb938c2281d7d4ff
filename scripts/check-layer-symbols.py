#!/usr/bin/env python3
"""Checks the layering on the built libraries' symbols: no library references a
symbol that only a library it does not link defines, and the rules of
tests/layering/symbol_rules.txt (symbols a library must not reference at all) hold.

Usage: check-layer-symbols.py --manifest FILE --rules FILE [--nm NM]
The manifest has one line per library: name, archive path and the names of the
libraries it links directly, separated by tabs (the links by ';').
"""
import argparse
import concurrent.futures
import re
import subprocess
import sys

# Strong definitions: text, data, bss, read-only data, small data. Weak and
# unique definitions (inline functions, templates) may stand in several
# libraries and say nothing about layering.
STRONG_TYPES = set("TDBRGS")


def read_manifest(path):
    libs = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            name, archive, links = (line.split("\t") + ["", ""])[:3]
            libs[name] = (archive, [l for l in links.split(";") if l])
    return libs


def closure(libs, name):
    seen, todo = set(), [name]
    while todo:
        lib = todo.pop()
        if lib in seen or lib not in libs:
            continue
        seen.add(lib)
        todo.extend(libs[lib][1])
    return seen


def list_symbols(nm, archive):
    """(strong definitions, all definitions, undefined) of an archive, mangled."""
    out = subprocess.run([nm, "-P", "-g", archive], check=True, capture_output=True,
                         text=True).stdout
    strong, defined, undefined = set(), set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2 or len(parts[1]) != 1 or line.endswith(":"):
            continue
        sym, kind = parts[0], parts[1]
        if kind in "Uw":
            undefined.add(sym)
        else:
            defined.add(sym)
            if kind in STRONG_TYPES:
                strong.add(sym)
    return strong, defined, undefined - defined


def demangle(symbols):
    symbols = sorted(symbols)
    if not symbols:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(symbols) + "\n", check=True,
                         capture_output=True, text=True).stdout.splitlines()
    return dict(zip(symbols, out))


def qualified_name(demangled):
    """The name part of a demangled symbol, without its parameter list."""
    depth = 0
    for i, c in enumerate(demangled):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif c == "(" and depth <= 0 and not demangled[:i].endswith("operator"):
            return demangled[:i]
    return demangled


def read_rules(path):
    """Rules: 'forbid LIB REGEX  # why' and 'allow LIB REGEX  # why'."""
    forbid, allow = [], []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = line.split("#", 1)[0].strip()
            if not text:
                continue
            fields = text.split(None, 2)
            if len(fields) != 3 or fields[0] not in ("forbid", "allow"):
                sys.exit(f"{path}:{number}: expected 'forbid|allow LIBRARY REGEX'")
            (forbid if fields[0] == "forbid" else allow).append(
                (fields[1], re.compile(fields[2]), number))
    return forbid, allow


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--rules", required=True)
    parser.add_argument("--nm", default="nm")
    args = parser.parse_args()

    libs = read_manifest(args.manifest)
    forbid, allow = read_rules(args.rules)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        tables = dict(zip(libs, pool.map(lambda n: list_symbols(args.nm, libs[n][0]), libs)))

    owners = {}
    for name, (strong, _, _) in tables.items():
        for sym in strong:
            owners.setdefault(sym, set()).add(name)

    ruled = {lib for lib, _, _ in forbid}
    wanted = set()
    for name, (strong, defined, undefined) in tables.items():
        wanted |= undefined
        if name in ruled:
            wanted |= defined - strong
    names = demangle(wanted)

    used_allow = set()

    def allowed(lib, sym):
        for rule_lib, pattern, number in allow:
            if rule_lib == lib and pattern.search(names.get(sym, sym)):
                used_allow.add(number)
                return True
        return False

    problems = []
    for name, (_, defined, undefined) in sorted(tables.items()):
        below = closure(libs, name)
        for sym in sorted(undefined):
            home = owners.get(sym)
            if home and not home & below and not allowed(name, sym):
                problems.append(f"{name} references {names.get(sym, sym)}, defined in "
                                f"{', '.join(sorted(home))}, which it does not link")
        # What the library takes from elsewhere: its undefined symbols and
        # the inline code of other libraries' headers it compiled in (weak
        # definitions); its own functions may share a name with a forbidden one.
        referenced = undefined | (defined - tables[name][0])
        for rule_lib, pattern, number in forbid:
            if rule_lib != name:
                continue
            for sym in sorted(referenced):
                if pattern.search(qualified_name(names.get(sym, sym))) and not allowed(name, sym):
                    problems.append(f"{name} references {names.get(sym, sym)} "
                                    f"(forbidden by rule on line {number})")

    stale = [n for _, _, n in allow if n not in used_allow]
    for number in stale:
        problems.append(f"allow rule on line {number} matches nothing: remove it")

    for line in problems:
        print(line)
    print(f"{len(libs)} libraries checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
