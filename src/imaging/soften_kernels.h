// The per-line rules of the pixel soften passes: one [1 2 1] / 4 tap at a
// spacing along a line of 32-bit words, in its plain, opacity-weighted, alpha
// and user-mask forms, and the 16.16 blend that brings in a partial pass.
// Pure functions of the words given, so the passes can run lines on any thread.
#pragma once

#include <algorithm>
#include <cstdint>

namespace Zantiq::Orvella::Imaging::SoftenKernels {

constexpr uint32_t kTransparent = 0xFF000000u;
constexpr uint32_t kEvenBytes = 0x00FF00FFu;

// (l + 2c + r + 2) >> 2 on every byte of the words, two bytes at a time in
// 16-bit fields (a field's sum stays below 1024, so nothing carries over).
inline uint32_t tap_all_bytes(uint32_t l, uint32_t c, uint32_t r) {
    const uint32_t even =
        (((l & kEvenBytes) + 2 * (c & kEvenBytes) + (r & kEvenBytes) + 0x00020002u) >> 2) & kEvenBytes;
    const uint32_t odd = ((((l >> 8) & kEvenBytes) + 2 * ((c >> 8) & kEvenBytes) + ((r >> 8) & kEvenBytes) +
                           0x00020002u) >> 2) & kEvenBytes;
    return even | (odd << 8);
}

// The plain tap: colour bytes filtered, the mask byte too when `mask`, else
// the centre's.
inline uint32_t plain_tap(uint32_t l, uint32_t c, uint32_t r, bool mask) {
    const uint32_t out = tap_all_bytes(l, c, r);
    return mask ? out : (out & 0x00FFFFFFu) | (c & kTransparent);
}

// A line of n results from an extended run of n + 2s words: result j is the
// tap centred on run entry j + s.
inline void plain_line(const uint32_t* run, uint32_t* out, int n, int s, bool mask) {
    if (mask) {
        for (int j = 0; j < n; ++j) out[j] = tap_all_bytes(run[j], run[j + s], run[j + 2 * s]);
    } else {
        for (int j = 0; j < n; ++j) out[j] = plain_tap(run[j], run[j + s], run[j + 2 * s], false);
    }
}

// The opacity-weighted tap; a neighbour outside the line is kTransparent
// (weight 0, mask 255).
inline uint32_t masked_tap(uint32_t l, uint32_t c, uint32_t r) {
    const uint32_t al = 255 - (l >> 24), ac = 255 - (c >> 24), ar = 255 - (r >> 24);
    const uint32_t d = 2 * ac + al + ar;
    if (d == 0) return kTransparent;
    if (d == 1020) return tap_all_bytes(l, c, r) & 0x00FFFFFFu;
    uint32_t out = ((2 * (c >> 24) + (l >> 24) + (r >> 24) + 2) >> 2) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t v = (al * ((l >> shift) & 0xFF) + 2 * ac * ((c >> shift) & 0xFF) +
                            ar * ((r >> shift) & 0xFF) + (d >> 1)) / d;
        out |= v << shift;
    }
    return out;
}

// A line of n masked results read from exactly the n words of the line.
inline void masked_line(const uint32_t* in, uint32_t* out, int n, int s) {
    for (int i = 0; i < n; ++i) {
        const uint32_t l = i >= s ? in[i - s] : kTransparent;
        const uint32_t r = i + s < n ? in[i + s] : kTransparent;
        out[i] = masked_tap(l, in[i], r);
    }
}

// One byte of the tap: (l + 2c + r + 2) >> 2.
inline uint32_t byte_tap(uint32_t l, uint32_t c, uint32_t r, int shift) {
    return ((((l >> shift) & 0xFF) + 2 * ((c >> shift) & 0xFF) + ((r >> shift) & 0xFF) + 2) >> 2) & 0xFF;
}

// The alpha line: byte 3 filtered with the missing neighbour of an end
// replaced by the line's first or last word, bytes 0 to 2 copied.
inline void alpha_line(const uint32_t* in, uint32_t* out, int n, int s) {
    for (int i = 0; i < n; ++i) {
        const uint32_t l = in[std::max(i - s, 0)], r = in[std::min(i + s, n - 1)];
        out[i] = (in[i] & 0x00FFFFFFu) | (byte_tap(l, in[i], r, 24) << 24);
    }
}

// The user-mask line: byte 0 filtered the same way; the other bytes are 0.
inline void user_mask_line(const uint32_t* in, uint32_t* out, int n, int s) {
    for (int i = 0; i < n; ++i) out[i] = byte_tap(in[std::max(i - s, 0)], in[i], in[std::min(i + s, n - 1)], 0);
}

// The partial pass's weight in 16.16: (int)(f x 65536 + 0.5).
inline int32_t blend_weight(float fraction) { return int32_t(double(fraction) * 65536.0 + 0.5); }

// s + floor(((f - s) x m + 32768) / 65536) for one byte value.
inline uint32_t blend_byte(uint32_t s, uint32_t f, int32_t m) {
    const int64_t d = int64_t(f) - int64_t(s);
    return uint32_t(int64_t(s) + ((d * m + 32768) >> 16)) & 0xFF;
}

// Blends the bytes of `bytes` (a mask of 0xFF fields) from s towards f.
inline uint32_t blend_words(uint32_t s, uint32_t f, int32_t m, uint32_t bytes) {
    uint32_t out = s & ~bytes;
    for (int shift = 0; shift < 32; shift += 8)
        if ((bytes >> shift) & 0xFF) out |= blend_byte((s >> shift) & 0xFF, (f >> shift) & 0xFF, m) << shift;
    return out;
}

// blend_words over a line of the plain passes, into f: every byte when
// `mask`, else the colour bytes with the mask byte kept from s. In 32-bit
// arithmetic, which gives the same bytes: |f - s| x m stays below 2^24.
inline void blend_line(const uint32_t* s, uint32_t* f, int n, int32_t m, bool mask) {
    const uint32_t keep = mask ? 0u : 0xFF000000u;
    for (int j = 0; j < n; ++j) {
        const uint32_t a = s[j], b = f[j];
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int32_t sa = int32_t((a >> shift) & 0xFF), fb = int32_t((b >> shift) & 0xFF);
            out |= (uint32_t(sa + (((fb - sa) * m + 32768) >> 16)) & 0xFF) << shift;
        }
        f[j] = (out & ~keep) | (a & keep);
    }
}

// The masked partial-pass blend of the pass's input s with its filtered f.
inline uint32_t masked_blend(uint32_t s, uint32_t f, int32_t m) {
    const uint32_t mask = blend_byte(s >> 24, f >> 24, m);
    uint32_t colour;
    if (mask == 255) colour = 0;
    else if ((s >> 24) == 255) colour = f & 0x00FFFFFFu;
    else if ((f >> 24) != 255) colour = blend_words(s, f, m, 0x00FFFFFFu) & 0x00FFFFFFu;
    else colour = s & 0x00FFFFFFu;
    return (mask << 24) | colour;
}

} // namespace Zantiq::Orvella::Imaging::SoftenKernels
