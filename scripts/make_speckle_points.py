#!/usr/bin/env python3
"""Writes the speckle and bristle point set of the brush engine.

A Poisson-disk point set in the unit square, tiling with period 1 in both
directions (distances are taken across the edges), stored as resource
"PST2" id 1 of a classic resource file: a big-endian signed 16-bit count,
then per point three unsigned 32-bit values x, y and m, with x / 2^32 and
y / 2^32 the coordinates and m / 2^32 the squared distance to the point's
nearest neighbour.

    scripts/make_speckle_points.py [output] [--count N] [--seed S]

The default output is resources/BrushEngine.rsrc; the same seed always gives
the same file.
"""
import argparse
import math
import random
import struct


def torus_d2(a, b):
    dx = abs(a[0] - b[0])
    dy = abs(a[1] - b[1])
    dx = min(dx, 1.0 - dx)
    dy = min(dy, 1.0 - dy)
    return dx * dx + dy * dy


def poisson_disk(count, seed):
    """Bridson's dart throwing on the torus with the radius that packs about
    `count` points, then trimmed or topped up to exactly `count`."""
    rng = random.Random(seed)
    # Random close packing of discs covers about 0.7 of the plane.
    r = math.sqrt(0.7 / (count * math.pi)) * 2 * 0.8
    cell = r / math.sqrt(2)
    n = int(math.ceil(1.0 / cell))
    cell = 1.0 / n
    grid = {}
    points = []

    def fits(p):
        cx, cy = int(p[0] / cell), int(p[1] / cell)
        for gx in range(cx - 2, cx + 3):
            for gy in range(cy - 2, cy + 3):
                q = grid.get((gx % n, gy % n))
                if q is not None and torus_d2(p, points[q]) < r * r:
                    return False
        return True

    def add(p):
        grid[(int(p[0] / cell) % n, int(p[1] / cell) % n)] = len(points)
        points.append(p)

    add((rng.random(), rng.random()))
    active = [0]
    while active:
        i = active[rng.randrange(len(active))]
        base = points[i]
        for _ in range(30):
            a = rng.random() * 2 * math.pi
            d = r * (1 + rng.random())
            p = ((base[0] + d * math.cos(a)) % 1.0, (base[1] + d * math.sin(a)) % 1.0)
            if fits(p):
                add(p)
                active.append(len(points) - 1)
                break
        else:
            active.remove(i)
    rng.shuffle(points)
    return points[:count]


def nearest_d2(points):
    out = []
    for i, p in enumerate(points):
        out.append(min(torus_d2(p, q) for j, q in enumerate(points) if j != i))
    return out


def resource_file(rtype, rid, data):
    """A classic resource file holding one resource."""
    data_section = struct.pack(">I", len(data)) + data
    data_offset = 256
    type_list = struct.pack(">H", 0) + rtype + struct.pack(">HH", 0, 2 + 8)
    ref_list = struct.pack(">hhI", rid, -1, 0) + struct.pack(">I", 0)
    map_header_size = 28
    body = type_list + ref_list
    map_bytes = bytes(16) + struct.pack(">IHH", 0, 0, 0) + struct.pack(">HH", map_header_size,
                                                                         map_header_size + len(body))
    map_bytes += body
    map_offset = data_offset + len(data_section)
    header = struct.pack(">IIII", data_offset, map_offset, len(data_section), len(map_bytes))
    map_bytes = header + map_bytes[16:]
    return header + bytes(data_offset - 16) + data_section + map_bytes


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("output", nargs="?", default="resources/BrushEngine.rsrc")
    ap.add_argument("--count", type=int, default=512)
    ap.add_argument("--seed", type=int, default=19088743)
    args = ap.parse_args()
    points = poisson_disk(args.count, args.seed)
    if len(points) < args.count:
        raise SystemExit("only %d points fit; lower --count" % len(points))
    d2 = nearest_d2(points)
    scale = 2 ** 32
    payload = struct.pack(">h", len(points))
    for (x, y), m in zip(points, d2):
        payload += struct.pack(">III", min(int(x * scale), scale - 1), min(int(y * scale), scale - 1),
                               min(int(m * scale), scale - 1))
    with open(args.output, "wb") as f:
        f.write(resource_file(b"PST2", 1, payload))
    mean = sum(math.sqrt(v) for v in d2) / len(d2)
    print("%d points, mean nearest distance %.5f" % (len(points), mean))


if __name__ == "__main__":
    main()
