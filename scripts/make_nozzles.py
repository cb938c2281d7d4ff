#!/usr/bin/env python3
"""Writes the image-hose nozzles the program ships.

A nozzle is a picture of items laid out in a grid, one item to a cell, that
the image hose sprays one at a time. Each item here is drawn from a few
shapes (leaves, pebbles, stars, grass blades), anti-aliased; each pixel's
top byte is its transparency (0 where the shape covers it, 255 where it
lies clear of it, white there), so a stamp lays the shape alone and what
lies around it stays. The grid is stored as one item of a library item store (see item_store.py):
the data is the grid picture as a native document (the form make_patterns.py
writes, its transparency kept), the preview a JPEG of it over white (as the
nozzle panel shows it; made with ImageMagick), and the header holds the item's key, its
visibility, its scale and the layout numbers the nozzle panel and the hose
read: the picture's size, its tiles of 120 pixels, the items in each rank,
an item's width and height, the ranks in use and the flags (8: the item grid
is in force).

    scripts/make_nozzles.py [resources folder]

The default folder is resources/ beside this script's folder. The nozzles go
to "Nozzles/Nozzles/Default.nozzle" (the library the program opens first,
shown as "Orvella Nozzles"); the same script always writes
the same nozzles.
"""
import math
import os
import subprocess
import sys

import item_store
import make_patterns

WHITE = (255, 255, 255)
# A pixel clear of every shape: white, wholly transparent.
CLEAR = 0xFF000000 | make_patterns.rgb(*WHITE)
# Sub-samples along each side of a pixel.
SAMPLES = 4


def rotated(x, y, angle):
    c, s = math.cos(angle), math.sin(angle)
    return x * c + y * s, -x * s + y * c


def leaf(angle, length):
    """A pointed leaf with a vein, turned by `angle` about the cell's centre."""
    def inside(x, y):
        u, v = rotated(x, y, angle)
        if abs(u) > length:
            return None
        half = 0.42 * length * (1 - (u / length) ** 2)
        if abs(v) > half:
            return None
        return "vein" if abs(v) < 0.06 * length + 0.4 and abs(u) < 0.9 * length else "blade"
    return inside


def pebble(rx, ry, angle):
    def inside(x, y):
        u, v = rotated(x, y, angle)
        d = (u / rx) ** 2 + (v / ry) ** 2
        if d > 1:
            return None
        # Lit from the top left.
        return "light" if (u + rx * 0.3) ** 2 / rx ** 2 + (v + ry * 0.35) ** 2 / ry ** 2 < 0.25 else "body"
    return inside


def star(radius, points, angle):
    def inside(x, y):
        r = math.hypot(x, y)
        if r > radius:
            return None
        a = (math.atan2(y, x) + angle) % (2 * math.pi / points) - math.pi / points
        # The outline runs from the tips at `radius` to the notches at 0.45 of it.
        edge = radius * (0.45 + 0.55 * (1 - abs(a) / (math.pi / points)) ** 1.6)
        return "body" if r <= edge else None
    return inside


def grass(blades, height, lean):
    def inside(x, y):
        for k, (base, bend, tall) in enumerate(blades):
            t = (height / 2 - y) / (tall * height)
            if not 0 <= t <= 1:
                continue
            centre = base + (lean + bend) * t * t * height * 0.5
            if abs(x - centre) < 1.6 * (1 - t) + 0.3:
                return "dark" if k % 2 else "body"
        return None
    return inside


def draw_item(shape, colours, size):
    """The cell of `size` x `size` pixels with `shape` drawn at its centre:
    each pixel the mean colour of its covered sub-samples, its top byte the
    part left uncovered (white and 255 clear of the shape)."""
    out = []
    n = SAMPLES * SAMPLES
    for py in range(size):
        for px in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES - size / 2
                    y = py + (sy + 0.5) / SAMPLES - size / 2
                    part = shape(x, y)
                    if not part:
                        continue
                    covered += 1
                    for c in range(3):
                        total[c] += colours[part][c]
            if covered == 0:
                out.append(CLEAR)
                continue
            colour = make_patterns.rgb(*(round(t / covered) for t in total))
            out.append(round(255 * (n - covered) / n) << 24 | colour)
    return out


def over_white(pixel):
    """A pixel as it shows over white paper."""
    t = pixel >> 24
    return make_patterns.rgb(*(round(((pixel >> s) & 0xFF) * (255 - t) / 255 + 255 * t / 255)
                               for s in (16, 8, 0)))


def grid(items, columns, size):
    """The items laid out `columns` to a row, left to right and top to bottom."""
    rows = (len(items) + columns - 1) // columns
    width, height = columns * size, rows * size
    pixels = [CLEAR] * (width * height)
    for index, item in enumerate(items):
        left, top = (index % columns) * size, (index // columns) * size
        for y in range(size):
            row = (top + y) * width + left
            pixels[row:row + size] = item[y * size:(y + 1) * size]
    return width, height, rows, pixels


def leaves():
    shades = [(46, 120, 50), (80, 150, 60), (120, 160, 50), (60, 105, 40)]
    items = []
    for i in range(8):
        body = shades[i % len(shades)]
        vein = tuple(min(255, c + 60) for c in body)
        items.append(draw_item(leaf(i * math.pi / 4 + 0.3, 15 + (i % 3) * 3), {"blade": body, "vein": vein}, 40))
    return items, 4, 40


def pebbles():
    tones = [(130, 124, 116), (150, 132, 110), (105, 100, 98), (170, 160, 145)]
    items = []
    for i in range(8):
        body = tones[i % len(tones)]
        light = tuple(min(255, c + 45) for c in body)
        items.append(draw_item(pebble(10 + (i * 5) % 7, 7 + (i * 3) % 5, i * 0.7), {"body": body, "light": light},
                               32))
    return items, 4, 32


def stars():
    colours = [(250, 200, 40), (245, 170, 30), (255, 225, 90), (235, 150, 40)]
    items = [draw_item(star(12 + 3 * (i % 3), 5, i * 0.4), {"body": colours[i]}, 36) for i in range(4)]
    return items, 4, 36


def tufts():
    items = []
    for i in range(6):
        blades = [(-6 + 3 * k + (i % 2), 0.3 * ((k + i) % 3 - 1), 0.6 + 0.12 * ((k * 7 + i) % 4)) for k in range(5)]
        items.append(draw_item(grass(blades, 40, 0.15 * (i - 2.5)), {"body": (70, 140, 45), "dark": (40, 100, 35)},
                               40))
    return items, 6, 40


def header(key, width, height, columns, rows, size):
    layout = {
        "Flags": 8,
        "TileRows": (height + 119) // 120,
        "TileCols": (width + 119) // 120,
        "Rows": height,
        "Cols": width,
        "XOffset": columns,
        "YOffset": rows if rows * columns > 1 else 0,
        "Opacity": (size << 16) | size,
        "Algorithm": 0,
        "FeatherRadius": 0,
        "CloneIndexRank": 2 if rows > 1 else 1,
    }
    fields = {"key": key, "wsm-visible": "1", "scale": "65536"}
    fields.update({name: str(value) for name, value in layout.items()})
    return item_store.header(fields)


def jpeg(width, height, pixels):
    shown = [over_white(p) for p in pixels]
    return subprocess.run(["convert", "png:-", "-quality", "90", "jpg:-"], check=True, capture_output=True,
                          input=make_patterns.png(width, height, shown)).stdout


def write_store(path, nozzles):
    rows = []
    for key, make in nozzles:
        items, columns, size = make()
        width, height, grid_rows, pixels = grid(items, columns, size)
        rows.append(("NOZZLE", header(key, width, height, columns, grid_rows, size),
                     make_patterns.native_document(width, height, pixels, transparency=True),
                     jpeg(width, height, pixels)))
    item_store.write_store(path, rows)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    resources = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    write_store(os.path.join(resources, "Nozzles", "Nozzles", "Default.nozzle"), [
        ("Leaves", leaves),
        ("Pebbles", pebbles),
        ("Stars", stars),
        ("Grass", tufts),
    ])


if __name__ == "__main__":
    main()
