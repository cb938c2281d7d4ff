#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build/sanitize and runs every test under them: every read and write of the
# libraries and the program is checked, leaks included. About twice the time
# of ./test.sh, so CI runs ./test.sh; run this before landing a change to a
# reader of outside input (files, scripts, requests) and at each release.
#   scripts/test-sanitized.sh [ctest arguments, e.g. -R fileio]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD=build/sanitize
export CC=clang-14 CXX=clang++-14
if [ ! -f "$BUILD/build.ninja" ] || ! grep -q '^ORVELLA_SANITIZE:BOOL=ON$' "$BUILD/CMakeCache.txt"; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVELLA_SANITIZE=ON \
        -DORVELLA_BUILD_BENCH=OFF -DORVELLA_WERROR=ON
fi
cmake --build "$BUILD" -j"$(nproc)"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export OMP_WAIT_POLICY="${OMP_WAIT_POLICY:-passive}"
sync_skip=()
if command -v eatmydata > /dev/null; then sync_skip=(eatmydata); fi
cd "$BUILD" && "${sync_skip[@]}" ctest --output-on-failure -j"$(( $(nproc) + 1 ))" "$@"
