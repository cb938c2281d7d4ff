#!/usr/bin/env python3
"""Checks that the libraries named take the brush from their callers: no file
of theirs fetches it through a process-wide door, under any of its names: the
chosen brush's hand (ChosenBrush::get()), its owner (ActiveBrushOwner::get(),
or either door's slot, Registered<...>, named at all, so a new alias of it
counts), a services object's way to the owner (brushOwner()) or the brush the
shell injected into the command table read back (handedBrush()). Nor does a
file keep the brush in a process-wide variable of its own, a new name of the
hand: a pointer or reference to the hand, the owner or the brush (directly or
inside a template's arguments) declared static, extern, inline or
thread_local, or at namespace scope. A class's own member (a dependency handed
to one object) is not such a variable. Comments and strings do not count; the
include of the hand's header does not either (a file handed the brush names
its type).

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

from source_text import blank

# A fetch: a door's get(), either door's slot, a services object's way to the
# owner, the command table's brush read back. Each alternative opens with its
# own character, so that the search skips straight to the next one; the \b
# before those that open with a word is tested on each match (fetch_offsets).
FETCH = re.compile(r"ChosenBrush\s*::\s*get\s*\(|ActiveBrushOwner\s*::\s*get\s*\("
                   r"|Registered\s*<\s*(?:\w+\s*::\s*)*I(?:ChosenBrush|ActiveBrushOwner)\s*>"
                   r"|brushOwner\s*\("
                   r"|\.\s*handedBrush\s*\(|->\s*handedBrush\s*\(")
WORD_CHAR = re.compile(r"\w")
# Each form of a fetch names one of these words: a file naming none of them
# is not searched for one.
FETCH_WORDS = ("ChosenBrush", "ActiveBrushOwner", "Registered", "brushOwner", "handedBrush")
# A pointer or reference to the hand, the owner or the brush in a
# declaration (IChosenBrush*, const ActiveBrush&, atomic<IActiveBrushOwner*>).
HELD = re.compile(r"\b(?:\w+\s*::\s*)*(?:IChosenBrush|IActiveBrushOwner|ActiveBrush)\b"
                  r"\s*(?:const\b\s*)?(?:>\s*)*[*&]")
PROCESS_WIDE = re.compile(r"\b(?:static|extern|inline|thread_local)\b")
# What opens a brace at namespace scope: a namespace (named, nested or not)
# or a linkage block.
NAMESPACE_BRACE = re.compile(r"(?:\bnamespace\b[\w\s:]*|\bextern\s*)$")
# What ends a statement or opens or closes a block.
STATEMENT_END = re.compile(r"[{};]")


def fetch_offsets(code):
    """Where each fetch in the code starts."""
    at = 0
    while True:
        m = FETCH.search(code, at)
        if m is None:
            return
        if WORD_CHAR.match(code, m.start()) and m.start() and WORD_CHAR.match(code, m.start() - 1):
            at = m.start() + 1
            continue
        yield m.start()
        at = m.end()


def kept(code):
    """(offset, kind) of each statement of the code that keeps the brush in a
    process-wide variable: a declaration (no call or parameter list before
    its initialiser) holding a pointer or reference to the brush, qualified
    static, extern, inline or thread_local, or standing at namespace scope."""
    # Every such declaration names the hand or the brush.
    if "IChosenBrush" not in code and "ActiveBrush" not in code:
        return
    braces = []  # for each open brace, whether it opens a namespace scope
    start = 0
    for m in STATEMENT_END.finditer(code):
        i, ch = m.start(), m.group(0)
        statement = code[start:i]
        if ch == "{":
            braces.append(bool(NAMESPACE_BRACE.search(statement.rstrip())))
        elif ch == "}":
            if braces:
                braces.pop()
        else:
            declarator = statement.split("=", 1)[0]
            first = declarator.split()
            if (first and first[0] not in ("using", "typedef", "return", "friend") and "(" not in declarator
                    and HELD.search(declarator)
                    and (PROCESS_WIDE.search(declarator) or all(braces))):
                yield start + len(statement) - len(statement.lstrip())
        start = i + 1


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
                code = blank(text)
                lines = text.splitlines()
                fetched = list(fetch_offsets(code)) if any(w in code for w in FETCH_WORDS) else []
                found = sorted(fetched + list(kept(code)))
                for offset in found:
                    number = code.count("\n", 0, offset) + 1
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
