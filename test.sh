#!/usr/bin/env bash
# Installs what is missing, builds the test configuration incrementally in
# build/test (clang, unoptimised, no debug information, every warning an
# error), runs every test, then checks that the benchmark programs still
# build. scripts/test-sanitized.sh runs the same tests under AddressSanitizer
# and UndefinedBehaviorSanitizer (see docs/testing.md).
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh

BUILD=build/test
# The tests build with clang, which compiles them in about half the time GCC
# takes (GCC builds the program in ./run.sh and the benchmarks in ./bench.sh).
# A tree configured with another compiler cannot switch in place.
export CC=clang-14 CXX=clang++-14
if [ -f "$BUILD/CMakeCache.txt" ] &&
   ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++-14\$" "$BUILD/CMakeCache.txt"; then
  rm -rf "$BUILD"
fi
# Configures a new tree, and one made with other settings (the sanitizers,
# debug information, the benchmarks in the default target).
if [ ! -f "$BUILD/build.ninja" ] ||
   ! grep -q '^ORVELLA_BUILD_BENCH:BOOL=OFF$' "$BUILD/CMakeCache.txt" ||
   ! grep -q '^ORVELLA_SANITIZE:BOOL=OFF$' "$BUILD/CMakeCache.txt" ||
   ! grep -q '^CMAKE_CXX_FLAGS_DEBUG:STRING=-O0 -g0$' "$BUILD/CMakeCache.txt" ||
   ! grep -q '^ORVELLA_WERROR:BOOL=ON$' "$BUILD/CMakeCache.txt"; then
  # The benchmarks are built by ./bench.sh; here they stay out of the default
  # target. Every compiler warning is an error here, so none lands. No line
  # tables: a failed expectation names its own file and line.
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVELLA_SANITIZE=OFF \
        -DCMAKE_C_FLAGS_DEBUG="-O0 -g0" -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" \
        -DORVELLA_BUILD_BENCH=OFF -DORVELLA_WERROR=ON
fi
cmake --build "$BUILD" -j"$(nproc)"

# The layering checks that read the sources (the interface list, the areas'
# file tables, the libraries' cycles and includes) are CTest entries run with
# Python; a tree configured without Python would leave them out and pass
# without them, so the run fails instead.
layering_checks='^layering:(interface_list_is_current|area_tables_list_every_file|libraries_link_without_cycles_and_include_only_lower_headers)$'
if [ "$(cd "$BUILD" && ctest -N -R "$layering_checks" | grep -c '^ *Test *#')" -ne 3 ]; then
  echo "test.sh: the layering checks are not among the tests (is python3 installed?)" >&2
  exit 1
fi

# OpenMP threads that have run out of work sleep instead of spinning: the test
# programs run many short parallel loops, side by side on few cores, where a
# spinning thread only takes time from the thread it waits for and from the
# other programs. What the loops compute does not change.
export OMP_WAIT_POLICY="${OMP_WAIT_POLICY:-passive}"
# The benchmark programs are not run here, but must keep compiling and
# linking. They build beside the test run, at low priority, in the moments the
# tests leave a processor idle; their output is shown when they fail.
bench_log="$BUILD/bench-build.log"
nice -n 15 cmake --build "$BUILD" --target orvella_bench -j1 > "$bench_log" 2>&1 &
bench_pid=$!
# The tests write into scratch folders they remove again, and the program
# flushes what it saves (documents, preferences, its SQLite stores) to disk:
# under eatmydata those flushes return at once instead of waiting for the
# disk, which is up to a sixth of a program test's time. Nothing a test checks
# depends on a flush reaching the disk.
sync_skip=()
if command -v eatmydata > /dev/null; then sync_skip=(eatmydata); fi
# The tests make and remove thousands of small files in their scratch folders
# (made in TMPDIR); in memory that costs a tenth of a program test's time less
# than on a disk. Used when the machine's memory folder has room to spare (the
# whole run holds under 200 MB there at once); the run's folder goes at the end.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] &&
   [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -ge 2097152 ]; then
  TMPDIR="$(mktemp -d /dev/shm/orvella-tests.XXXXXX)"
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi
tests_rc=0
# One test more than there are processors: the test programs wait now and
# then (for a started program, a socket, a file), and a third test on two
# processors fills those waits (a tenth of the run on a 2-core machine).
(cd "$BUILD" && "${sync_skip[@]}" ctest --output-on-failure -j"$(( $(nproc) + 1 ))") || tests_rc=$?
bench_rc=0
wait "$bench_pid" || bench_rc=$?
if [ "$bench_rc" -ne 0 ]; then
  cat "$bench_log"
  echo "test.sh: the benchmark programs do not build" >&2
fi
[ "$tests_rc" -eq 0 ] && [ "$bench_rc" -eq 0 ]
