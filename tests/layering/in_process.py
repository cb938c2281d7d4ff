"""Runs a check of scripts/ on a test's small tree inside the test's own
interpreter, as its command line would run it: the script runs as __main__
with its arguments in sys.argv and its folder first on sys.path, its output
and exit status are caught. Starting an interpreter for each case costs more
than most cases' check."""
import contextlib
import io
import os
import runpy
import subprocess
import sys
import traceback


def run_script(script, *args):
    """The subprocess.CompletedProcess of `python3 script args...` (output as
    text), run in this process."""
    out, err = io.StringIO(), io.StringIO()
    argv, path = sys.argv, list(sys.path)
    sys.argv = [script, *args]
    sys.path.insert(0, os.path.dirname(os.path.abspath(script)))
    try:
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            try:
                runpy.run_path(script, run_name="__main__")
                status = 0
            except SystemExit as done:
                # As the interpreter ends on it: a number is the status, a
                # message is printed and fails.
                if done.code is None or isinstance(done.code, int):
                    status = done.code or 0
                else:
                    print(done.code, file=sys.stderr)
                    status = 1
            except Exception:
                traceback.print_exc()
                status = 1
    finally:
        sys.argv, sys.path[:] = argv, path
    return subprocess.CompletedProcess([sys.executable, script, *args], status, out.getvalue(), err.getvalue())
