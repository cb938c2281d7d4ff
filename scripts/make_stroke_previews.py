#!/usr/bin/env python3
"""Writes the backgrounds the stroke preview paints its sample stroke on, and
the recorded stroke the program ships.

The stroke preview shows a brush by one short stroke across a 204 x 44 strip.
What the strip holds first decides what the stroke can show: a blender needs
paint to push around, an eraser something to remove, a watercolour brush a
watercolour layer, an impasto brush a surface with depth. Each background is
named by its key in the string table (category "StrokePreview"):

- the ground: Empty (paper), PartialContent (paint over the middle band),
  PartialContentLeft (paint on the left, where the stroke starts),
  FullContent (paint everywhere), Pattern and Pattern2 (patterned cover);
- DottedLine: a row of dots along the path the sample stroke takes;
- Impasto: the paint laid with depth (DepthOnly: depth without colour);
- Flat (no layer) or With...Layer: a plain, gel (composite method 25),
  liquid-ink or watercolour layer above the ground, which the stroke then
  paints into. EmptyFlatMask is the empty ground: the brushes it serves
  (masking methods) paint on the paper as it is.

The grounds are drawn here (as PNG); the layers and the depth are made by the
program itself, which plays a short script on each ground and saves it as a
native document (so the program built in build/test is needed):

    scripts/make_stroke_previews.py [--program build/test/src/orvella] [resources folder]

The documents go to "en.lproj/Framework/Images/StrokePreview/<name>.rif" and
the recorded stroke (resource "STRK" 128: the sample wave as the preview
plays it) to "StrokePreview.rsrc"; the string table rows that name the files
are printed with --strings. The same script always writes the same files.
"""
import argparse
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import make_patterns
import make_speckle_points

WIDTH, HEIGHT = 204, 44
PAPER = (255, 255, 255)
PAINT = (46, 92, 168)
PAINT2 = (196, 72, 48)
DOT = (40, 40, 40)

KEYS = [
    "EmptyFlat", "EmptyFlatMask", "EmptyWithLayer", "EmptyWithGelLayer", "EmptyWithLiquidInkLayer",
    "EmptyWithWatercolorLayer", "PartialContentFlat", "PartialContentDottedLineFlat",
    "PartialContentImpastoFlat", "PartialContentImpastoDottedLineFlat", "PartialContentImpastoDepthOnlyFlat",
    "PartialContentImpastoDepthOnlyDottedLineFlat", "PartialContentWithLayer",
    "PartialContentWithDottedLineLayer", "PartialContentWithGelLayer", "PartialContentWithGelDottedLineLayer",
    "PartialContentWithImpastoLayer", "PartialContentWithImpastoDottedLineLayer",
    "PartialContentWithImpastoDepthOnlyLayer", "PartialContentWithImpastoGelLayer",
    "PartialContentWithImpastoDottedLineGelLayer", "PartialContentWithLiquidInkLayer",
    "PartialContentLeftFlat", "PartialContentLeftDottedLineFlat", "PartialContentLeftImpastoFlat",
    "PartialContentLeftImpastoDottedLineFlat", "PartialContentLeftWithLayer",
    "PartialContentLeftWithDottedLineLayer", "PartialContentLeftWithGelLayer",
    "PartialContentLeftWithGelDottedLineLayer", "PartialContentLeftWithImpastoLayer",
    "PartialContentLeftWithImpastoDottedLineLayer", "PartialContentLeftWithImpastoGelLayer",
    "PartialContentLeftWithImpastoDottedLineGelLayer", "PartialContentLeftWithLiquidInkLayer",
    "FullContentFlat", "FullContentDottedLineFlat", "FullContentImpastoFlat", "FullContentImpastoDottedLineFlat",
    "FullContentImpastoDepthOnlyFlat", "FullContentWithLayer", "FullContentWithDottedLineLayer",
    "FullContentWithGelLayer", "FullContentWithGelDottedLineLayer", "FullContentWithImpastoLayer",
    "FullContentWithImpastoDottedLineLayer", "FullContentWithImpastoDepthOnlyLayer",
    "FullContentWithImpastoGelLayer", "FullContentWithLiquidInkLayer", "FullContentPatternFlat",
    "FullContentPattern2Flat",
]
assert len(KEYS) == 51
SLOW_BRUSH = "SlowBrush"


def sample_points(width, height, count=50):
    """The sample wave of the preview as offsets from the strip's middle:
    (x, y, pressure), each 16.16, as the program makes them."""
    points = []
    x, angle, pressure = -0.5 * (0.8 * width), -1.0471976, 0.0
    for _ in range(count):
        points.append((int(x * 65536 + 0.5), int(-math.sin(angle) * (height * 0.15 * 65536) + 0.5),
                       int(math.sin(pressure) * 65536 + 0.5)))
        x += 0.8 * width / (count - 1)
        angle += 7.330383 / (count - 1)
        pressure += 3.1415927 / (count - 1)
    return points


def ground_pixels(key):
    """The ground of a key as 0x00RRGGBB pixels, rows top to bottom."""
    def rgb(c):
        return make_patterns.rgb(*c)

    out = []
    for y in range(HEIGHT):
        for x in range(WIDTH):
            colour = PAPER
            if key.startswith("FullContentPattern2"):
                colour = PAINT if ((x // 6) + (y // 6)) % 2 else PAINT2
            elif key.startswith("FullContentPattern"):
                colour = PAINT if (x // 8) % 2 else PAINT2
            elif key.startswith("FullContent"):
                colour = PAINT
            elif key.startswith("PartialContentLeft"):
                if x < WIDTH * 2 // 5:
                    colour = PAINT
            elif key.startswith("PartialContent"):
                # A band of paint across the middle, lighter toward its edges.
                if abs(y - HEIGHT // 2) < HEIGHT // 5 or abs(x - WIDTH // 2) < 14:
                    colour = PAINT
            out.append(rgb(colour))
    if "DottedLine" in key:
        for px, py, _ in sample_points(WIDTH, HEIGHT)[::3]:
            cx, cy = WIDTH // 2 + px / 65536.0, HEIGHT // 2 + py / 65536.0
            for y in range(max(0, int(cy) - 1), min(HEIGHT, int(cy) + 2)):
                for x in range(max(0, int(cx) - 1), min(WIDTH, int(cx) + 2)):
                    out[y * WIDTH + x] = rgb(DOT)
    return out


def slow_brush_pixels():
    """A pale strip with a bar of stripes: the brush was too slow to show."""
    return [make_patterns.rgb(236, 236, 236) if (x + y) // 6 % 2 else make_patterns.rgb(214, 214, 214)
            for y in range(HEIGHT) for x in range(WIDTH)]


def impasto_lines(key):
    """Lines that lay the key's paint again with depth, along its ground."""
    if "Impasto" not in key:
        return []
    variant = "Depth Only" if "DepthOnly" in key else "Thick Impasto"
    if key.startswith("PartialContentLeft"):
        rows = [(6, WIDTH * 2 // 5 - 6)]
    elif key.startswith("PartialContent"):
        rows = [(8, WIDTH - 8)]
    else:
        rows = [(6, WIDTH - 6)]
    lines = ['variant "Orvella Brushes" "Impasto" "%s"' % variant,
             "color red %d green %d blue %d" % PAINT]
    for y in (HEIGHT // 3, 2 * HEIGHT // 3):
        for left, right in rows:
            lines.append("stroke_start")
            for i, x in enumerate(range(left, right + 1, max(1, (right - left) // 6))):
                lines.append("pnt x %d.000000 y %d.000000 time %d prs 0.800000" % (x, y, 100 + i))
            lines.append("stroke_end")
    return lines


def layer_lines(key):
    """Lines that put the key's layer above the ground and make it current."""
    if "WithWatercolorLayer" in key:
        return ["create_water_color x 0 y 0 width %d height %d" % (WIDTH, HEIGHT)]
    if "WithLiquidInkLayer" in key:
        return ["create_new_liquid_ink_layer"]
    if "With" not in key:
        return []
    lines = ["create_floater x 0 y 0 width %d height %d" % (WIDTH, HEIGHT)]
    if "Gel" in key:
        lines.append('floating_name_and_options "Gel Layer" top 0 left 0 algorithm 25')
    return lines


def script_of(key):
    lines = ["is_orvella_3", "script_version_number version 6"]
    # Depth lies in the ground; a layer with depth carries it in itself.
    if "With" in key and "Impasto" in key:
        lines += layer_lines(key) + impasto_lines(key)
    else:
        lines += impasto_lines(key) + layer_lines(key)
    return lines


def run(program, ground, script, output, work):
    env = dict(os.environ)
    for name in ("data", "config", "cache"):
        shutil.rmtree(os.path.join(work, name), ignore_errors=True)
    runtime = os.path.join(work, "run")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env.update({"XDG_DATA_HOME": os.path.join(work, "data"), "XDG_CONFIG_HOME": os.path.join(work, "config"),
                "XDG_CACHE_HOME": os.path.join(work, "cache"), "XDG_RUNTIME_DIR": runtime,
                "QT_QPA_PLATFORM": "offscreen", "ASAN_OPTIONS": "detect_leaks=0"})
    arguments = [program, "--open", ground]
    if script:
        arguments += ["--play", script]
    arguments += ["--save", output]
    done = subprocess.run(arguments, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0 or not os.path.exists(output):
        raise SystemExit("%s: the program did not save it: %s" % (os.path.basename(output), done.stderr.strip()))


def stroke_resource():
    """Resource "STRK" 128: the sample wave as 50 points of nine fields."""
    body = struct.pack(">h", 50)
    for i, (x, y, pressure) in enumerate(sample_points(WIDTH, HEIGHT)):
        body += struct.pack(">iiiiiiiif", x, y, i, pressure, 0x8000, 3277, 0, 0, -1.0)
    return make_speckle_points.resource_file(b"STRK", 128, body)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("resources", nargs="?", default=os.path.join(here, "..", "resources"))
    parser.add_argument("--program", default=os.path.join(here, "..", "build", "test", "src", "orvella"))
    parser.add_argument("--strings", action="store_true", help="print the string table rows")
    args = parser.parse_args()
    if args.strings:
        for key in KEYS + [SLOW_BRUSH]:
            print('\t\t<string key="StrokePreview%s" value="%s.rif" />' % (key, key))
        return
    folder = os.path.join(args.resources, "en.lproj", "Framework", "Images", "StrokePreview")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(args.resources, "StrokePreview.rsrc"), "wb") as f:
        f.write(stroke_resource())
    work = tempfile.mkdtemp()
    try:
        for key in KEYS + [SLOW_BRUSH]:
            pixels = slow_brush_pixels() if key == SLOW_BRUSH else ground_pixels(key)
            ground = os.path.join(work, "ground.png")
            with open(ground, "wb") as f:
                f.write(make_patterns.png(WIDTH, HEIGHT, pixels))
            lines = [] if key == SLOW_BRUSH else script_of(key)
            script = None
            if len(lines) > 2:
                script = os.path.join(work, "s.txt")
                with open(script, "w") as f:
                    f.write("\n".join(lines) + "\n")
            run(args.program, ground, script, os.path.join(folder, key + ".rif"), work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
