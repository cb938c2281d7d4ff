// The filter brushes' 3x3 filters, per 8-bit channel.
#include "plugins/builtin/relief_filters.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static int32_t clamp255(int32_t x) { return x < 0 ? 0 : (x > 255 ? 255 : x); }

int32_t relief_comb_kernel(int32_t direction) {
    const int32_t turn = (int32_t)((double)direction / 411776.0 * 65536.0);
    return (int32_t)((((int64_t)turn * 16 + 32768) >> 16) & 15) & 7;
}

// Neighbours in reading order: UL, U, UR, L, C, R, DL, D, DR.
enum { UL, U, UR, L, C, R, DL, D, DR };

// The comb's added and subtracted neighbours per kernel (four each; -1 ends).
static const int8_t kCombAdded[8][4] = {
    {L, R, -1, -1}, {L, R, UL, DR}, {UL, DR, -1, -1}, {U, D, UL, DR},
    {U, D, -1, -1}, {U, D, UR, DL}, {UR, DL, -1, -1}, {L, R, UR, DL},
};
static const int8_t kCombTaken[8][4] = {
    {U, D, -1, -1}, {U, D, UR, DL}, {UR, DL, -1, -1}, {L, R, UR, DL},
    {L, R, -1, -1}, {L, R, UL, DR}, {UL, DR, -1, -1}, {U, D, UL, DR},
};

// One channel of one row through a 3x3 filter: each output channel is the
// weighted sum of the nine neighbours' channels plus `bias`, shifted right
// (arithmetically) by `shift` and held to 0-255, ORed into `out` at `at`.
// The weights are constants where the filters below inline this, and the
// loop has no branch: it runs several pixels at once.
static inline void filter_pass(const int32_t w[9], int32_t bias, int shift, const uint32_t* above,
                               const uint32_t* row, const uint32_t* below, int32_t width, int at, uint32_t* out) {
    for (int32_t x = 0; x < width; ++x) {
        const int32_t sum = w[UL] * (int32_t)((above[x] >> at) & 0xFF) + w[U] * (int32_t)((above[x + 1] >> at) & 0xFF) +
                            w[UR] * (int32_t)((above[x + 2] >> at) & 0xFF) + w[L] * (int32_t)((row[x] >> at) & 0xFF) +
                            w[C] * (int32_t)((row[x + 1] >> at) & 0xFF) + w[R] * (int32_t)((row[x + 2] >> at) & 0xFF) +
                            w[DL] * (int32_t)((below[x] >> at) & 0xFF) + w[D] * (int32_t)((below[x + 1] >> at) & 0xFF) +
                            w[DR] * (int32_t)((below[x + 2] >> at) & 0xFF);
        out[x] |= (uint32_t)clamp255((sum + bias) >> shift) << at;
    }
}

// The comb's pass, its weights (each -1, 0 or 1) known only when the dab is
// painted: in 16 bits (its sums lie within +-1275), so that the vector
// multiplies are the baseline's 16-bit ones.
static void comb_pass(const int16_t w[9], const uint32_t* above, const uint32_t* row, const uint32_t* below,
                      int32_t width, int at, uint32_t* out) {
    for (int32_t x = 0; x < width; ++x) {
        const int16_t sum =
            (int16_t)(w[UL] * (int16_t)((above[x] >> at) & 0xFF) + w[U] * (int16_t)((above[x + 1] >> at) & 0xFF) +
                      w[UR] * (int16_t)((above[x + 2] >> at) & 0xFF) + w[L] * (int16_t)((row[x] >> at) & 0xFF) +
                      w[C] * (int16_t)((row[x + 1] >> at) & 0xFF) + w[R] * (int16_t)((row[x + 2] >> at) & 0xFF) +
                      w[DL] * (int16_t)((below[x] >> at) & 0xFF) + w[D] * (int16_t)((below[x + 1] >> at) & 0xFF) +
                      w[DR] * (int16_t)((below[x + 2] >> at) & 0xFF));
        out[x] |= (uint32_t)(sum < 0 ? 0 : (sum > 255 ? 255 : sum)) << at;
    }
}

#if defined(__SSE2__)
// Four pixels of a row at a time, every channel in a 16-bit lane: each
// filter's sums stay within -3060..4082 and its bias and arithmetic shift
// are the scalar pass's, the pack to bytes holds them to 0-255 as it does.
// The top byte is the centre's unless `all_four` asks for it filtered too.
// Returns how many pixels it filtered (a multiple of four).
static int32_t filter_four(const int16_t w[9], int16_t bias, int shift, int all_four, const uint32_t* above,
                           const uint32_t* row, const uint32_t* below, int32_t width, uint32_t* out) {
    const uint32_t* rows[3] = {above, row, below};
    // Only the taps with a weight: the relief has two, the comb three or five.
    int taps = 0, tap_row[9], tap_col[9];
    __m128i tap_w[9];
    for (int k = 0; k < 9; ++k)
        if (w[k] != 0) {
            tap_row[taps] = k / 3;
            tap_col[taps] = k % 3;
            tap_w[taps++] = _mm_set1_epi16(w[k]);
        }
    const __m128i zero = _mm_setzero_si128(), add = _mm_set1_epi16(bias);
    const __m128i top = _mm_set1_epi32(all_four ? 0 : (int)0xFF000000u);
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        __m128i lo = add, hi = add;
        for (int t = 0; t < taps; ++t) {
            const __m128i p = _mm_loadu_si128((const __m128i*)(rows[tap_row[t]] + x + tap_col[t]));
            lo = _mm_add_epi16(lo, _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), tap_w[t]));
            hi = _mm_add_epi16(hi, _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), tap_w[t]));
        }
        lo = _mm_srai_epi16(lo, shift);
        hi = _mm_srai_epi16(hi, shift);
        const __m128i filtered = _mm_packus_epi16(lo, hi);
        const __m128i centre = _mm_loadu_si128((const __m128i*)(row + x + 1));
        _mm_storeu_si128((__m128i*)(out + x),
                         _mm_or_si128(_mm_andnot_si128(top, filtered), _mm_and_si128(top, centre)));
    }
    return x;
}
// The 1-2-1 by 1-2-1 sum of a row's pixels x to x + 3 (`lo` two of them,
// `hi` the other two, every channel in a 16-bit lane, at most 16 x 255):
// each column's 1-2-1 down the three rows, then across, from two loads per
// row. The pixels' centres too, in `centre_lo` and `centre_hi`.
static inline void blur_sums(const uint32_t* above, const uint32_t* row, const uint32_t* below, int32_t x,
                             __m128i* lo, __m128i* hi, __m128i* centre_lo, __m128i* centre_hi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i a0 = _mm_loadu_si128((const __m128i*)(above + x)), a2 = _mm_loadu_si128((const __m128i*)(above + x + 2));
    const __m128i r0 = _mm_loadu_si128((const __m128i*)(row + x)), r2 = _mm_loadu_si128((const __m128i*)(row + x + 2));
    const __m128i b0 = _mm_loadu_si128((const __m128i*)(below + x)), b2 = _mm_loadu_si128((const __m128i*)(below + x + 2));
    // Columns x, x + 1 | x + 2, x + 3 | x + 4, x + 5 down the rows.
    const __m128i r_01 = _mm_unpacklo_epi8(r0, zero), r_23 = _mm_unpackhi_epi8(r0, zero), r_45 = _mm_unpackhi_epi8(r2, zero);
    const __m128i v01 = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a0, zero), _mm_unpacklo_epi8(b0, zero)),
                                      _mm_slli_epi16(r_01, 1));
    const __m128i v23 = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a0, zero), _mm_unpackhi_epi8(b0, zero)),
                                      _mm_slli_epi16(r_23, 1));
    const __m128i v45 = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a2, zero), _mm_unpackhi_epi8(b2, zero)),
                                      _mm_slli_epi16(r_45, 1));
    // Columns x + 1, x + 2 and x + 3, x + 4: the halves between.
    const __m128i v12 = _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(v01), _mm_castsi128_pd(v23), 1));
    const __m128i v34 = _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(v23), _mm_castsi128_pd(v45), 1));
    *lo = _mm_add_epi16(_mm_add_epi16(v01, v23), _mm_slli_epi16(v12, 1));
    *hi = _mm_add_epi16(_mm_add_epi16(v23, v45), _mm_slli_epi16(v34, 1));
    *centre_lo = _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(r_01), _mm_castsi128_pd(r_23), 1));
    *centre_hi = _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(r_23), _mm_castsi128_pd(r_45), 1));
}

// The blur (the sum plus 8 over 16) and the sharpen (twenty centres less the
// sum, which is sixteen centres less the ring, plus 2 over 4) four pixels
// at a time as filter_four() works them; returns how many it filtered.
static int32_t blur_or_sharpen_four(int sharpen, int all_four, const uint32_t* above, const uint32_t* row,
                                    const uint32_t* below, int32_t width, uint32_t* out) {
    const __m128i top = _mm_set1_epi32(all_four ? 0 : (int)0xFF000000u);
    const __m128i eight = _mm_set1_epi16(8), two = _mm_set1_epi16(2), twenty = _mm_set1_epi16(20);
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        __m128i lo, hi, c_lo, c_hi;
        blur_sums(above, row, below, x, &lo, &hi, &c_lo, &c_hi);
        if (sharpen) {
            lo = _mm_srai_epi16(_mm_add_epi16(_mm_sub_epi16(_mm_mullo_epi16(c_lo, twenty), lo), two), 2);
            hi = _mm_srai_epi16(_mm_add_epi16(_mm_sub_epi16(_mm_mullo_epi16(c_hi, twenty), hi), two), 2);
        } else {
            lo = _mm_srai_epi16(_mm_add_epi16(lo, eight), 4);
            hi = _mm_srai_epi16(_mm_add_epi16(hi, eight), 4);
        }
        const __m128i filtered = _mm_packus_epi16(lo, hi);
        const __m128i centre = _mm_loadu_si128((const __m128i*)(row + x + 1));
        _mm_storeu_si128((__m128i*)(out + x),
                         _mm_or_si128(_mm_andnot_si128(top, filtered), _mm_and_si128(top, centre)));
    }
    return x;
}
#endif

static const int32_t kBlurWeights[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
static const int32_t kSharpenWeights[9] = {-1, -2, -1, -2, 16, -2, -1, -2, -1};
static const int32_t kEmbossWeights[9] = {0, 0, 0, 0, 2, 0, 0, 0, -1};

void relief_filter_row(ReliefFilter filter, int32_t comb_kernel, int keep_top, const uint32_t* above,
                       const uint32_t* row, const uint32_t* below, int32_t width, uint32_t* out) {
    // The blur without `keep_top` averages the top byte too; every other
    // filter keeps the centre's.
    const int channels = filter == kReliefBlur && !keep_top ? 4 : 3;
    int16_t comb[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    if (filter == kReliefComb) {
        // The centre plus the kernel's added neighbours less its taken ones
        // (no neighbour is both).
        const int32_t kernel = comb_kernel & 7;
        for (int i = 0; i < 4; ++i) {
            if (kCombAdded[kernel][i] >= 0) comb[kCombAdded[kernel][i]] += 1;
            if (kCombTaken[kernel][i] >= 0) comb[kCombTaken[kernel][i]] -= 1;
        }
    }
    int32_t done = 0;
#if defined(__SSE2__)
    {
        static const int16_t kEmboss16[9] = {0, 0, 0, 0, 2, 0, 0, 0, -1};
        switch (filter) {
        case kReliefBlur: done = blur_or_sharpen_four(0, channels == 4, above, row, below, width, out); break;
        case kReliefSharpen: done = blur_or_sharpen_four(1, 0, above, row, below, width, out); break;
        case kReliefEmboss: done = filter_four(kEmboss16, 0, 0, 0, above, row, below, width, out); break;
        case kReliefComb: done = filter_four(comb, 0, 0, 0, above, row, below, width, out); break;
        default: break;
        }
    }
#endif
    // The pixels left over, one channel at a time.
    above += done;
    row += done;
    below += done;
    out += done;
    width -= done;
    for (int32_t x = 0; x < width; ++x) out[x] = channels == 4 ? 0 : row[x + 1] & 0xFF000000u;
    for (int at = 0; at < 8 * channels; at += 8) {
        switch (filter) {
        case kReliefBlur: filter_pass(kBlurWeights, 8, 4, above, row, below, width, at, out); break;
        case kReliefSharpen: filter_pass(kSharpenWeights, 2, 2, above, row, below, width, at, out); break;
        case kReliefEmboss: filter_pass(kEmbossWeights, 0, 0, above, row, below, width, at, out); break;
        case kReliefComb: comb_pass(comb, above, row, below, width, at, out); break;
        default: // an unknown filter keeps the centre
            for (int32_t x = 0; x < width; ++x) out[x] |= row[x + 1] & (0xFFu << at);
            break;
        }
    }
}
