#!/usr/bin/env bash
# Installs what is missing, builds the optimised configuration incrementally in
# build/release and runs the program's benchmarks of the drawing core.
# Extra arguments go to the benchmark program (for example --benchmark_filter=mix).
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh

BUILD=build/release
# Every warning is an error, as in ./run.sh, which builds the same tree.
if [ ! -f "$BUILD/build.ninja" ] || ! grep -q '^ORVELLA_WERROR:BOOL=ON$' "$BUILD/CMakeCache.txt"; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVELLA_BUILD_TESTS=OFF -DORVELLA_WERROR=ON
fi
cmake --build "$BUILD" -j"$(nproc)"
exec "$BUILD/bench/orvella_bench" "$@"
