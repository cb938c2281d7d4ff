#!/usr/bin/env bash
# Opens a 4000 x 3000 PNG and saves it again as PNG with the program headless,
# beside ImageMagick doing the same, both pinned to one core, and prints the
# times, their ratio (ImageMagick's time over ours) and the sizes of the
# files written.
# Settings (environment): CORE (the core to pin to, default the last one),
# REPS (repetitions, default 5), CONVERT (ImageMagick's command, default
# magick or convert), ORVELLA (the program, default build/release/src/orvella,
# built when missing).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"

CORE="${CORE:-$(($(nproc) - 1))}"
REPS="${REPS:-5}"
CONVERT="${CONVERT:-$(command -v magick || command -v convert || true)}"
if [ -z "$CONVERT" ]; then
  echo "ImageMagick is not installed (Debian package imagemagick; scripts/install-deps.sh installs it)" >&2
  exit 1
fi
ORVELLA="${ORVELLA:-$ROOT/build/release/src/orvella}"
if [ ! -x "$ORVELLA" ]; then
  BUILD="$ROOT/build/release"
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVELLA_BUILD_TESTS=OFF \
      -DORVELLA_BUILD_BENCH=OFF >&2
  fi
  cmake --build "$BUILD" --target orvella -j"$(nproc)" >&2
  ORVELLA="$BUILD/src/orvella"
fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
# The program's user folders are scratch ones, and it runs without a display.
mkdir -p "$WORK/runtime"
chmod 700 "$WORK/runtime"
export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" XDG_CACHE_HOME="$WORK/cache"
export XDG_RUNTIME_DIR="$WORK/runtime"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# A picture with the smooth gradients and soft edges of a painting (a plasma
# enlarged), 8-bit RGB.
echo "making the 4000 x 3000 picture..." >&2
"$CONVERT" -seed 7 -size 1000x750 plasma:fractal -resize 4000x3000 -depth 8 -type TrueColor "$WORK/in.png"

# One run's wall-clock seconds.
seconds() {
  local start end
  start=$(date +%s.%N)
  taskset -c "$CORE" "$@" > /dev/null 2>&1
  end=$(date +%s.%N)
  echo "$start $end" | awk '{ printf "%.3f\n", $2 - $1 }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# A first run of each fills the user folders and the file cache.
taskset -c "$CORE" "$ORVELLA" "$WORK/in.png" --save "$WORK/ours.png" > /dev/null 2>&1
taskset -c "$CORE" "$CONVERT" "$WORK/in.png" "$WORK/theirs.png" > /dev/null 2>&1
ours=() theirs=()
for _ in $(seq "$REPS"); do
  ours+=("$(seconds "$ORVELLA" "$WORK/in.png" --save "$WORK/ours.png")")
  theirs+=("$(seconds "$CONVERT" "$WORK/in.png" "$WORK/theirs.png")")
done
ours_median=$(printf '%s\n' "${ours[@]}" | median)
theirs_median=$(printf '%s\n' "${theirs[@]}" | median)

echo "open a 4000 x 3000 PNG and save it as PNG, core $CORE, median of $REPS runs:"
echo "  orvella      ${ours_median} s   (${ours[*]})   $(stat -c %s "$WORK/ours.png") bytes"
echo "  imagemagick  ${theirs_median} s   (${theirs[*]})   $(stat -c %s "$WORK/theirs.png") bytes"
echo "  ratio imagemagick / orvella (above 1: orvella is faster): $(awk -v a="$ours_median" -v b="$theirs_median" 'BEGIN { printf "%.2f", b / a }')"
# Both must have written the picture they read, pixel for pixel.
compare_cmd="$(command -v compare || true)"
if [ -n "$compare_cmd" ]; then
  differing=$("$compare_cmd" -metric AE "$WORK/in.png" "$WORK/ours.png" null: 2>&1 || true)
  echo "  pixels orvella changed: $differing"
fi
