#!/usr/bin/env python3
"""Writes the papers and flow maps the program ships.

Each texture is a seamless 8-bit grey grain (value noise summed over octaves
whose lattices wrap at the texture's size, and a few woven and laid
patterns), stored as one item of a library item store: an SQLite file with
the table "items" (index, revision, type, XML header, data, preview), the
data being width x height grain bytes, row after row.

    scripts/make_papers.py [resources folder]

The default folder is resources/ beside this script's folder. Papers go to
"Papers/Orvella Papers/Default.paper", flow maps to
"Flow Maps/Orvella Flow Maps/Default.flowmap", and the halftone dots of Pop
Art Fill (its first paper is the one used) to "Pop Art Presets/Default.paper"
in the content folder itself, outside the paper libraries the user picks
from; the same script always writes the same grains.
"""
import math
import os
import sys

import item_store

SIZE = 256


def lattice(seed, period):
    """A period x period table of pseudo-random values in 0..1."""
    state = (seed * 2654435761 + 12345) & 0xFFFFFFFF
    table = []
    for _ in range(period * period):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        table.append(state / 4294967296.0)
    return table


def smooth(t):
    return t * t * (3.0 - 2.0 * t)


def value_noise(seed, octaves, base_period, persistence):
    """Seamless noise over SIZE x SIZE, in 0..1."""
    total = [0.0] * (SIZE * SIZE)
    amplitude, norm, period = 1.0, 0.0, base_period
    for octave in range(octaves):
        table = lattice(seed + octave * 101, period)
        cell = SIZE / period
        for y in range(SIZE):
            gy = y / cell
            y0 = int(gy) % period
            y1 = (y0 + 1) % period
            fy = smooth(gy - int(gy))
            for x in range(SIZE):
                gx = x / cell
                x0 = int(gx) % period
                x1 = (x0 + 1) % period
                fx = smooth(gx - int(gx))
                a = table[y0 * period + x0] + (table[y0 * period + x1] - table[y0 * period + x0]) * fx
                b = table[y1 * period + x0] + (table[y1 * period + x1] - table[y1 * period + x0]) * fx
                total[y * SIZE + x] += amplitude * (a + (b - a) * fy)
        norm += amplitude
        amplitude *= persistence
        period *= 2
    return [v / norm for v in total]


def stretch(values):
    """Spreads the values over 0..255."""
    lo, hi = min(values), max(values)
    span = (hi - lo) or 1.0
    return bytes(int(round((v - lo) / span * 255.0)) for v in values)


def basic_paper():
    return stretch(value_noise(1, 5, 8, 0.55))


def fine_grain():
    return stretch(value_noise(2, 3, 64, 0.6))


def cotton_weave():
    noise = value_noise(3, 3, 32, 0.5)
    out = []
    for y in range(SIZE):
        for x in range(SIZE):
            warp = math.sin(2 * math.pi * x * 32 / SIZE)
            weft = math.sin(2 * math.pi * y * 32 / SIZE)
            out.append(0.35 * (warp * weft) + 0.65 * noise[y * SIZE + x])
    return stretch(out)


def laid_lines():
    noise = value_noise(4, 4, 16, 0.5)
    out = []
    for y in range(SIZE):
        line = 0.5 + 0.5 * math.cos(2 * math.pi * y * 64 / SIZE)
        for x in range(SIZE):
            chain = 1.0 if x % 64 < 2 else 0.0
            out.append(0.45 * line + 0.2 * chain + 0.35 * noise[y * SIZE + x])
    return stretch(out)


def swirl_flow():
    out = []
    for y in range(SIZE):
        for x in range(SIZE):
            u, v = 2 * math.pi * x / SIZE, 2 * math.pi * y / SIZE
            out.append(math.sin(u + math.sin(v) * 1.5) + math.cos(v * 2 + math.sin(u)))
    return stretch(out)


def pop_art_dots():
    """Round halftone dots on a 45-degree lattice, 16 pixels apart along each
    axis: the grain rises from each dot's centre to the cells' borders, so a
    darker pixel prints a larger dot."""
    period = 16
    half = period / 2
    out = []
    for y in range(SIZE):
        for x in range(SIZE):
            u, v = x % period, y % period
            # The nearest centre: a lattice corner or the cell's middle.
            corner = math.hypot(min(u, period - u), min(v, period - v))
            middle = math.hypot(u - half, v - half)
            out.append(min(corner, middle))
    return stretch(out)


def header(key):
    fields = {
        "key": key,
        "wsm-visible": "1",
        "width": str(SIZE),
        "height": str(SIZE),
        "inverted": "0",
        "direction": "0",
        "rotation": "0",
        "scale": "1",
        "brightness": "0.5",
        "contrast": "1",
    }
    return item_store.header(fields)


def write_store(path, type_name, items):
    item_store.write_store(path, [(type_name, header(key), grain, None) for key, grain in items])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    resources = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    write_store(os.path.join(resources, "Papers", "Orvella Papers", "Default.paper"), "PAPER", [
        ("Basic Paper", basic_paper()),
        ("Fine Hard Grain", fine_grain()),
        ("Cotton Weave", cotton_weave()),
        ("Laid Lines", laid_lines()),
    ])
    write_store(os.path.join(resources, "Flow Maps", "Orvella Flow Maps", "Default.flowmap"), "FLOWMAP", [
        ("Swirl Flow", swirl_flow()),
    ])
    write_store(os.path.join(resources, "Pop Art Presets", "Default.paper"), "PAPER", [
        ("Pop Art Dots", pop_art_dots()),
    ])


if __name__ == "__main__":
    main()
