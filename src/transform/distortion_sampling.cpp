// The row-wide sampling forms of the distortion engine: source columns of
// two rows weighted down a cell, rows weighted across, and a halving's or an
// enlargement's target rows made from them, in SSE2 and AVX2.
#include "transform/distortion_sampling.h"

#include <algorithm>
#include <cstring>

namespace Zantiq::Orvella::Transform::Distortion {

#if defined(__SSE2__)
bool weightDownCells(const uint32_t* above, const uint32_t* below, int count, int j, uint16_t* out, uint8_t* clear,
                     const uint32_t* const* ahead, int aheadRows) {
    const __m128i wa = _mm_set1_epi16(short(31 - 2 * j)), wb = _mm_set1_epi16(short(2 * j + 1));
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255), one = _mm_set1_epi8(1);
    __m128i anyClear = zero;
    int k = 0;
    // Four columns at a time: their weighted channels, and a byte of 1 for
    // each whose upper or lower word is clear.
    for (; k + 4 <= count; k += 4) {
        if ((k & 15) == 0)
            for (int n = 0; n < aheadRows; ++n) _mm_prefetch(reinterpret_cast<const char*>(ahead[n] + k), _MM_HINT_T0);
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + k));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + k));
        const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), wa),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(y, zero), wb));
        const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), wa),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(y, zero), wb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * k), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * k + 8), hi);
        const __m128i m = _mm_or_si128(_mm_cmpeq_epi32(_mm_srli_epi32(x, 24), full),
                                       _mm_cmpeq_epi32(_mm_srli_epi32(y, 24), full));
        anyClear = _mm_or_si128(anyClear, m);
        const __m128i bytes = _mm_and_si128(_mm_packs_epi16(_mm_packs_epi32(m, m), zero), one);
        const uint32_t four = uint32_t(_mm_cvtsi128_si32(bytes));
        std::memcpy(clear + k, &four, 4);
    }
    bool any = _mm_movemask_epi8(anyClear) != 0;
    for (; k < count; ++k) {
        for (int c = 0; c < 4; ++c)
            out[4 * k + c] = uint16_t((31 - 2 * j) * ((above[k] >> (8 * c)) & 0xFFu) +
                                      (2 * j + 1) * ((below[k] >> (8 * c)) & 0xFFu));
        clear[k] = std::max(above[k], below[k]) >= 0xFF000000u;
        any = any || clear[k];
    }
    return any;
}

namespace {

// The bits of every word of v, or-ed together.
inline uint32_t orWords(__m128i v) {
    const __m128i half = _mm_or_si128(v, _mm_srli_si128(v, 8));
    return uint32_t(_mm_cvtsi128_si32(_mm_or_si128(half, _mm_srli_si128(half, 4))));
}

// The sub-column weights of each sub-column i as 16-bit lanes: (31 - 2i)
// four times, for a word's four channels, then (2i + 1) four times, for the
// next word's.
struct AcrossHalves {
    alignas(16) int16_t lanes[16][8];
};
constexpr AcrossHalves makeAcrossHalves() {
    AcrossHalves h{};
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 8; ++c) h.lanes[i][c] = int16_t(c < 4 ? 31 - 2 * i : 2 * i + 1);
    return h;
}
constexpr AcrossHalves kAcrossHalves = makeAcrossHalves();

// The weights of a halving's pixel for its two source columns: each
// channel's upper and lower byte of the first column weighted by (31 - 2j)
// and (2j + 1) times the first sub-column weight (31 - 2i), of the second by
// the same times (2i + 1), as 16-bit pairs: each product at most 31 * 31.
struct HalvedWeights {
    __m128i first, second;
    HalvedWeights(int j, int i) {
        const int wa = 31 - 2 * j, wb = 2 * j + 1, ws = 31 - 2 * i, wt = 2 * i + 1;
        first = _mm_set1_epi32(int(uint32_t(wb * ws) << 16 | uint32_t(wa * ws)));
        second = _mm_set1_epi32(int(uint32_t(wb * wt) << 16 | uint32_t(wa * wt)));
    }
};

// Four pixels of a halving straight from eight source columns of two rows:
// pixel q weighs columns 2q and 2q + 1 of both rows, each channel's four
// bytes by the products of the sub-row and the sub-column weights summed at
// once: the exact sums weightDownCells then sumsAcrossCells make (neither
// drops a bit before the last shift), so the same words. `brightest` keeps
// the bytes' maximum, whose alpha bytes tell a clear word.
inline __m128i halvedCells(const uint32_t* above, const uint32_t* below, const HalvedWeights& w, __m128i& brightest) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + 4));
    const __m128i y0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below));
    const __m128i y1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + 4));
    brightest = _mm_max_epu8(brightest, _mm_max_epu8(_mm_max_epu8(x0, y0), _mm_max_epu8(x1, y1)));
    // Two columns' bytes, each upper byte beside its lower one: the pixel's
    // four channel sums.
    const auto pixel = [&](__m128i xy) {
        return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(xy, zero), w.first),
                                            _mm_madd_epi16(_mm_unpackhi_epi8(xy, zero), w.second)),
                              10);
    };
    const __m128i s0 = pixel(_mm_unpacklo_epi8(x0, y0)), s1 = pixel(_mm_unpackhi_epi8(x0, y0));
    const __m128i s2 = pixel(_mm_unpacklo_epi8(x1, y1)), s3 = pixel(_mm_unpackhi_epi8(x1, y1));
    return _mm_packus_epi16(_mm_packs_epi32(s0, s1), _mm_packs_epi32(s2, s3));
}

// A halved row's pixels one at a time, where the vector steps cannot take
// them: each pixel's two columns of the two rows weighted down and across,
// the words read and drawn kept for the row's clear and opaque tests.
struct HalvedLonePixels {
    int width;
    const uint32_t* const* upper;
    const uint32_t* const* lower;
    const int32_t* plan;
    int sub;
    uint32_t* out;
    uint32_t lone = 0, brightest = 0;

    // The words of row piece k.
    int count(int k) const { return std::min(RIP::kTileSize, width - k * RIP::kTileSize); }
    // Column c of a row, the columns past the last repeating it.
    uint32_t word(const uint32_t* const* pieces, int c) const {
        c = std::min(c, width - 1);
        return pieces[c / RIP::kTileSize][c % RIP::kTileSize];
    }
    void pixel(int q) {
        const int c = plan[q] >> 5;
        const uint32_t a[2] = {word(upper, c), word(upper, c + 1)}, b[2] = {word(lower, c), word(lower, c + 1)};
        brightest = std::max({brightest, a[0], a[1], b[0], b[1]});
        uint16_t weighted[8];
        uint8_t clear[2];
        (void)weightDownCells(a, b, 2, sub, weighted, clear);
        out[q] = wordAcrossCells(weighted, plan[q] & 15);
        lone |= out[q];
    }
};

} // namespace

bool halvedRow(int width, const uint32_t* const* upper, const uint32_t* const* lower,
               const uint32_t* const (*ahead)[kMaxRowPieces], int aheadRows, const int32_t* plan,
               const std::vector<std::pair<int, int>>& runs, int sub, uint32_t* out, uint32_t& tops) {
    __m128i brightest = _mm_setzero_si128(), made = _mm_setzero_si128();
    HalvedLonePixels lonePixels{width, upper, lower, plan, sub, out};
    HalvedWeights w(sub, 0);
    int weightsSub = 0;
    for (const auto& run : runs) {
        // Copies: the stores below could otherwise change them.
        const int first = run.first, end = run.second;
        int i = first;
        for (; i + 8 <= end; i += 8) {
            const int32_t* const p = plan + i;
            if (!halvingEight(p)) {
                for (int q = i; q < i + 8; ++q) lonePixels.pixel(q);
                continue;
            }
            const int c = p[0] >> 5, k = c / RIP::kTileSize, at = c - k * RIP::kTileSize;
            for (int n = 0; n < aheadRows; ++n) _mm_prefetch(reinterpret_cast<const char*>(ahead[n][k] + at), _MM_HINT_T0);
            // A halving's pixels mostly share their sub-column.
            if ((p[0] & 15) != weightsSub) w = HalvedWeights(sub, weightsSub = p[0] & 15);
            __m128i first4, last4;
            if (at + 16 <= lonePixels.count(k)) {
                first4 = halvedCells(upper[k] + at, lower[k] + at, w, brightest);
                last4 = halvedCells(upper[k] + at + 8, lower[k] + at + 8, w, brightest);
            } else {
                // Across a tile's edge or past the row's end.
                uint32_t a[16], b[16];
                for (int q = 0; q < 16; ++q) a[q] = lonePixels.word(upper, c + q), b[q] = lonePixels.word(lower, c + q);
                first4 = halvedCells(a, b, w, brightest);
                last4 = halvedCells(a + 8, b + 8, w, brightest);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), first4);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), last4);
            made = _mm_or_si128(made, _mm_or_si128(first4, last4));
        }
        for (; i < end; ++i) lonePixels.pixel(i);
    }
    const int clearBytes = _mm_movemask_epi8(_mm_cmpeq_epi8(brightest, _mm_set1_epi8(-1)));
    if ((clearBytes & 0x8888) != 0 || lonePixels.brightest >= 0xFF000000u) return false;
    tops |= lonePixels.lone | orWords(made);
    return true;
}

void planAcross(const int32_t* plan, const std::vector<std::pair<int, int>>& runs, int width, uint32_t* offsets,
                int& from, int& to) {
    from = width;
    to = 0;
    for (const auto& [first, end] : runs)
        for (int i = first; i < end; ++i) {
            const int c = plan[i] >> 5;
            offsets[i] = uint32_t(c) * 8 << 8 | uint32_t(plan[i] & 15) * sizeof(__m128i);
            from = std::min(from, c);
            to = std::max(to, c + 2);
        }
    to = std::min(to, width + 1);
    from = std::min(from, to);
}

bool acrossRow(const uint32_t* const* pieces, int width, int from, int to, const uint32_t* offsets,
               const std::vector<std::pair<int, int>>& runs, uint16_t* unpacked, uint16_t* sums, bool& opaque) {
    const __m128i zero = _mm_setzero_si128();
    // The columns read, their bytes as 16-bit lanes side by side in
    // `unpacked`, and the bytes' maximum, whose alpha bytes tell a clear word
    // or a row weighted from opaque words alone.
    __m128i brightest = zero;
    uint32_t loneBrightest = 0;
    const int last = std::min(to, width);
    for (int c = from; c < last;) {
        const int k = c / RIP::kTileSize, end = std::min(last, (k + 1) * RIP::kTileSize);
        const uint32_t* const words = pieces[k] - k * RIP::kTileSize;
        for (; c + 4 <= end; c += 4) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + c));
            brightest = _mm_max_epu8(brightest, x);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(unpacked + 4 * c), _mm_unpacklo_epi8(x, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(unpacked + 4 * c + 8), _mm_unpackhi_epi8(x, zero));
        }
        for (; c < end; ++c) {
            loneBrightest = std::max(loneBrightest, words[c]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(unpacked + 4 * c),
                             _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(words[c])), zero));
        }
    }
    // The column past the row's end repeats its last.
    if (to > width) std::memcpy(unpacked + 4 * size_t(width), unpacked + 4 * size_t(width - 1), 8);
    opaque = (_mm_movemask_epi8(_mm_cmpeq_epi8(brightest, zero)) & 0x8888) == 0x8888 && loneBrightest < 0x01000000u;
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(brightest, _mm_set1_epi8(-1))) & 0x8888) != 0 || loneBrightest >= 0xFF000000u)
        return true;
    const char* const halves = reinterpret_cast<const char*>(kAcrossHalves.lanes);
    const char* const lanes = reinterpret_cast<const char*>(unpacked);
    // A column's two words as 16-bit lanes times their weights.
    const auto products = [halves, lanes](uint32_t o) {
        return _mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + (o >> 8))),
                               _mm_load_si128(reinterpret_cast<const __m128i*>(halves + (o & 0xFFu))));
    };
    // Two columns a step: the first word's products of both added to the
    // second's (each sum at most 32 times 255).
    const auto two = [&](int at) {
        const __m128i m0 = products(offsets[at]), m1 = products(offsets[at + 1]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + 4 * at),
                         _mm_add_epi16(_mm_unpacklo_epi64(m0, m1), _mm_unpackhi_epi64(m0, m1)));
    };
    for (const auto& run : runs) {
        const int first = run.first, end = run.second;
        int i = first;
        for (; i + 4 <= end; i += 4) {
            two(i);
            two(i + 2);
        }
        if (i + 2 <= end) {
            two(i);
            i += 2;
        }
        if (i < end) {
            const __m128i m = products(offsets[i]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(sums + 4 * i), _mm_add_epi16(m, _mm_srli_si128(m, 8)));
        }
    }
    return false;
}

void downAcrossRows(const uint16_t* upper, const uint16_t* lower, int sub, int first, int end, uint32_t* out,
                    const char* const* lines, int lineCount, bool stream) {
    int asked = 0;
    const int wa = 31 - 2 * sub, wb = 2 * sub + 1;
    const __m128i w = _mm_set1_epi32(int(uint32_t(wb) << 16 | uint32_t(wa)));
    // Two pixels' channels of the upper row beside the lower's, weighted and
    // summed in one step.
    const auto two = [w](__m128i u, __m128i l) {
        return _mm_packs_epi32(_mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(u, l), w), 10),
                               _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(u, l), w), 10));
    };
    const auto load = [](const uint16_t* v) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v)); };
    const auto four = [&](int i) {
        const size_t at = 4 * size_t(i);
        const __m128i words =
            _mm_packus_epi16(two(load(upper + at), load(lower + at)), two(load(upper + at + 8), load(lower + at + 8)));
        if (stream) _mm_stream_si128(reinterpret_cast<__m128i*>(out + (i - first)), words);
        else _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (i - first)), words);
    };
    int i = first;
    for (; i + 8 <= end; i += 8) {
        if (asked < lineCount) _mm_prefetch(lines[asked++], _MM_HINT_T0);
        four(i);
        four(i + 4);
    }
    if (i + 4 <= end) {
        four(i);
        i += 4;
    }
    for (; i < end; ++i) {
        uint32_t word = 0;
        for (int c = 0; c < 4; ++c) word |= uint32_t((wa * upper[4 * i + c] + wb * lower[4 * i + c]) >> 10) << (8 * c);
        out[i - first] = word;
    }
    for (; asked < lineCount; ++asked) _mm_prefetch(lines[asked], _MM_HINT_T0);
}
#endif

#if defined(__SSE2__) && ORVELLA_HAVE_AVX2_FORM
ORVELLA_TARGET_AVX2 bool weightDownCellsWide(const uint32_t* above, const uint32_t* below, int count, int j,
                                             uint16_t* out, uint8_t* clear, const uint32_t* const* ahead,
                                             int aheadRows) {
    const __m256i w = _mm256_set1_epi16(short(uint16_t((2 * j + 1) << 8 | (31 - 2 * j))));
    const __m256i ones = _mm256_set1_epi8(-1);
    __m256i anyClear = _mm256_setzero_si256();
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        if ((k & 15) == 0)
            for (int n = 0; n < aheadRows; ++n) _mm_prefetch(reinterpret_cast<const char*>(ahead[n] + k), _MM_HINT_T0);
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + k));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + k));
        // Columns 0, 1 | 4, 5 and 2, 3 | 6, 7.
        const __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(x, y), w);
        const __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(x, y), w);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * k), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * k + 16), _mm256_permute2x128_si256(lo, hi, 0x31));
        anyClear = _mm256_or_si256(anyClear, _mm256_cmpeq_epi8(_mm256_max_epu8(x, y), ones));
    }
    if (uint32_t(_mm256_movemask_epi8(anyClear)) & 0x88888888u) return weightDownCells(above, below, count, j, out, clear);
    std::memset(clear, 0, size_t(k));
    return k < count && weightDownCells(above + k, below + k, count - k, j, out + 4 * k, clear + k);
}

// sumsAcrossCells of the pixels of plans p and q, side by side.
ORVELLA_TARGET_AVX2 ORVELLA_INLINE __m256i sumsAcrossCellsWide(const uint16_t* weighted, const __m128i* across, int32_t p,
                                                               int32_t q) {
    const __m256i x = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weighted + 4 * (p >> 5)))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(weighted + 4 * (q >> 5))), 1);
    const __m256i w = _mm256_inserti128_si256(_mm256_castsi128_si256(across[p & 15]), across[q & 15], 1);
    return _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(x, _mm256_srli_si256(x, 8)), w), 10);
}

// sumsAcrossCells of two pixels whose weighted columns lie side by side at
// `v`, with the same sub-column weights `w`.
ORVELLA_TARGET_AVX2 ORVELLA_INLINE __m256i sumsOfPairWide(__m256i x, __m256i w) {
    return _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(x, _mm256_srli_si256(x, 8)), w), 10);
}
ORVELLA_TARGET_AVX2 ORVELLA_INLINE __m256i sumsOfPairWide(const uint16_t* v, __m256i w) {
    return sumsOfPairWide(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v)), w);
}

ORVELLA_TARGET_AVX2 int acrossCellsWide(const uint16_t* weighted, const int32_t* plan, int count,
                                        const __m128i* across, uint32_t* out, uint32_t& tops) {
    __m256i made = _mm256_setzero_si256();
    // Where the eight pixels come from every second column with one
    // sub-column (a halving), two pixels' weighted columns lie side by side.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const int32_t* p = plan + i;
        if (halvingEight(p)) {
            const uint16_t* const v = weighted + 4 * (p[0] >> 5);
            const __m256i w = _mm256_broadcastsi128_si256(across[p[0] & 15]);
            const __m256i words = _mm256_permutevar8x32_epi32(
                _mm256_packus_epi16(_mm256_packs_epi32(sumsOfPairWide(v, w), sumsOfPairWide(v + 16, w)),
                                    _mm256_packs_epi32(sumsOfPairWide(v + 32, w), sumsOfPairWide(v + 48, w))),
                order);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), words);
            made = _mm256_or_si256(made, words);
            continue;
        }
        const __m256i s0 = sumsAcrossCellsWide(weighted, across, p[0], p[4]);
        const __m256i s1 = sumsAcrossCellsWide(weighted, across, p[1], p[5]);
        const __m256i s2 = sumsAcrossCellsWide(weighted, across, p[2], p[6]);
        const __m256i s3 = sumsAcrossCellsWide(weighted, across, p[3], p[7]);
        const __m256i words = _mm256_packus_epi16(_mm256_packs_epi32(s0, s1), _mm256_packs_epi32(s2, s3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), words);
        made = _mm256_or_si256(made, words);
    }
    const __m128i half = _mm_or_si128(_mm256_castsi256_si128(made), _mm256_extracti128_si256(made, 1));
    const __m128i quarter = _mm_or_si128(half, _mm_srli_si128(half, 8));
    tops |= uint32_t(_mm_cvtsi128_si32(_mm_or_si128(quarter, _mm_srli_si128(quarter, 4))));
    return i;
}

// Eight pixels of a halving straight from sixteen source columns of two rows:
// pixel q weighs columns 2q and 2q + 1, down with the sub-row weights `down`
// (weightDownCellsWide's) and across with the sub-column weights `across`,
// the words weightDownCellsWide then acrossCellsWide make, without the
// weighted columns going through memory. `brightest` keeps the bytes'
// maximum, whose alpha bytes tell a clear word.
ORVELLA_TARGET_AVX2 ORVELLA_INLINE __m256i halvedCellsWide(const uint32_t* above, const uint32_t* below, __m256i down,
                                                           __m256i across, __m256i& brightest) {
    const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above));
    const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + 8));
    const __m256i y0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below));
    const __m256i y1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + 8));
    brightest = _mm256_max_epu8(brightest, _mm256_max_epu8(_mm256_max_epu8(x0, y0), _mm256_max_epu8(x1, y1)));
    // Pixels 0, 1 | 2, 3 and 4, 5 | 6, 7, as 16-bit channels: each lane of
    // weighted columns c, c + 1 summed across.
    const __m256i a = _mm256_packs_epi32(sumsOfPairWide(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(x0, y0), down), across),
                                         sumsOfPairWide(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(x0, y0), down), across));
    const __m256i b = _mm256_packs_epi32(sumsOfPairWide(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(x1, y1), down), across),
                                         sumsOfPairWide(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(x1, y1), down), across));
    return _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
}

ORVELLA_TARGET_AVX2 bool halvedRowWide(int width, const uint32_t* const* upper, const uint32_t* const* lower,
                                       const uint32_t* const (*ahead)[kMaxRowPieces],
                                       int aheadRows, const int32_t* plan, const std::vector<std::pair<int, int>>& runs,
                                       int sub, const __m128i* across, uint32_t* out, uint32_t& tops) {
    const __m256i down = _mm256_set1_epi16(short(uint16_t((2 * sub + 1) << 8 | (31 - 2 * sub))));
    __m256i brightest = _mm256_setzero_si256(), made = _mm256_setzero_si256();
    HalvedLonePixels lonePixels{width, upper, lower, plan, sub, out};
    for (const auto& [first, end] : runs) {
        int i = first;
        for (; i + 8 <= end; i += 8) {
            const int32_t* const p = plan + i;
            if (!halvingEight(p)) {
                for (int q = i; q < i + 8; ++q) lonePixels.pixel(q);
                continue;
            }
            const int c = p[0] >> 5, k = c / RIP::kTileSize, at = c - k * RIP::kTileSize;
            for (int n = 0; n < aheadRows; ++n) _mm_prefetch(reinterpret_cast<const char*>(ahead[n][k] + at), _MM_HINT_T0);
            const __m256i w = _mm256_broadcastsi128_si256(across[p[0] & 15]);
            __m256i words;
            if (at + 16 <= lonePixels.count(k)) {
                words = halvedCellsWide(upper[k] + at, lower[k] + at, down, w, brightest);
            } else {
                // Across a tile's edge or past the row's end.
                uint32_t a[16], b[16];
                for (int q = 0; q < 16; ++q) a[q] = lonePixels.word(upper, c + q), b[q] = lonePixels.word(lower, c + q);
                words = halvedCellsWide(a, b, down, w, brightest);
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), words);
            made = _mm256_or_si256(made, words);
        }
        for (; i < end; ++i) lonePixels.pixel(i);
    }
    const uint32_t clearBytes = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(brightest, _mm256_set1_epi8(-1))));
    if ((clearBytes & 0x88888888u) != 0 || lonePixels.brightest >= 0xFF000000u) return false;
    const __m128i half = _mm_or_si128(_mm256_castsi256_si128(made), _mm256_extracti128_si256(made, 1));
    const __m128i quarter = _mm_or_si128(half, _mm_srli_si128(half, 8));
    tops |= lonePixels.lone | uint32_t(_mm_cvtsi128_si32(_mm_or_si128(quarter, _mm_srli_si128(quarter, 4))));
    return true;
}

ORVELLA_TARGET_AVX2 bool acrossRowWide(const uint32_t* words, const int32_t* plan,
                                       const std::vector<std::pair<int, int>>& runs, const uint64_t* weights,
                                       uint16_t* sums) {
    // Each channel of a column beside the same channel of the next.
    const __m256i beside = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3, 7,
                                            8, 12, 9, 13, 10, 14, 11, 15);
    __m256i brightest = _mm256_setzero_si256();
    uint32_t loneBrightest = 0;
    const auto pair = [&](int i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(words + (plan[i] >> 5))); };
    for (const auto& [first, end] : runs) {
        int i = first;
        for (; i + 4 <= end; i += 4) {
            const __m256i x = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(pair(i), pair(i + 1))),
                                                      _mm_unpacklo_epi64(pair(i + 2), pair(i + 3)), 1);
            brightest = _mm256_max_epu8(brightest, x);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + 4 * i),
                                _mm256_maddubs_epi16(_mm256_shuffle_epi8(x, beside),
                                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i))));
        }
        for (; i < end; ++i) {
            const uint32_t* const w = words + (plan[i] >> 5);
            const int s = plan[i] & 15;
            loneBrightest = std::max({loneBrightest, w[0], w[1]});
            for (int c = 0; c < 4; ++c)
                sums[4 * i + c] = uint16_t((31 - 2 * s) * ((w[0] >> (8 * c)) & 0xFFu) + (2 * s + 1) * ((w[1] >> (8 * c)) & 0xFFu));
        }
    }
    const uint32_t clearBytes = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(brightest, _mm256_set1_epi8(-1))));
    return (clearBytes & 0x88888888u) != 0 || loneBrightest >= 0xFF000000u;
}

// Four target pixels from two rows weighted across, `upper` and `lower`
// weighted down with the sub-row weights `w` (one pair a 32-bit lane): pixels
// 0, 1 | 2, 3 as 16-bit channels.
ORVELLA_TARGET_AVX2 ORVELLA_INLINE __m256i downFourWide(const uint16_t* upper, const uint16_t* lower, __m256i w) {
    const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper));
    const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower));
    return _mm256_packs_epi32(_mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(u, l), w), 10),
                              _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(u, l), w), 10));
}

ORVELLA_TARGET_AVX2 void downAcrossRowsWide(const uint16_t* upper, const uint16_t* lower, int sub,
                                            const std::vector<std::pair<int, int>>& runs, uint32_t* out, uint32_t& tops) {
    const int wa = 31 - 2 * sub, wb = 2 * sub + 1;
    const __m256i w = _mm256_set1_epi32(int(uint32_t(wb) << 16 | uint32_t(wa)));
    const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    __m256i made = _mm256_setzero_si256();
    uint32_t lone = 0;
    for (const auto& [first, end] : runs) {
        int i = first;
        for (; i + 8 <= end; i += 8) {
            const size_t at = 4 * size_t(i);
            const __m256i words = _mm256_permutevar8x32_epi32(
                _mm256_packus_epi16(downFourWide(upper + at, lower + at, w), downFourWide(upper + at + 16, lower + at + 16, w)),
                order);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), words);
            made = _mm256_or_si256(made, words);
        }
        for (; i < end; ++i) {
            uint32_t word = 0;
            for (int c = 0; c < 4; ++c)
                word |= uint32_t((wa * upper[4 * i + c] + wb * lower[4 * i + c]) >> 10) << (8 * c);
            out[i] = word;
            lone |= word;
        }
    }
    const __m128i half = _mm_or_si128(_mm256_castsi256_si128(made), _mm256_extracti128_si256(made, 1));
    const __m128i quarter = _mm_or_si128(half, _mm_srli_si128(half, 8));
    tops |= lone | uint32_t(_mm_cvtsi128_si32(_mm_or_si128(quarter, _mm_srli_si128(quarter, 4))));
}
#endif

} // namespace Zantiq::Orvella::Transform::Distortion
