#!/usr/bin/env bash
# Makes the layered PSD fixtures again, with the programs that write them:
# GIMP (Script-Fu in batch mode) writes gimp_layers.psd, gimp_grey_layers.psd
# and their flattened PNGs; Krita opens a GIMP-made scene (krita_source.scm)
# and writes krita_layers.psd, then its own flattened krita_layers.png.
# Needs `apt-get install gimp krita` and an X display for Krita (Xvfb).
# Neither program is a dependency of the build or the tests.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp fixture_helpers.scm gimp_layers.scm krita_source.scm "$work"/
(
  cd "$work"
  for script in gimp_layers.scm krita_source.scm; do
    cat fixture_helpers.scm "$script" |
      gimp -i -n -d -f --batch-interpreter=plug-in-script-fu-eval -b - > /dev/null 2>&1
  done
  krita krita_source.psd --export --export-filename krita_layers.psd > /dev/null 2>&1
  krita krita_layers.psd --export --export-filename krita_layers.png > /dev/null 2>&1
)
cp "$work"/gimp_layers.psd "$work"/gimp_layers.png "$work"/gimp_grey_layers.psd "$work"/gimp_grey_layers.png \
   "$work"/krita_layers.psd "$work"/krita_layers.png .
