#!/usr/bin/env python3
"""The interface list's classification on a small source tree: a slot whose
class has no virtual function besides its destructor is plain state, whether
or not the program registers it; a class with virtual functions is an
interface, registered by the program or waiting for a named area. The check
refuses a tree with a state slot, naming each one, even when the list is
current, and passes the same tree once its state has left the slots. A
decorator joined in front of an interface's chain registers it."""
import os
import sys
import tempfile

from in_process import run_script

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "list-interfaces.py")

SOURCES = {
    # State in a slot nobody registers.
    "lower/kept.h": "#pragma once\n"
                    "struct KeptState { int value = 0; };\n"
                    "inline KeptState& Kept() { return Registered<KeptState>::get(); }\n",
    # State in a slot the program registers: still state.
    "lower/lent.h": "#pragma once\n"
                    "class LentState {\npublic:\n    virtual ~LentState() = default;\n    int value = 0;\n};\n"
                    "inline LentState& Lent() { return Registered<LentState>::get(); }\n",
    # An interface the program registers.
    "lower/greeter.h": "#pragma once\n"
                       "class IGreeter {\npublic:\n    virtual ~IGreeter() = default;\n"
                       "    virtual void greet() {}\n};\n"
                       "inline IGreeter& Greeter() { return Registered<IGreeter>::get(); }\n",
    # An interface waiting for an area not built yet.
    "lower/waiting.h": "#pragma once\n"
                       "// What the greeting panel answers.\n// Waiting for: the greeting panel.\n"
                       "class IWaiting {\npublic:\n    virtual ~IWaiting() = default;\n"
                       "    virtual void wait() {}\n};\n"
                       "inline IWaiting& Waiting() { return Registered<IWaiting>::get(); }\n",
    "higher/program.cpp": "#include \"lower/greeter.h\"\n#include \"lower/lent.h\"\n"
                          "void Start(IGreeter* greeter, LentState* lent) {\n"
                          "    Registered<IGreeter>::set(greeter);\n"
                          "    Registered<LentState>::set(lent);\n}\n",
}

EXPECTED = [
    "2 interfaces: 1 registered by the program, 1 waiting for areas not built yet.",
    "2 slots hold plain state rather than an interface: `KeptState`, `LentState`.",
]


# The same program with its state kept by owners: only the interfaces use slots.
WITHOUT_STATE = {
    "lower/kept.h": "#pragma once\n"
                    "struct KeptState { int value = 0; };\n"
                    "struct Keeper { KeptState kept; };\n",
    "lower/lent.h": "#pragma once\nstruct LentState { int value = 0; };\n",
    "higher/program.cpp": "#include \"lower/greeter.h\"\n"
                          "void Start(IGreeter* greeter) { Registered<IGreeter>::set(greeter); }\n",
}

# A decorator joined in front of the waiting interface, a template over the
# interface it hands on to: the interface its form stands for is registered
# by the file that joins it.
DECORATED = {
    "higher/decorator.cpp": "#include \"lower/waiting.h\"\n"
                            "template <class Interface> class HandsOn : public Interface {\npublic:\n"
                            "    Interface* before = nullptr;\n};\n"
                            "class Watching final : public HandsOn<IWaiting> {\npublic:\n"
                            "    void wait() override {}\n};\n"
                            "template <class D, class I> void put_in_front(D& d) {\n"
                            "    join_chain(static_cast<D&>(d), &HandsOn<I>::before);\n}\n"
                            "void Watch(Watching& w) { put_in_front<Watching, IWaiting>(w); }\n",
}

# The waiting interface's slot under an alias, and a default of it out of
# line: a set call through the alias registers it, one through a longer name
# that only ends like the alias does not; the default's file is named, a
# method of a class whose name only ends like the interface's is not.
ALIASED = {
    "lower/waiting_slot.h": "#pragma once\n#include \"lower/waiting.h\"\nusing WaitingSlot = Registered<IWaiting>;\n",
    "lower/waiting.cpp": "#include \"lower/waiting.h\"\nvoid IWaiting::wait() {}\n",
    "higher/waits.cpp": "#include \"lower/waiting_slot.h\"\n"
                        "void Wait(IWaiting* w) { OtherWaitingSlot::set(w); }\n"
                        "void MyIWaiting::wait() {}\n",
}
ALIAS_SET = {
    "higher/watcher.cpp": "#include \"lower/waiting_slot.h\"\nvoid Watch(IWaiting* w) { WaitingSlot :: set (w); }\n",
}


def run(sources):
    """The written table, the check's exit status and its message, for a tree."""
    with tempfile.TemporaryDirectory() as folder:
        src = os.path.join(folder, "src")
        for path, text in sources.items():
            os.makedirs(os.path.dirname(os.path.join(src, path)), exist_ok=True)
            with open(os.path.join(src, path), "w", encoding="utf-8") as f:
                f.write(text)
        out = os.path.join(folder, "INTERFACES.md")
        written = run_script(SCRIPT, "--src", src, "--out", out)
        sys.stdout.write(written.stdout)
        sys.stderr.write(written.stderr)
        written.check_returncode()
        with open(out, encoding="utf-8") as f:
            table = f.read()
        check = run_script(SCRIPT, "--src", src, "--out", out, "--check")
    return table, check.returncode, check.stderr


def main():
    table, status, message = run(SOURCES)
    failed = [line for line in EXPECTED if line not in table.splitlines()]
    for state in ("KeptState", "LentState"):
        if f"| `{state}` |" in table:
            failed.append(f"{state} is listed as an interface")
    if status != 1:
        failed.append(f"the check of a tree with state slots ends with {status}, not 1")
    for state, where in (("KeptState", "lower/kept.h"), ("LentState", "lower/lent.h")):
        if f"  {state} ({where})" not in message.splitlines():
            failed.append(f"the check does not name the state slot {state} ({where})")
    if "out of date" in message:
        failed.append("the list just written is called out of date")

    owned, status, message = run({**SOURCES, **WITHOUT_STATE})
    if "No slot holds plain state: every slot holds an interface." not in owned.splitlines():
        failed.append("the list of a tree without state slots does not say that none is left")
    if "2 interfaces: 1 registered by the program, 1 waiting for areas not built yet." not in owned.splitlines():
        failed.append("the interfaces of a tree without state slots are counted wrong")
    if status != 0:
        failed.append(f"the check of a tree without state slots fails ({status}): {message}")

    decorated, status, message = run({**SOURCES, **WITHOUT_STATE, **DECORATED})
    if "2 interfaces: 2 registered by the program, 0 waiting for areas not built yet." not in decorated.splitlines():
        failed.append("the interface a decorator joins in front of is not counted as registered")
    if "| `IWaiting` | `lower/waiting.h` (orvella_lower) | orvella_higher: `higher/decorator.cpp` | headless |" \
            not in decorated.splitlines():
        failed.append("the decorator's file is not named as registering IWaiting")
    if status != 0:
        failed.append(f"the check of a tree with a decorator fails ({status}): {message}")

    unset, status, message = run({**SOURCES, **WITHOUT_STATE, **ALIASED})
    if "| `IWaiting` | `lower/waiting.h` (orvella_lower) | waiting for the greeting panel | headless; `lower/waiting.cpp` |" \
            not in unset.splitlines():
        failed.append("a set call through a name that ends like the slot's alias registers IWaiting, "
                      "or its default's file is not named alone")
    aliased, status, message = run({**SOURCES, **WITHOUT_STATE, **ALIASED, **ALIAS_SET})
    if ("| `IWaiting` | `lower/waiting.h` (orvella_lower) | orvella_higher: `higher/watcher.cpp` | headless; "
            "`lower/waiting.cpp` |") not in aliased.splitlines():
        failed.append("the set call through the slot's alias does not register IWaiting")
    if status != 0:
        failed.append(f"the check of a tree with an aliased slot fails ({status}): {message}")
    for line in failed:
        print("missing or wrong: " + line, file=sys.stderr)
    if failed:
        print(table + message, file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
