#!/usr/bin/env bash
# Builds everything (libraries, tests, benchmarks) one file at a time, without
# unity batches or the precompiled headers, in build/plain. A batch or
# the shared header can supply an include or a declaration that a file forgot;
# this build shows such files. Extra arguments go to cmake --build (e.g. -j3).
# The tree (several gigabytes) is removed afterwards; KEEP_BUILD=1 keeps it.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=build/plain
# Configured each time, so that a tree made before an option existed gets it too.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DORVELLA_UNITY_BUILD=OFF -DORVELLA_TEST_PCH=OFF -DORVELLA_SOURCE_PCH=OFF
status=0
cmake --build "$BUILD" "$@" || status=$?
[ "${KEEP_BUILD:-0}" = 1 ] || rm -rf "$BUILD"
exit "$status"
