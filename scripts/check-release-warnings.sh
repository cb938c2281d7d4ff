#!/usr/bin/env bash
# Builds the optimised program and benchmarks (the compiler ./run.sh uses, GCC on
# Debian) with every warning an error, in build/release-check, so a warning
# the tests' clang build does not give shows before it reaches a release.
# run.sh itself does not stop on a warning: a newer compiler's new warning
# must not keep a user from the program. Extra arguments go to cmake --build.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=build/release-check
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVELLA_BUILD_TESTS=OFF -DORVELLA_WERROR=ON >/dev/null
cmake --build "$BUILD" "$@"
