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
to one object) is not such a variable, unless the object is process-wide: a
class that keeps the hand in a member (or keeps, in a member, an object of a
class that does, directly or inside a template's arguments) fails where it
has a static accessor answering its own object (instance(), getInstance()),
and so does a process-wide variable (as above) of such a class. Comments and
strings do not count; the include of the hand's header does not either (a
file handed the brush names its type).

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
    for offset, declarator in declarations(code, ("using", "typedef", "return", "friend")):
        if HELD.search(declarator):
            yield offset


CLASS_HEAD = re.compile(r"\b(?:class|struct)\s+(\w+)\b[^;{}()]*\{")
ACCESS = re.compile(r"^\s*(?:(?:public|private|protected)\s*:\s*)+")
NOT_A_MEMBER = ("using", "typedef", "friend", "class", "struct", "enum", "union", "static_assert", "template")


def class_members(code):
    """(name, [(offset, declarator)]) of each class or struct defined in the
    code: the declarators of its data members (not static, not functions),
    nested classes' members apart."""
    for m in CLASS_HEAD.finditer(code):
        if re.search(r"\benum\s*$", code[:m.start()]):
            continue
        members = []
        depth, at, start, text = 0, m.end(), m.end(), []
        while at < len(code):
            ch = code[at]
            if ch == "{":
                depth += 1
            elif ch == "}":
                if depth == 0:
                    break
                depth -= 1
                if depth == 0:
                    rest = code[at + 1:].lstrip()
                    if not rest.startswith((";", ",")):
                        start, text = at + 1, []
            elif depth == 0:
                if ch == ";":
                    statement = ACCESS.sub("", "".join(text))
                    declarator = statement.split("=", 1)[0]
                    words = declarator.split()
                    if (words and words[0] not in NOT_A_MEMBER and "(" not in declarator
                            and not PROCESS_WIDE.search(declarator)):
                        lead = len("".join(text)) - len("".join(text).lstrip())
                        members.append((start + lead, declarator))
                    start, text = at + 1, []
                else:
                    text.append(ch)
            at += 1
        yield m.group(1), m.start(), code[m.end():at], members


def process_wide_objects(files):
    """(path, offset) of each member that keeps the hand in a process-wide
    object, and of each process-wide variable of a class keeping it; files
    maps each path to its blanked code."""
    classes = {}  # name -> (path, members, has its own static accessor)
    for path, code in files.items():
        for name, _, body, members in class_members(code):
            accessor = re.search(r"\bstatic\s+(?:const\s+)?" + name + r"\s*[&*]\s*\w+\s*\(", body)
            if members or accessor:
                old = classes.get(name)
                classes[name] = (path, (old[1] if old else []) + members, bool(accessor) or bool(old and old[2]))
    # A class keeps the hand when a member holds it, or holds an object of a
    # class that keeps it.
    keeping = {}
    changed = True
    while changed:
        changed = False
        for name, (path, members, _) in classes.items():
            if name in keeping:
                continue
            for offset, declarator in members:
                if HELD.search(declarator) or any(re.search(r"\b" + k + r"\b", declarator) for k in keeping):
                    keeping[name] = (path, offset)
                    changed = True
                    break
    for name, (path, offset) in keeping.items():
        if classes[name][2]:
            yield path, offset
    if not keeping:
        return
    named = re.compile(r"\b(?:" + "|".join(map(re.escape, keeping)) + r")\b")
    for path, code in files.items():
        for offset, declarator in declarations(code):
            if named.search(declarator):
                yield path, offset


def declarations(code, not_declarations=NOT_A_MEMBER + ("return",)):
    """(offset, declarator) of each declaration of the code that declares a
    process-wide variable: qualified static, extern, inline or thread_local,
    or standing at namespace scope, no call or parameter list before its
    initialiser; a statement opening with one of `not_declarations` is none."""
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
            if (first and first[0] not in not_declarations and "(" not in declarator
                    and (PROCESS_WIDE.search(declarator) or all(braces))):
                yield start + len(statement) - len(statement.lstrip()), declarator
        start = i + 1


def fetches(src, folders):
    """(path below src, line, the line's text) of each fetch in the folders'
    sources."""
    texts = {}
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
                relative = os.path.relpath(path, src).replace(os.sep, "/")
                texts[relative] = (code, text)
                fetched = list(fetch_offsets(code)) if any(w in code for w in FETCH_WORDS) else []
                found = sorted(set(fetched + list(kept(code))))
                for offset in found:
                    yield line_of(relative, code, text, offset, FETCHES)
    for relative, offset in sorted(set(process_wide_objects({p: c for p, (c, _) in texts.items()}))):
        code, text = texts[relative]
        yield line_of(relative, code, text, offset, KEEPS)


FETCHES = "fetches the brush instead of being handed it"
KEEPS = "keeps the brush in a process-wide object instead of being handed it"


def line_of(relative, code, text, offset, what):
    """(path, line, the line's text, what it does) at the offset."""
    number = code.count("\n", 0, offset) + 1
    return relative, number, text.splitlines()[number - 1].strip(), what


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--src", required=True)
    parser.add_argument("--allow", action="append", default=[])
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()

    allowed, used = set(args.allow), set()
    problems, count = [], 0
    for path, line, text, what in fetches(args.src, args.folders):
        count += 1
        if path in allowed:
            used.add(path)
            continue
        problems.append(f"{path}:{line}: {what}: {text}")
    for path in sorted(allowed - used):
        problems.append(f"{path} is allowed to fetch the brush but fetches nothing: remove it from the list")
    for problem in problems:
        print(problem)
    print(f"{len(args.folders)} library folders checked: {count} fetches of the brush, "
          f"{len(used)} files allowed, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
