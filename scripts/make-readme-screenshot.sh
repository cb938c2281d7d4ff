#!/usr/bin/env bash
# Writes docs/screenshot.png, the README's picture of the program: starts the
# program in a private X server (Xvfb) with a home of its own, has it play
# docs/readme-painting.txt onto a new document through its request socket,
# waits for the painting to end, grabs the window and writes it in 256 colours
# (under 100 KB, small enough to keep in the repository).
#   scripts/make-readme-screenshot.sh [SCRIPT [PICTURE]]
# The program is built as ./run.sh builds it, unless ORVELLA_PROGRAM names one.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
script="$(realpath "${1:-$ROOT/docs/readme-painting.txt}")"
picture="$(realpath -m "${2:-$ROOT/docs/screenshot.png}")"
size="${SCREEN_SIZE:-1280x800}"

for tool in Xvfb xdotool xwd python3; do
  command -v "$tool" > /dev/null || { echo "make-readme-screenshot: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
# ImageMagick's own convert (another one earlier on the path may stand in for it).
convert=/usr/bin/convert
[ -x "$convert" ] || { echo "make-readme-screenshot: $convert is missing (scripts/install-deps.sh)" >&2; exit 1; }

program="${ORVELLA_PROGRAM:-}"
if [ -z "$program" ]; then
  "$ROOT/run.sh" --help > /dev/null   # builds the program, prints its usage and ends
  program="$ROOT/build/release/src/orvella"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/orvella-screenshot.XXXXXX")"
xvfb_pid="" program_pid=""
finish() {
  [ -n "$program_pid" ] && kill "$program_pid" 2> /dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
  wait 2> /dev/null
  rm -rf "$work"
}
trap finish EXIT

# A private X server: on the display SCREENSHOT_DISPLAY names (":65"), else
# on the first free one.
if [ -n "${SCREENSHOT_DISPLAY:-}" ]; then
  echo "${SCREENSHOT_DISPLAY#:}" > "$work/display"
  Xvfb "$SCREENSHOT_DISPLAY" -screen 0 "${size}x24" -nolisten tcp > "$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${SCREENSHOT_DISPLAY#:}" ] && break; sleep 0.1; done
else
  exec 3> "$work/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp > "$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
fi
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "make-readme-screenshot: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

# The program as a new user meets it: default settings, a new document.
home="$work/home"
mkdir -p "$home" "$work/run" && chmod 700 "$work/run"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$work/run"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM ORVELLA_RESOURCES
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
"$program" > "$work/program.log" 2>&1 &
program_pid=$!

# Its requests: the script is played in the window, and a save of the
# document afterwards waits for the playing to end (the socket answers it
# only then).
python3 - "$work/run/orvella/requests" "$script" "$work/painted.png" <<'EOF'
import socket, sys, time
path, script, painted = sys.argv[1:4]
for _ in range(600):
    try:
        connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        connection.connect(path)
        break
    except OSError:
        time.sleep(0.1)
else:
    sys.exit("make-readme-screenshot: the program's request socket did not open")
replies = connection.makefile("r")
for request in ("play " + script, "save " + painted):
    connection.sendall((request + "\n").encode())
    reply = replies.readline().strip()
    if reply != "ok":
        sys.exit("make-readme-screenshot: " + request + ": " + reply)
EOF

# The painted window, once it has been drawn again.
window="$(xdotool search --sync --onlyvisible --pid "$program_pid" 2> /dev/null | head -1)"
sleep 1
xwd -silent -id "$window" > "$work/window.xwd"
mkdir -p "$(dirname "$picture")"
"$convert" "xwd:$work/window.xwd" -dither None -colors 256 -strip "PNG8:$picture"
echo "wrote $picture ($(stat -c %s "$picture") bytes)"
