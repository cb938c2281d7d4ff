#include "resample/resizepic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/classic/fix_math.h"
#include "resources/common_routines.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Resample {
namespace {

// How the channels of one kind of word are laid out.
struct ChannelLayout {
    int count;
    int shifts[4];
    uint32_t mask;
    int limit;
};

constexpr ChannelLayout kPixelLayout{4, {0, 8, 16, 24}, 0xFF, 255};
constexpr ChannelLayout kMaskLayout{1, {24, 0, 0, 0}, 0xFF, 255};
constexpr ChannelLayout kDyeLayout{3, {20, 10, 0, 0}, 0x3FF, 1023};

// Row buffers that may fail to be had: allocation failures become a result.
template <class T>
bool allocate(std::vector<T>& v, size_t n) {
    try {
        v.assign(n, T{});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// After each destination row: hand it over, then the cancel test.
short finish_row(resize_row_proc write_row, void* context, uint32_t* row, bool abortable) {
    if (write_row(context, row) == 1) return kResizeStopped;
    if (abortable && test_abort()) return kResizeAborted;
    return kResizeDone;
}

Fixed step_ratio(int numer, int denom) {
    return denom > 0 ? FixRatio(int16_t(numer), int16_t(denom)) : 0;
}

// ---------------------------------------------------------------- copying

short copy_rows(int height, int width, resize_row_proc read_row, void* read_context,
                resize_row_proc write_row, void* write_context, bool abortable) {
    std::vector<uint32_t> row;
    if (!allocate(row, size_t(width))) return kResizeFailed;
    for (int y = 0; y < height; ++y) {
        read_row(read_context, row.data());
        if (short r = finish_row(write_row, write_context, row.data(), abortable)) return r;
    }
    return kResizeDone;
}

// ---------------------------------------------------------------- bilinear

// Splits a row of words into one run of values per channel (channel-major),
// so the filters below read plain arrays.
template <const ChannelLayout& layout>
void split_channels(const uint32_t* words, int count, int32_t* channels) {
    for (int c = 0; c < layout.count; ++c) {
        const int s = layout.shifts[c];
        int32_t* to = channels + size_t(c) * size_t(count);
        for (int i = 0; i < count; ++i) to[i] = int32_t((words[i] >> s) & layout.mask);
    }
}

// The word of a destination row before its channels are laid in: masks keep
// the low bytes the row buffer holds.
template <const ChannelLayout& layout>
uint32_t base_word(uint32_t previous) {
    return layout.count == 1 ? previous & 0x00FFFFFFu : 0u;
}

// The destination rows of a bilinear enlargement, 16.16 step `my` down the
// source: keeps in upper and lower the pair of source rows (read and
// interpolated across by next_row) that each row falls between and calls
// blend(top, bottom, fy); on or past the last row that row exactly. Stops at
// the first row blend does not finish (nonzero).
template <class Value, class NextRow, class Blend>
short walk_row_pairs(int sh, int dh, Fixed my, std::vector<Value>& upper, std::vector<Value>& lower,
                     NextRow&& next_row, Blend&& blend) {
    next_row(upper);
    if (sh > 1)
        next_row(lower);
    else
        lower = upper;
    int pair = 0; // the pair holds rows pair and pair + 1
    int64_t y = 0;
    for (int i = 0; i < dh; ++i, y += my) {
        const int y0 = int(y >> 16);
        int fy = int(y & 0xFFFF);
        while (pair < y0 && pair + 2 < sh) {
            upper.swap(lower);
            next_row(lower);
            ++pair;
        }
        const Value* top = upper.data();
        if (y0 >= sh - 1) {
            top = lower.data();
            fy = 0;
        }
        if (short r = blend(top, static_cast<const Value*>(lower.data()), fy)) return r;
    }
    return kResizeDone;
}

// Integer channels: pixels, masks, dye triples (the layout is fixed at
// compile time so the channel loops unroll). Each source row is
// interpolated across once, when it enters the pair of rows in use; every
// destination row then only blends the pair down.
template <const ChannelLayout& layout>
short bilinear_channels(int sh, int sw, int dh, int dw,
                        resize_row_proc read_row, void* read_context, resize_row_proc write_row,
                        void* write_context, bool abortable) {
    constexpr int C = layout.count;
    std::vector<uint32_t> raw, out;
    std::vector<int32_t> split, upper, lower;
    const size_t across = size_t(C) * size_t(dw);
    if (!allocate(raw, size_t(sw)) || !allocate(out, size_t(dw)) ||
        !allocate(split, size_t(C) * size_t(sw)) || !allocate(upper, across) || !allocate(lower, across))
        return kResizeFailed;
    const Fixed mx = step_ratio(sw - 1, dw - 1);
    const Fixed my = step_ratio(sh - 1, dh - 1);
    // The source columns and fraction of every destination column.
    std::vector<int32_t> x0s, x1s, fxs;
    if (!allocate(x0s, size_t(dw)) || !allocate(x1s, size_t(dw)) || !allocate(fxs, size_t(dw)))
        return kResizeFailed;
    int64_t x = 0;
    for (int k = 0; k < dw; ++k, x += mx) {
        const int x0 = std::min(int(x >> 16), sw - 1);
        x0s[size_t(k)] = x0;
        x1s[size_t(k)] = std::min(x0 + 1, sw - 1);
        fxs[size_t(k)] = int32_t(x & 0xFFFF);
    }
    // Reads the next source row and interpolates it across into `into`.
    const auto next_row = [&](std::vector<int32_t>& into) {
        read_row(read_context, raw.data());
        split_channels<layout>(raw.data(), sw, split.data());
        for (int c = 0; c < C; ++c) {
            const int32_t* from = split.data() + size_t(c) * size_t(sw);
            int32_t* to = into.data() + size_t(c) * size_t(dw);
            for (int k = 0; k < dw; ++k) {
                const int32_t a0 = from[x0s[size_t(k)]], a1 = from[x1s[size_t(k)]];
                to[k] = a0 + (((a1 - a0) * fxs[size_t(k)]) >> 16);
            }
        }
    };
    return walk_row_pairs(sh, dh, my, upper, lower, next_row, [&](const int32_t* top, const int32_t* bottom, int fy) {
        uint32_t* o = out.data();
#pragma omp simd
        for (int k = 0; k < dw; ++k) {
            uint32_t word = base_word<layout>(o[k]);
            for (int c = 0; c < C; ++c) {
                const int32_t t = top[size_t(c) * size_t(dw) + size_t(k)];
                const int32_t b = bottom[size_t(c) * size_t(dw) + size_t(k)];
                word |= uint32_t(t + (((b - t) * fy) >> 16)) << layout.shifts[c];
            }
            o[k] = word;
        }
        return finish_row(write_row, write_context, out.data(), abortable);
    });
}

#if defined(__SSE2__)
// (d * f) >> 16 for 16-bit lanes d and a 16-bit unsigned fraction f, exact:
// f = signed(f) + 65536 when f >= 32768, and the high half of the signed
// product is the product shifted down.
inline __m128i mul_fraction(__m128i d, int f) {
    const __m128i high = _mm_mulhi_epi16(d, _mm_set1_epi16(int16_t(uint16_t(f))));
    return f >= 32768 ? _mm_add_epi16(high, d) : high;
}

// Bilinear enlargement of 8-bit pixel words with a pixel's four channels
// side by side in 16-bit lanes; the same arithmetic as bilinear_channels.
short bilinear_pixels_sse2(int sh, int sw, int dh, int dw, resize_row_proc read_row,
                           void* read_context, resize_row_proc write_row, void* write_context,
                           bool abortable) {
    std::vector<uint32_t> raw, out;
    std::vector<int16_t> upper, lower;
    std::vector<int32_t> x0s, fxs;
    const size_t across = size_t(dw) * 4;
    // The raw row keeps a copy of its last word after it, so the right
    // neighbour of the last column is the column itself.
    if (!allocate(raw, size_t(sw) + 1) || !allocate(out, size_t(dw)) || !allocate(upper, across + 8) ||
        !allocate(lower, across + 8) || !allocate(x0s, size_t(dw)) || !allocate(fxs, size_t(dw)))
        return kResizeFailed;
    const Fixed mx = step_ratio(sw - 1, dw - 1);
    const Fixed my = step_ratio(sh - 1, dh - 1);
    int64_t x = 0;
    for (int k = 0; k < dw; ++k, x += mx) {
        x0s[size_t(k)] = std::min(int(x >> 16), sw - 1);
        fxs[size_t(k)] = int32_t(x & 0xFFFF);
    }
    const __m128i zero = _mm_setzero_si128();
    const auto next_row = [&](std::vector<int16_t>& into) {
        read_row(read_context, raw.data());
        raw[size_t(sw)] = raw[size_t(sw) - 1];
        for (int k = 0; k < dw; ++k) {
            const __m128i two = _mm_unpacklo_epi8(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(raw.data() + x0s[size_t(k)])), zero);
            const __m128i d = _mm_sub_epi16(_mm_srli_si128(two, 8), two);
            const __m128i t = _mm_add_epi16(two, mul_fraction(d, fxs[size_t(k)]));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(into.data() + size_t(k) * 4), t);
        }
    };
    return walk_row_pairs(sh, dh, my, upper, lower, next_row, [&](const int16_t* top, const int16_t* bottom, int fy) {
        for (size_t n = 0; n < across; n += 8) {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + n));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + n));
            const __m128i v = _mm_add_epi16(t, mul_fraction(_mm_sub_epi16(b, t), fy));
            const __m128i words = _mm_packus_epi16(v, zero);
            const size_t k = n / 4;
            if (k + 1 < size_t(dw))
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out.data() + k), words);
            else
                out[k] = uint32_t(_mm_cvtsi128_si32(words));
        }
        return finish_row(write_row, write_context, out.data(), abortable);
    });
}
#endif

// Signed integers and floats: the same walk in floating point, unclamped.
template <class Sample>
short bilinear_real(int sh, int sw, int dh, int dw, resize_row_proc read_row, void* read_context,
                    resize_row_proc write_row, void* write_context, bool abortable) {
    std::vector<uint32_t> upper, lower, out;
    if (!allocate(upper, size_t(sw)) || !allocate(lower, size_t(sw)) || !allocate(out, size_t(dw)))
        return kResizeFailed;
    const auto value = [](uint32_t w) {
        Sample s;
        std::memcpy(&s, &w, sizeof s);
        return s;
    };
    const auto word = [](Sample s) {
        uint32_t w;
        std::memcpy(&w, &s, sizeof w);
        return w;
    };
    read_row(read_context, upper.data());
    if (sh > 1)
        read_row(read_context, lower.data());
    else
        lower = upper;
    int pair = 0;
    // Integers step in 16.16 with weights of 1/65535; floats in single precision.
    const Fixed mx = step_ratio(sw - 1, dw - 1), my = step_ratio(sh - 1, dh - 1);
    const float fmx = dw > 1 ? float(sw - 1) / float(dw - 1) : 0.0f;
    const float fmy = dh > 1 ? float(sh - 1) / float(dh - 1) : 0.0f;
    int64_t y = 0;
    float fy_pos = 0.0f;
    for (int i = 0; i < dh; ++i) {
        int y0;
        double gy;
        if constexpr (std::is_same_v<Sample, float>) {
            fy_pos = std::min(fy_pos, float(sh - 1));
            y0 = int(std::floor(fy_pos));
            gy = fy_pos - std::floor(fy_pos);
        } else {
            y0 = int(y >> 16);
            gy = double(y & 0xFFFF) * (1.0 / 65535.0);
        }
        while (pair < y0 && pair + 2 < sh) {
            upper.swap(lower);
            read_row(read_context, lower.data());
            ++pair;
        }
        const uint32_t* top_row = upper.data();
        if (y0 >= sh - 1) {
            top_row = lower.data();
            gy = 0.0;
        }
        int64_t x = 0;
        float fx_pos = 0.0f;
        for (int k = 0; k < dw; ++k) {
            int x0;
            double gx;
            if constexpr (std::is_same_v<Sample, float>) {
                x0 = std::min(int(std::floor(fx_pos)), sw - 1);
                gx = fx_pos - std::floor(fx_pos);
                fx_pos += fmx;
            } else {
                x0 = std::min(int(x >> 16), sw - 1);
                gx = double(x & 0xFFFF) * (1.0 / 65535.0);
                x += mx;
            }
            const int x1 = std::min(x0 + 1, sw - 1);
            const Sample a0 = value(top_row[x0]), a1 = value(top_row[x1]);
            const Sample b0 = value(lower[size_t(x0)]), b1 = value(lower[size_t(x1)]);
            if constexpr (std::is_same_v<Sample, float>) {
                const float g = float(gx), h = float(gy);
                const float top = a0 + (a1 - a0) * g;
                const float bottom = b0 + (b1 - b0) * g;
                out[size_t(k)] = word(top + (bottom - top) * h);
            } else {
                const int32_t top = int32_t(a0 + (double(a1) - a0) * gx);
                const int32_t bottom = int32_t(b0 + (double(b1) - b0) * gx);
                out[size_t(k)] = word(int32_t(top + (double(bottom) - top) * gy));
            }
        }
        y += my;
        fy_pos += fmy;
        if (short r = finish_row(write_row, write_context, out.data(), abortable)) return r;
    }
    return kResizeDone;
}

// ---------------------------------------------------------------- bicubic

// The four source columns (of the padded row: one sample of margin each
// side) and the weights of every destination column.
struct CubicColumns {
    std::vector<int32_t> taps;    // four per column
    std::vector<int32_t> weights; // four per column
};

bool cubic_columns(int sw, int dw, Fixed mx, const CubicTables& tables, CubicColumns& columns) {
    if (!allocate(columns.taps, size_t(dw) * 4) || !allocate(columns.weights, size_t(dw) * 4))
        return false;
    int64_t x = 0;
    for (int k = 0; k < dw; ++k, x += mx) {
        const int x0 = int(x >> 16);
        const int16_t* w = tables.fixed[(x >> 8) & 255];
        for (int t = 0; t < 4; ++t) {
            columns.taps[size_t(k) * 4 + size_t(t)] = std::clamp(x0 - 1 + t, -1, sw) + 1;
            columns.weights[size_t(k) * 4 + size_t(t)] = w[t];
        }
    }
    return true;
}

// Horizontal pass of one padded row into samples times 32, channel-major.
template <const ChannelLayout& layout>
void cubic_row(const int32_t* split, int padded_width, int dw, const CubicColumns& columns,
               int32_t* into) {
    for (int c = 0; c < layout.count; ++c) {
        const int32_t* from = split + size_t(c) * size_t(padded_width);
        int32_t* to = into + size_t(c) * size_t(dw);
        const int32_t* taps = columns.taps.data();
        const int32_t* w = columns.weights.data();
        for (int k = 0; k < dw; ++k) {
            const size_t q = size_t(k) * 4;
            const int32_t sum = w[q] * from[taps[q]] + w[q + 1] * from[taps[q + 1]] +
                                w[q + 2] * from[taps[q + 2]] + w[q + 3] * from[taps[q + 3]];
            to[k] = sum >> 8;
        }
    }
}

template <const ChannelLayout& layout>
short bicubic_channels(int sh, int sw, int dh, int dw,
                       resize_row_proc read_row, void* read_context, resize_row_proc write_row,
                       void* write_context, bool abortable) {
    constexpr int C = layout.count;
    const CubicTables& tables = cubic_tables();
    std::vector<uint32_t> padded, out;
    std::vector<int32_t> split;
    // Four rows of intermediates (every channel), by source row index + 1, mod 4.
    std::vector<int32_t> rows[4];
    const size_t across = size_t(C) * size_t(dw);
    if (!allocate(padded, size_t(sw) + 2) || !allocate(out, size_t(dw)) ||
        !allocate(split, size_t(C) * (size_t(sw) + 2)))
        return kResizeFailed;
    for (auto& slot : rows)
        if (!allocate(slot, across)) return kResizeFailed;
    const Fixed mx = step_ratio(sw - 1, dw - 1);
    const Fixed my = step_ratio(sh - 1, dh - 1);
    CubicColumns columns;
    if (!cubic_columns(sw, dw, mx, tables, columns)) return kResizeFailed;
    bool split_valid = false;
    const auto produce = [&](int row) {
        if (row < sh) {
            read_row(read_context, padded.data() + 1);
            padded[0] = padded[1];
            padded[size_t(sw) + 1] = padded[size_t(sw)];
            split_valid = false;
        }
        // Past the last row the last one read is filtered again.
        if (!split_valid) split_channels<layout>(padded.data(), sw + 2, split.data());
        split_valid = true;
        cubic_row<layout>(split.data(), sw + 2, dw, columns, rows[(row + 1) & 3].data());
    };
    produce(0);
    rows[0] = rows[1];
    int newest = 0;
    int64_t y = 0;
    for (int i = 0; i < dh; ++i, y += my) {
        const int y0 = int(y >> 16);
        while (newest < y0 + 2) produce(++newest);
        const int16_t* w16 = tables.fixed[(y >> 8) & 255];
        const int32_t w0 = w16[0], w1 = w16[1], w2 = w16[2], w3 = w16[3];
        // Rows y0 - 1 .. y0 + 2.
        const int32_t* r0 = rows[(y0 + 0) & 3].data();
        const int32_t* r1 = rows[(y0 + 1) & 3].data();
        const int32_t* r2 = rows[(y0 + 2) & 3].data();
        const int32_t* r3 = rows[(y0 + 3) & 3].data();
        uint32_t* o = out.data();
#pragma omp simd
        for (int k = 0; k < dw; ++k) {
            uint32_t word = base_word<layout>(o[k]);
            for (int c = 0; c < C; ++c) {
                const size_t n = size_t(c) * size_t(dw) + size_t(k);
                const int32_t r = w0 * r0[n] + w1 * r1[n] + w2 * r2[n] + w3 * r3[n];
                const int v = r < -131072 ? 0 : std::min((r + 131072) >> 18, layout.limit);
                word |= uint32_t(v) << layout.shifts[c];
            }
            o[k] = word;
        }
        if (short r = finish_row(write_row, write_context, out.data(), abortable)) return r;
    }
    return kResizeDone;
}

#if defined(__SSE2__)
// Bicubic enlargement of 8-bit pixel words with the four channels of a
// pixel side by side in 16-bit lanes: the same sums as bicubic_channels (each
// a sum of 16-bit products, exact in 32 bits; the intermediates, under 10,000
// in size, fit 16 bits), so the results are identical.
short bicubic_pixels_sse2(int sh, int sw, int dh, int dw, resize_row_proc read_row,
                          void* read_context, resize_row_proc write_row, void* write_context,
                          bool abortable) {
    const CubicTables& tables = cubic_tables();
    // The row with one copy of its first word before it and two of its last
    // after, so a column's four taps are always four neighbouring words.
    std::vector<uint32_t> padded, out;
    std::vector<int32_t> start;   // first tap of every destination column
    std::vector<int16_t> weights; // w0 w1 w0 w1 w0 w1 w0 w1 w2 w3 ... per column
    std::vector<int16_t> rows[4]; // four intermediates a pixel, by source row + 1, mod 4
    const size_t across = size_t(dw) * 4;
    if (!allocate(padded, size_t(sw) + 3) || !allocate(out, size_t(dw)) ||
        !allocate(start, size_t(dw)) || !allocate(weights, size_t(dw) * 16))
        return kResizeFailed;
    for (auto& slot : rows)
        if (!allocate(slot, across + 8)) return kResizeFailed;
    const Fixed mx = step_ratio(sw - 1, dw - 1);
    const Fixed my = step_ratio(sh - 1, dh - 1);
    int64_t x = 0;
    for (int k = 0; k < dw; ++k, x += mx) {
        start[size_t(k)] = int32_t(x >> 16);
        const int16_t* w = tables.fixed[(x >> 8) & 255];
        int16_t* to = weights.data() + size_t(k) * 16;
        for (int i = 0; i < 4; ++i) {
            to[2 * i] = w[0];
            to[2 * i + 1] = w[1];
            to[8 + 2 * i] = w[2];
            to[8 + 2 * i + 1] = w[3];
        }
    }
    const __m128i zero = _mm_setzero_si128();
    const auto produce = [&](int row) {
        if (row < sh) {
            read_row(read_context, padded.data() + 1);
            padded[0] = padded[1];
            padded[size_t(sw) + 1] = padded[size_t(sw)];
            padded[size_t(sw) + 2] = padded[size_t(sw)];
        }
        int16_t* into = rows[(row + 1) & 3].data();
        for (int k = 0; k < dw; ++k) {
            const __m128i taps =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(padded.data() + start[size_t(k)]));
            const __m128i p01 = _mm_unpacklo_epi8(taps, zero); // pixels 0 and 1, 16-bit channels
            const __m128i p23 = _mm_unpackhi_epi8(taps, zero);
            // Channel c of pixel 0 beside channel c of pixel 1, and so on.
            const __m128i a = _mm_unpacklo_epi16(p01, _mm_srli_si128(p01, 8));
            const __m128i b = _mm_unpacklo_epi16(p23, _mm_srli_si128(p23, 8));
            const __m128i* w = reinterpret_cast<const __m128i*>(weights.data() + size_t(k) * 16);
            const __m128i sum = _mm_add_epi32(_mm_madd_epi16(a, _mm_loadu_si128(w)),
                                              _mm_madd_epi16(b, _mm_loadu_si128(w + 1)));
            const __m128i v = _mm_srai_epi32(sum, 8);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(into + size_t(k) * 4), _mm_packs_epi32(v, v));
        }
    };
    produce(0);
    rows[0] = rows[1];
    int newest = 0;
    int64_t y = 0;
    const __m128i round = _mm_set1_epi32(131072);
    for (int i = 0; i < dh; ++i, y += my) {
        const int y0 = int(y >> 16);
        while (newest < y0 + 2) produce(++newest);
        const int16_t* w = tables.fixed[(y >> 8) & 255];
        const __m128i w01 = _mm_set1_epi32(int32_t(uint16_t(w[0])) | int32_t(uint32_t(uint16_t(w[1])) << 16));
        const __m128i w23 = _mm_set1_epi32(int32_t(uint16_t(w[2])) | int32_t(uint32_t(uint16_t(w[3])) << 16));
        const int16_t* r0 = rows[(y0 + 0) & 3].data();
        const int16_t* r1 = rows[(y0 + 1) & 3].data();
        const int16_t* r2 = rows[(y0 + 2) & 3].data();
        const int16_t* r3 = rows[(y0 + 3) & 3].data();
        // Eight channel values (two pixels) at a time; the rows carry room
        // for a last odd pixel.
        for (size_t n = 0; n < across; n += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + n));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + n));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r2 + n));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r3 + n));
            const __m128i lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), w01),
                                             _mm_madd_epi16(_mm_unpacklo_epi16(c, d), w23));
            const __m128i hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), w01),
                                             _mm_madd_epi16(_mm_unpackhi_epi16(c, d), w23));
            // Below -131072 gives 0 and above the limit 255: the saturating
            // packs do both.
            const __m128i vlo = _mm_srai_epi32(_mm_add_epi32(lo, round), 18);
            const __m128i vhi = _mm_srai_epi32(_mm_add_epi32(hi, round), 18);
            const __m128i words = _mm_packus_epi16(_mm_packs_epi32(vlo, vhi), zero);
            const size_t k = n / 4;
            if (k + 1 < size_t(dw))
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out.data() + k), words);
            else
                out[k] = uint32_t(_mm_cvtsi128_si32(words));
        }
        if (short r = finish_row(write_row, write_context, out.data(), abortable)) return r;
    }
    return kResizeDone;
}
#endif

// ---------------------------------------------------------------- reduction

// The boxes of source columns that destination columns average: the first
// and last column each box touches with their weights (65535 less the
// start's fraction, and the end's fraction), whole columns between them
// weighing 65536. A box inside one column takes that column unweighted.
struct ReductionBoxes {
    std::vector<int32_t> first, last, first_weight, last_weight;
    std::vector<uint8_t> single;
    // Every box exactly `whole_columns` columns from a column boundary (the
    // width divides by the new width): each box is then the plain sum of
    // its columns, since v * 65535 + 32768 >> 16 is v for any channel value.
    int whole_columns = 0;
};

bool reduction_boxes(int sw, int dw, Fixed step, ReductionBoxes& boxes) {
    if (!allocate(boxes.first, size_t(dw)) || !allocate(boxes.last, size_t(dw)) ||
        !allocate(boxes.first_weight, size_t(dw)) || !allocate(boxes.last_weight, size_t(dw)) ||
        !allocate(boxes.single, size_t(dw)))
        return false;
    if ((step & 0xFFFF) == 0 && (step >> 16) >= 1) boxes.whole_columns = int(step >> 16);
    int cursor = 0;
    int64_t b = 0;
    for (int k = 0; k < dw; ++k) {
        const int64_t e = b + step;
        const int last = int(e >> 16);
        const size_t n = size_t(k);
        boxes.first[n] = cursor;
        boxes.single[n] = last == cursor ? 1 : 0;
        boxes.first_weight[n] = int32_t(65535 - (b & 0xFFFF));
        boxes.last[n] = std::min(last, sw);
        boxes.last_weight[n] = int32_t(e & 0xFFFF);
        if (last != cursor) cursor = last;
        b = e;
    }
    return true;
}

// Boxes of exactly `columns` whole columns (`Columns` when known at compile
// time): the sum scaled by the weight. The scaled sum stays below
// limit * 65536, well inside 32 bits.
template <const ChannelLayout& layout, int Columns>
void downsample_whole(const uint32_t* row, int dw, int columns, int weight, int32_t* out) {
    const int n = Columns > 0 ? Columns : columns;
    for (int c = 0; c < layout.count; ++c) {
        const int s = layout.shifts[c];
        int32_t* to = out + size_t(c) * size_t(dw);
        for (int k = 0; k < dw; ++k) {
            uint32_t sum = 0;
            for (int j = 0; j < n; ++j) sum += (row[size_t(k) * size_t(n) + size_t(j)] >> s) & layout.mask;
            to[k] = int32_t((sum * uint32_t(weight) + 0x8000u) >> 16);
        }
    }
}

// Every channel of a row (extended by its last sample) averaged over the
// boxes into channel-major runs; `weight` is the inverse ratio's fraction.
template <const ChannelLayout& layout>
void downsample(const uint32_t* row, int sw, int dw, const ReductionBoxes& boxes, int weight,
                int32_t* out) {
    constexpr int C = layout.count;
    const auto value = [row](int i, int c) {
        return int32_t((row[i] >> layout.shifts[c]) & layout.mask);
    };
    if (sw == dw) {
        for (int c = 0; c < C; ++c)
            for (int k = 0; k < dw; ++k) out[size_t(c) * size_t(dw) + size_t(k)] = value(k, c);
        return;
    }
    if (boxes.whole_columns == 2) {
        // Halving, the commonest reduction, with its box size known here.
        downsample_whole<layout, 2>(row, dw, 2, weight, out);
        return;
    }
    if (boxes.whole_columns > 0) {
        downsample_whole<layout, 0>(row, dw, boxes.whole_columns, weight, out);
        return;
    }
    for (int k = 0; k < dw; ++k) {
        const size_t n = size_t(k);
        const int first = boxes.first[n];
        if (boxes.single[n]) {
#pragma GCC unroll 4
            for (int c = 0; c < C; ++c) out[size_t(c) * size_t(dw) + n] = value(first, c);
            continue;
        }
        const int last = boxes.last[n];
        const int64_t wf = boxes.first_weight[n], wl = boxes.last_weight[n];
        int64_t whole[C] = {};
        for (int col = first + 1; col < last; ++col) {
#pragma GCC unroll 4
            for (int c = 0; c < C; ++c) whole[c] += value(col, c);
        }
#pragma GCC unroll 4
        for (int c = 0; c < C; ++c) {
            const int64_t sum = value(first, c) * wf + whole[c] * 65536 + value(last, c) * wl;
            out[size_t(c) * size_t(dw) + n] = int32_t(((((sum + 0x8000) >> 16) * weight) + 0x8000) >> 16);
        }
    }
}

template <const ChannelLayout& layout>
short reduce_channels(int sh, int sw, int dh, int dw,
                      resize_row_proc read_row, void* read_context, resize_row_proc write_row,
                      void* write_context, bool abortable) {
    constexpr int C = layout.count;
    std::vector<uint32_t> source, out;
    std::vector<int32_t> reduced, accumulator, carry;
    const size_t channels = size_t(C) * size_t(dw);
    if (!allocate(source, size_t(sw) + 1) || !allocate(out, size_t(dw)) || !allocate(reduced, channels) ||
        !allocate(accumulator, channels) || !allocate(carry, channels))
        return kResizeFailed;
    const Fixed s = step_ratio(sw, dw);
    const int gx = FixRatio(int16_t(dw), int16_t(sw)) & 0xFFFF;
    const Fixed t = step_ratio(sh, dh);
    // Reduced values stay below three times the channel limit and a
    // destination row gathers at most sh / dh + 2 rows, so every product
    // below stays under 9 * limit * 65536: 32 bits suffice.
    const int32_t gy = FixRatio(int16_t(dh), int16_t(sh)) & 0xFFFF;
    ReductionBoxes boxes;
    if (!reduction_boxes(sw, dw, s, boxes)) return kResizeFailed;
    int read = 0;
    // Reads and reduces the next source row; past the end the last row again.
    const auto next_row = [&] {
        if (read < sh) {
            read_row(read_context, source.data());
            source[size_t(sw)] = source[size_t(sw) - 1];
            downsample<layout>(source.data(), sw, dw, boxes, gx, reduced.data());
        }
        ++read;
    };
    next_row();
    accumulator = reduced;
    int64_t end = 0;
    for (int i = 0; i < dh; ++i) {
        end += t;
        const int split_row = int(end >> 16);
        const int32_t fraction = int32_t(end & 0xFFFF);
        while (read <= split_row) {
            const int index = read;
            next_row();
            if (index < split_row) {
                for (size_t n = 0; n < channels; ++n) accumulator[n] += reduced[n];
            } else {
                for (size_t n = 0; n < channels; ++n) {
                    const int32_t part = (reduced[n] * fraction) >> 16;
                    accumulator[n] += part;
                    carry[n] = reduced[n] - part;
                }
            }
        }
        const int32_t* acc = accumulator.data();
        uint32_t* o = out.data();
        for (int k = 0; k < dw; ++k) {
            uint32_t word = base_word<layout>(o[k]);
            for (int c = 0; c < C; ++c) {
                const int32_t v = std::min(((acc[size_t(c) * size_t(dw) + size_t(k)] * gy) + 0x8000) >> 16,
                                           int32_t(layout.limit));
                word |= uint32_t(std::max(v, 0)) << layout.shifts[c];
            }
            o[k] = word;
        }
        accumulator.swap(carry);
        if (short r = finish_row(write_row, write_context, out.data(), abortable)) return r;
    }
    return kResizeDone;
}

// Runs one of the channel procedures with the layout of a kind of data.
template <template <const ChannelLayout&> class Run>
short with_layout(int kind, int sh, int sw, int dh, int dw, resize_row_proc read_row,
                  void* read_context, resize_row_proc write_row, void* write_context, bool abortable) {
    switch (kind) {
    case RIP::tile_data_pixels:
        return Run<kPixelLayout>::run(sh, sw, dh, dw, read_row, read_context, write_row, write_context, abortable);
    case 4:
        return Run<kMaskLayout>::run(sh, sw, dh, dw, read_row, read_context, write_row, write_context, abortable);
    case RIP::tile_data_wet_oil:
        return Run<kDyeLayout>::run(sh, sw, dh, dw, read_row, read_context, write_row, write_context, abortable);
    default:
        return kResizeFailed;
    }
}

// Bilinear or bicubic interpolation of a layout; pixels take the SSE2
// procedure where the build has one.
template <const ChannelLayout& L, bool kCubic>
struct RunInterpolation {
    static short run(int sh, int sw, int dh, int dw, resize_row_proc r, void* rc, resize_row_proc w,
                     void* wc, bool a) {
#if defined(__SSE2__)
        if constexpr (&L == &kPixelLayout)
            return kCubic ? bicubic_pixels_sse2(sh, sw, dh, dw, r, rc, w, wc, a)
                          : bilinear_pixels_sse2(sh, sw, dh, dw, r, rc, w, wc, a);
#endif
        return kCubic ? bicubic_channels<L>(sh, sw, dh, dw, r, rc, w, wc, a)
                      : bilinear_channels<L>(sh, sw, dh, dw, r, rc, w, wc, a);
    }
};
template <const ChannelLayout& L> using RunBilinear = RunInterpolation<L, false>;
template <const ChannelLayout& L> using RunBicubic = RunInterpolation<L, true>;
template <const ChannelLayout& L>
struct RunReduction {
    static short run(int sh, int sw, int dh, int dw, resize_row_proc r, void* rc, resize_row_proc w,
                     void* wc, bool a) {
        return reduce_channels<L>(sh, sw, dh, dw, r, rc, w, wc, a);
    }
};

CubicTables build_cubic_tables() {
    CubicTables tables{};
    for (int p = 0; p < 4096; ++p) {
        const double t = p / 4096.0;
        tables.real[p][0] = float(-t * (t - 1) * (t - 2) / 6);
        tables.real[p][1] = float((t + 1) * (t - 1) * (t - 2) / 2);
        tables.real[p][2] = float(-t * (t + 1) * (t - 2) / 2);
        tables.real[p][3] = float(t * (t + 1) * (t - 1) / 6);
    }
    for (int p = 0; p < 256; ++p) {
        const double t = p / 256.0;
        const int w0 = int(-(8192.0 / 6) * t * (t - 1) * (t - 2));
        const int w1 = int(4096.0 * (t + 1) * (t - 1) * (t - 2));
        const int w2 = int(-4096.0 * t * (t + 1) * (t - 2));
        tables.fixed[p][0] = int16_t(w0);
        tables.fixed[p][1] = int16_t(w1);
        tables.fixed[p][2] = int16_t(w2);
        tables.fixed[p][3] = int16_t(8192 - w0 - w1 - w2);
    }
    return tables;
}

} // namespace

const CubicTables& cubic_tables() {
    // Built on first use (thread-safe) and never changed afterwards.
    static const std::unique_ptr<const CubicTables> tables =
        std::make_unique<const CubicTables>(build_cubic_tables());
    return *tables;
}

short resizepic(bool bicubic, int source_height, int source_width, int dest_height, int dest_width,
                resize_row_proc read_row, void* read_context, resize_row_proc write_row,
                void* write_context, bool abortable, int kind, double low, double high) {
    (void)low;
    (void)high;
    if (source_height <= 0 || source_width <= 0 || dest_height <= 0 || dest_width <= 0 ||
        read_row == nullptr || write_row == nullptr)
        return kResizeFailed;
    if (source_height == dest_height && source_width == dest_width)
        return copy_rows(source_height, source_width, read_row, read_context, write_row,
                         write_context, abortable);
    const bool reduce = source_height > dest_height && source_width >= dest_width;
    if (kind == RIP::tile_data_int32 && !reduce && !bicubic)
        return bilinear_real<int32_t>(source_height, source_width, dest_height, dest_width, read_row,
                                      read_context, write_row, write_context, abortable);
    if (kind == RIP::tile_data_float && !reduce && !bicubic)
        return bilinear_real<float>(source_height, source_width, dest_height, dest_width, read_row,
                                    read_context, write_row, write_context, abortable);
    if (reduce)
        return with_layout<RunReduction>(kind, source_height, source_width, dest_height, dest_width,
                                         read_row, read_context, write_row, write_context, abortable);
    if (bicubic)
        return with_layout<RunBicubic>(kind, source_height, source_width, dest_height, dest_width,
                                       read_row, read_context, write_row, write_context, abortable);
    return with_layout<RunBilinear>(kind, source_height, source_width, dest_height, dest_width,
                                    read_row, read_context, write_row, write_context, abortable);
}

namespace {

// The row procedures of resizepic_covered around the caller's.
struct CoveredRows {
    // Whether every word of a row is opaque (nothing to weigh), told in one
    // pass the compiler makes wide.
    static bool Opaque(const unsigned int* words, size_t count) {
        unsigned int tops = 0;
        for (size_t i = 0; i < count; ++i) tops |= words[i];
        return tops < 0x01000000u;
    }

    resize_row_proc read, write;
    void* readContext;
    void* writeContext;
    int destWidth;
    std::vector<unsigned int> out;

    static short Read(void* context, void* row) {
        auto* c = static_cast<CoveredRows*>(context);
        const short result = c->read(c->readContext, row);
        auto* words = static_cast<unsigned int*>(row);
        if (Opaque(words, c->sourceWidth)) return result;
        for (size_t i = 0; i < c->sourceWidth; ++i) {
            const unsigned int w = words[i];
            const unsigned int a = 255 - (w >> 24);
            if (a == 255) continue;
            unsigned int p = w & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) p |= ((((w >> shift) & 0xFFu) * a + 127) / 255) << shift;
            words[i] = p;
        }
        return result;
    }
    static short Write(void* context, void* row) {
        auto* c = static_cast<CoveredRows*>(context);
        const auto* words = static_cast<const unsigned int*>(row);
        if (Opaque(words, size_t(c->destWidth))) return c->write(c->writeContext, row);
        for (int i = 0; i < c->destWidth; ++i) {
            const unsigned int w = words[i];
            const unsigned int a = 255 - (w >> 24);
            unsigned int colour = 0;
            if (a == 255) colour = w & 0x00FFFFFFu;
            else if (a != 0)
                for (int shift = 0; shift < 24; shift += 8)
                    colour |= std::min(255u, (((w >> shift) & 0xFFu) * 255 + a / 2) / a) << shift;
            c->out[size_t(i)] = (w & 0xFF000000u) | colour;
        }
        return c->write(c->writeContext, c->out.data());
    }
    size_t sourceWidth = 0;
};

} // namespace

short resizepic_covered(bool bicubic, int source_height, int source_width, int dest_height, int dest_width,
                        resize_row_proc read_row, void* read_context, resize_row_proc write_row,
                        void* write_context, bool abortable) {
    if (source_height == dest_height && source_width == dest_width)
        return resizepic(bicubic, source_height, source_width, dest_height, dest_width, read_row, read_context,
                         write_row, write_context, abortable, 0, 0, 0);
    CoveredRows rows{read_row, write_row, read_context, write_context, std::max(dest_width, 0), {}};
    rows.sourceWidth = size_t(std::max(source_width, 0));
    rows.out.assign(size_t(rows.destWidth), 0);
    return resizepic(bicubic, source_height, source_width, dest_height, dest_width, &CoveredRows::Read, &rows,
                     &CoveredRows::Write, &rows, abortable, 0, 0, 0);
}

} // namespace Zantiq::Orvella::Resample
