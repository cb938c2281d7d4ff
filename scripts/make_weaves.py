#!/usr/bin/env python3
"""Writes the weaves the program ships.

Each weave is one item of a library item store: an SQLite file with the
table "items" (index, revision, type, XML header, data, preview). The header
holds the rendering numbers (RenderType, WarpThickness, WarpSpacing,
WeftThickness, WeftSpacing); the data is the 6,408-byte draft: the threading,
warp colour, treadling and weft colour texts (1,024 bytes each, NUL-padded,
in the weave pattern language), the shaft and treadle counts (16-bit,
little-endian), the 32 x 32 tie-up (treadle rows of shaft bytes), the
background pixel, the 256-byte colour letters and 256 palette pixels.

    scripts/make_weaves.py [resources folder]

The default folder is resources/ beside this script's folder; the weaves go
to "Weaves/Orvella Weaves/Default.weave". The same script always writes the
same bytes.
"""
import os
import struct
import sys

import item_store

LETTERS = ".KWROYLGCBPM"
PALETTE = [0x000000, 0xFFFFFF, 0xFF0000, 0xFF8000, 0xFFFF00, 0x80FF00,
           0x00FF00, 0x00FFFF, 0x0000FF, 0x8000FF, 0xFF00FF]
BACKGROUND = 0x80808080


def tieup(shafts, rows):
    """A tie-up of `shafts` shafts: rows[t] lists the shafts treadle t lifts."""
    table = bytearray(32 * 32)
    for t, lifted in enumerate(rows):
        for s in lifted:
            table[t * 32 + s] = 1
    return shafts, len(rows), bytes(table)


def twill(shafts, up):
    """Each treadle lifts `up` neighbouring shafts, one further than the last."""
    return tieup(shafts, [[(t + k) % shafts for k in range(up)] for t in range(shafts)])


def text(value, size=1024):
    raw = value.encode("ascii")
    assert len(raw) < size
    return raw + b"\0" * (size - len(raw))


def draft(threading, warp, treadling, weft, loom):
    shafts, treadles, table = loom
    data = (text(threading) + text(warp) + text(treadling) + text(weft) +
            struct.pack("<hh", shafts, treadles) + table + struct.pack("<I", BACKGROUND) +
            text(LETTERS, 256) + b"".join(struct.pack("<I", c) for c in PALETTE) +
            b"\0" * (4 * (256 - len(PALETTE))))
    assert len(data) == 6408
    return data


# Name, rendering numbers (type, warp thickness, spacing, weft thickness,
# spacing) and the draft.
WEAVES = [
    ("Plain Weave", (1, 2, 1, 2, 1),
     draft("12 -> 400", "B -> 400", "12 -> 400", "W -> 400", tieup(2, [[0], [1]]))),
    ("Twill", (1, 2, 1, 2, 1),
     draft("1-4 -> 400", "K -> 400", "1-4 -> 400", "W -> 400", twill(4, 2))),
    ("Eight-Shaft Twill", (1, 2, 1, 2, 1),
     draft("1-8 -> 400", "K -> 400", "1-8 -> 400", "W -> 400", tieup(8, [[t, (t + 1) % 8, (t + 3) % 8]
                                                                          for t in range(8)]))),
    ("Point Twill", (2, 3, 1, 3, 1),
     draft("1-8-1 -> 400", "C -> 400", "1-8-1 -> 400", "B -> 400", twill(8, 4))),
    ("Basket Weave", (2, 3, 1, 3, 1),
     draft("1122 -> 400", "Y -> 400", "1122 -> 400", "O -> 400", tieup(2, [[0], [1]]))),
    ("Tartan", (1, 2, 1, 2, 1),
     draft("1-4 -> 400", "[R 8, G 4, K 2, Y 1|] -> 400", "1-4 -> 400", "[R 8, G 4, K 2, Y 1|] -> 400",
           twill(4, 2))),
]


def header(key, numbers):
    fields = {"key": key, "wsm-visible": "1"}
    for name, value in zip(("RenderType", "WarpThickness", "WarpSpacing", "WeftThickness", "WeftSpacing"),
                           numbers):
        fields[name] = str(value)
    return item_store.header(fields)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    resources = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    item_store.write_store(os.path.join(resources, "Weaves", "Orvella Weaves", "Default.weave"),
                           [("WEAVE", header(key, numbers), data, None) for key, numbers, data in WEAVES])


if __name__ == "__main__":
    main()
