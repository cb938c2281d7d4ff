#!/usr/bin/env bash
# Installs a built tree into a temporary prefix (`cmake --install`, which
# builds nothing) and checks the installation: the installed program paints a
# script headless from its own resources with a private home, and the desktop
# entry, the icon and the MIME type of native documents are where the desktop
# looks for them and hold together.
# Usage: installed_program_test.sh BUILD_FOLDER SOURCE_FOLDER
set -uo pipefail
build=$1 source=$2
script="$source/tests/data/script/strokes/three_strokes.txt"
id=orvella
native=application/x-orvella-document

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

work=$(mktemp -d "${TMPDIR:-/tmp}/orvella-install.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
if ! cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install $build --prefix $prefix" >&2
  exit 1
fi
grep -i "warning" "$work/install.log" >&2 && fail "the installation warned"

share="$prefix/share"
entry="$share/applications/$id.desktop"
mime="$share/mime/packages/$id.xml"
resources="$share/$id/resources"
for file in "$prefix/bin/$id" "$resources/BrushEngine.rsrc" "$entry" "$share/icons/hicolor/scalable/apps/$id.svg" \
            "$mime"; do
  [ -s "$file" ] || fail "not installed: ${file#"$prefix"/}"
done
[ -x "$prefix/bin/$id" ] || fail "bin/$id is not executable"
[ -e "$resources/desktop" ] && fail "the desktop files went into the resources folder too"

# The installed program, started as a desktop would start it: no display, a
# home and XDG folders of its own, and nothing of the build's environment
# but the sanitizers' settings.
mkdir -p "$work/run" && chmod 700 "$work/run"
run_installed() {
  local home=$work/home
  mkdir -p "$home"
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
      XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8 \
      ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" OMP_WAIT_POLICY=passive \
      timeout 60 "$prefix/bin/$id" "$@"
}
if ! run_installed --play "$script" --save "$work/out.png" --save "$work/out.rif" 2> "$work/err.txt"; then
  cat "$work/err.txt" >&2
  fail "the installed program did not play and save"
fi
grep "^orvella:" "$work/err.txt" >&2 && fail "the installed program reported a problem"
[ "$(head -c 8 "$work/out.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "out.png is not a PNG picture"
# The same strokes as the built program paints them from the source tree's
# resources (in a home of its own), byte for byte: nothing the picture needs
# was left out of the installation.
built_home=$work/built-home
mkdir -p "$built_home"
if env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$built_home" XDG_CONFIG_HOME="$built_home/.config" \
       XDG_DATA_HOME="$built_home/.local/share" XDG_CACHE_HOME="$built_home/.cache" XDG_RUNTIME_DIR="$work/run" \
       ORVELLA_RESOURCES="$source/resources" \
       timeout 60 "$build/src/$id" --play "$script" --save "$work/built.png" 2> "$work/built-err.txt"; then
  cmp -s "$work/out.png" "$work/built.png" || fail "the installed program painted another picture than the built one"
else
  cat "$work/built-err.txt" >&2
  fail "the built program did not play and save"
fi

# The resources it read are the installed ones: with them damaged it does not
# start, though the source tree's are still there.
cp "$resources/BrushEngine.rsrc" "$work/BrushEngine.rsrc"
head -c 3000 /dev/zero | tr '\0' Z > "$resources/BrushEngine.rsrc"
run_installed --play "$script" --save "$work/damaged.png" 2> "$work/err.txt"
status=$?
grep -q "could not start" "$work/err.txt" && [ "$status" -eq 1 ] ||
  fail "with its installed resources damaged the program did not stop (status $status): $(cat "$work/err.txt")"
cp "$work/BrushEngine.rsrc" "$resources/BrushEngine.rsrc"

# The desktop entry: valid, started with the files a file manager hands it,
# named by the icon installed, and offered for native documents and every
# kind of picture the program opens.
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$entry" >&2 || fail "desktop-file-validate rejects $id.desktop"
else
  fail "desktop-file-validate is missing (scripts/install-deps.sh installs desktop-file-utils)"
fi
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Exec)" = "$id %F" ] || fail "Exec is '$(key Exec)', not '$id %F'"
[ "$(key Icon)" = "$id" ] || fail "Icon is '$(key Icon)', not '$id'"
[ "$(key Type)" = Application ] || fail "Type is '$(key Type)'"
types=$(key MimeType | tr ';' ' ')
for type in $native image/png image/jpeg image/tiff image/gif image/vnd.adobe.photoshop image/bmp \
            image/vnd.zbrush.pcx image/x-tga; do
  [[ " $types " == *" $type "* ]] || fail "MimeType does not list $type"
done
# Every type it lists is one the desktop knows: ours, or the shared database's.
known=/usr/share/mime/packages/freedesktop.org.xml
for type in $types; do
  grep -q "type=\"$type\"" "$mime" && continue
  [ -f "$known" ] && ! grep -q "<mime-type type=\"$type\"" "$known" && fail "MimeType lists $type, which no MIME package defines"
done

# The MIME type: the desktop's own tool reads it, and what it recognises is
# what the program writes, by name and by the first bytes of the document.
if command -v update-mime-database > /dev/null; then
  rm -rf "$work/mime" && mkdir -p "$work/mime/packages" && cp "$mime" "$work/mime/packages/"
  XDG_DATA_HOME="$work" XDG_DATA_DIRS="$work" update-mime-database "$work/mime" 2> "$work/mime-err.txt" >&2 || fail "update-mime-database rejects $id.xml"
  [ -s "$work/mime-err.txt" ] && fail "update-mime-database: $(cat "$work/mime-err.txt")"
  [ -s "$work/mime/$native.xml" ] || fail "update-mime-database made no $native"
  grep -q "^50:$native:\*\.rif$" "$work/mime/globs2" || fail "the MIME type does not claim *.rif"
else
  fail "update-mime-database is missing (scripts/install-deps.sh installs shared-mime-info)"
fi
attribute() { sed -n "s/.*<match type=\"$1\" offset=\"$2\" value=\"0x\([0-9a-f]*\)\"\( mask=\"0x\([0-9a-f]*\)\"\)\{0,1\}.*/\1 \3/p" "$mime"; }
read -r version version_mask < <(attribute big32 0)
head_bytes=$(od -An -tx1 -N 12 "$work/out.rif" | tr -d ' \n')
if [ -z "$version" ] || (( (0x${head_bytes:0:8} & 0x${version_mask:-ffffffff}) != 0x$version )); then
  fail "the MIME magic (version $version mask $version_mask) does not match the document's header ${head_bytes:0:8}"
fi
kind_matches=0
while read -r kind _; do
  [ "$kind" = "${head_bytes:20:4}" ] && kind_matches=1
done < <(attribute big16 10)
[ "$kind_matches" -eq 1 ] || fail "the MIME magic names no pixel kind ${head_bytes:20:4} at byte 10"

[ "$failures" -eq 0 ] && echo "installed into $prefix and checked"
[ "$failures" -eq 0 ]
