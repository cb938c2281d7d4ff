#!/usr/bin/env python3
"""Writes a script library file of the program's own earlier builds.

The file is the empty library image those builds made (64 KB, little-endian
fields) followed by the scripts section: "ORVSCRPT", version 1, the number of
slots, then per slot a used byte and, for a used one, a 32-byte Pascal name,
flags, time stamp, length and that many bytes of the session.

    scripts/make_legacy_script_library.py PATH [COUNT] [BYTES] [NAME]

COUNT scripts (32767 unless given, the most the format holds) of BYTES bytes
each (0 unless given), all named NAME (empty unless given; an empty name is
numbered by the library as it converts). Put at
$XDG_DATA_HOME/Orvella/Scripts/Orvella Scripts, the file is converted when the
program starts.
"""
import os
import struct
import sys

IMAGE_SIZE = 65536
MOST_SCRIPTS = 32767


def image():
    img = bytearray(IMAGE_SIZE)
    struct.pack_into("<HHHHIII", img, 2, 796, 3980, 1, 1, 30, 0xA1CE, 0xE000)
    struct.pack_into("<I", img, 22, 0xA1CE)
    for k in range(1990):
        at = 0xA1CE + 8 * k
        struct.pack_into("<HH", img, at, at + 4, 0 if k == 1989 else at + 8)
    img[0xE000] = 1
    return bytes(img)


def library(count, length, name):
    raw = name.encode("mac_roman")
    assert 0 <= count <= MOST_SCRIPTS and len(raw) <= 31
    pascal = bytes([len(raw)]) + raw + b"\0" * (31 - len(raw))
    session = bytes((i * 13 + 5) & 0xFF for i in range(length))
    entry = b"\1" + pascal + struct.pack("<III", 0, 3061152000, length) + session
    return image() + b"ORVSCRPT" + struct.pack("<II", 1, count) + entry * count


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    count = int(sys.argv[2]) if len(sys.argv) > 2 else MOST_SCRIPTS
    length = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    name = sys.argv[4] if len(sys.argv) > 4 else ""
    path = sys.argv[1]
    if os.path.dirname(path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(library(count, length, name))


if __name__ == "__main__":
    main()
