#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Runs apt-get only when something is missing, so repeated runs are quick.
set -euo pipefail

PACKAGES=(
  # toolchain: GCC builds the program and the benchmarks; clang builds the
  # sanitized tests (it compiles them in half the time) and the fuzz targets
  build-essential cmake ninja-build pkg-config ccache git
  clang-14 libclang-rt-14-dev libomp-14-dev
  # fast linker for the large sanitized test programs
  mold
  # test and benchmark frameworks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # libraries the program links
  libutf8proc-dev libexpat1-dev zlib1g-dev libsqlite3-dev
  # whole-buffer inflating of library packages
  libdeflate-dev
  # workspace archives (.pws, ZIP)
  libzip-dev
  # audio input for audio expression (ALSA capture)
  libasound2-dev
  # the remote connection: its web server and its announcement on the local network
  libcivetweb-dev libavahi-client-dev
  # fonts, glyph outlines and the font the tests use
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  # the drawing layer (Cairo, also the stroke the line renderer is measured
  # beside) and the windows on screen (Qt 6 Widgets)
  libcairo2-dev qt6-base-dev
  # the web views of the welcome screen, the hints panel and the companion
  # page (Qt WebEngine)
  qt6-webengine-dev
  # pen tablet input
  libx11-dev libxi-dev
  # the monitors' colour profiles on the X server's root window
  libxcb1-dev
  # image codecs (PNG, JPEG) and the foreign picture formats' libraries (TIFF, GIF)
  libpng-dev libjpeg62-turbo-dev libtiff-dev libgif-dev
  # colour profiles and transforms
  liblcms2-dev
  # the fractal pattern's Fourier transform
  libfftw3-dev
  # benchmark only: the compositing library the composite methods are measured beside
  libpixman-1-dev
  # benchmark only: the brush library our strokes are measured beside
  libmypaint-dev
  # benchmark only: the image library the effects are measured beside
  libvips-dev
  # benchmark only: the colour modulation Adjust Colour is measured beside
  libmagickcore-dev
  # benchmark only: the converter a headless open-and-save is measured beside
  imagemagick
  # benchmark only: the shaper and the text layout the text engine is measured beside
  libharfbuzz-dev libpango1.0-dev
  # tests only: the test run skips the flushes to disk of the files it writes
  # and throws away (eatmydata)
  eatmydata
  # tests only: EPS files written are drawn by an independent PostScript reader
  ghostscript
  # tests only: the installed desktop entry and MIME type are checked by the
  # desktop's own tools
  desktop-file-utils shared-mime-info
  # the README's screenshot (scripts/make-readme-screenshot.sh): a private X
  # server, finding and grabbing the window; the program's window on an X
  # server of its own in the tests (tests/app_x11) needs the server only
  xvfb xdotool x11-apps
)

# `--fuzz` is still accepted: the libFuzzer targets (fuzz/) need nothing more
# than the clang packages above.

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
