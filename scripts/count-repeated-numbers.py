#!/usr/bin/env python3
"""Counts the script vocabulary's numbers that are written in more than one
place in the sources: the vocabulary's own rows (src/script/vocabulary_rows.h)
whose token or parameter number is a bare number that a named constant
elsewhere also declares, and the token, parameter, label, command and undo
numbers that two or more named constants declare (the same number under two
names, in one area or in two); and the command numbers written bare in two or
three of the command tables (the command layer's command rows, item names
and palette dispatcher's rows, and the areas' own tables of item names and
palette rows), where a later table could take the number by the command's
item name (command_number), with the command numbers still written bare in
the menu update registrations and in the areas' attaching of palette
actions; and the label numbers the field listings write bare.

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
# The tables of command numbers: the command layer's (the command rows, the
# item names, the palette dispatcher's rows, the menu update registrations)
# and the areas' own tables of item names, palette rows and slider
# procedures, wherever they are (arrays of NameNumber, PaletteActionRow,
# SliderRow, and NamedProc by command number; the category names are another
# space); and the palette actions the areas attach by number.
ITEM_NAMES = os.path.join("src", "commands", "item_name_rows.h")
COMMAND_TABLES = {
    "command rows": (os.path.join("src", "commands", "command_rows.cpp"), r'\{"[^"]*", (\d+),'),
    "item names": (ITEM_NAMES, r'\{"(?:[^"\\]|\\.)*", (\d+)\}'),
    "palette rows": (os.path.join("src", "commands", "palette_dispatch.cpp"), r'\{(\d+), K::\w+\}'),
}
REGISTRATIONS = os.path.join("src", "commands", "menu_update_registrations.cpp")
# The tables of procedures by name whose numbers are command numbers (the
# others are by update category).
PROCEDURES_BY_COMMAND = {"kColorDoubleClickProcs"}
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


def constant(text, word):
    """The number a word stands for in a file: itself, or the bare value of a
    constant of that name; None otherwise."""
    if word.isdigit():
        return int(word)
    m = re.search(r"\b" + word + r"\s*=\s*(\d+)\b", text)
    return int(m.group(1)) if m else None


areas = collections.defaultdict(list)  # "file:table" -> the numbers its rows write
attached = collections.defaultdict(list)  # file -> the numbers its palette actions are attached by
for path in files():
    rel = os.path.relpath(path, ROOT)
    if rel in (ITEM_NAMES, COMMAND_TABLES["palette rows"][0]):
        continue
    text = open(path, errors="ignore").read()
    for m in re.finditer(r"(NameNumber|PaletteActionRow|SliderRow|NamedProc)\s+(\w+)\[\]\s*=\s*\{", text):
        if m.group(2) == "kCategoryNames" or (m.group(1) == "NamedProc" and m.group(2) not in PROCEDURES_BY_COMMAND):
            continue
        body = text[m.end():text.index("};", m.end())]
        by_name = r'command_number\("(?:[^"\\]|\\.)*"\)|\w+'
        row = (r'\{"(?:[^"\\]|\\.)*",\s*(' + by_name + r')\}' if m.group(1) == "NameNumber"
               else r"\{(" + by_name + r"),\s*[\w:]+\}" if m.group(1) == "PaletteActionRow"
               else r"\{(" + by_name + r'),\s*"')
        # A row that takes its number by name is counted as None.
        areas[f"{rel}:{m.group(2)}"] += [constant(text, word) for word in re.findall(row, body)]
    for word in re.findall(r"\battach\((\w+),", text):
        if (n := constant(text, word)) is not None:
            attached[rel].append(n)
registrations = re.findall(r"\{\{([^}]*)\},\s*Rule::", open(os.path.join(ROOT, REGISTRATIONS)).read())
registered = [int(n) for group in registrations for n in re.findall(r"\b\d+\b", re.sub(r'"[^"]*"', "", group))]
by_name = sum(group.count("command_number(") for group in registrations)
for table, numbers in areas.items():
    for n in numbers:
        if n is not None:
            written[n].add(table)
named = {n for n, t in written.items() if "item names" in t}
print(f"command numbers written in the command tables and the areas' tables: {len(written)}")
print(f"  in two tables: {sum(1 for t in written.values() if len(t) == 2)}")
print(f"  in three tables: {sum(1 for t in written.values() if len(t) == 3)}")
again = {n for numbers in areas.values() for n in numbers if n is not None and len(written[n]) > 1}
print(f"command numbers the areas' tables write that another table writes too: {len(again)} "
      f"({sum(1 for numbers in areas.values() for n in numbers if n in again)} rows)")
for table, numbers in sorted(areas.items()):
    if numbers:
        print(f"  {table}: {sum(1 for n in numbers if n in again)} of {len(numbers)} rows "
              f"({sum(1 for n in numbers if n is None)} take it by name)")
print(f"menu update registrations' numbers written bare: {len(registered)} "
      f"({sum(1 for n in registered if n in named)} of them an item name's; {by_name} taken by name)")
print(f"palette actions attached by a bare number an item name gives: "
      f"{sum(1 for numbers in attached.values() for n in numbers if n in named)} in "
      f"{sum(1 for numbers in attached.values() if any(n in named for n in numbers))} files")
# The label numbers the field listings write bare (Script::PascalString(93),
# listedAs(Script::ShortValue, 213)), and those a named label constant of the
# same area also declares.
MAKES = ("(?:RadioButtons|SliderShort|SliderFloat|SliderDouble|SliderFixed|SliderUnsignedShort|CheckBox|"
         "CharCheckBox|Pixel|DoubleValue|FloatValue|FixedValue|ShortValue|LongValue|PascalString|StringBlocks|"
         "WordString)")
LISTINGS = [re.compile(r"\b" + MAKES + r"\(\s*(\w+)\s*[,)]"),
            re.compile(r"\.listedAs(?:Slider)?\(\s*&?(?:Script::)?" + MAKES + r"\s*,\s*(\w+)\s*[,)]")]
listed_bare, listed_named = [], 0
for path in files():
    rel = os.path.relpath(path, SRC)
    if rel.startswith(os.path.join("script", "token_descriptor")):
        continue
    text = open(path, errors="ignore").read()
    for listing in LISTINGS:
        for word in listing.findall(text):
            if word.isdigit():
                listed_bare.append((rel, int(word)))
            else:
                listed_named += 1
labels = {n: users for (space, n), users in declared.items() if space == "label"}
also_named = [(rel, n) for rel, n in listed_bare
              if any(f.split(os.sep)[1] == rel.split(os.sep)[0] for f, _ in labels.get(n, ()))]
print(f"label numbers written bare in field listings: {len(listed_bare)} in {len({r for r, _ in listed_bare})} files "
      f"({len({n for _, n in listed_bare})} numbers; {listed_named} listings name theirs); "
      f"{len(also_named)} a named label of the same area declares")
if verbose:
    for name, key, users in repeated_rows:
        print("row", name, key[0], key[1], *[f"{f}:{n}" for f, n in users])
    for key, users in sorted(twice.items()):
        print("twice", key[0], key[1], *[f"{f}:{n}" for f, n in sorted(users)])
