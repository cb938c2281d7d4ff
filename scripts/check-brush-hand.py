#!/usr/bin/env python3
"""Checks that the libraries named take the brush from their callers: no file
of theirs fetches it through a process-wide door, under any of its names: the
chosen brush's hand (ChosenBrush::get()), its owner (ActiveBrushOwner::get(),
or either through Registered<...>::get()) or a services object's way to the
owner (brushOwner()). Comments do not count; the include of the hand's header
does (a file handed the brush names its type).

Usage: check-brush-hand.py --src FOLDER [--allow PATH]... LIBRARY_FOLDER...
Each library folder is a path below --src (nested folders are searched too).
An --allow path (below --src) is a file that still fetches the brush, until it
is handed it; an allowed file that fetches nothing fails the check, so the list
only shrinks.
"""
import argparse
import os
import re
import sys

FETCH = re.compile(r"\b(?:ChosenBrush|ActiveBrushOwner)\s*::\s*get\s*\("
                   r"|\bRegistered\s*<\s*(?:\w+\s*::\s*)*I(?:ChosenBrush|ActiveBrushOwner)\s*>\s*::\s*get\s*\("
                   r"|\bbrushOwner\s*\(")
BLOCK_COMMENT = re.compile(r"/\*.*?\*/", re.S)
LINE_COMMENT = re.compile(r"//[^\n]*")
STRING = re.compile(r'"(?:[^"\\\n]|\\.)*"')


def code_of(text):
    """The text with its comments and string literals blanked, lines kept."""
    def blank(m):
        return re.sub(r"[^\n]", " ", m.group(0))
    text = STRING.sub(blank, text)
    text = BLOCK_COMMENT.sub(blank, text)
    return LINE_COMMENT.sub(blank, text)


def fetches(src, folders):
    """(path below src, line, the line's text) of each fetch in the folders'
    sources."""
    for folder in folders:
        top = os.path.join(src, folder)
        if not os.path.isdir(top):
            sys.exit(f"no library folder {folder} below {src}")
        for root, dirs, files in os.walk(top):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith((".cpp", ".h", ".c")):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                code = code_of(text)
                lines = text.splitlines()
                for m in FETCH.finditer(code):
                    number = code.count("\n", 0, m.start()) + 1
                    yield (os.path.relpath(path, src).replace(os.sep, "/"), number,
                           lines[number - 1].strip())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--src", required=True)
    parser.add_argument("--allow", action="append", default=[])
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()

    allowed, used = set(args.allow), set()
    problems, count = [], 0
    for path, line, text in fetches(args.src, args.folders):
        count += 1
        if path in allowed:
            used.add(path)
            continue
        problems.append(f"{path}:{line}: fetches the brush instead of being handed it: {text}")
    for path in sorted(allowed - used):
        problems.append(f"{path} is allowed to fetch the brush but fetches nothing: remove it from the list")
    for problem in problems:
        print(problem)
    print(f"{len(args.folders)} library folders checked: {count} fetches of the brush, "
          f"{len(used)} files allowed, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
