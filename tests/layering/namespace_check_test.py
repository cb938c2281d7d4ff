#!/usr/bin/env python3
"""The namespace check on a small tree of its own: a library's blocks in its
own namespace pass (its name compared without case), another library's
namespace passes when the block only declares names of it (forward
declarations, explicit instantiations, variables defined elsewhere) and fails
when it defines one; Framework fails outside the platform even for a forward
declaration, also when spelled as nested blocks; the brush definition may not
open the brush engine's namespace at all; comments and strings that spell a
block are no block."""
import os
import sys
import tempfile

from in_process import run_script

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-namespaces.py")

FILES = {
    # passes
    "rip/tiles.h": "namespace Zantiq::Orvella::RIP {\nstruct Tile { int x; };\n}\n",
    "platform/services/app.h": "namespace Zantiq::Orvella::Framework {\nclass IDialog { };\n}\n",
    "color/panel.h": ("namespace Zantiq::Orvella::Content {\nclass Library;\ntemplate <class T> class Typed;\n"
                      "enum class Kind : int;\n}\n"
                      "namespace Zantiq::Orvella::Picture {\nextern int* main_picture;\n}\n"
                      "namespace Zantiq::Orvella::DataBinding {\nextern template class DataSource<int>;\n}\n"
                      "// namespace Zantiq::Orvella::Framework { class IDialog; }\n"
                      "const char* kText = \"namespace Zantiq::Orvella::Framework { int x; }\";\n"
                      "namespace Zantiq::Orvella::Color {\nint f() { return 1; }\n}\n"),
    "app_qt/window.cpp": "namespace Zantiq::Orvella::App {\nvoid show() {}\n}\n",
    # a word that only ends like the keyword opens no namespace
    "brushdef/scope.h": "#define BRUSH_SCOPE(body) in_namespace Zantiq::Orvella::Brush { body }\n",
    # fails
    "color/mixer.h": "namespace Zantiq::Orvella::Content {\nclass Library { };\n}\n",
    "workspace/host.h": "namespace Zantiq::Orvella::Framework {\nclass IUserExperience;\n}\n",
    "app/monitors.h": "namespace Zantiq {\nnamespace Orvella {\nnamespace Framework {\nclass IMonitors { };\n}\n}\n}\n",
    "brushdef/forward.h": "namespace Zantiq::Orvella::Brush {\nclass brush_engine;\n}\n",
}
EXPECTED = [
    "app/monitors.h:3: app opens Zantiq::Orvella::Framework, which only platform opens",
    "brushdef/forward.h:1: brushdef opens Zantiq::Orvella::Brush, which it never opens",
    "color/mixer.h:1: color opens Zantiq::Orvella::Content and defines names in it",
    "workspace/host.h:1: workspace opens Zantiq::Orvella::Framework, which only platform opens",
]


def main():
    with tempfile.TemporaryDirectory() as src:
        for rel, text in FILES.items():
            path = os.path.join(src, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        run = run_script(SCRIPT, "--src", src)
        lines = [l for l in run.stdout.splitlines() if ": " in l and not l.startswith("note:")]
        ok = run.returncode == 1 and len(lines) == len(EXPECTED) and \
            all(l.startswith(e) for l, e in zip(sorted(lines), EXPECTED))
        if not ok:
            print("expected (exit 1):\n  " + "\n  ".join(EXPECTED))
            print("got (exit %d):\n%s%s" % (run.returncode, run.stdout, run.stderr))
            return 1
        # the same tree without the failing files passes
        for rel in ("color/mixer.h", "workspace/host.h", "app/monitors.h", "brushdef/forward.h"):
            os.remove(os.path.join(src, rel))
        run = run_script(SCRIPT, "--src", src)
        if run.returncode != 0:
            print("a tree of allowed blocks failed:\n" + run.stdout + run.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
