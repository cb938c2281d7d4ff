// Bit-level double <-> 80-bit extended conversion for the script stream.
#include "script/extended_real.h"

#include <bit>
#include <cstring>

// Converts between doubles and 80-bit extended numbers with integer operations on their bits, and
// packs the latter into the 12-byte stream form. Writing splits the double, widens it without loss
// and stores it as words; reading rebuilds the words, then rounds the 64-bit significand to what a
// double can hold. The functions share no state.
void double_to_x80(double value, uint16_t& sign_exponent, uint64_t& significand) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    const uint16_t sign = (bits >> 63) ? 0x8000 : 0;
    const int e = int((bits >> 52) & 0x7FF);
    const uint64_t f = bits & ((uint64_t(1) << 52) - 1);
    if (e == 0x7FF) {
        sign_exponent = sign | 0x7FFF;
        significand = (uint64_t(1) << 63) | (f << 11);
        return;
    }
    // Zero must leave before the normalising shift below, where a count of 64 would be undefined.
    if (e == 0) {
        if (f == 0) {
            sign_exponent = sign;
            significand = 0;
            return;
        }
        // A subnormal double is a normal extended number.
        const int lz = std::countl_zero(f);
        // The value is f * 2^-1074. For f = 1, lz is 63, the significand becomes 2^63 and the
        // unbiased exponent -1074, stored as 15309.
        significand = f << lz;
        const int unbiased = -1074 + 63 - lz;
        sign_exponent = sign | uint16_t(unbiased + 16383);
        return;
    }
    // The 52 fraction bits move up under the integer bit, which a double leaves implicit. 1.0
    // gives exponent word 0x3FFF and significand 2^63.
    significand = (uint64_t(1) << 63) | (f << 11);
    sign_exponent = sign | uint16_t(e - 1023 + 16383);
}

double x80_to_double(uint16_t sign_exponent, uint64_t m) {
    const uint64_t sign = uint64_t(sign_exponent >> 15) << 63;
    const int e = sign_exponent & 0x7FFF;
    uint64_t bits = 0;
    if (e == 0x7FFF) {
        // The integer bit is masked off, so infinity is recognised whether or not it is set.
        const uint64_t fraction = m & ~(uint64_t(1) << 63);
        if (fraction == 0) {
            bits = sign | (uint64_t(0x7FF) << 52);
        } else {
            // Keep the payload's top bits and make the NaN quiet.
            bits = sign | (uint64_t(0x7FF) << 52) | (uint64_t(1) << 51) | (fraction >> 11);
        }
    } else if (m == 0) {
        bits = sign;
    } else {
        // value = m / 2^63 * 2^E; normalise so that bit 63 is set.
        int E = (e == 0 ? 1 : e) - 16383;
        const int lz = std::countl_zero(m);
        // Shifting up by lz and lowering E by as much keeps the value; m is nonzero here, so lz is
        // at most 63.
        m <<= lz;
        E -= lz;
        if (E > 1023) {
            bits = sign | (uint64_t(0x7FF) << 52);
        } else {
            // Dropping 11 of 64 bits leaves the 53 of a normal double. Smaller exponents drop
            // more: at E = -1074 the shift is 63 and one bit remains.
            int shift = 11; // bits dropped below the kept significand
            if (E < -1022) shift += -1022 - E;
            uint64_t kept = 0, rest = 0, half = 0;
            if (shift < 64) {
                kept = m >> shift;
                rest = m & ((uint64_t(1) << shift) - 1);
                half = uint64_t(1) << (shift - 1);
            } else if (shift == 64) {
                // A 64-bit shift by 64 is undefined, so this case is set by hand: everything is
                // remainder, and only more than half rounds up to the smallest subnormal.
                kept = 0;
                rest = m;
                half = uint64_t(1) << 63;
            } else {
                kept = 0; // far below half of the smallest subnormal
            }
            // A tie goes to the even neighbour: 1 + 2^-53 leaves rest equal to half with kept
            // even, and stays 1.0.
            if (half && (rest > half || (rest == half && (kept & 1)))) ++kept;
            if (E >= -1022) {
                // Rounding up a significand of all ones carries to 2^53; halving it and raising E
                // restores 53 bits, and E may then pass 1023 and give infinity.
                if (kept == (uint64_t(1) << 53)) {
                    kept >>= 1;
                    ++E;
                }
                if (E > 1023)
                    bits = sign | (uint64_t(0x7FF) << 52);
                else
                    bits = sign | (uint64_t(E + 1023) << 52) | (kept & ((uint64_t(1) << 52) - 1));
            } else {
                // Subnormal: the exponent field is 0; a carry into bit 52
                // gives the smallest normal number by itself.
                bits = sign | kept;
            }
        }
    }
    double out;
    std::memcpy(&out, &bits, 8);
    return out;
}

void double_2_SANE(const double* value, SANE_double* out) {
    uint16_t se;
    uint64_t m;
    double_to_x80(*value, se, m);
    const uint16_t words[6] = {se, se, uint16_t(m >> 48), uint16_t(m >> 32), uint16_t(m >> 16),
                               uint16_t(m)};
    for (int i = 0; i < 6; ++i) {
        // Shifts pick out the bytes, so the order does not depend on the processor's own.
        out->bytes[2 * i] = uint8_t(words[i]);
        out->bytes[2 * i + 1] = uint8_t(words[i] >> 8);
    }
}

double SANE_2_double(const unsigned char* b) {
    // Reads up to b[11], so the caller must supply all 12 bytes.
    auto word = [b](int i) { return uint16_t(b[2 * i] | (b[2 * i + 1] << 8)); };
    const uint64_t m = (uint64_t(word(2)) << 48) | (uint64_t(word(3)) << 32) |
                       (uint64_t(word(4)) << 16) | uint64_t(word(5));
    return x80_to_double(word(0), m);
}
