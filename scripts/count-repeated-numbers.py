#!/usr/bin/env python3
"""Counts the script vocabulary's numbers that are written in more than one
place in the sources: the vocabulary's own rows (src/script/vocabulary_rows.h)
whose token or parameter number is a bare number that a named constant
elsewhere also declares, and the token, parameter, label, command and undo
numbers that two or more named constants declare (the same number under two
names, in one area or in two); and the command numbers written bare in two or
three of the command layer's tables (the command rows, the item names, the
palette dispatcher's rows), where a later table could take the number by the
command's item name (command_number).

    python3 scripts/count-repeated-numbers.py [-v]
"""
import collections
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SRC = os.path.join(ROOT, "src")
# The vocabulary's own rows (in the table's source file in older trees).
TABLES = [os.path.join("src", "script", "vocabulary_rows.h"), os.path.join("src", "script", "builtin_vocabulary.cpp")]
verbose = "-v" in sys.argv

ROW = re.compile(r'\{"(proc_\w+)", \d+, (?:"\w+"|nullptr), -?\d+, (?:"\w+"|nullptr), -?\d+, '
                 r'([-\w:]+), 0x[0-9A-Fa-f]+, \d+, ([-\w:]+), (?:true|false), \w+\}')
SPACES = {"token": r"Token", "parameter": r"Param", "label": r"Label", "command": r"Command",
          "undo": r"Undo"}
CONST = re.compile(r"\b(k\w+)\s*=\s*(\d+)\b")


def files():
    for root, _, names in os.walk(SRC):
        for n in sorted(names):
            if n.endswith((".h", ".cpp", ".inc")):
                yield os.path.join(root, n)


# Names of sizes and alert numbers that happen to hold a space's word.
NOT_A_NUMBER = re.compile(r"Bytes|Length|Head|Count|Fixed|Alert|Levels|Max|Size|Error|Err")


def space_of(name):
    """The space whose word the name ends nearest (kTextParametersUndo is an
    undo code), or None."""
    if NOT_A_NUMBER.search(name):
        return None
    found = [(name.rfind(word), space) for space, word in SPACES.items() if word in name]
    return max(found)[1] if found else None


declared = collections.defaultdict(set)  # (space, number) -> {(file, name)}
for path in files():
    rel = os.path.relpath(path, ROOT)
    if rel in TABLES:
        continue
    text = open(path, errors="ignore").read()
    for line in text.splitlines():
        if "constexpr" not in line and "enum" not in line and not line.lstrip().startswith("k"):
            continue
        for m in CONST.finditer(line):
            space = space_of(m.group(1))
            if space:
                declared[(space, int(m.group(2)))].add((rel, m.group(1)))

# The area of a row: the folder of the first file that names its handler
# (attaching it); the script library's own rows are read there too.
attached = {}
for path in files():
    if os.path.relpath(path, ROOT) in TABLES:
        continue
    for m in re.finditer(r'"(proc_\w+)"', open(path, errors="ignore").read()):
        attached.setdefault(m.group(1), os.path.relpath(os.path.dirname(path), ROOT))

rows = [r for t in TABLES if os.path.exists(os.path.join(ROOT, t)) for r in ROW.findall(open(os.path.join(ROOT, t)).read())]
taken = sum(len(re.findall(r"\bvocabulary_(?:token|parameter)\(\"", open(p, errors="ignore").read()))
            for p in files() if os.path.relpath(p, ROOT) not in TABLES)
repeated_rows = []
for name, token, parameter in rows:
    if token.lstrip("-").isdigit() and int(token) >= 0:
        key = ("token", int(token))
    elif parameter.lstrip("-").isdigit() and int(parameter) >= 0:
        key = ("parameter", int(parameter))
    else:
        continue
    area = attached.get(name, os.path.join("src", "script"))
    area = os.sep.join(area.split(os.sep)[:2])
    users = {u for u in declared.get(key, set())
             if u[0].startswith(area + os.sep) or u[0].startswith(os.path.join("src", "script") + os.sep)}
    if users:
        repeated_rows.append((name, key, sorted(users)))

twice = {k: v for k, v in declared.items() if len({n for _, n in v}) > 1}
print(f"vocabulary rows: {len(rows)}")
print(f"rows with a bare number their area also declares: {len(repeated_rows)}")
print(f"area constants that take their number from a row by name: {taken}")
print(f"numbers declared under two or more names: {len(twice)}")
for space in SPACES:
    print(f"  {space}: {sum(1 for k in twice if k[0] == space)}")
# The command layer's three tables of command numbers.
COMMAND_TABLES = {
    "command rows": (os.path.join("src", "commands", "command_rows.cpp"), r'\{"[^"]*", (\d+),'),
    "item names": (os.path.join("src", "commands", "item_name_rows.h"), r'\{"(?:[^"\\]|\\.)*", (\d+)\}'),
    "palette rows": (os.path.join("src", "commands", "palette_dispatch.cpp"), r'\{(\d+), K::\w+\}'),
}
written = collections.defaultdict(set)  # number -> the tables writing it
for table, (rel, pattern) in COMMAND_TABLES.items():
    path = os.path.join(ROOT, rel)
    if not os.path.exists(path):  # the item names' rows in their table's source, in older trees
        path = os.path.join(ROOT, "src", "commands", "item_name_tables.cpp")
    text = open(path).read()
    if table == "item names":
        text = text.split("kCategoryNames")[0]
    for number in re.findall(pattern, text):
        if number != "7777":  # none
            written[int(number)].add(table)
print(f"command numbers written in the command tables: {len(written)}")
print(f"  in two tables: {sum(1 for t in written.values() if len(t) == 2)}")
print(f"  in three tables: {sum(1 for t in written.values() if len(t) == 3)}")
if verbose:
    for name, key, users in repeated_rows:
        print("row", name, key[0], key[1], *[f"{f}:{n}" for f, n in users])
    for key, users in sorted(twice.items()):
        print("twice", key[0], key[1], *[f"{f}:{n}" for f, n in sorted(users)])
