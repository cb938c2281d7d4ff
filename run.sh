#!/usr/bin/env bash
# Installs what is missing, builds the program incrementally in build/release
# and starts it. Without a display it runs headless on Qt's offscreen
# platform, for instance:
#   ./run.sh --play SCRIPT --save PICTURE
# plays a script of strokes onto a new document, saves it as a PNG picture and
# ends. Arguments go to the program; relative paths are taken from the folder
# run.sh was started in.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"

bash "$ROOT/scripts/install-deps.sh" >&2

BUILD="$ROOT/build/release"
# Every warning is an error here too, so the optimised GCC build stays as
# clean as the tests' clang build; a tree made before that is configured again.
if [ ! -f "$BUILD/build.ninja" ] || ! grep -q '^ORVELLA_WERROR:BOOL=ON$' "$BUILD/CMakeCache.txt"; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVELLA_BUILD_TESTS=OFF -DORVELLA_WERROR=ON >&2
fi
cmake --build "$BUILD" --target orvella -j"$(nproc)" >&2
exec "$BUILD/src/orvella" "$@"
