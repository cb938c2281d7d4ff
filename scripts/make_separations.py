#!/usr/bin/env python3
"""Writes the printing devices of the separations: the record store
resources/Orvella Separations.sqlite with one device record ('FSEP') and its
matrix record ('FSMX') for each device below, and the seed inputs of the
separation-record fuzz target (a device record followed by its matrix).

Each device is a simple model press: its grid separates by under-colour
removal (grey balance to black from a threshold), its overprint colours are
typical coated-stock measurements and its density tables add a mid-tone dot
gain. Run from the repository root: python3 scripts/make_separations.py"""

import math
import os
import sqlite3
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STORE = os.path.join(ROOT, "resources", "Orvella Separations.sqlite")
SEEDS = os.path.join(ROOT, "fuzz", "corpus", "separation_records")

DEVICE_BYTES = 2350 + 4 * 512
MATRIX_GRID_AT = 1436


def stored_number(value):
    """12 bytes of extended precision, as the records keep them: reversed,
    the block holds sign and exponent in its first little-endian word and the
    significand in the words at 4 to 10, most significant first."""
    block = bytearray(12)
    sign = 0x8000 if value < 0 else 0
    significand, exponent = 0, 0
    if value != 0:
        fraction, power = math.frexp(abs(value))
        significand = int(math.ldexp(fraction, 64))
        exponent = power - 1 + 16383
    struct.pack_into("<H", block, 0, sign | exponent)
    for i, at in enumerate((4, 6, 8, 10)):
        struct.pack_into("<H", block, at, (significand >> (48 - 16 * i)) & 0xFFFF)
    return bytes(reversed(block))


def transfer_table(samples, origin=0.0, step=None):
    count = len(samples)
    step = step if step is not None else 1.0 / (count - 1)
    table = bytearray(294)
    struct.pack_into("<h", table, 0, count)
    table[2:14] = stored_number(origin)
    table[14:26] = stored_number(0.0)
    table[26:38] = stored_number(step)
    for i, s in enumerate(samples):
        table[42 + 12 * i:54 + 12 * i] = stored_number(s)
    return bytes(table)


def device_record(four_inks, matrix_name, limits, dot_gain, black_curve=1.0):
    record = bytearray(DEVICE_BYTES)
    record[0] = (1 << 3 if four_inks else 0) | (1 << 4)
    for ink, (low, high) in enumerate(limits):
        struct.pack_into("<hh", record, 104 + 4 * ink, low, high)
    name = matrix_name.encode("utf-8")
    record[350:350 + len(name)] = name
    for ink in range(4):
        power = black_curve if ink == 3 else 1.0
        samples = [(i / 20.0) ** power for i in range(21)]
        record[1174 + 294 * ink:1174 + 294 * (ink + 1)] = transfer_table(samples)
    for ink in range(4):
        gain = dot_gain[ink]
        for k in range(256):
            t = k / 255.0
            coverage = t + gain * 4 * t * (1 - t)
            struct.pack_into("<h", record, 2350 + 512 * ink + 2 * k, min(32767, int(32767 * coverage)))
    return bytes(record)


# Y, x, y of the overprints of coated stock, bit 0 cyan, 1 magenta, 2 yellow
# and 3 black.
COATED_PRIMARIES = [
    (0.880, 0.3140, 0.3300),  # paper
    (0.215, 0.1530, 0.2050),  # cyan
    (0.140, 0.4650, 0.2300),  # magenta
    (0.028, 0.1900, 0.1300),  # blue
    (0.760, 0.4400, 0.5050),  # yellow
    (0.150, 0.2050, 0.5200),  # green
    (0.130, 0.6200, 0.3300),  # red
    (0.024, 0.3050, 0.3000),  # three inks
    (0.022, 0.3100, 0.3180),  # black
    (0.014, 0.2600, 0.2800),
    (0.013, 0.3500, 0.3000),
    (0.010, 0.2800, 0.2700),
    (0.018, 0.3400, 0.3500),
    (0.012, 0.2900, 0.3300),
    (0.011, 0.3600, 0.3200),
    (0.009, 0.3000, 0.3000),
]


def separate(r, g, b, four_inks, removal_from):
    """Display RGB (0 to 1) to ink amounts 0 to 1 by grey removal."""
    c, m, y = 1 - r, 1 - g, 1 - b
    k = 0.0
    if four_inks:
        grey = min(c, m, y)
        k = max(0.0, grey - removal_from) / (1 - removal_from)
        if k < 1:
            c, m, y = ((v - k) / (1 - k) for v in (c, m, y))
        else:
            c = m = y = 0.0
        # Some colour stays under the black for a deep shadow.
        c, m, y = (min(1.0, v + 0.35 * k) for v in (c, m, y))
    return c, m, y, k


def matrix_record(points, four_inks, removal_from=0.25, gamma=2.2):
    grid_bytes = points ** 3 * 8
    record = bytearray(MATRIX_GRID_AT + grid_bytes)
    struct.pack_into("<hh", record, 0, (1 << 2) | (1 << 4), points)
    for i, (Y, x, y) in enumerate(COATED_PRIMARIES):
        for j, v in enumerate((Y, x, y)):
            at = 204 + 36 * i + 12 * j
            record[at:at + 12] = stored_number(v)
    calibration = [0.24146, 0.607, 0.348, 0.65814, 0.278, 0.598, 0.11966, 0.144, 0.063, 1.02568, 0.313, 0.329]
    for j, v in enumerate(calibration):
        record[780 + 12 * j:792 + 12 * j] = stored_number(v)
    record[932:944] = stored_number(gamma)
    at = MATRIX_GRID_AT
    for ri in range(points):
        for gi in range(points):
            for bi in range(points):
                inks = separate(ri / (points - 1), gi / (points - 1), bi / (points - 1), four_inks, removal_from)
                struct.pack_into("<hhhh", record, at, *(int(round(4096 * v)) for v in inks))
                at += 8
    return bytes(record)


DEVICES = [
    # name, matrix name, four inks, ink limits, dot gain per ink
    ("Coated Offset Press", "Coated Offset Press Grid", True, [(0, 100), (0, 100), (0, 100), (0, 95)],
     (0.12, 0.12, 0.10, 0.15)),
    ("Three-Ink Proofer", "Three-Ink Proofer Grid", False, [(0, 100), (0, 100), (0, 100), (0, 100)],
     (0.08, 0.08, 0.06, 0.0)),
]


def write_store():
    if os.path.exists(STORE):
        os.remove(STORE)
    db = sqlite3.connect(STORE)
    records = {"FSEP_CCCC": [], "FSMX_CCCC": []}
    for name, matrix, four, limits, gain in DEVICES:
        records["FSEP_CCCC"].append((name, device_record(four, matrix, limits, gain)))
        records["FSMX_CCCC"].append((matrix, matrix_record(17, four)))
    for table, rows in records.items():
        db.execute('CREATE TABLE "%s"( record_id DECIMAL PRIMARY KEY, record_name VARCHAR(256), '
                   'record_data BLOB );' % table)
        for i, (name, data) in enumerate(rows, start=1):
            # Names are kept as BLOBs, as the record store binds them.
            db.execute('INSERT INTO "%s" VALUES (?, ?, ?);' % table, (i, name.encode("utf-8"), data))
    db.commit()
    db.close()


def write_seeds():
    os.makedirs(SEEDS, exist_ok=True)
    device = device_record(True, "m", [(0, 100)] * 4, (0.1,) * 4)
    matrix = matrix_record(3, True)
    small = matrix_record(2, False)
    three = device_record(False, "m", [(10, 5)] * 4, (0.0,) * 4)
    seeds = {
        "four_inks": device + matrix,
        "three_inks_bad_limits": three + small,
        "grid_cut_short": device + matrix[:-9],
        "device_only": device,
    }
    for name, data in seeds.items():
        with open(os.path.join(SEEDS, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    write_store()
    write_seeds()
