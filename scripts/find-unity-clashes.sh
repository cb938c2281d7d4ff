#!/usr/bin/env bash
# Lists the names that clash when source files share a unity batch: two
# anonymous-namespace or static definitions of one name, a using-directive that
# makes a later file's call ambiguous, a macro that changes a later include.
#
#   scripts/find-unity-clashes.sh [batch size] [cmake --build args...]
#
# With the default batch size 0 every area compiles as a single batch, so all
# clashes within an area show at once, wherever the batch boundaries fall
# later; give the configured size (32) to see only what breaks the build today.
# The build runs in build/clashes and goes on past errors; the report lists
# each error with the earlier definition it clashes with. Fix a clash by
# renaming the name in one of the two files. The tree (several gigabytes) is
# removed afterwards, its log kept as build/clashes.log; KEEP_BUILD=1 keeps it.
set -euo pipefail
cd "$(dirname "$0")/.."

SIZE="${1:-0}"
shift || true
BUILD="build/clashes"
mkdir -p "$BUILD"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DORVELLA_UNITY_BUILD=ON -DORVELLA_UNITY_BATCH_SIZE="$SIZE" \
      -DORVELLA_TEST_UNITY_BATCH_SIZE="$SIZE" -DORVELLA_BUILD_BENCH=ON \
      > "$BUILD/configure.log" 2>&1 || { cat "$BUILD/configure.log"; exit 1; }
LOG="build/clashes.log"
status=0
cmake --build "$BUILD" "$@" -- -k 0 > "$LOG" 2>&1 || status=$?
[ "${KEEP_BUILD:-0}" = 1 ] || rm -rf "$BUILD"
if [ "$status" = 0 ]; then
  echo "No clashes with batch size $SIZE."
  exit 0
fi
# Each error line with the notes that name the other definition or candidate.
grep -E "error:|note: .*(previous|previously|candidate)" "$LOG" \
  | sed "s|$PWD/||" | awk '!seen[$0]++'
echo "Full log: $LOG"
exit 1
