#!/usr/bin/env bash
# Prints the numbers the started program leaves free in each space (script
# tokens, parameter numbers with the simple parameters, command numbers, the
# script list's label numbers of the named constants the sources declare and
# of the field listings' bare ones, and the undo codes of the named
# constants), from the test that checks each number has one user.
# Builds the shell's test program first.
#   scripts/free-numbers.sh [build folder, default build/test]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build/test}"
cmake --build "$BUILD" --target test_app -j6 > /dev/null
ORVELLA_FREE_NUMBERS=1 "$BUILD/tests/test_app" --gtest_filter='DeclaredNumbers.*' | grep '^free '
