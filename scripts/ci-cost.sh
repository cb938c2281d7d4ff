#!/usr/bin/env bash
# What a CI run costs: clones the committed tree (HEAD, or the ref given) into
# a fresh folder, runs .ci/run there on two cores with an empty compiler cache
# and prints the wall time of each phase, the summed step times of the build
# by kind, and the processor time per 1,000 lines of source, tests,
# benchmarks and fuzz targets. With --warm it then clones again into a second
# folder and runs once more with the cache the first run filled, as a second
# clone on the same machine would.
#
#   scripts/ci-cost.sh [--warm] [--cores 0,1] [REF]
#
# The clones and the cache live under a temporary folder that is removed at
# the end (KEEP=1 keeps it).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"

warm=0
cores=0,1
ref=HEAD
while [ $# -gt 0 ]; do
  case "$1" in
    --warm) warm=1 ;;
    --cores) cores="$2"; shift ;;
    *) ref="$1" ;;
  esac
  shift
done

work="$(mktemp -d "${TMPDIR:-/tmp}/orvella-ci-cost.XXXXXX")"
if [ "${KEEP:-0}" != 1 ]; then trap 'rm -rf "$work"' EXIT; fi
export CCACHE_DIR="$work/ccache"
mkdir -p "$CCACHE_DIR"

lines=$(cd "$ROOT" && git ls-files -- src tests bench fuzz |
        grep -E '\.(cpp|h|c|cxx|hpp)$' | tr '\n' '\0' | xargs -0 cat | wc -l)

# Runs .ci/run in a new clone; prints its phases.
run_once() {
  local name="$1"
  local dir="$work/$name"
  git clone -q --no-local "$ROOT" "$dir"
  git -C "$dir" checkout -q "$(git -C "$ROOT" rev-parse "$ref")"
  local log="$work/$name.log"
  # Every output line carries the seconds since the start.
  local start
  start=$(date +%s.%N)
  set +e
  ( cd "$dir" && /usr/bin/time -f 'TIME %e %U %S' taskset -c "$cores" .ci/run 2>&1 ) |
    python3 -u -c '
import sys, time
t0 = float(sys.argv[1])
for line in sys.stdin:
    sys.stdout.write("%.1f\t%s" % (time.time() - t0, line))' "$start" > "$log"
  local rc=${PIPESTATUS[0]}
  set -e
  python3 - "$log" "$dir/build/test/.ninja_log" "$lines" "$name" "$rc" <<'PY'
import sys
log, ninja_log, lines, name, rc = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
marks = {}
total = None
for raw in open(log, errors="replace"):
    t, _, line = raw.partition("\t")
    t = float(t)
    if "Build files have been written" in line: marks.setdefault("configured", t)
    if line.startswith("Test project"): marks.setdefault("built", t)
    if "Total Test time" in line: marks.setdefault("tested", t)
    if line.startswith("TIME "):
        _, wall, user, sys_ = line.split()
        total = (float(wall), float(user), float(sys_))
print("== %s run (exit %s)" % (name, rc))
if total is None:
    print("no timing: the run did not finish")
    sys.exit(0)
wall, user, sys_ = total
prev = 0.0
for label, key in (("dependencies and configure", "configured"), ("build", "built"),
                   ("test run", "tested")):
    if key in marks:
        print("  %-28s %7.1f s" % (label, marks[key] - prev))
        prev = marks[key]
# The benchmarks build beside the test run; what is left of it after the tests.
print("  %-28s %7.1f s" % ("benchmark build after", wall - prev))
print("  %-28s %7.1f s  (%d:%02d)" % ("wall", wall, int(wall) // 60, int(wall) % 60))
print("  %-28s %7.1f s  (user %.0f, system %.0f)" % ("processor", user + sys_, user, sys_))
print("  %-28s %7.2f s  (%d lines)" % ("processor per 1,000 lines", (user + sys_) * 1000 / lines, lines))
# Summed step times of the build by kind, from the ninja log.
phases = {}
entries = {}
try:
    for line in open(ninja_log):
        if line.startswith("#"): continue
        start, end, _m, target, *_ = line.rstrip("\n").split("\t")
        entries[target] = (int(start), int(end))
except OSError:
    entries = {}
for target, (start, end) in entries.items():
    if target.endswith((".gch", ".pch")): kind = "precompiled headers"
    elif target.endswith(".o"):
        kind = ("compile tests" if "tests/CMakeFiles/" in target else
                "compile benchmarks" if "bench/CMakeFiles/" in target else
                "compile fuzz targets" if "fuzz/CMakeFiles/" in target else "compile sources")
    elif target.endswith(".a"): kind = "archive"
    elif "/" in target and "." not in target.rsplit("/", 1)[1]:
        kind = "link and test listing"
    else: kind = "other"
    phases[kind] = phases.get(kind, 0) + (end - start) / 1000.0
for kind in sorted(phases, key=lambda k: -phases[k]):
    print("  step time %-22s %7.1f s" % (kind, phases[kind]))
PY
}

run_once cold
if [ "$warm" = 1 ]; then
  run_once warm
  ccache --show-stats 2>/dev/null | grep -E 'Hits|Misses' | sed 's/^/  ccache /' || true
fi
