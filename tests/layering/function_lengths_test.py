#!/usr/bin/env python3
"""The function-length count on a small source file: a function runs from
its first line (its template line) to its closing brace, with its lambdas,
local classes, strings and comments holding braces, and the alternatives of
an #if that each open a brace (read once); every branch of an #if whose
branches close what they open is read; a member function counts on its own,
a constructor's braced initialisers belong to it, and braced data at
namespace or class scope is no function. The check fails on a function over
its limit, naming it, and passes at the limit."""
import os
import sys
import tempfile

from in_process import run_script

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "function-lengths.py")

SOURCE = r'''// A file of functions of known lengths.
#include <vector>
namespace outer {
const int kTable[3] = {
    1, 2, 3};
namespace {

template <class T>
T Twice(T v) {
    return v + v;
}                                     // Twice: 4 lines

}
int WithLambda(int a) {
    const auto f = [&](int b) {
        return a + b; // } a brace in a comment
    };
    const char* s = "}}}";
    struct Local {
        int m() { return 1; }
    };
#if defined(A)
    if (a) {
#else
    if (!a) {
#endif
        return f(2) + int(s[0]) + Local().m();
    }
    return 0;
}                                     // WithLambda: 17 lines
class Widget {
public:
    Widget(int a, int b)
        : mA{a}, mB(b) {
        mA += kTable[0];
    }                                 // Widget: 4 lines
    int Sum() const { return mA + mB; }  // Sum: 1 line
    std::vector<int> mList{1, 2};
private:
    int mA, mB;
};
int Widget_free() { return 0; }
#if defined(B)
int InFirst() { return 1; }
#else
int InSecond() {
    return 2;
}                                     // InSecond: 3 lines
#endif
} // namespace outer
'''

EXPECTED = {"Twice": 4, "WithLambda": 17, "Widget": 4, "Sum": 1, "Widget_free": 1, "InFirst": 1, "InSecond": 3}


def run(*args):
    return run_script(SCRIPT, *args)


def main():
    with tempfile.TemporaryDirectory() as root:
        path = os.path.join(root, "sample.cpp")
        with open(path, "w") as f:
            f.write(SOURCE)
        listed = run(path)
        assert listed.returncode == 0, listed.stderr
        found = {}
        for line in listed.stdout.splitlines():
            length, _, name = line.split()
            found[name.split("::")[-1]] = int(length)
        assert found == EXPECTED, f"counted {found}, expected {EXPECTED}"
        over = run("--check", "16", path)
        assert over.returncode == 1 and "WithLambda" in over.stdout, over.stdout + over.stderr
        within = run("--check", "17", path)
        assert within.returncode == 0, within.stdout + within.stderr
    print("function lengths: counted as expected")


if __name__ == "__main__":
    main()
