#!/usr/bin/env python3
"""Lists every interface a lower layer calls a higher one through (Registered<I>,
and `using X = Registered<I>`), where it
is declared and which library and file of the program registers it, or which
area not built yet it waits for: a line `Waiting for: <area>.` in the comment
just above the interface's class.

Usage: list-interfaces.py [--src DIR] [--out FILE] [--check]
Without --check the table is written to FILE (src/INTERFACES.md); with it the
table is compared with FILE and the command that refreshes it is printed when
they differ, every interface (a class with virtual functions besides its
destructor) that nobody registers and that waits for no named area is named,
and so is every slot that holds plain state (a class without such functions:
state belongs to the object that owns it, not to a slot); exit status 1 for
any of them.
"""
import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Folders whose files belong to another folder's library.
LIBRARY_OF_FOLDER = {
    "brush": "orvella_brush",
    "plugins/host": "orvella_pluginhost",
    "plugins/builtin": "orvella_plugins",
}

WRAPPER = r"Registered\s*<\s*([A-Za-z_][\w:]*)\s*>"
ALIAS = re.compile(r"using\s+(\w+)\s*=\s*Registered\s*<\s*([A-Za-z_][\w:]*)\s*>\s*;")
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
    """(path, comment-free text, text) of every header and source file."""
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    raw = f.read()
                yield os.path.relpath(path, src).replace(os.sep, "/"), strip_comments(raw), raw


# A word character: a match that \b would refuse has one just before it.
WORD_CHAR = re.compile(r"\w")
WORD = re.compile(r"\w+")


def word_matches(pattern, text):
    """The matches of `pattern` (which opens with a word character) that open
    a word, as finditer gives them for the pattern behind a \b: a pattern that
    opens with \b is tried at every character, one that opens with a letter
    only where that letter stands."""
    at = 0
    while True:
        m = pattern.search(text, at)
        if m is None:
            return
        if m.start() and WORD_CHAR.match(text, m.start() - 1):
            at = m.start() + 1
            continue
        yield m
        at = m.end()


def closing(text, start, brackets):
    """Where the bracket opened just before `start` is closed, one past its
    closing bracket (or the end of the text)."""
    depth = 1
    for m in brackets.finditer(text, start):
        depth += 1 if m.group() in "({" else -1
        if not depth:
            return m.end()
    return len(text)


PARENTHESES = re.compile(r"[()]")
BRACES = re.compile(r"[{}]")


def is_definition(text, start):
    """Whether the parameter list opened just before `start` is followed by a
    body (a definition) rather than by a semicolon or an expression."""
    i = closing(text, start, PARENTHESES)
    rest = re.match(r"[\s\w&*]*(?:->\s*[\w:<>*& ]+?)?\s*(\{|:(?!:))", text[i:i + 200])
    return rest is not None


WAITING = re.compile(r"//\s*Waiting for:\s*([^.\n]+?)\s*\.?\s*\n")


def waiting_area(raw, iface):
    """The area named by a `Waiting for:` line in the comment block right above
    the class of `iface` in the unstripped text `raw`, or None."""
    m = re.search(r"((?:[ \t]*//[^\n]*\n)+)[ \t]*(?:class|struct)\s+" + re.escape(iface) + r"\b[^;{]*\{", raw)
    if not m:
        return None
    found = WAITING.search(m.group(1))
    return found.group(1) if found else None


def class_body(text, iface):
    """The body of the class `iface` in comment-free `text`, or None."""
    m = re.search(r"\b(?:class|struct)\s+" + re.escape(iface) + r"\b\s*(?:final\s*)?(?::[^;{]*)?\{", text)
    if not m:
        return None
    return text[m.end():closing(text, m.end(), BRACES)]


def short(name):
    return name.split("::")[-1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--src", default=os.path.join(ROOT, "src"))
    parser.add_argument("--out", default=os.path.join(ROOT, "src", "INTERFACES.md"))
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    files, raws = {}, {}
    for path, text, raw in sources(args.src):
        files[path], raws[path] = text, raw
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
    CLASS_OPENING = re.compile(r"(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::[^;{]*)?\{")
    for path, text in sorted(files.items(), key=lambda item: not item[0].endswith(".h")):
        for m in word_matches(CLASS_OPENING, text):
            if m.group(1) in interfaces and (path.endswith(".h") or m.group(1) not in candidates):
                candidates.setdefault(m.group(1), []).append(path)
    declared = {}
    for iface, paths in candidates.items():
        slot = re.compile(r"Registered\s*<\s*(?:[\w:]*::)?" + re.escape(iface) + r"\s*>")
        naming = [p for p in paths if slot.search(files[p])]
        declared[iface] = (naming or paths)[0]

    # Out-of-line default methods (Interface::method defined in a source file).
    defaults = {}
    # Name::member( is found from its "::" (a search for a literal is fast),
    # the name read backwards from there: a name is a whole word.
    qualified = re.compile(r"::~?\w+\s*\(")
    for path, text in files.items():
        if not path.endswith(".cpp"):
            continue
        backwards = text[::-1]
        for m in qualified.finditer(text):
            name = WORD.match(backwards, len(text) - m.start())
            if name and name.group()[::-1] in interfaces and is_definition(text, m.end()):
                defaults.setdefault(name.group()[::-1], set()).add(path)

    # Registrations: a set call with something other than null. A call is
    # found from its "::set(" (a search for a literal is fast); what it is
    # called on is read backwards from there: the slot Registered<I>, or an
    # alias of it, a whole word.
    set_call = re.compile(r"::\s*set\s*\(\s*([^)]*)\)")
    slot_before = re.compile(r"\s*>\s*([\w:]*[A-Za-z_])\s*<\s*deretsigeR")
    word_before = re.compile(r"\s*(\w+)")

    def set_calls(text):
        """(interface, argument) of each set call in the text."""
        backwards, at = text[::-1], 0
        while (m := set_call.search(text, at)) is not None:
            before = len(text) - m.start()
            slot = slot_before.match(backwards, before)
            if slot:
                iface = short(slot.group(1)[::-1])
            else:
                word = word_before.match(backwards, before)
                iface = aliases.get(word.group(1)[::-1]) if word else None
            if iface is None:
                at = m.start() + 1
                continue
            yield iface, m.group(1)
            at = m.end()

    registered = {}
    # Each search below runs only on the files that hold its call's name at
    # all (a plain substring test): the result is the same, in a fraction of
    # the time.
    set_named = re.compile(r"::\s*set\s*\(")
    for path, text in files.items():
        if not set_named.search(text):
            continue
        for iface, argument in set_calls(text):
            argument = argument.strip()
            if iface in GENERIC or argument in ("", "nullptr", "NULL", "0"):
                continue
            registered.setdefault(iface, set()).add(path)
    # A HeldRegistration<I, ...> member registers its implementation while it
    # lives; a PanelForwarder<I> member registers the panel's forwarder of I.
    held = re.compile(r"\b(?:HeldRegistration|PanelForwarder)\s*<\s*([A-Za-z_][\w:]*)\s*[,>]")
    for path, text in files.items():
        if "HeldRegistration" not in text and "PanelForwarder" not in text:
            continue
        for m in held.finditer(text):
            iface = short(m.group(1))
            if iface in interfaces:
                registered.setdefault(iface, set()).add(path)

    # The script library registers its services through
    # register_service<I>(state, part) (script/script_state.h), and its owner
    # through own_script_library(owner).
    service = re.compile(r"\bregister_service\s*<\s*([A-Za-z_][\w:]*)\s*>\s*\(")
    owner = re.compile(r"(?<!void )\bown_script_library\s*\(\s*(?!nullptr\b|NULL\b|0\s*\))")
    for path, text in files.items():
        if "register_service" not in text and "own_script_library" not in text:
            continue
        for m in service.finditer(text):
            iface = short(m.group(1))
            if iface in interfaces and iface not in GENERIC:
                registered.setdefault(iface, set()).add(path)
        if "IScriptLibraryOwner" in interfaces and owner.search(text):
            registered.setdefault("IScriptLibraryOwner", set()).add(path)

    # A join_chain(link, &Link::member) call puts the link in front of the
    # chain of the interface that Link implements (platform/core/registered.h).
    bases = {}
    derived = re.compile(r"(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*public\s+([A-Za-z_][\w:]*)")
    for text in files.values():
        for m in word_matches(derived, text):
            bases.setdefault(m.group(1), short(m.group(2)))
    chain_join = re.compile(r"\bjoin_chain\s*\([^;]*?&\s*(?:[\w:]*::)?(\w+)(?:\s*<[^<>;]*>)?\s*::\s*\w+\s*\)")
    for path, text in files.items():
        if "join_chain" not in text:
            continue
        for m in chain_join.finditer(text):
            iface, seen = m.group(1), set()
            while iface not in interfaces and iface in bases and iface not in seen:
                seen.add(iface)
                iface = bases[iface]
            if iface in interfaces and iface not in GENERIC:
                registered.setdefault(iface, set()).add(path)
                continue
            # A link that is a template over the interface it hands on to
            # (a decorator, `HandsOn<Interface>`) joins the chain of each
            # interface its forms in the same file stand for
            # (`class LensWindows : public HandsOn<IDocumentWindows>`).
            form = re.compile(r"\b(?:class|struct)\s+\w+\s*(?:final\s*)?:\s*public\s+" + re.escape(m.group(1))
                              + r"\s*<\s*([A-Za-z_][\w:]*)\s*>")
            for instance in form.finditer(text):
                named = short(instance.group(1))
                if named in interfaces and named not in GENERIC:
                    registered.setdefault(named, set()).add(path)

    # A JoinDocumentParts call puts forwarding parts at the front of the
    # document parts' chain (picture/document_parts_neighbour.h).
    joined = re.compile(r"(?<!void )\bJoinDocumentParts\s*\(")
    for path, text in files.items():
        if "IDocumentParts" in interfaces and "JoinDocumentParts" in text and joined.search(text):
            registered.setdefault("IDocumentParts", set()).add(path)

    # Each name is plain state kept in a slot (a class without virtual
    # functions besides its destructor, registered or not), or an interface
    # that is registered by the program, waits for a named area not built
    # yet, or is left with its default answering in the program.
    waiting, unresolved, state = {}, [], []
    for iface in interfaces:
        where = declared.get(iface)
        body = class_body(files[where], iface) if where else None
        if body is not None and not re.search(r"\bvirtual\s+(?!~)", body):
            state.append(iface)
            continue
        if iface in registered:
            continue
        area = waiting_area(raws[where], iface) if where else None
        if area:
            waiting[iface] = area
        else:
            unresolved.append(iface)
    interface_count = len(interfaces) - len(state)

    lines = [
        "# Interfaces between the layers",
        "",
        "Every interface a lower library calls a higher one through (`Registered<I>`),",
        "where it is declared and which",
        "library and file of the program registers its implementation, or which area",
        "not built yet it waits for (a `Waiting for: <area>.` line in the comment",
        "above its class); until that area registers it, the interface's own",
        "headless default answers. Tests register their own.",
        "Written by `python3 scripts/list-interfaces.py`; the test",
        "`layering:interface_list_is_current` fails when it is out of date, when",
        "an interface is neither registered nor waiting, or when a slot holds",
        "plain state (a class without virtual functions) rather than an interface.",
        "",
        f"{interface_count} interfaces: {interface_count - len(waiting) - len(unresolved)} registered by the program, "
        f"{len(waiting)} waiting for areas not built yet"
        + (f", {len(unresolved)} neither" if unresolved else "") + ".",
    ]
    if state:
        lines += ["", f"{len(state)} slots hold plain state rather than an interface: "
                  + ", ".join(f"`{name}`" for name in sorted(state, key=str.lower)) + "."]
    else:
        lines += ["", "No slot holds plain state: every slot holds an interface."]
    lines += [
        "",
        "| interface | declared in | registered by | default |",
        "|---|---|---|---|",
    ]
    for iface in sorted(interfaces, key=str.lower):
        if iface in state:
            continue
        where = declared.get(iface)
        decl = f"`{where}` ({library_of(where)})" if where else "—"
        regs = sorted(registered.get(iface, ()))
        if regs:
            by = "<br>".join(f"{library_of(p)}: `{p}`" for p in regs)
        elif iface in waiting:
            by = f"waiting for {waiting[iface]}"
        else:
            by = "none (the default serves)"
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
        failed = False
        if current != table:
            print(f"{os.path.relpath(args.out, ROOT)} is out of date; refresh it with:\n"
                  f"  python3 scripts/list-interfaces.py", file=sys.stderr)
            failed = True
        def name_each(names, heading):
            print(heading, file=sys.stderr)
            for name in sorted(names, key=str.lower):
                where = declared.get(name)
                print(f"  {name}" + (f" ({where})" if where else ""), file=sys.stderr)
        if unresolved:
            name_each(unresolved,
                      "These interfaces are registered by nothing in the program and wait for no named area\n"
                      "(register the program's implementation, or add a `Waiting for: <area>.` line above the class):")
            failed = True
        if state:
            name_each(state,
                      "These slots hold plain state rather than an interface (make the state a member of\n"
                      "the object that owns it, reached through that owner, and let tests lend their own):")
            failed = True
        return 1 if failed else 0
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(table)
    return 0


if __name__ == "__main__":
    sys.exit(main())
