// Depth of Field's aperture tables, footprints and weighted sums.
#include "imaging/depth_of_field.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#include <fftw3.h>

#include "utility/simd_forms.h"

#if ORVELLA_HAVE_AVX2_FORM
#include <immintrin.h>
#endif

namespace Zantiq::Orvella::Imaging {

namespace {

int LensSourceRow(int r, int height, bool wraps) {
    if (r < 0) return wraps ? ((r % height) + height) % height : 0;
    if (r >= height) return wraps ? r % height : height - 1;
    return r;
}

// The word load() puts at column x of a row: past a plain picture's sides
// the edge pixel marked fully transparent, past a wrapping one's the other
// side.
uint32_t LensColumn(const uint32_t* line, int width, bool wraps, int x) {
    if (x >= 0 && x < width) return line[x];
    if (wraps) return line[((x % width) + width) % width];
    return line[x < 0 ? 0 : width - 1] | 0xFF000000u;
}

} // namespace

LensAperture::LensAperture(int32_t radius)
    : mRadius(radius), mExtent(-int(int16_t(uint16_t(uint32_t(0x8000 - int64_t(radius)) >> 16)))) {
    if (mExtent < 0) mExtent = 0;
}

bool LensAperture::compute() {
    const int side = this->side();
    try {
        mWeights.assign(size_t(side) * size_t(side), 0);
    } catch (const std::bad_alloc&) {
        mWeights.clear();
        return false;
    }
    if (side == 1) {
        mWeights[0] = 65536;
        return true;
    }
    const double r = double(mRadius) / 65536.0;
    std::vector<float> raw(mWeights.size(), 0.0f);
    double sum = 0.0;
    for (int i = -mExtent; i <= mExtent; ++i)
        for (int j = -mExtent; j <= mExtent; ++j) {
            const double d2 = (i / r) * (i / r) + (j / r) * (j / r);
            float w = 0.0f;
            if (d2 < 1.0) {
                const double d = std::sqrt(d2);
                w = float((2.0 * d - 3.0) * d2 + 1.0);
            }
            raw[size_t(i + mExtent) * size_t(side) + size_t(j + mExtent)] = w;
            sum += double(w);
        }
    if (sum != 0.0)
        for (size_t k = 0; k < raw.size(); ++k)
            mWeights[k] = int32_t(65536.0 * double(raw[k]) / sum + 0.5);
    return true;
}

void LensAperture::load(const WarpSource& s, bool wraps, int row, int column, uint32_t* out) const {
    const int side = this->side();
    const int first = column - mExtent;
    for (int i = 0; i < side; ++i) {
        const uint32_t* line = s.pixels + size_t(LensSourceRow(row - mExtent + i, s.height, wraps)) * size_t(s.width);
        uint32_t* dst = out + size_t(i) * size_t(side);
        for (int j = 0; j < side; ++j)
            dst[j] = LensColumn(line, s.width, wraps, first + j);
    }
}

uint32_t LensAperture::integrate(const uint32_t* footprint, ApertureMode mode, bool opacityMask) const {
    const size_t count = mWeights.size();
    if (mode == ApertureMode::alpha) {
        int64_t sums[3] = {0, 0, 0}, total = 0;
        bool partial = false;
        for (size_t k = 0; k < count; ++k) {
            const int64_t w = mWeights[k];
            if (w == 0) continue;
            const uint32_t v = footprint[k];
            const int64_t m = int64_t(v >> 24), o = opacityMask ? m : 255 - m;
            if (o == 0) {
                partial = true;
                continue;
            }
            int64_t scaled = w * 64;
            if (o != 255) {
                scaled = (w * (o * 257)) >> 10;
                partial = true;
            }
            for (int b = 0; b < 3; ++b)
                sums[b] += int64_t((v >> (8 * b)) & 0xFF) * scaled;
            total += scaled;
        }
        if (total <= 0) return 0xFF000000u;
        uint32_t word = 0;
        for (int b = 0; b < 3; ++b) {
            const int64_t c = partial ? (sums[b] + total / 2) / total : ((sums[b] >> 6) + 0x8000) >> 16;
            word |= uint32_t(c < 0 ? 0 : c > 255 ? 255 : c) << (8 * b);
        }
        int64_t a = ((total * 255 >> 6) + 0x8000) >> 16;
        a = a < 0 ? 0 : a > 255 ? 255 : a;
        return word | uint32_t(opacityMask ? a : 255 - a) << 24;
    }
    const int bytes = mode == ApertureMode::channel ? 1 : 3;
    int64_t sums[3] = {0, 0, 0};
    for (size_t k = 0; k < count; ++k) {
        const int64_t w = mWeights[k];
        if (w == 0) continue;
        for (int b = 0; b < bytes; ++b)
            sums[b] += w * int64_t((footprint[k] >> (8 * b)) & 0xFF);
    }
    uint32_t word = 0;
    for (int b = 0; b < bytes; ++b) {
        const int64_t c = (sums[b] + 0x8000) >> 16;
        word |= uint32_t(c < 0 ? 0 : c > 255 ? 255 : c) << (8 * b);
    }
    return word;
}

int32_t lens_aperture_radius(int32_t least, int32_t most, int k) {
    return int32_t(int64_t(least) + ((int64_t(most - least) * k + 128) >> 8));
}


namespace {

namespace simd = Utility::simd;


// The rows a band of the run reads, with room round them: every word outside
// the picture holds what load() reads there, so a footprint is read straight
// from it.
class LensPadding {
public:
    bool make(const WarpSource& s, bool wraps, const Rect& rect, int margin) {
        mTop = rect.top - margin;
        mLeft = rect.left - margin;
        const int rows = rect.bottom - rect.top + 2 * margin;
        const int columns = rect.right - rect.left + 2 * margin;
        mStride = size_t(columns);
        try {
            mWords.resize(size_t(rows) * mStride);
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (int i = 0; i < rows; ++i) {
            const uint32_t* line = s.pixels + size_t(LensSourceRow(mTop + i, s.height, wraps)) * size_t(s.width);
            uint32_t* dst = mWords.data() + size_t(i) * mStride;
            // The columns over the picture copied at once, those past its sides one by one.
            const int first = std::clamp(-mLeft, 0, columns), end = std::clamp(s.width - mLeft, first, columns);
            for (int j = 0; j < first; ++j)
                dst[j] = LensColumn(line, s.width, wraps, mLeft + j);
            if (end > first) std::memcpy(dst + first, line + (mLeft + first), sizeof(uint32_t) * size_t(end - first));
            for (int j = end; j < columns; ++j)
                dst[j] = LensColumn(line, s.width, wraps, mLeft + j);
        }
        return true;
    }
    // The word of picture position (row, column), within the margin of the rectangle.
    const uint32_t* at(int row, int column) const {
        return mWords.data() + size_t(row - mTop) * mStride + size_t(column - mLeft);
    }
    ptrdiff_t stride() const { return ptrdiff_t(mStride); }

private:
    std::vector<uint32_t> mWords;
    size_t mStride = 0;
    int mTop = 0, mLeft = 0;
};

// An aperture's weights as runs along its rows, each from its first to its
// last weight above zero, in 16 bits and padded with zeros to a multiple of
// eight; not usable when a weight needs more than 15 bits (the centre of the
// apertures just above one pixel).
struct LensRuns {
    struct Run {
        int row, column; // offset of the run's first cell from the centre
        int count;       // a multiple of eight
        size_t at;       // into weights
        int mirror;      // rows from this run's row down to a row of the same weights, whose values are added first; 0: none
    };
    std::vector<Run> runs;
    std::vector<int16_t> weights;
    size_t taps = 0; // the cells of weight above zero
    bool usable = false;

    void make(const LensAperture& a) {
        const int side = a.side(), n = a.extent();
        const std::vector<int32_t>& w = a.weights();
        const auto rowOf = [&](int i) { return w.data() + size_t(i) * size_t(side); };
        usable = true;
        // A round lens's rows above the centre mirror those below: each pair
        // shares one run.
        std::vector<bool> shared(size_t(side), false);
        for (int i = 0; i < side && usable; ++i) {
            if (shared[size_t(i)]) continue;
            const int32_t* row = rowOf(i);
            int first = 0, last = side - 1;
            while (first < side && row[first] == 0) ++first;
            if (first == side) continue;
            while (row[last] == 0) --last;
            const int count = (last - first + 1 + 7) & ~7;
            const int below = side - 1 - i;
            const bool mirrored = below > i && std::equal(row, row + side, rowOf(below));
            if (mirrored) shared[size_t(below)] = true;
            runs.push_back(Run{i - n, first - n, count, weights.size(), mirrored ? below - i : 0});
            for (int j = 0; j < count; ++j) {
                const int32_t v = first + j <= last ? row[first + j] : 0;
                if (v < 0 || v > 32767) usable = false;
                if (v != 0) taps += mirrored ? 2 : 1;
                weights.push_back(int16_t(v));
            }
        }
    }
};

// The sums of blue, green and red (or the low byte alone, `bytes` 1) of the
// footprint whose centre value is `centre` in the band's 16-bit planes (rows
// `stride` values apart, one byte's plane `plane` values from the next),
// weighted by `lens`: the same integers as the aperture's own weighted sum.
// Each weight is below 2^15 and each value (or the sum of a value and its
// mirror's) below 2^10, so each vector multiply-add of them is exact, and so
// is the sum.
using LensSumsForm = void (*)(const LensRuns& lens, const int16_t* centre, ptrdiff_t stride, ptrdiff_t plane,
                              int bytes, int32_t sums[3]);

#if ORVELLA_HAVE_AVX2_FORM
template <int Bytes>
ORVELLA_TARGET_SSE2 void LensPlaneSumsSse2(const LensRuns& lens, const int16_t* centre, ptrdiff_t stride,
                                           ptrdiff_t plane, int32_t sums[3]) {
    __m128i acc[Bytes];
    for (int b = 0; b < Bytes; ++b)
        acc[b] = _mm_setzero_si128();
    for (const LensRuns::Run& run : lens.runs) {
        const int16_t* p = centre + run.row * stride + run.column;
        const int16_t* w = lens.weights.data() + run.at;
        const ptrdiff_t mirror = run.mirror * stride;
        for (int k = 0; k < run.count; k += 8) {
            const __m128i ws = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + k));
            for (int b = 0; b < Bytes; ++b) {
                const int16_t* at = p + b * plane + k;
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
                if (mirror != 0) v = _mm_add_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + mirror)));
                acc[b] = _mm_add_epi32(acc[b], _mm_madd_epi16(v, ws));
            }
        }
    }
    for (int b = 0; b < Bytes; ++b) {
        alignas(16) int32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc[b]);
        sums[b] = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    }
}

ORVELLA_TARGET_SSE2 void LensSumsSse2(const LensRuns& lens, const int16_t* centre, ptrdiff_t stride, ptrdiff_t plane,
                                      int bytes, int32_t sums[3]) {
    if (bytes == 3) LensPlaneSumsSse2<3>(lens, centre, stride, plane, sums);
    else LensPlaneSumsSse2<1>(lens, centre, stride, plane, sums);
}

// One run's products added into `acc` (sixteen weights a step) and `tail`
// (the run's last eight, its count being a multiple of eight), the values of
// its mirrored row added first.
template <int Bytes, bool Mirrored>
ORVELLA_TARGET_AVX2 inline void LensRunAvx2(const LensRuns::Run& run, const int16_t* w, const int16_t* p,
                                            ptrdiff_t mirror, ptrdiff_t plane, __m256i* acc, __m128i* tail) {
    int k = 0;
    for (; k + 16 <= run.count; k += 16) {
        const __m256i ws = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + k));
        for (int b = 0; b < Bytes; ++b) {
            const int16_t* at = p + b * plane + k;
            __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
            if (Mirrored) v = _mm256_add_epi16(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + mirror)));
            acc[b] = _mm256_add_epi32(acc[b], _mm256_madd_epi16(v, ws));
        }
    }
    if (k < run.count) {
        const __m128i ws = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + k));
        for (int b = 0; b < Bytes; ++b) {
            const int16_t* at = p + b * plane + k;
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            if (Mirrored) v = _mm_add_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + mirror)));
            tail[b] = _mm_add_epi32(tail[b], _mm_madd_epi16(v, ws));
        }
    }
}

template <int Bytes>
ORVELLA_TARGET_AVX2 void LensPlaneSumsAvx2(const LensRuns& lens, const int16_t* centre, ptrdiff_t stride,
                                           ptrdiff_t plane, int32_t sums[3]) {
    __m256i acc[Bytes];
    __m128i tail[Bytes];
    for (int b = 0; b < Bytes; ++b) {
        acc[b] = _mm256_setzero_si256();
        tail[b] = _mm_setzero_si128();
    }
    for (const LensRuns::Run& run : lens.runs) {
        const int16_t* p = centre + run.row * stride + run.column;
        const int16_t* w = lens.weights.data() + run.at;
        if (run.mirror != 0) LensRunAvx2<Bytes, true>(run, w, p, run.mirror * stride, plane, acc, tail);
        else LensRunAvx2<Bytes, false>(run, w, p, 0, plane, acc, tail);
    }
    for (int b = 0; b < Bytes; ++b) {
        __m128i both = _mm_add_epi32(_mm_add_epi32(_mm256_castsi256_si128(acc[b]), _mm256_extracti128_si256(acc[b], 1)),
                                     tail[b]);
        both = _mm_add_epi32(both, _mm_shuffle_epi32(both, _MM_SHUFFLE(1, 0, 3, 2)));
        both = _mm_add_epi32(both, _mm_shuffle_epi32(both, _MM_SHUFFLE(2, 3, 0, 1)));
        sums[b] = _mm_cvtsi128_si32(both);
    }
}

ORVELLA_TARGET_AVX2 void LensSumsAvx2(const LensRuns& lens, const int16_t* centre, ptrdiff_t stride, ptrdiff_t plane,
                                      int bytes, int32_t sums[3]) {
    if (bytes == 3) LensPlaneSumsAvx2<3>(lens, centre, stride, plane, sums);
    else LensPlaneSumsAvx2<1>(lens, centre, stride, plane, sums);
}
#endif

// An aperture's weighted sums over the rows folded about the centre's row:
// row r of a fold holds the sums of the values r rows above and r below the
// centre (row 0 the centre's own), so that a footprint's cells (r, c) and
// (-r, c), which share one weight, are read as one value.
//
// The aperture's weights grouped by the eight-fold symmetry of a round lens:
// the cells (+-a, +-b) and (+-b, +-a) share one weight, so their bytes are
// added first and multiplied once. Pairs of groups, each with the offsets of
// its cells in the fold's rows `stride` values apart (a pair of mirrored
// cells one offset) and the two weights side by side, as the vector
// multiply-add takes them. Not usable for a lens whose weights are not
// symmetric or need more than 15 bits.
struct LensGroups {
    struct Pair {
        int32_t weights; // the first group's weight in the low half, the second's in the high
        int first, second; // cells of each group: offsets[at, at + first), then [at + first, at + first + second)
        size_t at;
    };
    std::vector<Pair> pairs;
    std::vector<ptrdiff_t> offsets;
    bool usable = false;

    void make(const LensAperture& a, ptrdiff_t stride) {
        const int side = a.side(), n = a.extent();
        const std::vector<int32_t>& w = a.weights();
        const auto weight = [&](int i, int j) { return w[size_t(i + n) * size_t(side) + size_t(j + n)]; };
        for (int i = -n; i <= n; ++i)
            for (int j = -n; j <= n; ++j) {
                const int32_t v = weight(i, j);
                if (v < 0 || v > 32767 || v != weight(-i, j) || v != weight(i, -j) || v != weight(j, i)) return;
            }
        struct Group {
            int32_t weight;
            std::vector<ptrdiff_t> cells;
        };
        std::vector<Group> groups;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= i; ++j) {
                if (weight(i, j) == 0) continue;
                Group g{weight(i, j), {}};
                const int cells[8][2] = {{i, j}, {-i, j}, {i, -j}, {-i, -j}, {j, i}, {-j, i}, {j, -i}, {-j, -i}};
                for (const auto& c : cells) {
                    const ptrdiff_t at = std::abs(c[0]) * stride + c[1];
                    if (std::find(g.cells.begin(), g.cells.end(), at) == g.cells.end()) g.cells.push_back(at);
                }
                groups.push_back(std::move(g));
            }
        for (size_t k = 0; k < groups.size(); k += 2) {
            const Group& g = groups[k];
            const Group* h = k + 1 < groups.size() ? &groups[k + 1] : nullptr;
            const int32_t pair = (g.weight & 0xFFFF) | int32_t(uint32_t(h != nullptr ? h->weight : 0) << 16);
            pairs.push_back(Pair{pair, int(g.cells.size()), h != nullptr ? int(h->cells.size()) : 0, offsets.size()});
            offsets.insert(offsets.end(), g.cells.begin(), g.cells.end());
            if (h != nullptr) offsets.insert(offsets.end(), h->cells.begin(), h->cells.end());
        }
        usable = true;
    }
};

// One byte of the padded rows as 16-bit values, one plane a byte, for the
// vector sums of one pixel and the grouped sums of sixteen neighbouring
// pixels at once. A run of weights padded to a multiple of eight reads up to
// seven values past its last weight: past a row's end into the next row,
// and past the last plane into spare values at the end.
class LensPlanes {
public:
    bool make(const LensPadding& pad, int top, int left, int rows, int columns, int bytes) {
        mTop = top;
        mLeft = left;
        mStride = size_t(columns);
        mPlane = size_t(rows) * mStride;
        try {
            mValues.assign(mPlane * size_t(bytes) + kSpare, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (int b = 0; b < bytes; ++b)
            for (int i = 0; i < rows; ++i) {
                const uint32_t* src = pad.at(top + i, left);
                int16_t* dst = mValues.data() + size_t(b) * mPlane + size_t(i) * mStride;
                for (int j = 0; j < columns; ++j)
                    dst[j] = int16_t((src[j] >> (8 * b)) & 0xFFu);
            }
        return true;
    }
    const int16_t* at(int b, int row, int column) const {
        return mValues.data() + size_t(b) * mPlane + size_t(row - mTop) * mStride + size_t(column - mLeft);
    }
    ptrdiff_t stride() const { return ptrdiff_t(mStride); }
    // The distance from one byte's plane to the next.
    ptrdiff_t plane() const { return ptrdiff_t(mPlane); }

private:
    static constexpr size_t kSpare = 8;
    std::vector<int16_t> mValues;
    size_t mStride = 0, mPlane = 0;
    int mTop = 0, mLeft = 0;
};

// One row of the band's planes folded (see LensGroups) as far as the
// apertures summed in it reach: fold row r, one plane a byte, holds the sums
// of the planes' values r rows above and below it, each below 2^9.
class LensFold {
public:
    // Room for folds `reach` rows deep of the planes' rows.
    bool make(const LensPlanes& planes, int reach, int bytes) {
        mStride = size_t(planes.stride());
        mPlane = size_t(reach + 1) * mStride;
        mBytes = bytes;
        mRow = std::numeric_limits<int>::min();
        try {
            mValues.assign(mPlane * size_t(bytes), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    // Row y of `planes`, whose first column is `left`, folded at least `reach` rows deep.
    void fold(const LensPlanes& planes, int y, int left, int reach) {
        if (mRow != y) {
            mRow = y;
            mReach = -1;
        }
        mLeft = left;
        for (int r = mReach + 1; r <= reach; ++r)
            for (int b = 0; b < mBytes; ++b) {
                int16_t* dst = mValues.data() + size_t(b) * mPlane + size_t(r) * mStride;
                const int16_t* above = planes.at(b, y - r, left);
                const int16_t* below = planes.at(b, y + r, left);
                if (r == 0) std::memcpy(dst, above, sizeof(int16_t) * mStride);
                else
                    for (size_t j = 0; j < mStride; ++j)
                        dst[j] = int16_t(above[j] + below[j]);
            }
        mReach = std::max(mReach, reach);
    }
    bool made() const { return !mValues.empty(); }
    const int16_t* at(int column) const { return mValues.data() + size_t(column - mLeft); }
    // The distance from one byte's plane to the next.
    ptrdiff_t plane() const { return ptrdiff_t(mPlane); }

private:
    std::vector<int16_t> mValues;
    size_t mStride = 0, mPlane = 0;
    int mBytes = 0, mRow = 0, mReach = -1, mLeft = 0;
};

#if ORVELLA_HAVE_AVX2_FORM
// The sums of `Bytes` bytes (planes `plane` values apart) of the sixteen
// pixels from `centre` on, weighted by `lens`, rounded to bytes: the same
// integers as each pixel's own sum. The bytes share each cell's offset and
// run side by side.
template <int Bytes>
ORVELLA_TARGET_AVX2 void LensGroupedBytesAvx2(const LensGroups& lens, const int16_t* centre, ptrdiff_t plane,
                                              uint8_t bytes[3][16]) {
    __m256i low[Bytes], high[Bytes];
    for (int b = 0; b < Bytes; ++b)
        low[b] = high[b] = _mm256_setzero_si256();
    const ptrdiff_t* offsets = lens.offsets.data();
    for (const LensGroups::Pair& pair : lens.pairs) {
        const ptrdiff_t* cell = offsets + pair.at;
        __m256i first[Bytes], second[Bytes];
        for (int b = 0; b < Bytes; ++b)
            first[b] = second[b] = _mm256_setzero_si256();
        for (int k = 0; k < pair.first; ++k)
            for (int b = 0; b < Bytes; ++b)
                first[b] = _mm256_add_epi16(
                    first[b], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(centre + b * plane + cell[k])));
        cell += pair.first;
        for (int k = 0; k < pair.second; ++k)
            for (int b = 0; b < Bytes; ++b)
                second[b] = _mm256_add_epi16(
                    second[b], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(centre + b * plane + cell[k])));
        const __m256i weights = _mm256_set1_epi32(pair.weights);
        for (int b = 0; b < Bytes; ++b) {
            low[b] = _mm256_add_epi32(low[b], _mm256_madd_epi16(_mm256_unpacklo_epi16(first[b], second[b]), weights));
            high[b] =
                _mm256_add_epi32(high[b], _mm256_madd_epi16(_mm256_unpackhi_epi16(first[b], second[b]), weights));
        }
    }
    // low holds pixels 0-3 and 8-11, high 4-7 and 12-15.
    const __m256i half = _mm256_set1_epi32(0x8000);
    for (int b = 0; b < Bytes; ++b) {
        const __m256i l = _mm256_srai_epi32(_mm256_add_epi32(low[b], half), 16);
        const __m256i h = _mm256_srai_epi32(_mm256_add_epi32(high[b], half), 16);
        const __m256i packed = _mm256_packs_epi32(l, h); // 0-3, 4-7 | 8-11, 12-15, in 16 bits
        const __m128i words = _mm_packus_epi16(_mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes[b]), words);
    }
}

// The SSE2 form of the grouped sums: eight pixels from `centre` on into
// bytes[b][0 .. 8), the same integers as the AVX2 form's (each pair of groups
// a 16-bit multiply-add into 32-bit sums, rounded and packed alike).
template <int Bytes>
ORVELLA_TARGET_SSE2 void LensGroupedEightSse2(const LensGroups& lens, const int16_t* centre, ptrdiff_t plane,
                                              uint8_t* bytes[3]) {
    __m128i low[Bytes], high[Bytes];
    for (int b = 0; b < Bytes; ++b)
        low[b] = high[b] = _mm_setzero_si128();
    const ptrdiff_t* offsets = lens.offsets.data();
    for (const LensGroups::Pair& pair : lens.pairs) {
        const ptrdiff_t* cell = offsets + pair.at;
        __m128i first[Bytes], second[Bytes];
        for (int b = 0; b < Bytes; ++b)
            first[b] = second[b] = _mm_setzero_si128();
        for (int k = 0; k < pair.first; ++k)
            for (int b = 0; b < Bytes; ++b)
                first[b] = _mm_add_epi16(first[b],
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(centre + b * plane + cell[k])));
        cell += pair.first;
        for (int k = 0; k < pair.second; ++k)
            for (int b = 0; b < Bytes; ++b)
                second[b] = _mm_add_epi16(
                    second[b], _mm_loadu_si128(reinterpret_cast<const __m128i*>(centre + b * plane + cell[k])));
        const __m128i weights = _mm_set1_epi32(pair.weights);
        for (int b = 0; b < Bytes; ++b) {
            low[b] = _mm_add_epi32(low[b], _mm_madd_epi16(_mm_unpacklo_epi16(first[b], second[b]), weights));
            high[b] = _mm_add_epi32(high[b], _mm_madd_epi16(_mm_unpackhi_epi16(first[b], second[b]), weights));
        }
    }
    // low holds pixels 0-3, high 4-7.
    const __m128i half = _mm_set1_epi32(0x8000);
    for (int b = 0; b < Bytes; ++b) {
        const __m128i l = _mm_srai_epi32(_mm_add_epi32(low[b], half), 16);
        const __m128i h = _mm_srai_epi32(_mm_add_epi32(high[b], half), 16);
        const __m128i packed = _mm_packs_epi32(l, h);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes[b]), _mm_packus_epi16(packed, packed));
    }
}

// Sixteen pixels' grouped sums as two runs of eight.
template <int Bytes>
ORVELLA_TARGET_SSE2 void LensGroupedBytesSse2(const LensGroups& lens, const int16_t* centre, ptrdiff_t plane,
                                              uint8_t bytes[3][16]) {
    for (int half = 0; half < 16; half += 8) {
        uint8_t* to[3] = {bytes[0] + half, bytes[1] + half, bytes[2] + half};
        LensGroupedEightSse2<Bytes>(lens, centre + half, plane, to);
    }
}

// Sixteen results from their bytes (blue, green and red, or the low byte
// alone with the others zero), each with the bits `keep` of its own word;
// one body in 128-bit vectors for both forms.
ORVELLA_INLINE void LensPackWords(const uint8_t bytes[3][16], const uint32_t* own, uint32_t keep, uint32_t* out) {
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes[0]));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes[1]));
    const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes[2]));
    const __m128i zero = _mm_setzero_si128(), kept = _mm_set1_epi32(int32_t(keep));
    const __m128i low = _mm_unpacklo_epi8(b0, b1), high = _mm_unpackhi_epi8(b0, b1);
    const __m128i lowRed = _mm_unpacklo_epi8(b2, zero), highRed = _mm_unpackhi_epi8(b2, zero);
    const __m128i words[4] = {_mm_unpacklo_epi16(low, lowRed), _mm_unpackhi_epi16(low, lowRed),
                              _mm_unpacklo_epi16(high, highRed), _mm_unpackhi_epi16(high, highRed)};
    for (int q = 0; q < 4; ++q) {
        const __m128i mine = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(own + 4 * q)), kept);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * q), _mm_or_si128(words[q], mine));
    }
}

// The sums of sixteen pixels of one aperture in the active form (AVX2 or
// SSE2), packed with the bits `keep` of their own words.
template <int Bytes>
ORVELLA_TARGET_AVX2 void LensGroupedWordsAvx2(const LensGroups& lens, const int16_t* centre, ptrdiff_t plane,
                                              const uint32_t* own, uint32_t keep, uint32_t* out) {
    uint8_t sums[3][16] = {};
    LensGroupedBytesAvx2<Bytes>(lens, centre, plane, sums);
    LensPackWords(sums, own, keep, out);
}

template <int Bytes>
ORVELLA_TARGET_SSE2 void LensGroupedWordsSse2(const LensGroups& lens, const int16_t* centre, ptrdiff_t plane,
                                              const uint32_t* own, uint32_t keep, uint32_t* out) {
    uint8_t sums[3][16] = {};
    LensGroupedBytesSse2<Bytes>(lens, centre, plane, sums);
    LensPackWords(sums, own, keep, out);
}

using LensGroupedForm = void (*)(const LensGroups& lens, const int16_t* centre, ptrdiff_t plane, const uint32_t* own,
                                 uint32_t keep, uint32_t* out);

// The grouped form for this processor and the bytes summed; null for the
// scalar form, which sums each pixel by itself.
LensGroupedForm ChosenLensGrouped(int bytes) {
    switch (simd::active_level()) {
    case simd::Level::avx2: return bytes == 3 ? LensGroupedWordsAvx2<3> : LensGroupedWordsAvx2<1>;
    case simd::Level::sse2: return bytes == 3 ? LensGroupedWordsSse2<3> : LensGroupedWordsSse2<1>;
    case simd::Level::scalar: break;
    }
    return nullptr;
}
#endif

// The vector form for this processor; null where only the aperture's own
// sum serves (the scalar form, or no vector form on this processor).
LensSumsForm ChosenLensSums() {
#if ORVELLA_HAVE_AVX2_FORM
    switch (simd::active_level()) {
    case simd::Level::avx2: return LensSumsAvx2;
    case simd::Level::sse2: return LensSumsSse2;
    case simd::Level::scalar: break;
    }
#endif
    return nullptr;
}

uint32_t LensWord(const int64_t* sums, int bytes) {
    uint32_t word = 0;
    for (int b = 0; b < bytes; ++b) {
        const int64_t c = (sums[b] + 0x8000) >> 16;
        word |= uint32_t(c < 0 ? 0 : c > 255 ? 255 : c) << (8 * b);
    }
    return word;
}

// The smallest length of at least n that the transform takes quickly (factors 2, 3, 5 and 7).
int LensTransformLength(int n) {
    for (int m = std::max(n, 1);; ++m) {
        int r = m;
        for (const int f : {2, 3, 5, 7})
            while (r % f == 0) r /= f;
        if (r == 1) return m;
    }
}

// FFTW's planner is not reentrant.
std::mutex& LensPlannerLock() {
    static std::mutex lock;
    return lock;
}

struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
struct FftwPlanFree {
    void operator()(fftw_plan_s* p) const {
        const std::lock_guard<std::mutex> hold(LensPlannerLock());
        fftw_destroy_plan(p);
    }
};
using FftwReals = std::unique_ptr<double, FftwFree>;
using FftwComplexes = std::unique_ptr<fftw_complex, FftwFree>;
using FftwPlan = std::unique_ptr<fftw_plan_s, FftwPlanFree>;

#if ORVELLA_HAVE_AVX2_FORM
// The AVX2 forms of the loops below, each over the values it can take whole
// vectors of; the count done is returned.
ORVELLA_TARGET_AVX2 int LensBytesToRealsAvx2(const uint32_t* src, int shift, int count, double* dst) {
    const __m128i mask = _mm_set1_epi32(0xFF), by = _mm_cvtsi32_si128(shift);
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m128i v = _mm_and_si128(_mm_srl_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j)), by), mask);
        _mm256_storeu_pd(dst + j, _mm256_cvtepi32_pd(v));
    }
    return j;
}

ORVELLA_TARGET_AVX2 size_t LensScaleSpectrumAvx2(fftw_complex* s, const double* k, size_t count) {
    double* v = &s[0][0];
    size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m256d kk = _mm256_permute4x64_pd(_mm256_castpd128_pd256(_mm_loadu_pd(k + i)), 0x50);
        _mm256_storeu_pd(v + 2 * i, _mm256_mul_pd(_mm256_loadu_pd(v + 2 * i), kk));
    }
    return i;
}

// Four sums rounded and shifted to their bytes' scale, in 32 bits.
ORVELLA_TARGET_AVX2 inline __m128i LensFourSumsAvx2(const double* at) {
    const __m128i c = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_loadu_pd(at), _mm256_set1_pd(0.5)));
    return _mm_srai_epi32(_mm_add_epi32(c, _mm_set1_epi32(0x8000)), 16);
}

ORVELLA_TARGET_AVX2 int LensRealsToBytesAvx2(const double* from, int count, uint8_t* to) {
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        // The packs saturate to 0 and 255 as the clamp does.
        const __m128i words = _mm_packs_epi32(LensFourSumsAvx2(from + x), LensFourSumsAvx2(from + x + 4));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + x), _mm_packus_epi16(words, words));
    }
    return x;
}

// The SSE2 forms of the same loops, two doubles to a register: the same
// conversions, products, truncation and saturation.
ORVELLA_TARGET_SSE2 int LensBytesToRealsSse2(const uint32_t* src, int shift, int count, double* dst) {
    const __m128i mask = _mm_set1_epi32(0xFF), by = _mm_cvtsi32_si128(shift);
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m128i v = _mm_and_si128(_mm_srl_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j)), by), mask);
        _mm_storeu_pd(dst + j, _mm_cvtepi32_pd(v));
        _mm_storeu_pd(dst + j + 2, _mm_cvtepi32_pd(_mm_shuffle_epi32(v, _MM_SHUFFLE(3, 2, 3, 2))));
    }
    return j;
}

ORVELLA_TARGET_SSE2 size_t LensScaleSpectrumSse2(fftw_complex* s, const double* k, size_t count) {
    double* v = &s[0][0];
    size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m128d kk = _mm_loadu_pd(k + i);
        _mm_storeu_pd(v + 2 * i, _mm_mul_pd(_mm_loadu_pd(v + 2 * i), _mm_unpacklo_pd(kk, kk)));
        _mm_storeu_pd(v + 2 * i + 2, _mm_mul_pd(_mm_loadu_pd(v + 2 * i + 2), _mm_unpackhi_pd(kk, kk)));
    }
    return i;
}

ORVELLA_TARGET_SSE2 inline __m128i LensFourSumsSse2(const double* at) {
    const __m128d half = _mm_set1_pd(0.5);
    const __m128i c = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_add_pd(_mm_loadu_pd(at), half)),
                                         _mm_cvttpd_epi32(_mm_add_pd(_mm_loadu_pd(at + 2), half)));
    return _mm_srai_epi32(_mm_add_epi32(c, _mm_set1_epi32(0x8000)), 16);
}

ORVELLA_TARGET_SSE2 int LensRealsToBytesSse2(const double* from, int count, uint8_t* to) {
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m128i words = _mm_packs_epi32(LensFourSumsSse2(from + x), LensFourSumsSse2(from + x + 4));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + x), _mm_packus_epi16(words, words));
    }
    return x;
}
#endif

// The loops round the transform: one byte of a row of words as doubles, the
// spectrum scaled by the lens's real one, and the sums rounded to bytes. The
// vector forms compute each value as the plain loops do (conversions of small
// integers, single products, the same truncation and clamping).
void LensBytesToReals(const uint32_t* src, int shift, int count, double* dst) {
    int j = 0;
#if ORVELLA_HAVE_AVX2_FORM
    if (simd::active_level() == simd::Level::avx2) j = LensBytesToRealsAvx2(src, shift, count, dst);
    else if (simd::active_level() == simd::Level::sse2) j = LensBytesToRealsSse2(src, shift, count, dst);
#endif
    for (; j < count; ++j)
        dst[j] = double((src[j] >> shift) & 0xFFu);
}

void LensScaleSpectrum(fftw_complex* s, const double* k, size_t count) {
    size_t i = 0;
#if ORVELLA_HAVE_AVX2_FORM
    if (simd::active_level() == simd::Level::avx2) i = LensScaleSpectrumAvx2(s, k, count);
    else if (simd::active_level() == simd::Level::sse2) i = LensScaleSpectrumSse2(s, k, count);
#endif
    for (; i < count; ++i) {
        s[i][0] *= k[i];
        s[i][1] *= k[i];
    }
}

// Every sum is at least zero and within far less than a half of an integer,
// so adding a half and cutting the fraction rounds it.
void LensRealsToBytes(const double* from, int count, uint8_t* to) {
    int x = 0;
#if ORVELLA_HAVE_AVX2_FORM
    if (simd::active_level() == simd::Level::avx2) x = LensRealsToBytesAvx2(from, count, to);
    else if (simd::active_level() == simd::Level::sse2) x = LensRealsToBytesSse2(from, count, to);
#endif
    for (; x < count; ++x) {
        const int32_t c = (int32_t(from[x] + 0.5) + 0x8000) >> 16;
        to[x] = uint8_t(c < 0 ? 0 : c > 255 ? 255 : c);
    }
}

// One aperture's weighted sums over a tile of the rectangle through the
// discrete Fourier transform: the products of the tile's and the weights'
// spectra, transformed back and rounded to the nearest integer. The sums are
// integers below 2^25 and the transform's error in double precision stays
// far below a half, so they are exactly the integers the direct sum gives.
// Each two-dimensional transform is taken as its rows' and then its
// columns' one-dimensional transforms (backward: columns, then rows), so that
// rows of zeros past a short tile's values are not transformed forward, nor
// rows of the margins back; a few columns at a time are copied out whole,
// transformed, multiplied and transformed back while they are at hand.
class LensTransform {
public:
    // Transforms of lengths h x w (at least a tile and the aperture's margins
    // on both sides) with aperture `a`; every tile of the run shares them.
    bool begin(const LensAperture& a, int lengthH, int lengthW) {
        mExtent = a.extent();
        const int side = a.side();
        mH = lengthH;
        mW = lengthW;
        mC = mW / 2 + 1;
        const size_t reals = size_t(mH) * size_t(mW), complexes = size_t(mH) * size_t(mC);
        mReals.reset(static_cast<double*>(fftw_malloc(sizeof(double) * reals)));
        mSpectrum.reset(static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * complexes)));
        if (!mReals || !mSpectrum) return false;
        mBlock.reset(static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * size_t(mH) * size_t(kBlock))));
        mBlockSpectrum.reset(
            static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * size_t(mH) * size_t(kBlock))));
        if (!mBlock || !mBlockSpectrum) return false;
        const int rest = mC % kBlock;
        {
            const std::lock_guard<std::mutex> hold(LensPlannerLock());
            // The weights' columns in place, each mC values apart from its next.
            mColumnsForward.reset(fftw_plan_many_dft(1, &mH, mC, mSpectrum.get(), nullptr, mC, 1, mSpectrum.get(),
                                                     nullptr, mC, 1, FFTW_FORWARD, FFTW_ESTIMATE));
            // A tile's, kBlock at a time (and the rest) copied out one after another, each
            // transformed from one buffer into the other (quicker than in place).
            const auto block = [&](int columns, fftw_complex* from, fftw_complex* to, int sign) {
                return fftw_plan_many_dft(1, &mH, columns, from, nullptr, 1, mH, to, nullptr, 1, mH, sign,
                                          FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
            };
            mBlockForward.reset(block(kBlock, mBlock.get(), mBlockSpectrum.get(), FFTW_FORWARD));
            mBlockBackward.reset(block(kBlock, mBlockSpectrum.get(), mBlock.get(), FFTW_BACKWARD));
            if (rest != 0) {
                mRestForward.reset(block(rest, mBlock.get(), mBlockSpectrum.get(), FFTW_FORWARD));
                mRestBackward.reset(block(rest, mBlockSpectrum.get(), mBlock.get(), FFTW_BACKWARD));
            }
        }
        if (!mColumnsForward || !mBlockForward || !mBlockBackward || (rest != 0 && (!mRestForward || !mRestBackward)) ||
            rowPlan(mForwardRows, mH, true) == nullptr)
            return false;
        // The weight of offset (i, j) goes to (-i, -j), wrapped: the product of
        // the spectra then sums each footprint about its centre. The scale of
        // the unnormalised backward transform is folded in here.
        std::fill(mReals.get(), mReals.get() + reals, 0.0);
        const std::vector<int32_t>& w = a.weights();
        for (int i = -mExtent; i <= mExtent; ++i)
            for (int j = -mExtent; j <= mExtent; ++j)
                mReals.get()[size_t((mH - i) % mH) * size_t(mW) + size_t((mW - j) % mW)] =
                    double(w[size_t(i + mExtent) * size_t(side) + size_t(j + mExtent)]);
        fftw_execute(rowPlan(mForwardRows, mH, true));
        fftw_execute(mColumnsForward.get());
        const double scale = 1.0 / (double(mH) * double(mW));
        const fftw_complex* spectrum = mSpectrum.get();
        // Weights alike at (i, j) and (-i, -j), as every round lens's, have a
        // real spectrum, so the product takes half the multiplications; a lens
        // of other weights is summed one by one.
        for (int i = -mExtent; i <= mExtent; ++i)
            for (int j = -mExtent; j <= mExtent; ++j)
                if (w[size_t(i + mExtent) * size_t(side) + size_t(j + mExtent)] !=
                    w[size_t(mExtent - i) * size_t(side) + size_t(mExtent - j)])
                    return false;
        try {
            mLens.resize(complexes);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // Column by column, as the tiles' columns are copied out.
        for (int c = 0; c < mC; ++c)
            for (int i = 0; i < mH; ++i)
                mLens[size_t(c) * size_t(mH) + size_t(i)] = spectrum[size_t(i) * size_t(mC) + size_t(c)][0] * scale;
        return true;
    }

    // The row transforms of tiles h rows high (at most the tile the lengths
    // were made for); false when they cannot be had.
    bool prepare(int h) {
        return rowPlan(mForwardRows, std::min(h + 2 * mExtent, mH), true) != nullptr &&
               rowPlan(mBackwardRows, h, false) != nullptr;
    }

    // The results of byte `b` (its weighted sums rounded to bytes) over the
    // tile of h x w pixels (prepared for h) whose first pixel is picture
    // position (top, left), into out (h x w, row by row).
    void bytes(const LensPadding& pad, int top, int left, int h, int w, int b, uint8_t* out) {
        double* reals = mReals.get();
        const int rows = std::min(h + 2 * mExtent, mH), columns = w + 2 * mExtent;
        const int shift = 8 * b;
        for (int i = 0; i < rows; ++i) {
            double* dst = reals + size_t(i) * size_t(mW);
            LensBytesToReals(pad.at(top - mExtent + i, left - mExtent), shift, columns, dst);
            std::fill(dst + columns, dst + mW, 0.0);
        }
        fftw_execute(rowPlan(mForwardRows, rows, true));
        // The rows below `rows` are zero; the backward rows read those from mExtent on.
        fftw_complex* spectrum = mSpectrum.get();
        fftw_complex* block = mBlock.get();
        for (int c0 = 0; c0 < mC; c0 += kBlock) {
            const int n = std::min(kBlock, mC - c0);
            for (int c = 0; c < n; ++c) {
                fftw_complex* column = block + size_t(c) * size_t(mH);
                for (int i = 0; i < rows; ++i) {
                    column[i][0] = spectrum[size_t(i) * size_t(mC) + size_t(c0 + c)][0];
                    column[i][1] = spectrum[size_t(i) * size_t(mC) + size_t(c0 + c)][1];
                }
                std::fill(&column[rows][0], &column[rows][0] + 2 * size_t(mH - rows), 0.0);
            }
            fftw_execute(n == kBlock ? mBlockForward.get() : mRestForward.get());
            LensScaleSpectrum(mBlockSpectrum.get(), mLens.data() + size_t(c0) * size_t(mH), size_t(n) * size_t(mH));
            fftw_execute(n == kBlock ? mBlockBackward.get() : mRestBackward.get());
            for (int c = 0; c < n; ++c) {
                const fftw_complex* column = block + size_t(c) * size_t(mH);
                for (int i = mExtent; i < mExtent + h; ++i) {
                    spectrum[size_t(i) * size_t(mC) + size_t(c0 + c)][0] = column[i][0];
                    spectrum[size_t(i) * size_t(mC) + size_t(c0 + c)][1] = column[i][1];
                }
            }
        }
        fftw_execute(rowPlan(mBackwardRows, h, false));
        for (int y = 0; y < h; ++y)
            LensRealsToBytes(reals + size_t(y + mExtent) * size_t(mW) + size_t(mExtent), w, out + size_t(y) * size_t(w));
    }

    // About the work of one tile of transforms h x w, in the units of LensDirectCost.
    static double cost(int h, int w, int bytes) {
        const double cells = double(h) * double(w);
        return 2.0 * bytes * cells * std::log2(cells) + cells * 4.0;
    }

    // Whether begin() made it.
    bool made() const { return bool(mColumnsForward) && !mLens.empty(); }

private:
    static constexpr int kBlock = 8; // columns transformed together

    struct RowPlan {
        int rows;
        FftwPlan plan;
    };

    // The plan of `rows` row transforms: forward from the first row of values
    // into the spectrum's, backward from the spectrum's row mExtent into the
    // values' (the rows the tile's results are read from); made when first
    // asked for, null when it cannot be had.
    fftw_plan_s* rowPlan(std::vector<RowPlan>& plans, int rows, bool isForward) {
        for (const RowPlan& p : plans)
            if (p.rows == rows) return p.plan.get();
        FftwPlan plan;
        {
            const std::lock_guard<std::mutex> hold(LensPlannerLock());
            if (isForward)
                plan.reset(fftw_plan_many_dft_r2c(1, &mW, rows, mReals.get(), nullptr, 1, mW, mSpectrum.get(), nullptr,
                                                  1, mC, FFTW_ESTIMATE));
            else
                plan.reset(fftw_plan_many_dft_c2r(1, &mW, rows, mSpectrum.get() + size_t(mExtent) * size_t(mC), nullptr,
                                                  1, mC, mReals.get() + size_t(mExtent) * size_t(mW), nullptr, 1, mW,
                                                  FFTW_ESTIMATE));
        }
        if (!plan) return nullptr;
        try {
            plans.push_back(RowPlan{rows, std::move(plan)});
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        return plans.back().plan.get();
    }

    int mExtent = 0, mH = 0, mW = 0, mC = 0; // mC: the complex values of a row's spectrum
    std::vector<double> mLens; // the weights' spectrum, real, over the transform's scale, column by column
    FftwReals mReals;
    FftwComplexes mSpectrum;
    FftwComplexes mBlock, mBlockSpectrum; // kBlock columns of the spectrum, each whole, and their transforms
    FftwPlan mColumnsForward, mBlockForward, mBlockBackward, mRestForward, mRestBackward;
    std::vector<RowPlan> mForwardRows, mBackwardRows;
};

// About the work of summing `pixels` footprints of `taps` cells one by one.
double LensDirectCost(size_t pixels, size_t taps) { return double(pixels) * double(taps) * 0.4; }

// Transform lengths the planner serves quickly, each with its time per
// value in tenths of nanoseconds as measured on one core (other lengths of
// small factors take up to twice as long).
struct LensLength {
    int length, time;
};
constexpr LensLength kLensLengths[] = {{64, 30},   {80, 30},   {128, 28},  {160, 32},  {200, 31},
                                       {256, 31},  {320, 31},  {384, 31},  {400, 32},  {512, 31},
                                       {640, 37},  {768, 36},  {1024, 45}, {1280, 48}, {1536, 50},
                                       {2048, 50}, {2560, 52}, {3072, 52}, {4096, 55}};

// The tiles of a rectangle of `extent` pixels along one axis with a margin of
// `margin` each side: the length of the transform, the tile (the length less
// both margins, no more than the rectangle) and the count of tiles; the
// fewest values transformed, each weighed by its length's time.
struct LensTiling {
    int length = 0, tile = 0, count = 0;
    double work = 0.0;
};
LensTiling LensAxis(int extent, int margin) {
    // Tiles stay near the aperture's size (the apertures of a steered run
    // are each transformed only over the tiles they fill), at least 384.
    const int most = std::max(384, 2 * (2 * margin + 1));
    LensTiling best;
    for (const LensLength& l : kLensLengths) {
        const int tile = std::min(extent, l.length - 2 * margin);
        if (tile < 16 && tile < extent) continue;
        LensTiling t{l.length, tile, (extent + tile - 1) / tile, 0.0};
        t.work = double(t.count) * double(l.length) * double(l.time);
        if (best.count == 0 || t.work < best.work) best = t;
        // A longer transform only costs more, or makes tiles too large.
        if (tile == extent || tile >= most) break;
    }
    if (best.count == 0) {
        // Beyond the table: one tile of a quick length.
        best.length = LensTransformLength(extent + 2 * margin);
        best.tile = extent;
        best.count = 1;
    }
    return best;
}

// Adds to used[255 - v] the count of each steering value v among
// values[0 .. count); a stretch of one value (as in a picture of one radius)
// is counted at once, not one increment of the same counter after another.
void LensCountValues(const uint8_t* values, size_t count, size_t* used) {
    constexpr size_t kStretch = 64;
    size_t i = 0;
    for (; i + kStretch <= count; i += kStretch) {
        const uint8_t first = values[i];
        uint8_t differ = 0;
        for (size_t j = 1; j < kStretch; ++j)
            differ |= uint8_t(values[i + j] ^ first);
        if (differ == 0) {
            used[255 - first] += kStretch;
            continue;
        }
        for (size_t j = 0; j < kStretch; ++j)
            ++used[size_t(255 - values[i + j])];
    }
    for (; i < count; ++i)
        ++used[size_t(255 - values[i])];
}

// The tables of the apertures some pixel of a run takes, made once for the
// run (apertures of one radius share theirs); a pixel only looks one up.
struct LensTables {
    // owner[k]: the first aperture of k's radius, which holds the tables.
    std::vector<int> owner = std::vector<int>(kLensApertures, -1);
    std::vector<std::unique_ptr<LensAperture>> apertures = std::vector<std::unique_ptr<LensAperture>>(kLensApertures);
    std::vector<std::unique_ptr<LensRuns>> runs = std::vector<std::unique_ptr<LensRuns>>(kLensApertures);
    int margin = 0;      // the widest aperture's extent
    size_t largest = 1;  // the cells of the largest aperture
    size_t mostTaps = 0; // the most cells of weight above zero of an aperture's runs

    // The apertures of the `count` steering values, from `least` to `most`;
    // each one's runs too where `form` sums them. False when a table cannot
    // be had.
    bool make(const uint8_t* values, size_t count, int32_t least, int32_t most, LensSumsForm form) {
        std::vector<size_t> used(kLensApertures, 0);
        LensCountValues(values, count, used.data());
        try {
            int last = -1;
            for (int k = 0; k < kLensApertures; ++k) {
                if (used[size_t(k)] == 0) continue;
                const int32_t radius = lens_aperture_radius(least, most, k);
                if (last >= 0 && apertures[size_t(last)]->radius() == radius) {
                    owner[size_t(k)] = last;
                    continue;
                }
                owner[size_t(k)] = last = k;
                auto a = std::make_unique<LensAperture>(radius);
                if (!a->compute()) return false;
                margin = std::max(margin, a->extent());
                largest = std::max(largest, a->weights().size());
                if (form != nullptr) {
                    auto r = std::make_unique<LensRuns>();
                    r->make(*a);
                    if (r->usable) runs[size_t(k)] = std::move(r);
                }
                apertures[size_t(k)] = std::move(a);
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (const std::unique_ptr<LensRuns>& r : runs)
            if (r) mostTaps = std::max(mostTaps, r->taps);
        return true;
    }
};

// Aperture k's symmetric groups over rows `stride` values apart, made when
// first asked for; null when its weights have none.
inline const LensGroups* LensGroupsOf(std::vector<std::unique_ptr<LensGroups>>& groups,
                                      const std::vector<std::unique_ptr<LensAperture>>& apertures, size_t k,
                                      ptrdiff_t stride) {
    if (!groups[k]) {
        groups[k] = std::make_unique<LensGroups>();
        groups[k]->make(*apertures[k], stride);
    }
    return groups[k]->usable ? groups[k].get() : nullptr;
}

// Sum v of the pixel at (y, x) of `source` with the bytes `mode` keeps of its own.
inline uint32_t LensKeptBytes(const WarpSource& source, ApertureMode mode, uint32_t v, int y, int x) {
    if (mode == ApertureMode::colour)
        v |= source.pixels[size_t(y) * size_t(source.width) + size_t(x)] & 0xFF000000u;
    else if (mode == ApertureMode::channel)
        v |= source.pixels[size_t(y) * size_t(source.width) + size_t(x)] & ~0xFFu;
    return v;
}

// The transform's share of a run: in each tile of a band, the apertures
// whose pixels cost more summed one by one than transformed are summed by
// the transform, their sums put in the results and their pixels marked.
class LensTileTransforms {
public:
    LensTileTransforms(const WarpSource& source, const Rect& rect, const uint8_t* values, ApertureMode mode,
                       uint32_t* out, const LensTables& tables, const LensTiling& down, const LensTiling& across)
        : mSource(source), mRect(rect), mValues(values), mMode(mode), mBytes(mode == ApertureMode::channel ? 1 : 3),
          mOut(out), mTables(tables), mDown(down), mAcross(across),
          mCost(LensTransform::cost(down.length, across.length, mBytes)) {}

    // The tile of the band of `bandH` rows from `bandTop` whose columns start
    // at `left`, `w` wide; `transformed` marks the band's pixels summed, and
    // `anyTransformed` is set when there is one. False when a table cannot be
    // had.
    bool sum(const LensPadding& pad, int bandTop, int bandH, int left, int w, std::vector<uint8_t>& transformed,
             bool& anyTransformed) {
        const int width = mRect.right - mRect.left;
        // No aperture pays for a transform when the whole tile summed one by one costs less.
        if (LensDirectCost(size_t(bandH) * size_t(w), mTables.mostTaps) <= mCost) return true;
        const int* const owner = mTables.owner.data();
        // The tile's pixels of each value, then of each aperture (the first of its radius).
        std::vector<size_t> byValue(kLensApertures, 0), count(kLensApertures, 0);
        for (int y = 0; y < bandH; ++y)
            LensCountValues(mValues + size_t(bandTop - mRect.top + y) * size_t(width) + size_t(left - mRect.left),
                            size_t(w), byValue.data());
        for (int k = 0; k < kLensApertures; ++k)
            if (byValue[size_t(k)] != 0) count[size_t(owner[k])] += byValue[size_t(k)];
        for (int k = 0; k < kLensApertures; ++k) {
            const LensRuns* lens = mTables.runs[size_t(k)].get();
            if (count[size_t(k)] == 0 || lens == nullptr) continue;
            const LensAperture& a = *mTables.apertures[size_t(k)];
            if (LensDirectCost(count[size_t(k)], lens->taps) <= mCost) continue;
            std::unique_ptr<LensTransform>& transform = mTransforms[size_t(k)];
            try {
                mTileBytes.resize(size_t(bandH) * size_t(w) * size_t(mBytes));
                if (!transform) transform = std::make_unique<LensTransform>();
            } catch (const std::bad_alloc&) {
                return false;
            }
            if ((!transform->made() && !transform->begin(a, mDown.length, mAcross.length)) ||
                !transform->prepare(bandH)) {
                transform.reset();
                continue; // summed one by one below
            }
            const size_t plane = size_t(bandH) * size_t(w);
            anyTransformed = true;
            for (int b = 0; b < mBytes; ++b)
                transform->bytes(pad, bandTop, left, bandH, w, b, mTileBytes.data() + size_t(b) * plane);
            // Every pixel of the tile of this aperture (the whole tile when one radius serves it).
            put(k, bandTop, bandH, left, w, count[size_t(k)] == plane, transformed);
        }
        return true;
    }

private:
    // The transformed sums of aperture k's pixels of the tile (of all of them
    // when `whole`) into the results, each marked in `transformed`.
    void put(int k, int bandTop, int bandH, int left, int w, bool whole, std::vector<uint8_t>& transformed) {
        const Rect& rect = mRect;
        const WarpSource& source = mSource;
        const uint8_t* const values = mValues;
        const int* const owner = mTables.owner.data();
        uint32_t* const out = mOut;
        const int width = rect.right - rect.left, bytes = mBytes;
        const size_t plane = size_t(bandH) * size_t(w);
        const uint8_t* b0 = mTileBytes.data();
        const uint8_t* b1 = bytes == 3 ? b0 + plane : b0;
        const uint8_t* b2 = bytes == 3 ? b1 + plane : b0;
        const uint32_t keep = mMode == ApertureMode::colour ? 0xFF000000u : ~0xFFu;
        const uint32_t spread = bytes == 3 ? 0xFFFFFFFFu : 0u;
        for (int y = 0; y < bandH; ++y) {
            const size_t at = size_t(bandTop - rect.top + y) * size_t(width) + size_t(left - rect.left);
            const uint32_t* own = source.pixels + size_t(bandTop + y) * size_t(source.width) + size_t(left);
            const size_t row = size_t(y) * size_t(w);
            uint8_t* mark = transformed.data() + size_t(y) * size_t(width) + size_t(left - rect.left);
            if (whole) {
                for (int x = 0; x < w; ++x)
                    out[at + size_t(x)] =
                        uint32_t(b0[row + size_t(x)]) |
                        ((uint32_t(b1[row + size_t(x)]) << 8 | uint32_t(b2[row + size_t(x)]) << 16) & spread) |
                        (own[x] & keep);
                std::fill(mark, mark + w, uint8_t(1));
                continue;
            }
            for (int x = 0; x < w; ++x) {
                if (owner[size_t(255 - values[at + size_t(x)])] != k) continue;
                out[at + size_t(x)] = uint32_t(b0[row + size_t(x)]) |
                                      ((uint32_t(b1[row + size_t(x)]) << 8 | uint32_t(b2[row + size_t(x)]) << 16) &
                                       spread) |
                                      (own[x] & keep);
                mark[x] = 1;
            }
        }
    }

    const WarpSource& mSource;
    const Rect& mRect;
    const uint8_t* const mValues;
    const ApertureMode mMode;
    const int mBytes;
    uint32_t* const mOut;
    const LensTables& mTables;
    const LensTiling mDown, mAcross;
    const double mCost; // of one aperture's transform over a tile, in the units of LensDirectCost
    // Each aperture's transform is planned, and its weights transformed, once
    // for the run: every tile has the same lengths.
    std::vector<std::unique_ptr<LensTransform>> mTransforms = std::vector<std::unique_ptr<LensTransform>>(kLensApertures);
    std::vector<uint8_t> mTileBytes; // the tile's results, one plane a byte
};

} // namespace

bool depth_of_field_rect(const WarpSource& source, bool wraps, const Rect& rect, int32_t least, int32_t most,
                         const uint8_t* values, ApertureMode mode, bool opacityMask, uint32_t* out,
                         const std::function<bool(int)>& rowDone) {
    if (source.pixels == nullptr || source.width <= 0 || source.height <= 0 || out == nullptr || values == nullptr)
        return false;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return true;
    if (rect.left < 0 || rect.top < 0 || rect.right > source.width || rect.bottom > source.height) return false;
    const bool summed = mode != ApertureMode::alpha;
    const LensSumsForm form = summed ? ChosenLensSums() : nullptr;
    LensTables tables;
    if (!tables.make(values, size_t(width) * size_t(height), least, most, form)) return false;
    const std::vector<int>& owner = tables.owner;
    const std::vector<std::unique_ptr<LensAperture>>& apertures = tables.apertures;
    const std::vector<std::unique_ptr<LensRuns>>& runs = tables.runs;
    const int margin = tables.margin;
    LensPadding pad;
    std::vector<uint32_t> footprint;
    try {
        footprint.resize(tables.largest);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int bytes = mode == ApertureMode::channel ? 1 : 3;

    // In the vector forms each aperture's symmetric groups
    // sum sixteen pixels at once from 16-bit planes of the band; both are
    // made when first needed, since the transform may serve every pixel.
#if ORVELLA_HAVE_AVX2_FORM
    const LensGroupedForm grouped = summed ? ChosenLensGrouped(bytes) : nullptr;
    const bool grouping = grouped != nullptr;
#endif
    std::vector<std::unique_ptr<LensGroups>> groups(kLensApertures);
    LensPlanes planes;
    int planesBand = rect.top - 1; // the band the planes hold
    LensFold fold;                 // made when first needed
    const auto groupsOf = [&](size_t k) { return LensGroupsOf(groups, apertures, k, ptrdiff_t(width + 2 * margin)); };

    // Bands of tiles; in each, the apertures whose pixels of a tile cost more
    // summed one by one than transformed are summed by the transform first.
    const LensTiling down = LensAxis(height, margin), across = LensAxis(width, margin);
    const int tileW = across.tile, tileH = down.tile;
    const int tilesAcross = across.count;
    std::vector<uint8_t> transformed; // per pixel of the band: its sum is already in `out`
    LensTileTransforms transforms(source, rect, values, mode, out, tables, down, across);
    for (int bandTop = rect.top; bandTop < rect.bottom; bandTop += tileH) {
        const int bandH = std::min(tileH, rect.bottom - bandTop);
        if (!pad.make(source, wraps, Rect{short(bandTop), rect.left, short(bandTop + bandH), rect.right}, margin))
            return false;
        transformed.assign(size_t(bandH) * size_t(width), 0);
        bool anyTransformed = false;
        if (summed && form != nullptr)
            for (int t = 0; t < tilesAcross; ++t) {
                const int left = rect.left + t * tileW, w = std::min(tileW, rect.right - left);
                if (!transforms.sum(pad, bandTop, bandH, left, w, transformed, anyTransformed)) return false;
            }
        for (int y = bandTop; y < bandTop + bandH; ++y) {
            const size_t at = size_t(y - rect.top) * size_t(width);
            const uint8_t* done = transformed.data() + size_t(y - bandTop) * size_t(width);
            // A row of one steering value, none of it transformed, takes runs of sixteen without looking.
            uint8_t differ = 0;
            if (!anyTransformed)
                for (int x = 1; x < width; ++x)
                    differ |= uint8_t(values[at + size_t(x)] ^ values[at]);
            const bool uniform = !anyTransformed && differ == 0;
            // A row the transform summed whole has nothing left.
            int x = rect.left;
            if (anyTransformed && std::memchr(done, 0, size_t(width)) == nullptr) x = rect.right;
            for (; x < rect.right; ++x) {
                if (done[x - rect.left]) continue;
                const size_t k = size_t(owner[size_t(255 - values[at + size_t(x - rect.left)])]);
#if ORVELLA_HAVE_AVX2_FORM
                // Sixteen neighbours of one aperture, none summed yet: their grouped sums at once; at the
                // row's end its last sixteen, those before x summed again to the same integers.
                const int first = std::min(x, rect.right - 16);
                if (grouping && first >= rect.left) {
                    const size_t from = at + size_t(first - rect.left);
                    bool alike = true;
                    for (int i = first == x ? 1 : 0; i < 16 && alike && !uniform; ++i)
                        alike = !done[first - rect.left + i] &&
                                size_t(owner[size_t(255 - values[from + size_t(i)])]) == k;
                    const LensGroups* lens = nullptr;
                    try {
                        if (alike) lens = groupsOf(k);
                        if (lens != nullptr && planesBand != bandTop) {
                            if (!planes.make(pad, bandTop - margin, rect.left - margin, bandH + 2 * margin,
                                             width + 2 * margin, bytes))
                                return false;
                            planesBand = bandTop;
                        }
                        if (lens != nullptr && !fold.made() && !fold.make(planes, margin, bytes)) return false;
                    } catch (const std::bad_alloc&) {
                        return false;
                    }
                    if (lens != nullptr) {
                        fold.fold(planes, y, rect.left - margin, apertures[k]->extent());
                        grouped(*lens, fold.at(first), fold.plane(),
                                source.pixels + size_t(y) * size_t(source.width) + size_t(first),
                                mode == ApertureMode::colour ? 0xFF000000u : ~0xFFu, out + from);
                        x = first + 15;
                        continue;
                    }
                }
#endif
                const LensAperture& a = *apertures[k];
                uint32_t v;
                if (const LensRuns* lens = runs[k].get(); lens != nullptr) {
                    if (planesBand != bandTop) {
                        if (!planes.make(pad, bandTop - margin, rect.left - margin, bandH + 2 * margin,
                                         width + 2 * margin, bytes))
                            return false;
                        planesBand = bandTop;
                    }
                    int32_t s32[3];
                    form(*lens, planes.at(0, y, x), planes.stride(), planes.plane(), bytes, s32);
                    const int64_t s[3] = {s32[0], s32[1], s32[2]};
                    v = LensWord(s, bytes);
                } else {
                    const int n = a.extent(), side = a.side();
                    for (int i = 0; i < side; ++i)
                        std::memcpy(footprint.data() + size_t(i) * size_t(side), pad.at(y - n + i, x - n),
                                    sizeof(uint32_t) * size_t(side));
                    v = a.integrate(footprint.data(), mode, opacityMask);
                }
                out[at + size_t(x - rect.left)] = LensKeptBytes(source, mode, v, y, x);
            }
            if (rowDone && rowDone(y - rect.top + 1)) return false;
        }
    }
    return true;
}

} // namespace Zantiq::Orvella::Imaging
