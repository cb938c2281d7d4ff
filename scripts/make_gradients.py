#!/usr/bin/env python3
"""Writes the gradients the program ships.

Each gradient is one item of a library item store: an SQLite file with the
table "items" (index, revision, type, XML header, data, preview). The header
holds the gradient's layout numbers (Revision, Type, Samples, GradOrder,
Angle and Spirality in 16.16, the two first-revision colours); the data is
the colour data in little-endian words: Samples colours 0x00RRGGBB for
revisions 1 and 2, or Samples control points of 16 bytes followed by
Samples - 1 blend records of 8 bytes for revision 3.

    scripts/make_gradients.py [resources folder [fuzz seeds folder]]

The default folder is resources/ beside this script's folder. The gradients
go to "Gradients/Orvella Gradients/Default.gradient", and each gradient, as
the gradient_item fuzz target reads one (a 4-byte little-endian header
length, the header, the data block), to fuzz/corpus/gradient_item/ with two
damaged ones; the same script always writes the same bytes.
"""
import colorsys
import os
import struct
import sys

import item_store

QUARTER_TURN = 102944  # pi / 2 in 16.16
ONE = 65536


def rgb(r, g, b):
    return (int(r) << 16) | (int(g) << 8) | int(b)


def samples(colours):
    return b"".join(struct.pack("<I", c) for c in colours)


def rainbow(count=64):
    out = []
    for i in range(count):
        r, g, b = colorsys.hsv_to_rgb(i / (count - 1) * 5.0 / 6.0, 1.0, 1.0)
        out.append(rgb(round(r * 255), round(g * 255), round(b * 255)))
    return out


def control_points(points):
    """(location 0..1, colour) pairs: the stop records, then linear RGB blends."""
    stops = b"".join(struct.pack("<hhiIi", 0, 0, int(round(loc * ONE)), colour, 0) for loc, colour in points)
    blends = b"".join(struct.pack("<hhI", 2, 1, 0) for _ in range(len(points) - 1))
    return stops + blends


# key, revision, type, samples count (-1: the current colours), order, angle, spirality, data
GRADIENTS = [
    ("Two-Point", 1, 0, -1, 0, 0, 0, b""),
    ("Rainbow", 1, 0, 64, 0, QUARTER_TURN, 0, samples(rainbow())),
    ("Sunset", 1, 2, 4, 0, 0, 0, samples([rgb(255, 236, 140), rgb(250, 150, 60), rgb(200, 60, 90), rgb(60, 20, 90)])),
    ("Ocean Swirl", 1, 3, 3, 1, 0, ONE, samples([rgb(10, 40, 110), rgb(40, 170, 200), rgb(230, 250, 255)])),
    ("Colour Wheel", 1, 1, 7, 0, 0, 0,
     samples([rgb(255, 0, 0), rgb(255, 255, 0), rgb(0, 255, 0), rgb(0, 255, 255), rgb(0, 0, 255),
              rgb(255, 0, 255), rgb(255, 0, 0)])),
    ("Copper", 3, 0, 3, 0, 0, 0, control_points([(0.0, rgb(90, 40, 20)), (0.55, rgb(230, 150, 90)),
                                                 (1.0, rgb(120, 60, 30))])),
]


def header(key, revision, kind, count, order, angle, spirality):
    fields = {
        "key": key,
        "wsm-visible": "1",
        "Revision": str(revision),
        "Type": str(kind),
        "Samples": str(count),
        "GradOrder": str(order),
        "Angle": str(angle),
        "Spirality": str(spirality),
        "RevOneBgColor": "0",
        "RevOneFgColor": "0",
    }
    return item_store.header(fields)


def write_seeds(folder, items):
    os.makedirs(folder, exist_ok=True)

    def seed(name, head, data):
        with open(os.path.join(folder, name + ".bin"), "wb") as out:
            out.write(struct.pack("<I", len(head)) + head + data)

    for key, revision, kind, count, order, angle, spirality, data in items:
        seed(key.lower().replace(" ", "_"), header(key, revision, kind, count, order, angle, spirality), data)
    # A block shorter than its samples call for, and a samples count of 0.
    key, revision, kind, count, order, angle, spirality, data = items[1]
    seed("short_block", header(key, revision, kind, count, order, angle, spirality), data[:10])
    seed("no_samples", header("None", 1, 2, 0, 0, 0, 0), b"")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    resources = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    seeds = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "fuzz", "corpus", "gradient_item")
    rows = []
    for key, revision, kind, count, order, angle, spirality, data in GRADIENTS:
        need = 0 if count == -1 else (count * 24 - 8 if revision == 3 else count * 4)
        assert len(data) == need, key
        rows.append(("GRADIENT", header(key, revision, kind, count, order, angle, spirality), data or None, None))
    item_store.write_store(os.path.join(resources, "Gradients", "Orvella Gradients", "Default.gradient"), rows)
    write_seeds(seeds, GRADIENTS)


if __name__ == "__main__":
    main()
