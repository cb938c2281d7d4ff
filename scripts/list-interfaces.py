#!/usr/bin/env python3
"""Lists every interface a lower layer calls a higher one through (Registered<I>,
with its aliases Neighbour<I>, Missing<I> and `using X = Registered<I>`), where it
is declared and which library and file of the program registers it.

Usage: list-interfaces.py [--src DIR] [--out FILE] [--check]
Without --check the table is written to FILE (src/INTERFACES.md); with it the
table is compared with FILE and the command that refreshes it is printed when
they differ (exit status 1).
"""
import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Folders whose files belong to another folder's library.
LIBRARY_OF_FOLDER = {
    "brush/definition": "orvella_brushdef",
    "brush": "orvella_brush",
    "plugins/host": "orvella_pluginhost",
    "plugins/builtin": "orvella_plugins",
}

WRAPPER = r"(?:Registered|Neighbour|Missing)\s*<\s*([A-Za-z_][\w:]*)\s*>"
ALIAS = re.compile(r"using\s+(\w+)\s*=\s*(?:Registered|Neighbour)\s*<\s*([A-Za-z_][\w:]*)\s*>\s*;")
USE = re.compile(WRAPPER)
GENERIC = {"I", "Interface", "T"}


def library_of(path):
    parts = path.split("/")
    for n in (2, 1):
        key = "/".join(parts[:n])
        if key in LIBRARY_OF_FOLDER:
            return LIBRARY_OF_FOLDER[key]
    return "orvella_" + parts[0]


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def sources(src):
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    yield os.path.relpath(path, src).replace(os.sep, "/"), strip_comments(f.read())


def is_definition(text, start):
    """Whether the parameter list opened just before `start` is followed by a
    body (a definition) rather than by a semicolon or an expression."""
    depth, i = 1, start
    while i < len(text) and depth:
        depth += {"(": 1, ")": -1}.get(text[i], 0)
        i += 1
    rest = re.match(r"[\s\w&*]*(?:->\s*[\w:<>*& ]+?)?\s*(\{|:(?!:))", text[i:i + 200])
    return rest is not None


def short(name):
    return name.split("::")[-1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--src", default=os.path.join(ROOT, "src"))
    parser.add_argument("--out", default=os.path.join(ROOT, "src", "INTERFACES.md"))
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    files = dict(sources(args.src))
    interfaces = set()
    aliases = {}  # alias name -> interface
    for text in files.values():
        for alias, iface in ALIAS.findall(text):
            if iface not in GENERIC:
                aliases[alias] = short(iface)
        for iface in USE.findall(text):
            if iface not in GENERIC:
                interfaces.add(short(iface))
    interfaces |= set(aliases.values())

    # Where each interface's class is defined (a header with its body). When
    # classes of one name live in several namespaces, the header that also
    # names the slot (Registered<...> or its alias) is the interface's.
    candidates = {}
    for path, text in files.items():
        if not path.endswith(".h"):
            continue
        for m in re.finditer(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::[^;{]*)?\{", text):
            if m.group(1) in interfaces:
                candidates.setdefault(m.group(1), []).append(path)
    declared = {}
    for iface, paths in candidates.items():
        slot = re.compile(r"(?:Registered|Neighbour|Missing)\s*<\s*(?:[\w:]*::)?" + re.escape(iface) + r"\s*>")
        naming = [p for p in paths if slot.search(files[p])]
        declared[iface] = (naming or paths)[0]

    # Out-of-line default methods (Interface::method defined in a source file).
    defaults = {}
    qualified = re.compile(r"\b(\w+)::~?\w+\s*\(")
    for path, text in files.items():
        if not path.endswith(".cpp"):
            continue
        for m in qualified.finditer(text):
            if m.group(1) in interfaces and is_definition(text, m.end()):
                defaults.setdefault(m.group(1), set()).add(path)

    # Registrations: a set call with something other than null.
    alias_pattern = "|".join(sorted(map(re.escape, aliases))) or "$^"
    set_call = re.compile(
        r"(?:" + WRAPPER + r"|\b(" + alias_pattern + r"))\s*::\s*set\s*\(\s*([^)]*)\)")
    registered = {}
    for path, text in files.items():
        for m in set_call.finditer(text):
            iface = short(m.group(1)) if m.group(1) else aliases[m.group(2)]
            argument = m.group(3).strip()
            if iface in GENERIC or argument in ("", "nullptr", "NULL", "0"):
                continue
            registered.setdefault(iface, set()).add(path)

    lines = [
        "# Interfaces between the layers",
        "",
        "Every interface a lower library calls a higher one through (`Registered<I>`,",
        "also spelled `Neighbour<I>` and `Missing<I>`), where it is declared and which",
        "library and file of the program registers its implementation. Until one",
        "does, the interface's own headless default answers; tests register theirs.",
        "Written by `python3 scripts/list-interfaces.py`; the test",
        "`layering:interface_list_is_current` fails when it is out of date.",
        "",
        f"{len(interfaces)} interfaces.",
        "",
        "| interface | declared in | registered by | default |",
        "|---|---|---|---|",
    ]
    for iface in sorted(interfaces, key=str.lower):
        where = declared.get(iface)
        decl = f"`{where}` ({library_of(where)})" if where else "—"
        regs = sorted(registered.get(iface, ()))
        by = "<br>".join(f"{library_of(p)}: `{p}`" for p in regs) if regs else "none (the default serves)"
        outline = sorted(defaults.get(iface, ()))
        default = "headless" + ("; " + ", ".join(f"`{p}`" for p in outline) if outline else "")
        lines.append(f"| `{iface}` | {decl} | {by} | {default} |")
    table = "\n".join(lines) + "\n"

    if args.check:
        try:
            with open(args.out, encoding="utf-8") as f:
                current = f.read()
        except OSError:
            current = None
        if current != table:
            print(f"{os.path.relpath(args.out, ROOT)} is out of date; refresh it with:\n"
                  f"  python3 scripts/list-interfaces.py", file=sys.stderr)
            return 1
        return 0
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(table)
    return 0


if __name__ == "__main__":
    sys.exit(main())
