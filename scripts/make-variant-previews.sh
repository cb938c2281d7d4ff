#!/usr/bin/env bash
# Paints one stroke with every variant of the shipped brush library (with the
# program built in build/test) and stores each picture as the variant's ".nib"
# preview beside its file, for the brush selector. Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
program=build/test/src/orvella
library="resources/Brushes/Orvella Brushes"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" && chmod 700 "$work/run"
for file in "$library"/*/*.xml; do
  category=$(basename "$(dirname "$file")")
  variant=$(basename "$file" .xml)
  [ "$variant" = "Category" ] && continue
  cat > "$work/s.txt" <<SCRIPT
is_orvella_3
script_version_number version 9
variant "Orvella Brushes" "$category" "$variant"
stroke_start
pnt x 20.000000 y 60.000000 time 100 prs 0.300000
pnt x 60.000000 y 30.000000 time 101 prs 0.700000
pnt x 100.000000 y 60.000000 time 102 prs 1.000000
pnt x 140.000000 y 90.000000 time 103 prs 0.700000
pnt x 180.000000 y 60.000000 time 104 prs 0.300000
stroke_end
SCRIPT
  # A cloning variant stops the script without a clone source, which the
  # command line cannot give: such variants get no preview.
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
done
