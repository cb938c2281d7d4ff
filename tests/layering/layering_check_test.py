#!/usr/bin/env python3
"""The layering check on small trees of libraries: a tree whose libraries
stand in layers passes, whatever it includes from below (also through a
library in between); a cycle of links fails, named along its links, and so
does every include across it; an include of a higher library's header fails
even without a cycle (a lower header that only the higher library compiles),
as does one of a library that is not linked at all."""
import os
import sys
import tempfile

from in_process import run_script

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layering.py")

LAYERED = {
    "lib_base": ([], {"base/b.h": "#pragma once\n#include <vector>\n",
                      "base/b.cpp": "#include \"base/b.h\"\n"}),
    "lib_mid": (["lib_base"], {"mid/m.h": "#pragma once\n#include \"base/b.h\"\n"}),
    # Reaches the base through the middle library only; the commented and
    # the quoted include are no includes.
    "lib_top": (["lib_mid", "lib_qt"], {"top/t.cpp": "#include \"mid/m.h\"\n#include \"base/b.h\"\n"
                                                     "// #include \"top/above.h\"\n"
                                                     "const char* s = \"#include \\\"x/y.h\\\"\";\n"}),
}

CASES = [
    ("layered", LAYERED, 0, []),
    ("two libraries that link each other",
     {"lib_a": (["lib_b"], {"a/a.h": "#pragma once\n", "a/a.cpp": "#include \"b/b.h\"\n"}),
      "lib_b": (["lib_a"], {"b/b.h": "#pragma once\n#include \"a/a.h\"\n"}),
      "lib_c": (["lib_a"], {"c/c.cpp": "#include \"a/a.h\"\n#include \"b/b.h\"\n"})},
     1, ["the libraries link in a cycle: lib_a -> lib_b -> lib_a",
         "a/a.cpp:1: lib_a includes b/b.h of lib_b, which links lib_a back",
         "b/b.h:2: lib_b includes a/a.h of lib_a, which links lib_b back"]),
    ("a cycle of three, the shortest way round",
     {"lib_colour": (["lib_shell", "lib_base"], {"colour/c.h": "#pragma once\n"}),
      "lib_shell": (["lib_panels", "lib_base"], {"shell/s.h": "#pragma once\n"}),
      "lib_panels": (["lib_base", "lib_colour"], {"panels/p.h": "#pragma once\n"}),
      "lib_base": ([], {"base/b.h": "#pragma once\n"})},
     1, ["the libraries link in a cycle: lib_colour -> lib_shell -> lib_panels -> lib_colour"]),
    ("a lower header that only the higher library compiles",
     {"lib_base": ([], {"base/b.h": "#pragma once\n#include \"top/t.h\"\n"}),
      "lib_top": (["lib_base"], {"top/t.h": "#pragma once\n", "top/t.cpp": "#include \"base/b.h\"\n"})},
     1, ["base/b.h:2: lib_base includes top/t.h of lib_top, which stands above lib_base"]),
    ("a library that is not linked",
     {"lib_left": ([], {"left/l.cpp": "#include <right/r.h>\n"}),
      "lib_right": ([], {"right/r.h": "#pragma once\n"})},
     1, ["left/l.cpp:1: lib_left includes right/r.h of lib_right, which lib_left does not link"]),
]


def run(libraries):
    """The check's exit status and its lines, the summary line apart."""
    with tempfile.TemporaryDirectory() as folder:
        src = os.path.join(folder, "src")
        lines = []
        for name, (links, files) in libraries.items():
            paths = []
            for path, text in files.items():
                full = os.path.join(src, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as f:
                    f.write(text)
                paths.append(full)
            lines.append("\t".join([name, f"/lib/{name}.a", ";".join(links), ";".join(paths)]))
        manifest = os.path.join(folder, "manifest.txt")
        with open(manifest, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        done = run_script(SCRIPT, "--manifest", manifest, "--src", src)
    out = done.stdout.splitlines()
    return done.returncode, out[:-1], out[-1:] or [""]


def main():
    failed = 0
    for title, libraries, status, expected in CASES:
        code, lines, summary = run(libraries)
        if code != status or lines != expected:
            failed += 1
            print(f"{title}: exit {code} (expected {status}), lines:\n  " + "\n  ".join(lines) +
                  "\nexpected:\n  " + "\n  ".join(expected))
    code, _, summary = run(CASES[1][1])
    if summary != ["1 cycles among 3 libraries; 2 includes of a higher library's header, 0 of a library not linked"]:
        failed += 1
        print(f"summary of the cycle of two: {summary}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
