// The sampling forms of the distortion engine: a target word from the four
// source words around its point, weighted by a sub-cell's bilinear weights
// (with clear neighbours left out of the colour), and the forms that weight
// whole rows of source columns at once (and a halving's or an enlargement's
// target rows made from them), in SSE2 and, where the processor has it, AVX2;
// each gives the same words as the plain one. The per-pixel forms
// are inline here so the passes' loops keep them in line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rip/tile.h"
#include "utility/simd_forms.h"
#if ORVELLA_HAVE_AVX2_FORM
#include <immintrin.h>
#endif

namespace Zantiq::Orvella::Transform::Distortion {

namespace RIP = Zantiq::Orvella::RIP;

// The most tile pieces a source row has.
constexpr int kMaxRowPieces = (1 << 15) / RIP::kTileSize + 1;

// The weights sum to 1024, so a sum of 255 times them fits 32 bits.
inline uint32_t weightedByte(const int32_t* w, const uint32_t n[4], int shift) {
    uint32_t sum = 0;
    for (int k = 0; k < 4; ++k) sum += uint32_t(w[k]) * ((n[k] >> shift) & 0xFFu);
    return sum >> 10;
}

inline uint32_t antialiasColour(const int32_t* w, const uint32_t n[4]) {
    uint32_t r = 0, g = 0, b = 0, total = 0;
    for (int k = 0; k < 4; ++k) {
        if ((n[k] >> 24) >= 255) continue;
        r += uint32_t(w[k]) * ((n[k] >> 16) & 0xFFu);
        g += uint32_t(w[k]) * ((n[k] >> 8) & 0xFFu);
        b += uint32_t(w[k]) * (n[k] & 0xFFu);
        total += uint32_t(w[k]);
    }
    uint32_t colour = 0;
    if (total == 1024) colour = (r >> 10) << 16 | (g >> 10) << 8 | (b >> 10); // no neighbour clear
    else if (total) colour = (r / total) << 16 | (g / total) << 8 | (b / total);
    return weightedByte(w, n, 24) << 24 | colour;
}

// Each byte of the four words weighted by w (summing to 1024), truncated:
// antialiasColour's word when no neighbour is clear.
inline uint32_t weightedWord(const int32_t* w, const uint32_t n[4]) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Bytes of the first two words side by side as 16-bit lanes, then of the
    // last two; madd sums each channel's pair with its two weights.
    const __m128i a = _mm_unpacklo_epi8(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(n[0])), _mm_cvtsi32_si128(int(n[1]))), zero);
    const __m128i b = _mm_unpacklo_epi8(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(n[2])), _mm_cvtsi32_si128(int(n[3]))), zero);
    const __m128i w01 = _mm_set1_epi32(int(uint32_t(w[1]) << 16 | uint32_t(w[0])));
    const __m128i w23 = _mm_set1_epi32(int(uint32_t(w[3]) << 16 | uint32_t(w[2])));
    const __m128i sum = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(a, w01), _mm_madd_epi16(b, w23)), 10);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sum, zero), zero);
    return uint32_t(_mm_cvtsi128_si32(bytes));
#else
    uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) out |= weightedByte(w, n, shift) << shift;
    return out;
#endif
}

inline uint32_t antialiasDepth(const int32_t* w, const uint32_t n[4]) {
    uint64_t sum = 0;
    for (int k = 0; k < 4; ++k) sum += uint64_t(w[k]) * n[k];
    return uint32_t(sum >> 10);
}

#if defined(__SSE2__)
// Each source column of two rows weighted down a cell at sub-row j: (31 - 2j)
// times the upper word's channels plus (2j + 1) times the lower's, four 16-bit
// lanes a column, for columns [0, count); `clear` tells the columns where
// either word is clear. True when any column has a clear word.
// With `aheadRows` rows `ahead` (the same columns of rows to come), each of
// their cache lines is asked for as the same line of these rows is weighted.
bool weightDownCells(const uint32_t* above, const uint32_t* below, int count, int j, uint16_t* out, uint8_t* clear,
                     const uint32_t* const* ahead = nullptr, int aheadRows = 0);

// The word at sub-column i between the weighted columns at `v` and the next:
// weightedWord's word of the four source words, the weights being products
// of a horizontal and a vertical pair.
inline uint32_t wordAcrossCells(const uint16_t* v, int i) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
    const __m128i pairs = _mm_unpacklo_epi16(x, _mm_srli_si128(x, 8));
    const __m128i w = _mm_set1_epi32(int(uint32_t(2 * i + 1) << 16 | uint32_t(31 - 2 * i)));
    const __m128i sum = _mm_srli_epi32(_mm_madd_epi16(pairs, w), 10);
    const __m128i zero = _mm_setzero_si128();
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(sum, zero), zero)));
}

// wordAcrossCells's four channel sums, before packing, for the weighted
// columns at `v` with the sub-column weights `w` (one pair a 32-bit lane).
inline __m128i sumsAcrossCells(const uint16_t* v, __m128i w) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
    return _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(x, _mm_srli_si128(x, 8)), w), 10);
}

// Whether the eight pixels of a plan at `p` come from every second cell
// column at one sub-column, as a halving's do.
inline bool halvingEight(const int32_t* p) {
    return p[7] - p[0] == 7 * 64 && p[1] - p[0] == 64 && p[2] - p[1] == 64 && p[3] - p[2] == 64 && p[4] - p[3] == 64 &&
           p[5] - p[4] == 64 && p[6] - p[5] == 64;
}

// The drawn pixels of a halving's row straight from the source rows' pieces
// `upper` and `lower`, every pixel at sub-row `sub`: the words of the
// weighted columns, made four at a time from eight source columns where
// eight pixels come from every second cell column, one at a time elsewhere.
// The lines of the rows `ahead` are asked for as the same lines of these are
// read. False when a word drawn from is clear: such a row is drawn from the
// weighted columns, which tell the pixels that need the table. `width` is the
// rows' width; their pieces are kTileSize words but the last. `tops` gathers
// the bits of the words made.
bool halvedRow(int width, const uint32_t* const* upper, const uint32_t* const* lower,
               const uint32_t* const (*ahead)[kMaxRowPieces], int aheadRows, const int32_t* plan,
               const std::vector<std::pair<int, int>>& runs, int sub, uint32_t* out, uint32_t& tops);

// What acrossRow reads for the drawn target columns `runs` of `plan` over
// source rows `width` words wide: a word a column, the byte offset of its
// cell column's channels in acrossRow's unpacked row shifted up 8 bits over
// the byte offset of its sub-column's weights, and the source columns
// [from, to) the columns read (to is width + 1 where the last reads past
// the row's end).
void planAcross(const int32_t* plan, const std::vector<std::pair<int, int>>& runs, int width, uint32_t* offsets,
                int& from, int& to);

// A source row weighted across for the target columns `runs` whose reads
// planAcross gave `offsets`, `from` and `to`: column i's four channels
// (31 - 2s) times the word of its cell column plus (2s + 1) times the
// next's (the last word repeating past the row's end), s its sub-column.
// The row is read where it lies, a piece of `pieces` a tile column, `width`
// words in all; its columns [from, to) are first laid out in `unpacked`
// (4 * (width + 1) lanes) as 16-bit channels, so that each target column
// takes both its words with one load. True, and no sums made, when a word
// read is clear; `opaque` tells whether every word read is opaque.
bool acrossRow(const uint32_t* const* pieces, int width, int from, int to, const uint32_t* offsets,
               const std::vector<std::pair<int, int>>& runs, uint16_t* unpacked, uint16_t* sums, bool& opaque);

// The drawn pixels [first, end) of a row from two source rows weighted
// across, weighted down at sub-row `sub`, pixel i into out[i - first]: the
// four products of each pixel summed as the weighted columns weighted
// across sum them, so the same words. The cache lines `lines` (of rows to come) are asked for one every
// eight pixels, the rest at the end: asked for all at once they would hold
// up the processor until most had come. With `stream`, `out` on a 16-byte
// boundary, the words go out with streaming stores (a caller fences
// before they are read elsewhere).
void downAcrossRows(const uint16_t* upper, const uint16_t* lower, int sub, int first, int end, uint32_t* out,
                    const char* const* lines = nullptr, int lineCount = 0, bool stream = false);
#endif

#if defined(__SSE2__) && ORVELLA_HAVE_AVX2_FORM

// weightDownCells eight columns at a time with AVX2, the same words (and the
// same lines of the rows ahead asked for): each byte of the upper row beside
// the lower's, the pairs multiplied by their weights and added in one step.
// Columns with a clear word are rare: a stretch that has one is weighted
// again by weightDownCells, which marks them.
ORVELLA_TARGET_AVX2 bool weightDownCellsWide(const uint32_t* above, const uint32_t* below, int count, int j,
                                             uint16_t* out, uint8_t* clear, const uint32_t* const* ahead,
                                             int aheadRows);

// Eight pixels at a time with AVX2 of a run that draws every pixel from the
// weighted columns, the words of sumsAcrossCells packed: pixels q and q + 4
// share a register. The pixels done, a multiple of eight; `tops` gathers the
// bits of the words made.
ORVELLA_TARGET_AVX2 int acrossCellsWide(const uint16_t* weighted, const int32_t* plan, int count,
                                        const __m128i* across, uint32_t* out, uint32_t& tops);

// The drawn pixels of a halving's row straight from the source rows' pieces
// `upper` and `lower`, every pixel at sub-row `sub`: the words of the
// weighted columns, made eight at a time where eight pixels come from every
// second cell column, one at a time elsewhere. The lines of the rows `ahead`
// are asked for as the same lines of these are read. False when a word drawn
// from is clear: such a row is drawn from the weighted columns, which tell
// the pixels that need the table. `width` is the rows' width; their pieces
// are kTileSize words but the last.
ORVELLA_TARGET_AVX2 bool halvedRowWide(int width, const uint32_t* const* upper, const uint32_t* const* lower,
                                       const uint32_t* const (*ahead)[kMaxRowPieces],
                                       int aheadRows, const int32_t* plan, const std::vector<std::pair<int, int>>& runs,
                                       int sub, const __m128i* across, uint32_t* out, uint32_t& tops);

// A source row weighted across for the drawn target columns `runs` of
// `plan`: column i's four channels (31 - 2s) times the word of its cell
// column plus (2s + 1) times the next's, s its sub-column, whose bytes
// `weights` holds a column. `words` is the row with the words past its end
// repeating its last. True when a word weighted is clear.
ORVELLA_TARGET_AVX2 bool acrossRowWide(const uint32_t* words, const int32_t* plan,
                                       const std::vector<std::pair<int, int>>& runs, const uint64_t* weights,
                                       uint16_t* sums);

// The drawn pixels `runs` of a row from two source rows weighted across,
// weighted down at sub-row `sub`: the four products of each pixel summed as
// the weighted columns weighted across sum them, so the same words.
ORVELLA_TARGET_AVX2 void downAcrossRowsWide(const uint16_t* upper, const uint16_t* lower, int sub,
                                            const std::vector<std::pair<int, int>>& runs, uint32_t* out, uint32_t& tops);
#endif

} // namespace Zantiq::Orvella::Transform::Distortion
