#!/usr/bin/env python3
"""Writes the patterns the program ships.

Each pattern is a small tiling picture stored as one item of a library item
store: an SQLite file with the table "items" (index, revision, type, XML
header, data, preview). The data is the picture as a native document with its
scan lines stored uncoded (the form the program writes for a document without
layers, channels or settings); the header holds the item's key, its
visibility, its wrap type ("WrapType": 1 rectangular tiles, 2 rows shifted
sideways, 3 columns shifted down) and its shift in pixels ("Offset"); the
preview is a PNG of the picture.

    scripts/make_patterns.py [resources folder]

The default folder is resources/ beside this script's folder. The patterns go
to "Patterns/Orvella Patterns/Default.pattern"; the same script always
writes the same patterns.
"""
import math
import os
import struct
import sys
import zlib

import item_store

NATIVE_VERSION = 0x22000
DOCUMENT_KIND = 7
DOCUMENT_CHUNKS = 6
LEVEL_TABLE_BYTES = 256
HEADER_SIZE = 64
DOCUMENT_HEADER_REAL = 1.8
RAW = 0x0001


def native_document(width, height, pixels, transparency=False):
    """The native document of width x height 0x00RRGGBB pixels, lines uncoded;
    with `transparency` each pixel's top byte is kept (an image-hose nozzle's
    item transparency, 0 opaque to 255 clear)."""
    kept = 0xFFFFFFFF if transparency else 0x00FFFFFF
    chunk_table = HEADER_SIZE + LEVEL_TABLE_BYTES
    main = chunk_table + 8 * DOCUMENT_CHUNKS
    if main % 2:
        main += 1
    header = struct.pack(">IhhHhh", NATIVE_VERSION, height, width, 0x0002 | RAW, DOCUMENT_KIND, 256)
    header += struct.pack(">iii", main, 0, 0)
    header += struct.pack(">i", chunk_table)
    header += struct.pack(">hHhhh", 72, 0, 0, 0, 0)
    header += struct.pack(">f", DOCUMENT_HEADER_REAL)
    header += struct.pack(">hhhh", 0, 0, 0, 0)
    header += struct.pack(">iii", 0, 0, 0)
    assert len(header) == HEADER_SIZE
    levels = bytes(range(256))
    table = struct.pack(">hhi", DOCUMENT_KIND, 0, main) + bytes(8 * (DOCUMENT_CHUNKS - 1))
    body = bytearray(header + levels + table)
    while len(body) < main:
        body.append(0)
    for y in range(height):
        for x in range(width):
            body += struct.pack(">I", pixels[y * width + x] & kept)
    return bytes(body)


def png(width, height, pixels):
    """A PNG of the 0x00RRGGBB pixels."""
    rows = b"".join(b"\0" + b"".join(struct.pack(">I", p)[1:] for p in pixels[y * width:(y + 1) * width])
                    for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def rgb(r, g, b):
    return (int(r) << 16) | (int(g) << 8) | int(b)


def checker():
    size = 64
    return size, size, [rgb(40, 40, 48) if ((x // 16) + (y // 16)) % 2 else rgb(230, 226, 214)
                        for y in range(size) for x in range(size)], 1, 0


def bricks():
    width, height = 64, 32
    out = []
    for y in range(height):
        for x in range(width):
            mortar = y % 32 < 3 or x % 64 < 3
            out.append(rgb(205, 200, 190) if mortar else rgb(160 + (x * 7 + y * 3) % 20, 70, 50))
    # Every row of bricks is shifted half a brick sideways.
    return width, height, out, 2, width // 2


def dots():
    size = 48
    out = []
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - size / 2 + 0.5, y - size / 2 + 0.5)
            out.append(rgb(30, 90, 160) if d < size / 4 else rgb(245, 240, 225))
    return size, size, out, 3, size // 2


def stripes():
    size = 60
    out = []
    for y in range(size):
        for x in range(size):
            band = ((x + y) // 10) % 3
            out.append([rgb(200, 60, 60), rgb(240, 200, 80), rgb(60, 120, 90)][band])
    return size, size, out, 1, 0


def header(key, wrap, offset):
    fields = {"key": key, "wsm-visible": "1", "WrapType": str(wrap), "Offset": str(offset)}
    return item_store.header(fields)


def write_store(path, items):
    rows = []
    for key, make in items:
        width, height, pixels, wrap, offset = make()
        rows.append(("PATTERN", header(key, wrap, offset), native_document(width, height, pixels),
                     png(width, height, pixels)))
    item_store.write_store(path, rows)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    resources = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    write_store(os.path.join(resources, "Patterns", "Orvella Patterns", "Default.pattern"), [
        ("Checker", checker),
        ("Bricks", bricks),
        ("Dots", dots),
        ("Stripes", stripes),
    ])


if __name__ == "__main__":
    main()
