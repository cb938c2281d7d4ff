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
  "Blenders/Flat Blender" | "Erasers/Round Eraser") echo "across Basic Round/Large Round" ;;
  "Liquid Ink/Color Only") echo "along Liquid Ink/Smooth Ink" ;;
  "Liquid Ink/Ink Eraser" | "Liquid Ink/Ink Resist" | "Liquid Ink/Soften Ink" | "Liquid Ink/Soften Ink Only")
    echo "across Liquid Ink/Smooth Ink" ;;
  "Liquid Ink/Soften Color Only") echo "across Liquid Ink/Smooth Ink|along Liquid Ink/Smooth Ink" ;;
  "Watercolor/Watercolor Eraser") echo "across Watercolor/Grainy Wash" ;;
  esac
}

# The script lines of a stroke of "category/variant" along the preview's
# zigzag, or across it at its middle height.
stroke() {
  local key=$1 path=$2
  echo "variant \"Orvella Brushes\" \"${key%%/*}\" \"${key#*/}\""
  echo "stroke_start"
  local x y time pressure
  for point in "20 60 100 0.3" "60 30 101 0.7" "100 60 102 1.0" "140 90 103 0.7" "180 60 104 0.3"; do
    read -r x y time pressure <<<"$point"
    [ "$path" = across ] && y=60
    echo "pnt x $x.000000 y $y.000000 time $time prs $pressure"
  done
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
