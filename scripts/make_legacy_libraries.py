#!/usr/bin/env python3
"""Writes small library files of the program's older releases.

Each is a classic resource file (a 16-byte header, the data area with each
resource's 4-byte length and bytes, then the map with its type list,
reference lists and name list, all big-endian):

  Old Papers.pap   three FSPG paper records A, B and C; A's FSPI icon shares
                   its id, B's its name only, C has none; B's grain starts at
                   offset 30 instead of 22.
  Classic.wev      two weaves (FSWI icon and WEAV record of one name, the
                   records in the other order) and one record without icon.
  Ramps.grd        three gradients (FSRI icon and FSRA record each): revision
                   1 (two pixels), revision 2 (three pixels) and revision 3
                   (two stops and one blend, 72 bytes).
  paper.fspg       one bare FSPG record (big-endian, as in a file).

    scripts/make_legacy_libraries.py [tests data folder] [fuzz corpus folder]

The library files go to <tests data>/legacy/, and the fuzz seeds to
<fuzz corpus>/legacy_paper_library, legacy_paper_record, legacy_weave_file
and legacy_gradient_file. The same script always writes the same bytes.
"""
import os
import struct
import sys


def resource_file(resources):
    """resources: (type, id, name or None, bytes) in order."""
    types = []
    for rtype, _, _, _ in resources:
        if rtype not in types:
            types.append(rtype)
    by_type = [[r for r in resources if r[0] == t] for t in types]
    order = [r for group in by_type for r in group]
    data = b""
    offsets = []
    for r in order:
        offsets.append(len(data))
        data += struct.pack(">I", len(r[3])) + r[3]
    type_list = 28
    refs_start = type_list + 2 + 8 * len(types)
    name_list = refs_start + 12 * len(order)
    rmap = bytearray(name_list)
    names = b""
    struct.pack_into(">HHH", rmap, 22, 0, type_list, name_list)
    struct.pack_into(">H", rmap, type_list, (len(types) - 1) & 0xFFFF)
    ref = refs_start
    index = 0
    for t, group in enumerate(by_type):
        entry = type_list + 2 + 8 * t
        struct.pack_into(">4sHH", rmap, entry, types[t], len(group) - 1, ref - type_list)
        for _, rid, name, _ in group:
            name_offset = 0xFFFF
            if name is not None:
                name_offset = len(names)
                raw = name.encode("mac_roman")
                names += bytes([len(raw)]) + raw
            struct.pack_into(">hHB", rmap, ref, rid, name_offset, 0)
            off = offsets[index]
            rmap[ref + 5:ref + 8] = bytes([(off >> 16) & 0xFF, (off >> 8) & 0xFF, off & 0xFF])
            index += 1
            ref += 12
    rmap += names
    map_offset = 256 + len(data)
    head = struct.pack(">IIII", 256, map_offset, len(data), len(rmap))
    rmap[0:16] = head
    return head + b"\0" * (256 - 16) + data + bytes(rmap)


def icon(width, height, seed):
    pixels = b"".join(struct.pack(">I", (seed * 0x10101 + i * 0x050301) & 0xFFFFFF)
                      for i in range(width * height))
    return struct.pack(">hhhh", 0, 0, height, width) + pixels


def paper_record(width, height, offset, seed):
    grain = bytes((seed + 7 * i) & 0xFF for i in range(width * height))
    head = struct.pack(">hhhhhiii", 2, width, height, 0, 1, 0x480000, 0, offset)
    return head + b"\0" * (offset - 22) + grain


def text(value, size=1024):
    raw = value.encode("ascii")
    return raw + b"\0" * (size - len(raw))


def weave_record(numbers, threading, shafts, lifts):
    table = bytearray(32 * 32)
    for t, lifted in enumerate(lifts):
        for s in lifted:
            table[t * 32 + s] = 1
    palette = [0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF]
    block = (text(threading) + text("K -> 400") + text(threading) + text("W -> 400") +
             struct.pack(">hh", shafts, len(lifts)) + bytes(table) + struct.pack(">I", 0x80808080) +
             text(".KWRB", 256) + b"".join(struct.pack(">I", c) for c in palette) +
             b"\0" * (4 * (256 - len(palette))))
    assert len(block) == 6408
    render, warp, warp_spacing, weft, weft_spacing = numbers
    return struct.pack(">hhhhhh", render, 0, warp, warp_spacing, weft, weft_spacing) + block


def gradient_record(revision, ramp_type, samples, order, angle, spirality, colour_data):
    return struct.pack(">hhhhii", revision, ramp_type, samples, order, angle, spirality) + \
        b"\0" * 16 + colour_data


def stops_and_blends():
    stops = (struct.pack(">hhiIi", 0, 0, 0, 0xFF0000, 0x8000) +
             struct.pack(">hhiIi", 1, 0, 0x10000, 0x0000FF, 0x8000))
    blends = struct.pack(">hhi", 0, 1, 0x8000)
    return stops + blends


def files():
    papers = resource_file([
        (b"FSPG", 128, "A", paper_record(8, 4, 22, 10)),
        (b"FSPG", 129, "B", paper_record(16, 2, 30, 50)),
        (b"FSPG", 130, "C", paper_record(4, 4, 22, 90)),
        (b"FSPI", 128, "A", icon(30, 30, 1)),
        (b"FSPI", 200, "B", icon(30, 30, 2)),
    ])
    weaves = resource_file([
        (b"FSWI", 128, "Plain", icon(8, 8, 3)),
        (b"FSWI", 129, "Twill", icon(6, 4, 4)),
        (b"WEAV", 128, "Twill", weave_record((1, 3, 1, 3, 1), "1-4 -> 400", 4,
                                             [[t, (t + 1) % 4] for t in range(4)])),
        (b"WEAV", 129, "Plain", weave_record((2, 2, 1, 2, 1), "12 -> 400", 2, [[0], [1]])),
        (b"WEAV", 130, "Orphan", weave_record((1, 2, 1, 2, 1), "12 -> 400", 2, [[0], [1]])),
    ])
    ramps = resource_file([
        (b"FSRI", 128, "Sampled", icon(4, 4, 5)),
        (b"FSRI", 129, "Captured", icon(4, 4, 6)),
        (b"FSRI", 130, "Stops", icon(4, 4, 7)),
        (b"FSRA", 128, "Sampled", gradient_record(1, 2, 5, 1, 0, 0, struct.pack(">II", 0xFF0000, 0x00FF00))),
        (b"FSRA", 129, "Captured", gradient_record(2, 1, 3, 0, 0x10000, 0x20000,
                                                   struct.pack(">III", 0x102030, 0x405060, 0x708090))),
        (b"FSRA", 130, "Stops", gradient_record(3, 0, 2, 0, 0x8000, 0, stops_and_blends())),
    ])
    return papers, weaves, ramps, paper_record(4, 3, 22, 1)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    tests = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "tests", "data")
    corpus = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "fuzz", "corpus")
    papers, weaves, ramps, record = files()
    assert len(ramps) > 0 and len(stops_and_blends()) == 40
    write(os.path.join(tests, "legacy", "Old Papers.pap"), papers)
    write(os.path.join(tests, "legacy", "Classic.wev"), weaves)
    write(os.path.join(tests, "legacy", "Ramps.grd"), ramps)
    write(os.path.join(corpus, "legacy_paper_library", "papers.pap"), papers)
    write(os.path.join(corpus, "legacy_paper_record", "paper.fspg"), record)
    write(os.path.join(corpus, "legacy_weave_file", "weaves.wev"), weaves)
    write(os.path.join(corpus, "legacy_gradient_file", "ramps.grd"), ramps)


if __name__ == "__main__":
    main()
