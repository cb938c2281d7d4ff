#!/usr/bin/env bash
# Paints one stroke with every variant of the shipped brush library (with the
# program built in build/test) and stores each picture as the variant's ".nib"
# preview beside its file, and the program's own stroke preview of the
# variant (its sample stroke, as the brush selector shows it, 204 x 44) as its
# ".stk" picture; both in the same blue. Needs ImageMagick.
#
#   scripts/make-variant-previews.sh [CATEGORY]...
#
# With categories named, only their variants are painted.
set -euo pipefail
cd "$(dirname "$0")/.."
program=build/test/src/orvella
library="resources/Brushes/Orvella Brushes"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" && chmod 700 "$work/run"

# The variants that change paint already there rather than lay their own:
# the variant that lays it first, in red, along the stroke ("along") or
# across it ("across"); a second ground is laid in the stroke's blue.
grounds() {
  case "$1" in
  "Blenders/Flat Blender" | "Erasers/Round Eraser" | "Sketch_Pad/Blender" | "Sketch_Pad/Eraser")
    echo "across Basic Round/Large Round" ;;
  "Liquid Ink/Color Only") echo "along Liquid Ink/Smooth Ink" ;;
  "Liquid Ink/Ink Eraser" | "Liquid Ink/Ink Resist" | "Liquid Ink/Soften Ink" | "Liquid Ink/Soften Ink Only")
    echo "across Liquid Ink/Smooth Ink" ;;
  "Liquid Ink/Soften Color Only") echo "across Liquid Ink/Smooth Ink|along Liquid Ink/Smooth Ink" ;;
  "Watercolor/Watercolor Eraser") echo "across Watercolor/Grainy Wash" ;;
  esac
}

# The script lines of a stroke of "category/variant" along the preview's
# zigzag, or across it at its middle height: a point every 2 pixels and every
# tick (81 points in 1.35 seconds), the pressure rising to the middle and
# falling again, as a painter's hand gives them. The brushes that lay their
# paint over time or by the points they get (particles, airbrushes, the
# deformable bristles) need such a stroke; five points far apart leave them
# nearly nothing.
stroke() {
  local key=$1 path=$2
  echo "variant \"Orvella Brushes\" \"${key%%/*}\" \"${key#*/}\""
  echo "stroke_start"
  awk -v across="$([ "$path" = across ] && echo 1 || echo 0)" 'BEGIN {
    split("20 60 100 140 180", X); split("60 30 60 90 60", Y); split("0.3 0.7 1.0 0.7 0.3", P)
    for (i = 0; i <= 80; ++i) {
      t = i / 20; k = int(t); if (k > 3) k = 3; f = t - k
      x = X[k + 1] + (X[k + 2] - X[k + 1]) * f
      y = across ? 60 : Y[k + 1] + (Y[k + 2] - Y[k + 1]) * f
      p = P[k + 1] + (P[k + 2] - P[k + 1]) * f
      printf "pnt x %.6f y %.6f time %d prs %.6f\n", x, y, 100 + i, p
    }
  }'
  echo "stroke_end"
}

red="color red 200 green 60 blue 40"
blue="color red 42 green 99 blue 181"
files=()
if [ $# -eq 0 ]; then
  files=("$library"/*/*.xml)
else
  for named in "$@"; do files+=("$library/$named"/*.xml); done
fi
for file in "${files[@]}"; do
  category=$(basename "$(dirname "$file")")
  variant=$(basename "$file" .xml)
  {
    echo is_orvella_3
    echo script_version_number version 1
    colour=$red
    IFS='|' read -ra laid <<<"$(grounds "$category/$variant")"
    for ground in ${laid[@]+"${laid[@]}"}; do
      echo "$colour"
      stroke "${ground#* }" "${ground%% *}"
      colour=$blue
    done
    echo "$blue"
    stroke "$category/$variant" along
  } > "$work/s.txt"
  # Each variant starts from the program's own settings.
  rm -rf "$work/data" "$work/config"
  if ! XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
    ASAN_OPTIONS=detect_leaks=0 "$program" --play "$work/s.txt" --save "$work/out.png" >/dev/null 2>&1; then
    echo "no preview: $category/$variant did not play" >&2
    continue
  fi
  preview="$(dirname "$file")/$variant.nib"
  convert "$work/out.png" -crop 200x120+0+0 +repage -resize 64x64 -background white -gravity center \
    -extent 64x64 -quality 90 "jpg:$preview"
  # A stroke that left the paper white shows nothing: no preview then.
  if [ "$(convert "jpg:$preview" -colorspace gray -format '%[fx:minima]' info:)" = 1 ]; then
    rm -f "$preview"
    echo "no preview: $category/$variant painted nothing" >&2
  fi
  # The stroke picture, by a program that has only chosen the variant.
  rm -rf "$work/data" "$work/config"
  printf 'is_orvella_3\nscript_version_number version 1\n%s\nvariant "Orvella Brushes" "%s" "%s"\n' \
    "$blue" "$category" "$variant" > "$work/choose.txt"
  if ! XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
    ASAN_OPTIONS=detect_leaks=0 "$program" --play "$work/choose.txt" \
    --stroke-preview "$(dirname "$file")/$variant.stk" >/dev/null 2>&1; then
    echo "no stroke picture: $category/$variant" >&2
  fi
done
