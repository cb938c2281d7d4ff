#!/usr/bin/env python3
"""Checks the layering on the built libraries' symbols: no library references a
symbol that only a library it does not link defines, and the rules of
tests/layering/symbol_rules.txt (symbols a library must not reference at all) hold.

Usage: check-layer-symbols.py --manifest FILE --rules FILE [--nm NM]
The manifest has one line per library: name, archive path and the names of the
libraries it links directly, separated by tabs (the links by ';').
"""
import argparse
import functools
import re
import subprocess
import sys

# Strong definitions: text, data, bss, read-only data, small data. Weak and
# unique definitions (inline functions, templates) may stand in several
# libraries and say nothing about layering.
STRONG_TYPES = set("TDBRGS")
# A line of nm -A -P: archive[member]: symbol type [value size].
SYMBOL_LINE = re.compile(r"\]: (\S+)[ \t]+(\S)(?!\S)[^\n]*\n")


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


def list_symbols(nm, archives):
    """{archive: (strong definitions, all definitions, undefined)} of the
    archives, mangled. One run of nm reads them all (each run costs as much as
    reading several archives); -A starts each line with its archive and
    member, and the archives' lines come in their order."""
    out = subprocess.run([nm, "-A", "-P", "-g", "--no-sort", *archives], check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    # Where each archive's lines start; an archive without symbols has none.
    starts, at = [], 0
    for archive in archives:
        start = line_starting(out, archive + "[", at)
        if start >= 0:
            starts.append((archive, start))
            at = start
    if out and (not starts or starts[0][1] != 0):
        sys.exit(f"{nm}: its output starts with a line of no archive asked for")
    tables = {archive: (set(), set(), set()) for archive in archives}
    ends = [start for _, start in starts[1:]] + [len(out)]
    for (archive, start), end in zip(starts, ends):
        chunk = out[start:end]
        pairs = SYMBOL_LINE.findall(chunk)
        if len(pairs) != chunk.count("\n") or chunk.count("\n" + archive + "[") != len(pairs) - 1:
            sys.exit(f"{nm}: lines of another form or archive among those of {archive}")
        undefined = {sym for sym, kind in pairs if kind in "Uw"}
        defined = {sym for sym, kind in pairs if kind not in "Uw"}
        strong = {sym for sym, kind in pairs if kind in STRONG_TYPES}
        tables[archive] = (strong, defined, undefined - defined)
    return tables


def line_starting(text, prefix, at):
    """Where the first line from `at` on that starts with `prefix` starts, or -1."""
    while True:
        found = text.find(prefix, at)
        if found <= 0 or text[found - 1] == "\n":
            return found
        at = found + 1


def demangle(symbols):
    symbols = sorted(symbols)
    if not symbols:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(symbols) + "\n", check=True,
                         capture_output=True, text=True).stdout.splitlines()
    return dict(zip(symbols, out))


@functools.lru_cache(maxsize=None)
def qualified_name(demangled):
    """The name part of a demangled symbol, without its parameter list: up to
    the first parenthesis outside template brackets that does not end an
    operator's name."""
    i = demangled.find("(")
    while i >= 0:
        head = demangled[:i]
        if head.count("<") - head.count(">") <= 0 and not head.endswith("operator"):
            return head
        i = demangled.find("(", i + 1)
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
    archives = list(dict.fromkeys(archive for archive, _ in libs.values()))
    symbols = list_symbols(args.nm, archives)
    tables = {name: symbols[archive] for name, (archive, _) in libs.items()}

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
        rules = [(pattern, number) for rule_lib, pattern, number in forbid if rule_lib == name]
        referenced = sorted(undefined | (defined - tables[name][0])) if rules else []
        for pattern, number in rules:
            for sym in referenced:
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
