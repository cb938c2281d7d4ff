#!/usr/bin/env python3
"""Writes the mixer's ready-made pads into resources/Mixer Pads/ and the
factory pad (resources/Mixer Pad.mxs). Each pad is smaller than the mixer's
1600 by 1600 pad; the reader fills the top-left corner. Deterministic: the
same bytes on every run."""
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")


def pad(width, height, background, pixel, name_line=None, pan=(0.0, 0.0)):
    # The view opens on the top-left corner, where the paint lies.
    lines = ["Mixer File Version: 1\n",
             "Scale: 1.000000,  PanX: %f, PanY: %f\n" % pan,
             "Mixer Background -  R: %d, G: %d, B, %d\n" % background,
             "Mixer Width: %d,  Mixer Height: %d\n" % (width, height)]
    if name_line:
        lines.append(name_line + "\n")
    lines.append("Mixer Image Binary data (AARRGGBB):\n")
    out = bytearray("".join(lines).encode("ascii"))
    for y in range(height):
        for x in range(width):
            out += bytes(pixel(x, y))
    return bytes(out)


def stripes(x, y):
    # Three bands of paint laid side by side, thinning at their edges.
    colours = [(224, 29, 45), (250, 240, 3), (53, 79, 151)]
    band = min(2, x * 3 // 400)
    edge = min(x % 133, 133 - x % 133)
    cover = 255 if edge > 6 else 40 * edge
    r, g, b = colours[band]
    return (cover, r, g, b) if y % 150 < 120 else (0, 0, 0, 0)


def blobs(x, y):
    # Four round dabs of earth colours.
    centres = [(80, 80, (128, 54, 41)), (220, 90, (205, 141, 66)), (90, 210, (69, 79, 51)), (230, 220, (37, 25, 29))]
    for cx, cy, (r, g, b) in centres:
        d = math.hypot(x - cx, y - cy)
        if d < 60:
            return (255 if d < 55 else int(255 * (60 - d) / 5), r, g, b)
    return (0, 0, 0, 0)


def main():
    folder = os.path.join(ROOT, "Mixer Pads")
    os.makedirs(folder, exist_ok=True)
    files = {
        os.path.join(folder, "Primary Stripes.mxs"): pad(400, 300, (255, 255, 240), stripes),
        os.path.join(folder, "Earth Dabs.mxs"): pad(300, 300, (250, 248, 240), blobs),
        # The factory pad: a clear pad on warm white.
        os.path.join(ROOT, "Mixer Pad.mxs"): pad(1, 1, (255, 255, 240), lambda x, y: (0, 0, 0, 0), pan=(0.5, 0.5)),
    }
    for path, data in files.items():
        with open(path, "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
