#include "resample/shear.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "utility/color_mix.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Where the source lands: first covered place, end of the covered places,
// the source index at the first place, and the blending weight.
struct ShearSpan {
    int u, start, end;
    double fraction;
};

ShearSpan shear_span(short src_count, short dst_count, double offset) {
    const double floor_offset = std::floor(offset);
    ShearSpan s;
    s.u = int(std::clamp(floor_offset, -1e9, 1e9));
    s.fraction = offset - floor_offset;
    s.start = std::max(s.u, 0);
    s.end = std::max(0, std::min(s.u + int(src_count), int(dst_count)));
    return s;
}

// dst[i] = mix_colors_mask(src[i], src[i + 1], w) for `count` words, done
// byte by byte with the same arithmetic so that the compiler can vectorise
// it (each mixed byte lies between its two bytes, so it fits its byte).
void mix_neighbours(const unsigned int* src, int count, unsigned short w, unsigned int* dst) {
    if constexpr (std::endian::native != std::endian::little) {
        for (int i = 0; i < count; ++i)
            dst[i] = Utility::mix_colors_mask(src[i], src[i + 1], w);
    } else {
        const int t = w >> 1;
        const auto* a = reinterpret_cast<const uint8_t*>(src);
        auto* d = reinterpret_cast<uint8_t*>(dst);
        for (int i = 0; i < 4 * count; ++i) {
            const int ca = a[i], cb = a[i + 4];
            d[i] = uint8_t(ca + (((cb - ca) * t + 0x3FFF) >> 15));
        }
    }
}

// Where two neighbours of mix_neighbours differ in coverage, their colours
// mixed by it as well as by the fraction: a clear word brings in no colour,
// and the line laid over any background shows its words laid over it mixed.
// Neighbours of one coverage (all of an opaque picture's) keep their mix.
void weight_by_coverage(const unsigned int* src, int count, unsigned short w, unsigned int* dst) {
    // Most lines have one coverage throughout: told in one pass the compiler
    // makes wide.
    unsigned int differ = 0;
    for (int i = 0; i < count; ++i) differ |= src[i] ^ src[i + 1];
    if (differ < 0x01000000u) return;
    const int64_t t = w >> 1;
    for (int i = 0; i < count; ++i) {
        const unsigned int a = src[i], b = src[i + 1];
        if ((a ^ b) < 0x01000000u) continue;
        const int64_t wa = (32768 - t) * int64_t(255 - (a >> 24)), wb = t * int64_t(255 - (b >> 24));
        const int64_t total = wa + wb;
        if (total == 0) continue;
        unsigned int colour = 0;
        for (int shift = 0; shift < 24; shift += 8)
            colour |= unsigned((int64_t((a >> shift) & 0xFFu) * wa + int64_t((b >> shift) & 0xFFu) * wb + total / 2) /
                               total)
                      << shift;
        dst[i] = (dst[i] & 0xFF000000u) | colour;
    }
}

void fill_words(unsigned int* dst, int from, int to, unsigned int fill) {
    for (int p = std::max(from, 0); p < to; ++p) dst[p] = fill;
}

// What both shears share: a line that lands nowhere, an offset that is not a
// number, and a whole-pixel offset are finished here (answers true); otherwise
// the words before the span are filled and `s` tells where the blend goes.
bool shear_whole_pixels(const unsigned int* src, short src_count, short dst_count, double offset,
                        unsigned int* dst, unsigned int fill, ShearSpan& s) {
    if (dst_count <= 0) return true;
    if (!std::isfinite(offset) || src_count <= 0) {
        fill_words(dst, 0, dst_count, fill);
        return true;
    }
    s = shear_span(src_count, dst_count, offset);
    fill_words(dst, 0, std::min(s.start, int(dst_count)), fill);
    if (s.end <= s.start) {
        fill_words(dst, s.start, dst_count, fill);
        return true;
    }
    if (s.fraction == 0.0) {
        for (int p = s.start; p < s.end; ++p) dst[p] = src[p - s.u];
        fill_words(dst, s.end, dst_count, fill);
        return true;
    }
    return false;
}

} // namespace

void skew(const unsigned int* src, short src_count, short dst_count, double offset, unsigned int* dst,
          unsigned int fill, bool wet, bool covered) {
    ShearSpan s;
    if (shear_whole_pixels(src, src_count, dst_count, offset, dst, fill, s)) return;
    const auto w = static_cast<unsigned short>((1.0 - s.fraction) * 65536.0);
    const auto word = [&](int k) {
        const unsigned int v = src[k];
        return wet && v == 0 ? 0xFFFFFFFFu : v;
    };
    // The leading edge blends only its transparency with the fill.
    const unsigned int first = src[s.start - s.u];
    dst[s.start] = (first & 0x00FFFFFFu) | (Utility::mix_colors_mask(fill, first, w) & 0xFF000000u);
    if (!wet) {
        if (s.end > s.start + 1) {
            mix_neighbours(src + (s.start - s.u), s.end - s.start - 1, w, dst + s.start + 1);
            if (covered) weight_by_coverage(src + (s.start - s.u), s.end - s.start - 1, w, dst + s.start + 1);
        }
    } else {
        for (int p = s.start + 1; p < s.end; ++p) {
            const int k = p - s.u - 1;
            dst[p] = Utility::mix_colors_mask(word(k), word(k + 1), w);
        }
    }
    if (s.end < dst_count) {
        const unsigned int last = src[s.end - s.u - 1];
        dst[s.end] = (last & 0x00FFFFFFu) | (Utility::mix_colors_mask(last, fill, w) & 0xFF000000u);
        fill_words(dst, s.end + 1, dst_count, fill);
    }
}

void skew_depth(const unsigned int* src, short src_count, short dst_count, double offset,
                unsigned int* dst, unsigned int fill) {
    ShearSpan s;
    if (shear_whole_pixels(src, src_count, dst_count, offset, dst, fill, s)) return;
    dst[s.start] = src[s.start - s.u];
    for (int p = s.start + 1; p < s.end; ++p) {
        const int k = p - s.u - 1;
        const double a = int32_t(src[k]), b = int32_t(src[k + 1]);
        dst[p] = uint32_t(int32_t(b + (a - b) * s.fraction));
    }
    if (s.end < dst_count) {
        dst[s.end] = src[s.end - s.u - 1];
        fill_words(dst, s.end + 1, dst_count, fill);
    }
}
