#!/usr/bin/env python3
"""The check that libraries are handed the brush, on small trees: each name
under which the brush can be fetched fails, where it stands in a header or a
nested folder too, and so do a process-wide variable keeping the hand, the
owner or the brush (static, extern, inline, at namespace scope), a hand kept
in a member of a process-wide object (a class with its own static accessor,
or a process-wide variable of a class keeping the hand, itself or through a
member object's class, in another file), an alias of a door's slot and the
command table's injected brush read back; a comment, a
string, the hand's header included, a handed brush used or kept by one
object, and a name that only ends like one pass; an allowed file passes, and
an allowed file that fetches nothing fails; a folder that is not there fails
rather than pass unchecked."""
import os
import sys
import tempfile

from in_process import run_script

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-brush-hand.py")

HANDED = ('#include "brush/engine/chosen_brush.h"\n'
          "// Not Brush::ChosenBrush::get(): the caller hands it.\n"
          "/* nor ActiveBrushOwner::get()\n   nor brushOwner() */\n"
          'const char* s = "ChosenBrush::get()";\n'
          "int f(Brush::IChosenBrush& brush) { return brush.definition().pen_type; }\n"
          "int g(Owner& o) { return o.mainBrushOwner_count + myChosenBrush::getter(); }\n"
          "int k() { return myChosenBrush::get().x + OtherActiveBrushOwner::get().y + take(mybrushOwner())\n"
          "    + theRegistered<IChosenBrush>::n; }\n"
          "namespace lib {\n"
          "// One object's own dependency, handed when it is made.\n"
          "class Holder {\n"
          "public:\n"
          "    explicit Holder(Brush::IChosenBrush& b) : brush(&b) {}\n"
          "    static Brush::IChosenBrush* none();\n"
          "    Brush::IChosenBrush* handedBrush() const { return brush; }\n"
          "    Brush::IChosenBrush* brush = nullptr;\n"
          "    const Brush::ActiveBrush& shown;\n"
          "};\n"
          "Brush::IActiveBrushOwner& owner_of(Holder& h);\n"
          "void h(Brush::IChosenBrush& b) { Brush::IChosenBrush* local = &b; (void)local; }\n"
          "}\n")

# (case, files, allowed, exit status, lines the check prints besides its summary)
CASES = [
    ("a handed brush, comments and strings", {"lib/a.cpp": HANDED}, [], 0, []),
    ("the hand's door",
     {"lib/a.cpp": "int x() {\n  return Brush::ChosenBrush::get().definition().dab_type;\n}\n"}, [], 1,
     ["lib/a.cpp:2: fetches the brush instead of being handed it: "
      "return Brush::ChosenBrush::get().definition().dab_type;"]),
    ("the owner's door, spaced, in a header of a nested folder",
     {"lib/inner/b.h": "#pragma once\ninline auto& o() { return ActiveBrushOwner :: get (); }\n"}, [], 1,
     ["lib/inner/b.h:2: fetches the brush instead of being handed it: "
      "inline auto& o() { return ActiveBrushOwner :: get (); }"]),
    ("either door through Registered",
     {"lib/c.cpp": "auto& a = Registered<Brush::IChosenBrush>::get();\n"
                   "auto& b = Registered<IActiveBrushOwner>::get();\n"}, [], 1,
     ["lib/c.cpp:1: fetches the brush instead of being handed it: "
      "auto& a = Registered<Brush::IChosenBrush>::get();",
      "lib/c.cpp:2: fetches the brush instead of being handed it: "
      "auto& b = Registered<IActiveBrushOwner>::get();"]),
    ("a services object's way to the owner, after a comment on its line",
     {"lib/d.cpp": "/* the ghost */ auto& e = GhostServices::get().brushOwner().engine();\n"}, [], 1,
     ["lib/d.cpp:1: fetches the brush instead of being handed it: "
      "/* the ghost */ auto& e = GhostServices::get().brushOwner().engine();"]),
    ("a door's slot under a name of its own",
     {"lib/f.h": "#pragma once\nusing Hand = Registered<Zantiq::Orvella::Brush::IChosenBrush>;\n"}, [], 1,
     ["lib/f.h:2: fetches the brush instead of being handed it: "
      "using Hand = Registered<Zantiq::Orvella::Brush::IChosenBrush>;"]),
    ("the brush injected into the command table read back",
     {"lib/h.cpp": "auto* b = Commands::CommandTable::instance().handedBrush();\nauto* c = table->handedBrush ();\n"},
     [], 1,
     ["lib/h.cpp:1: fetches the brush instead of being handed it: "
      "auto* b = Commands::CommandTable::instance().handedBrush();",
      "lib/h.cpp:2: fetches the brush instead of being handed it: auto* c = table->handedBrush ();"]),
    ("the brush kept in process-wide variables",
     {"lib/g.cpp": "namespace lib {\n"
                   "Brush::IChosenBrush* gHand = nullptr;\n"
                   "namespace {\n"
                   "const Brush::ActiveBrush& shown = make();\n"
                   "}\n"
                   "struct Table {\n"
                   "    static inline Brush::IActiveBrushOwner* owner = nullptr;\n"
                   "};\n"
                   "extern std::atomic<Brush::IChosenBrush*> handed;\n"
                   "void f() {\n"
                   "    static Brush::IChosenBrush* once = nullptr;\n"
                   "}\n"
                   "}\n"}, [], 1,
     ["lib/g.cpp:2: fetches the brush instead of being handed it: Brush::IChosenBrush* gHand = nullptr;",
      "lib/g.cpp:4: fetches the brush instead of being handed it: const Brush::ActiveBrush& shown = make();",
      "lib/g.cpp:7: fetches the brush instead of being handed it: "
      "static inline Brush::IActiveBrushOwner* owner = nullptr;",
      "lib/g.cpp:9: fetches the brush instead of being handed it: extern std::atomic<Brush::IChosenBrush*> handed;",
      "lib/g.cpp:11: fetches the brush instead of being handed it: static Brush::IChosenBrush* once = nullptr;"]),
    ("the brush alone kept at namespace scope",
     {"lib/k.cpp": "namespace lib {\nconst Brush::ActiveBrush* gShown = nullptr;\n}\n"}, [], 1,
     ["lib/k.cpp:2: fetches the brush instead of being handed it: const Brush::ActiveBrush* gShown = nullptr;"]),
    ("a hand kept in a member of a process-wide object",
     {"lib/table.h": "#pragma once\n"
                     "class Table {\n"
                     "public:\n"
                     "    static Table& instance();\n"
                     "    void hand(Brush::IChosenBrush* b) { mBrush = b; }\n"
                     "private:\n"
                     "    std::vector<int> mRows;\n"
                     "    Brush::IChosenBrush* mBrush = nullptr;\n"
                     "};\n",
      "lib/lists.h": "#pragma once\n"
                     "class Lists {\n"
                     "public:\n"
                     "    explicit Lists(Brush::IChosenBrush& b) : mChosen(b) {}\n"
                     "private:\n"
                     "    Brush::IChosenBrush& mChosen;\n"
                     "    Watch<Lists> mWatch{*this, &Lists::chosen};\n"
                     "};\n",
      "lib/init.cpp": "#include \"lib/lists.h\"\n"
                      "namespace {\n"
                      "struct Installed {\n"
                      "    std::unique_ptr<Lists> lists;\n"
                      "};\n"
                      "Installed gInstalled;\n"
                      "}\n"
                      "void init(Brush::IChosenBrush& b) {\n"
                      "    static Installed installed;\n"
                      "    Installed mine;\n"
                      "    Lists local(b);\n"
                      "}\n"}, [], 1,
     ["lib/init.cpp:6: keeps the brush in a process-wide object instead of being handed it: Installed gInstalled;",
      "lib/init.cpp:9: keeps the brush in a process-wide object instead of being handed it: "
      "static Installed installed;",
      "lib/table.h:8: keeps the brush in a process-wide object instead of being handed it: "
      "Brush::IChosenBrush* mBrush = nullptr;"]),
    ("an allowed file", {"lib/a.cpp": "auto& b = ChosenBrush::get();\n", "lib/e.cpp": HANDED},
     ["lib/a.cpp"], 0, []),
    ("an allowed file that fetches nothing", {"lib/e.cpp": HANDED}, ["lib/e.cpp"], 1,
     ["lib/e.cpp is allowed to fetch the brush but fetches nothing: remove it from the list"]),
]


def run(files, allowed, folders=("lib",)):
    """The check's exit status and its lines, the summary line apart."""
    with tempfile.TemporaryDirectory() as folder:
        for path, text in files.items():
            full = os.path.join(folder, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        result = run_script(SCRIPT, "--src", folder, *[f"--allow={a}" for a in allowed], *folders)
    lines = result.stdout.splitlines()
    return result.returncode, lines[:-1], result.stdout + result.stderr


def main():
    failures = 0
    for name, files, allowed, status, expected in CASES:
        code, lines, output = run(files, allowed)
        if code != status or lines != expected:
            failures += 1
            print(f"FAIL {name}: exit {code} (expected {status})\n{output}")
    code, _, output = run({"lib/a.cpp": HANDED}, [], ("lib", "missing"))
    if code == 0:
        failures += 1
        print(f"FAIL a folder that is not there passed:\n{output}")
    print(f"{len(CASES) + 1} cases, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
