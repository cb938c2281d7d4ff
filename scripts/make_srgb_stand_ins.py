#!/usr/bin/env python3
"""Writes stand-ins for the widely embedded 3,144-byte "sRGB IEC61966-2.1"
profile of 1998 (the HP/Microsoft one, in its perceptual and its
media-relative form), which libpng calls a known incorrect sRGB profile and
refuses to write into a PNG unless told to skip its sRGB check.

The original is not ours to ship, so each stand-in is a small sound ICC v2
sRGB display profile of our own, of the same length, rendering intent and
(empty) profile identifier, whose last bytes are chosen so that its Adler-32
and CRC-32 equal the original's: libpng recognises a profile by exactly
these, so it treats a stand-in as it treats the original. The tail is made of
five-byte windows that leave the CRC as it is (each a combination of bit
patterns the CRC cannot see), met in the middle for the Adler-32, and four
bytes that set the CRC.

Writes tests/data/profiles/hp_srgb_{perceptual,media_relative}.icc and the
seed fuzz/corpus/icc_profile/hp_srgb_stand_in. Run from anywhere:
python3 scripts/make_srgb_stand_ins.py"""

import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROFILES = os.path.join(ROOT, "tests", "data", "profiles")
SEEDS = os.path.join(ROOT, "fuzz", "corpus", "icc_profile")

LENGTH = 3144
# libpng's checksums of the original: (intent, Adler-32, CRC-32).
ORIGINALS = {
    "perceptual": (0, 0xF784F3FB, 0x182EA552),
    "media_relative": (1, 0x0398F3FC, 0xF29E526D),
}
MOD = 65521
WINDOW = 5
WINDOWS = 6
COARSE = 300
FORGED = WINDOWS * WINDOW + COARSE + 4


def s15(value):
    return struct.pack(">i", int(round(value * 65536)))


def xyz(x, y, z):
    return b"XYZ " + bytes(4) + s15(x) + s15(y) + s15(z)


def text_description(text):
    ascii_text = text.encode("ascii") + b"\0"
    # ASCII, then empty Unicode and ScriptCode parts.
    return (b"desc" + bytes(4) + struct.pack(">I", len(ascii_text)) + ascii_text +
            bytes(4) + bytes(4) + bytes(2) + bytes(1) + bytes(67))


def srgb_curve(entries=256):
    values = []
    for i in range(entries):
        v = i / (entries - 1)
        linear = v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
        values.append(int(round(linear * 65535)))
    return b"curv" + bytes(4) + struct.pack(">I", entries) + struct.pack(">%dH" % entries, *values)


def profile_body(intent):
    """The profile with its last FORGED bytes zero."""
    tags = [
        (b"desc", text_description("sRGB IEC61966-2.1")),
        (b"cprt", b"text" + bytes(4) + b"No copyright: a test stand-in for a 1998 sRGB profile\0"),
        (b"wtpt", xyz(0.9642, 1.0, 0.8249)),
        # sRGB's primaries adapted to D50.
        (b"rXYZ", xyz(0.4361, 0.2225, 0.0139)),
        (b"gXYZ", xyz(0.3851, 0.7169, 0.0971)),
        (b"bXYZ", xyz(0.1431, 0.0606, 0.7141)),
        (b"rTRC", srgb_curve()),
    ]
    shared = [(b"gTRC", b"rTRC"), (b"bTRC", b"rTRC")]
    count = len(tags) + len(shared)
    first = 128 + 4 + 12 * count
    table, data, placed = b"", b"", {}
    for signature, content in tags:
        data += bytes((-(first + len(data))) % 4)
        placed[signature] = (first + len(data), len(content))
        table += signature + struct.pack(">II", *placed[signature])
        data += content
    for signature, same in shared:
        table += signature + struct.pack(">II", *placed[same])
    body = struct.pack(">I", count) + table + data
    if 128 + len(body) > LENGTH - FORGED:
        raise SystemExit("the profile's tags do not leave room for its forged tail")
    header = bytearray(128)
    struct.pack_into(">I", header, 0, LENGTH)
    struct.pack_into(">I", header, 8, 0x02100000)
    header[12:24] = b"mntrRGB XYZ "
    struct.pack_into(">6H", header, 24, 1998, 2, 9, 6, 49, 0)
    header[36:40] = b"acsp"
    struct.pack_into(">I", header, 64, intent)
    header[68:80] = s15(0.9642) + s15(1.0) + s15(0.8249)
    return bytearray(bytes(header) + body + bytes(LENGTH - 128 - len(body)))


class XorBasis:
    """Vectors over GF(2) (ints), each kept with the inputs that make it."""

    def __init__(self):
        self.by_top = {}

    def reduce(self, value, made=0):
        for top in sorted(self.by_top, reverse=True):
            if value >> top & 1:
                pivot, pivot_made = self.by_top[top]
                value ^= pivot
                made ^= pivot_made
        return value, made

    def add(self, value, made):
        """Enters a vector; what made it when it is a combination of those
        already in (it then reduces to nothing), else None."""
        value, made = self.reduce(value, made)
        if value == 0:
            return made
        self.by_top[value.bit_length() - 1] = (value, made)
        return None


def crc_effects(profile, start, count):
    """How flipping each of the `count` * 8 bits at `start` changes the CRC-32."""
    base = zlib.crc32(profile)
    effects = []
    for bit in range(8 * count):
        probe = bytearray(profile)
        probe[start + bit // 8] ^= 1 << (bit % 8)
        effects.append(zlib.crc32(probe) ^ base)
    return effects


def crc_kernel(profile, start):
    """Byte patterns for the WINDOW bytes at `start` that leave the CRC-32 as
    it is: every combination of eight independent ones."""
    basis, kernel = XorBasis(), []
    for bit, effect in enumerate(crc_effects(profile, start, WINDOW)):
        made = basis.add(effect, 1 << bit)
        if made is not None:
            kernel.append(made)
    options = [0]
    for made in kernel[:8]:
        options += [option ^ made for option in options]
    return [option.to_bytes(WINDOW, "little") for option in options]


def fix_crc(profile, at, wanted):
    """Sets the four bytes at `at` so that the CRC-32 of `profile` is `wanted`."""
    profile[at:at + 4] = bytes(4)
    basis = XorBasis()
    for bit, effect in enumerate(crc_effects(profile, at, 4)):
        basis.add(effect, 1 << bit)
    left, choice = basis.reduce(zlib.crc32(profile) ^ wanted)
    if left:
        raise SystemExit("the CRC cannot be set by four bytes")
    profile[at:at + 4] = choice.to_bytes(4, "little")


def adler_parts(value):
    return value & 0xFFFF, value >> 16


def window_sums(start, option):
    a = sum(option)
    b = sum((LENGTH - (start + i)) * byte for i, byte in enumerate(option))
    return a % MOD, b % MOD


def forge(intent, adler, crc):
    profile = profile_body(intent)
    # The windows sit early in the padding, where each byte weighs much in
    # the Adler-32's second sum, so that their combinations wrap it evenly;
    # the coarse bytes after them bring its first sum near the target.
    starts = [LENGTH - FORGED + WINDOW * w for w in range(WINDOWS)]
    coarse = range(LENGTH - COARSE - 4, LENGTH - 4)
    window_mean = WINDOWS * WINDOW * 255 // 2
    crc_mean = 4 * 255 // 2
    base_a, _ = adler_parts(zlib.adler32(profile))
    want_a, want_b = adler_parts(adler)
    spread = (want_a - base_a - window_mean - crc_mean) % MOD
    for at in coarse:
        profile[at] = min(255, spread)
        spread -= profile[at]
    fix_crc(profile, LENGTH - 4, crc)
    options = [crc_kernel(profile, start) for start in starts]
    base_a, base_b = adler_parts(zlib.adler32(profile))
    need = ((want_a - base_a) % MOD, (want_b - base_b) % MOD)
    sums = [[window_sums(start, option) for option in window] for start, window in zip(starts, options)]
    left = {}
    for i, (a0, b0) in enumerate(sums[0]):
        for j, (a1, b1) in enumerate(sums[1]):
            left.setdefault(((a0 + a1) % MOD, (b0 + b1) % MOD), (i, j))
    # The windows past the first four shift the target until the middle meets.
    for extra in range(len(sums[4]) * len(sums[5])):
        e4, e5 = divmod(extra, len(sums[5]))
        shift_a = (sums[4][e4][0] + sums[5][e5][0]) % MOD
        shift_b = (sums[4][e4][1] + sums[5][e5][1]) % MOD
        for k, (a2, b2) in enumerate(sums[2]):
            for m, (a3, b3) in enumerate(sums[3]):
                key = ((need[0] - shift_a - a2 - a3) % MOD, (need[1] - shift_b - b2 - b3) % MOD)
                if key in left:
                    i, j = left[key]
                    for w, pick in enumerate((i, j, k, m, e4, e5)):
                        profile[starts[w]:starts[w] + WINDOW] = options[w][pick]
                    assert zlib.adler32(profile) == adler and zlib.crc32(profile) == crc
                    return bytes(profile)
    raise SystemExit("no tail meets both checksums")


def main():
    os.makedirs(PROFILES, exist_ok=True)
    for name, (intent, adler, crc) in ORIGINALS.items():
        profile = forge(intent, adler, crc)
        with open(os.path.join(PROFILES, "hp_srgb_%s.icc" % name), "wb") as out:
            out.write(profile)
        if name == "media_relative":
            with open(os.path.join(SEEDS, "hp_srgb_stand_in"), "wb") as out:
                out.write(profile)


if __name__ == "__main__":
    main()
