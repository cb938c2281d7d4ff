#include "picture/rasterize_tile.h"

#include <omp.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "picture/display_scratch.h"
#include "picture/display_services.h"
#include "picture/impasto_shading.h"
#include "picture/memory_info.h"
#include "picture/tile_store.h"
#include "prefs/performance_prefs.h"
#include "rip/orvella_rip.h"
#include "rip/tile.h"
#include "utility/color_mix.h"
#include "utility/parallel_rows.h"
#include "utility/simd_forms.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace RIP = Zantiq::Orvella::RIP;
namespace parallel_rows = Zantiq::Orvella::Utility::parallel_rows;

namespace Zantiq::Orvella::Picture {

namespace {

// Held while a tile's reduced copy is made, so that one thread makes it and
// the others read it once it is valid. Never destroyed: a view may still be
// drawn while the process exits.
std::mutex& ReducedCopyLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

// Reduction factor by the whole part of the inverse zoom (capped at 16), and
// the cache level of each factor.
constexpr int kAveragingFactors[17] = {0, 0, 2, 2, 4, 4, 4, 4, 8, 8, 8, 8, 8, 8, 8, 8, 16};
constexpr int kCacheLevelOfFactor[17] = {-1, -1, 0, -1, 1, -1, -1, -1, 2,
                                         -1, -1, -1, -1, -1, -1, -1, 3};

// Layer heights are limited to this before they are merged.
constexpr int kLayerHeightCeiling = 0x78000;

// The preview tables as refresh_transfer_tables last read them; passes copy
// them into their frame on the calling thread.
struct transfer_state {
    uint8_t tables[1024];
    transfer_state() {
        for (int i = 0; i < 1024; ++i) tables[i] = uint8_t(i & 0xFF);
    }
};
transfer_state gTransfer;

inline uint32_t Transfer(uint32_t p, const uint8_t* t) {
    return (p & 0xFF000000u) | uint32_t(t[(p >> 16) & 0xFF]) << 16 |
           uint32_t(t[256 + ((p >> 8) & 0xFF)]) << 8 | uint32_t(t[512 + (p & 0xFF)]);
}

// Ceiling of num / den for den > 0.
inline int64_t CeilDiv(int64_t num, int64_t den) {
    return num >= 0 ? (num + den - 1) / den : -((-num) / den);
}

// The reciprocal with a 12-bit mantissa, as the fast hardware estimate gives it.
inline float ApproxReciprocal(float v) {
    float r = 1.0f / v;
    uint32_t bits;
    std::memcpy(&bits, &r, 4);
    bits = (bits + (1u << 10)) & ~((1u << 11) - 1);
    std::memcpy(&r, &bits, 4);
    return r;
}

inline int Channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

// The 2 x 2 block at (column, row) of a source `rows` high, with the
// neighbour rules for the last column and row.
struct block_source {
    const uint32_t* tile;
    const uint32_t* right;
    const uint32_t* below;
    const uint32_t* belowRight;
    int stride;
    int rows;

    void fetch(int column, int row, uint32_t& p00, uint32_t& p01, uint32_t& p10,
               uint32_t& p11) const {
        const uint32_t* line = tile + size_t(row) * stride;
        p00 = line[column];
        const bool lastColumn = column + 1 >= stride;
        p01 = !lastColumn ? line[column + 1] : right ? right[size_t(row) * stride] : p00;
        if (row + 1 < rows) {
            const uint32_t* next = line + stride;
            p10 = next[column];
            p11 = !lastColumn ? next[column + 1] : right ? right[size_t(row + 1) * stride] : p10;
        } else {
            p10 = below ? below[column] : p00;
            if (!lastColumn)
                p11 = below ? below[column + 1] : p10;
            else
                p11 = belowRight ? belowRight[0] : p10;
        }
    }
};

// The 2 x 2 opaque mean, the common case of 50 % views and cache levels.
inline uint32_t AverageOpaque2(const uint32_t* src, int srcStride) {
    const uint32_t a = src[0], b = src[1], c = src[srcStride], d = src[srcStride + 1];
    // Red and blue, then green, summed in separate lanes of one word.
    const uint32_t rb = (a & 0xFF00FF) + (b & 0xFF00FF) + (c & 0xFF00FF) + (d & 0xFF00FF);
    const uint32_t g = (a & 0xFF00) + (b & 0xFF00) + (c & 0xFF00) + (d & 0xFF00);
    return ((rb >> 2) & 0xFF00FF) | ((g >> 2) & 0xFF00);
}

uint32_t AverageBlock(const uint32_t* src, int srcStride, int k, bool opaque) {
    if (opaque && k == 2) return AverageOpaque2(src, srcStride);
    uint64_t sum[4] = {0, 0, 0, 0};
    uint64_t weight = 0;
    for (int r = 0; r < k; ++r) {
        const uint32_t* line = src + size_t(r) * srcStride;
        for (int c = 0; c < k; ++c) {
            const uint32_t p = line[c];
            if (opaque) {
                sum[0] += (p >> 16) & 0xFF;
                sum[1] += (p >> 8) & 0xFF;
                sum[2] += p & 0xFF;
            } else {
                const uint32_t top = p >> 24, w = 255 - top;
                sum[3] += top;
                sum[0] += ((p >> 16) & 0xFF) * w;
                sum[1] += ((p >> 8) & 0xFF) * w;
                sum[2] += (p & 0xFF) * w;
                weight += w;
            }
        }
    }
    const uint64_t n = uint64_t(k) * uint64_t(k);
    if (opaque) return uint32_t(sum[0] / n) << 16 | uint32_t(sum[1] / n) << 8 | uint32_t(sum[2] / n);
    if (weight == 0) return 0xFFFFFFFFu;
    return uint32_t(sum[3] / n) << 24 | uint32_t(sum[0] / weight) << 16 |
           uint32_t(sum[1] / weight) << 8 | uint32_t(sum[2] / weight);
}

// Forking worker threads costs more than reducing one tile takes (about
// 60,000 pixels), above all on a busy machine: the loops fork only for work
// well beyond that.
constexpr int kForkPixels = 1 << 20;

// AverageBlock for the factors the display uses, K and the kind of pixel known when compiled:
// each row's sums fit 32 bits (K 255 * 255 at most) and the weight is the block's 255 per pixel
// less its mask bytes, so the rows' loops unroll and vectorise into the same integer sums.
template <int K, bool Opaque> inline uint32_t AverageBlockOf(const uint32_t* src, int srcStride) {
    static_assert(K <= 16, "a row's sums fit 32 bits");
    uint64_t sum[4] = {0, 0, 0, 0};
    for (int r = 0; r < K; ++r) {
        const uint32_t* line = src + size_t(r) * srcStride;
        uint32_t row[4] = {0, 0, 0, 0};
        for (int c = 0; c < K; ++c) {
            const uint32_t p = line[c];
            if constexpr (Opaque) {
                row[0] += (p >> 16) & 0xFF;
                row[1] += (p >> 8) & 0xFF;
                row[2] += p & 0xFF;
            } else {
                const uint32_t top = p >> 24, w = 255 - top;
                row[3] += top;
                row[0] += ((p >> 16) & 0xFF) * w;
                row[1] += ((p >> 8) & 0xFF) * w;
                row[2] += (p & 0xFF) * w;
            }
        }
        for (int i = 0; i < 4; ++i)
            sum[i] += row[i];
    }
    constexpr uint64_t n = uint64_t(K) * uint64_t(K);
    if constexpr (Opaque) {
        return uint32_t(sum[0] / n) << 16 | uint32_t(sum[1] / n) << 8 | uint32_t(sum[2] / n);
    } else {
        const uint64_t weight = 255 * n - sum[3];
        if (weight == 0) return 0xFFFFFFFFu;
        return uint32_t(sum[3] / n) << 24 | uint32_t(sum[0] / weight) << 16 |
               uint32_t(sum[1] / weight) << 8 | uint32_t(sum[2] / weight);
    }
}

// One output row of Reduce: `outSide` blocks of K x K side by side.
template <int K, bool Opaque> void ReduceRowOf(const uint32_t* src, int srcStride, uint32_t* out, int outSide) {
    for (int c = 0; c < outSide; ++c)
        out[c] = AverageBlockOf<K, Opaque>(src + size_t(c) * K, srcStride);
}

void Reduce(const uint32_t* src, int srcStride, uint32_t* out, int outSide, int k, bool opaque) {
    const bool fork = outSide * outSide * k * k >= kForkPixels;
    using ReduceRow = void (*)(const uint32_t*, int, uint32_t*, int);
    ReduceRow row = nullptr;
    switch (k) {
    case 4: row = opaque ? ReduceRowOf<4, true> : ReduceRowOf<4, false>; break;
    case 8: row = opaque ? ReduceRowOf<8, true> : ReduceRowOf<8, false>; break;
    case 16: row = opaque ? ReduceRowOf<16, true> : ReduceRowOf<16, false>; break;
    default: row = k == 2 && !opaque ? ReduceRowOf<2, false> : nullptr; break;
    }
    parallel_rows::for_each(0, outSide, fork, [&](int r) {
        const uint32_t* from = src + size_t(r) * k * srcStride;
        uint32_t* to = out + size_t(r) * outSide;
        if (row != nullptr) {
            row(from, srcStride, to, outSide);
            return;
        }
        for (int c = 0; c < outSide; ++c)
            to[c] = AverageBlock(from + size_t(c) * k, srcStride, k, opaque);
    });
}

int InverseZoom(int zoom) {
    if (zoom <= 0) return 0;
    return trunc_to_int32(65536.0 / double(zoom) * 65536.0);
}

// Height differences of the band at (column, row) toward the pixel on the
// left and the pixel above; the band's first column and row count as level
// (nothing before the band is read).
inline void GradientAt(const uint32_t* heights, int stride, int column, int row, int& gx,
                       int& gy) {
    const uint32_t* p = heights + size_t(row) * stride + column;
    const int h = int(*p & 0x00FFFFFF);
    gx = column > 0 ? int(p[-1] & 0x00FFFFFF) - h : 0;
    gy = row > 0 ? h - int(p[-stride] & 0x00FFFFFF) : 0;
}

// The normal of a gradient: see the model in impasto_shading.h.
inline void NormalOf(int gx, int gy, float depthScale, int16_t* normal) {
    const float sx = float(gx) * depthScale, sy = float(gy) * depthScale;
    const double k = 127.0 / std::sqrt(double(sx) * sx + 1.0 + double(sy) * sy);
    normal[0] = int16_t(std::clamp(int(double(sx) * k) * 16, -2047, 2047));
    normal[1] = int16_t(std::clamp(int(double(sy) * k) * 16, -2047, 2047));
}

// The normals of the band's positions one rasterisation has worked out: a position's normal
// holds while its stamp is the rasterisation's, so no call clears the whole band.
struct normal_cache {
    std::vector<int16_t> normals;
    std::vector<uint16_t> stamps;
    uint16_t stamp = 0;

    void start(size_t positions) {
        if (stamps.size() < positions) {
            stamps.assign(size_t(double(positions) * 1.5), 0);
            normals.assign(2 * stamps.size(), 0);
        }
        if (++stamp == 0) {
            std::fill(stamps.begin(), stamps.end(), uint16_t(0));
            stamp = 1;
        }
    }
    bool cached(size_t at) const { return stamps[at] == stamp; }
    void mark(size_t at) { stamps[at] = stamp; }
};
thread_local normal_cache tNormals;

// Values of a pure function kept by key in a table of pairs of slots: an entry holds for one
// rasterisation (its generation), and a key found in neither slot of its pair is worked out
// again, into a slot of an older generation or else the one not filled last. Surfaces repeat
// their gradients and normals far more than they vary; two keys that share a pair (a level of
// halved heights may alternate between two) keep a slot each.
template <class Key, class Value> class direct_memo {
public:
    void next_generation() {
        if (++generation_ == 0) {
            std::fill(entries_.begin(), entries_.end(), entry{});
            generation_ = 1;
        }
    }
    template <class Make> const Value& get(const Key& key, uint32_t hash, Make&& make) {
        hash ^= hash >> 15;
        hash *= 0x2C1B3C6Du;
        hash ^= hash >> 12;
        const size_t at = size_t(hash >> (32 - kBits)) & ~size_t(1);
        entry& first = entries_[at];
        if (first.generation == generation_ && first.key == key) return first.value;
        entry& second = entries_[at + 1];
        if (second.generation == generation_ && second.key == key) return second.value;
        entry& into = first.generation != generation_ ? first
                      : second.generation != generation_ ? second
                      : (first.filled < second.filled ? first : second);
        into = entry{key, generation_, make(), ++filled_};
        return into.value;
    }

private:
    static constexpr int kBits = 12;
    struct entry {
        Key key{};
        uint32_t generation = 0;
        Value value{};
        uint32_t filled = 0; // when it was filled, counted in fills
    };
    std::vector<entry> entries_ = std::vector<entry>(size_t(1) << kBits);
    uint32_t generation_ = 1;
    uint32_t filled_ = 0;
};

using gradient_key = std::pair<int, int>;
using normal_pair = std::array<int16_t, 2>;
thread_local direct_memo<gradient_key, normal_pair> tNormalOfGradient;
thread_local direct_memo<uint32_t, CEmap::shade_light> tLightOfNormal;

// NormalOf through the memo of this rasterisation's depth scale.
inline void MemoNormalOf(int gx, int gy, float depthScale, int16_t* normal) {
    const uint32_t hash = (uint32_t(gx) * 0x9E3779B1u) ^ (uint32_t(gy) * 0x85EBCA77u);
    const normal_pair& n = tNormalOfGradient.get({gx, gy}, hash, [&] {
        normal_pair made;
        NormalOf(gx, gy, depthScale, made.data());
        return made;
    });
    std::memcpy(normal, n.data(), sizeof n); // one word: see the corners' read below
}

// The light of a gradient through the memo of this rasterisation's depth scale and shading: the
// light of NormalOf's normal, as MemoNormalOf and Shade's memo give it.
thread_local direct_memo<gradient_key, CEmap::shade_light> tLightOfGradient;
inline const CEmap::shade_light& MemoLightOfGradient(int gx, int gy, float depthScale,
                                                     const CEmap& shading) {
    const uint32_t hash = (uint32_t(gx) * 0x9E3779B1u) ^ (uint32_t(gy) * 0x85EBCA77u);
    return tLightOfGradient.get({gx, gy}, hash, [&] {
        int16_t normal[2];
        NormalOf(gx, gy, depthScale, normal);
        return impasto_light(shading, normal);
    });
}

// The lights of the small gradients (both parts within -64..63, as a surface of heights a few
// steps apart has), kept by gradient for one rasterisation; MemoLightOfGradient for the rest. An
// entry once made stays where it is for the rasterisation, so a reference to it holds. An entry
// is found by its index, (gy + 64) x 128 + gx + 64.
class small_gradient_lights {
    struct alignas(32) entry {
        CEmap::shade_light light;
        uint32_t generation = 0;
    };

public:
    void next_generation() {
        if (entries_.empty()) entries_.resize(size_t(4) * kReach * kReach);
        if (++generation_ == 0) {
            std::fill(entries_.begin(), entries_.end(), entry{});
            generation_ = 1;
        }
    }
    static bool holds(int gx, int gy) { return unsigned(gx + kReach) < 2 * kReach && unsigned(gy + kReach) < 2 * kReach; }
    static constexpr int kReach = 64;
    static constexpr int kIndexShift = 7; // gy's part of an index: 2 x kReach = 1 << kIndexShift
    // For a gradient it holds, after next_generation.
    __attribute__((always_inline)) const CEmap::shade_light& get(int gx, int gy, float depthScale,
                                                                 const CEmap& shading) {
        return reader().get((gy + kReach) << kIndexShift | (gx + kReach), depthScale, shading);
    }
    // The table and its generation in the reader's own members, so that a loop that stores
    // pixels need not read them again after each store.
    struct table_reader {
        entry* entries;
        uint32_t generation;
        small_gradient_lights* table;
        __attribute__((always_inline)) const CEmap::shade_light& get(int index, float depthScale,
                                                                     const CEmap& shading) const {
            entry& e = entries[index];
            if (__builtin_expect(e.generation != generation, 0)) table->Make(e, index, depthScale, shading);
            return e.light;
        }
    };
    table_reader reader() { return {entries_.data(), generation_, this}; }

private:
    __attribute__((noinline)) void Make(entry& e, int index, float depthScale, const CEmap& shading) {
        int16_t normal[2];
        NormalOf((index & (2 * kReach - 1)) - kReach, (index >> kIndexShift) - kReach, depthScale, normal);
        e.light = impasto_light(shading, normal);
        e.generation = generation_;
    }
    std::vector<entry> entries_;
    uint32_t generation_ = 1;
};
thread_local small_gradient_lights tSmallGradientLights;

#if defined(__SSE2__)
// CEmap::shade_colour of the view colour under a light's mul and add, their lanes blue, green,
// red and 0: the three channels side by side in one register, the same single-precision steps
// in the same order, so the same bits.
inline uint32_t ShadeColourBy(__m128 mul, __m128 add, uint32_t view) {
    const __m128i zero = _mm_setzero_si128();
    __m128i channels = _mm_cvtsi32_si128(int(view & 0x00FFFFFFu));
    channels = _mm_unpacklo_epi16(_mm_unpacklo_epi8(channels, zero), zero);
    const __m128 colour = _mm_cvtepi32_ps(_mm_slli_epi32(channels, 4)); // 12 bits a channel
    __m128 value = _mm_add_ps(_mm_mul_ps(colour, mul), add);
    value = _mm_add_ps(value, _mm_set1_ps(0.5f));
    // Truncated, then limited to 0..4095 (the 16-bit saturation on the way keeps the limit's
    // answer), back to 8 bits.
    __m128i c12 = _mm_packs_epi32(_mm_cvttps_epi32(value), zero);
    c12 = _mm_min_epi16(_mm_max_epi16(c12, zero), _mm_set1_epi16(4095));
    const __m128i c8 = _mm_packus_epi16(_mm_srli_epi16(c12, 4), zero);
    return uint32_t(_mm_cvtsi128_si32(c8)) & 0x00FFFFFFu;
}
#endif

// CEmap::shade_colour of the view colour under the light (ShadeColourBy where there is SSE2).
inline uint32_t ShadeColour(const CEmap::shade_light& light, uint32_t view) {
#if defined(__SSE2__)
    return ShadeColourBy(_mm_setr_ps(light.mul[2], light.mul[1], light.mul[0], 0.0f),
                         _mm_setr_ps(light.add[2], light.add[1], light.add[0], 0.0f), view);
#else
    const uint16_t colour[3] = {uint16_t(Channel(view, 16) * 16), uint16_t(Channel(view, 8) * 16),
                                uint16_t(Channel(view, 0) * 16)};
    return CEmap::shade_colour(light, colour);
#endif
}

#if defined(__SSE2__)
// One channel of four pixels, `shift` bits up in their words, widened to 12 bits and lit:
// colour x mul + add + 0.5 truncated, lane by lane as ShadeColour.
template <int shift> inline __m128i LitChannel(__m128i views, __m128 mul, __m128 add) {
    const __m128i c = _mm_and_si128(_mm_srli_epi32(views, shift), _mm_set1_epi32(0xFF));
    const __m128 colour = _mm_cvtepi32_ps(_mm_slli_epi32(c, 4));
    const __m128 value = _mm_add_ps(_mm_mul_ps(colour, mul), add);
    return _mm_cvttps_epi32(_mm_add_ps(value, _mm_set1_ps(0.5f)));
}

// The three channels of four pixels lit (LitChannel's values), limited and packed back.
inline void PackLit(uint32_t* pixels, __m128i r, __m128i g, __m128i blue) {
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(4095);
    __m128i rg = _mm_packs_epi32(r, g);
    __m128i b = _mm_packs_epi32(blue, zero);
    rg = _mm_srli_epi16(_mm_min_epi16(_mm_max_epi16(rg, zero), top), 4);
    b = _mm_srli_epi16(_mm_min_epi16(_mm_max_epi16(b, zero), top), 4);
    const __m128i out = _mm_or_si128(
        _mm_or_si128(_mm_slli_epi32(_mm_unpacklo_epi16(rg, zero), 16),
                     _mm_slli_epi32(_mm_unpackhi_epi16(rg, zero), 8)),
        _mm_unpacklo_epi16(b, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), out);
}

// ShadeColour of four pixels in place under one light, its mul and add in every lane.
inline void ShadeFourUnder(uint32_t* pixels, const __m128 mul[3], const __m128 add[3]) {
    const __m128i views = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    PackLit(pixels, LitChannel<16>(views, mul[0], add[0]), LitChannel<8>(views, mul[1], add[1]),
            LitChannel<0>(views, mul[2], add[2]));
}

// ShadeColour of four pixels in place, each under its own light. The lights come in registers:
// four narrow stores read back as one vector would stall the load behind them.
inline void ShadeFour(uint32_t* pixels, const CEmap::shade_light& l0, const CEmap::shade_light& l1,
                      const CEmap::shade_light& l2, const CEmap::shade_light& l3) {
    const __m128i views = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const auto mul = [&](int k) { return _mm_setr_ps(l0.mul[k], l1.mul[k], l2.mul[k], l3.mul[k]); };
    const auto add = [&](int k) { return _mm_setr_ps(l0.add[k], l1.add[k], l2.add[k], l3.add[k]); };
    PackLit(pixels, LitChannel<16>(views, mul(0), add(0)), LitChannel<8>(views, mul(1), add(1)),
            LitChannel<0>(views, mul(2), add(2)));
}
#endif

#if ORVELLA_HAVE_AVX2_FORM && defined(__SSE2__)
// ShadeNearestSteps' walk of whole columns, eight pixels at a time, while all eight gradients are
// small. Each pixel's table index is formed in its lane, and its light taken from a palette of
// eight lights kept in the lanes of six registers (mul and add of red, green and blue), each light
// in the slot its index hashes to: a surface's few gradients stay there from group to group, and
// a light not there yet is brought from the table into its slot. The pixels are lit as
// ShadeColour, each channel widened to 12 bits, limited to 0..4095 and brought to 8 bits by the
// packs' saturation (a value above 4095 still packs to 255).
// Returns where it stopped (a group with a large gradient, or fewer than eight pixels left);
// `last` is the last pixel's gradient, if any were shaded.
ORVELLA_TARGET_AVX2 int ShadeSmallStepsAvx2(const uint32_t* here, const uint32_t* up, uint32_t* span, int i,
                                            int count, small_gradient_lights& small, float depthScale,
                                            const CEmap& shading, int last[2]) {
    constexpr int kReach = small_gradient_lights::kReach;
    const small_gradient_lights::table_reader table = small.reader();
    const __m256i low24 = _mm256_set1_epi32(0x00FFFFFF), reach = _mm256_set1_epi32(kReach);
    const __m256i outside = _mm256_set1_epi32(~(2 * kReach - 1));
    const __m256i channel = _mm256_set1_epi32(0xFF0);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 half = _mm256_set1_ps(0.5f);
    // Within each four pixels' 128 bits, the packed bytes (red, green, blue of each) back into
    // the pixels' words, blue lowest, the top byte 0 (bytes 8, 4, 0, none; 9, 5, 1, none...).
    const __m256i order = _mm256_setr_epi32(int(0x80000408u), int(0x80010509u), int(0x8002060Au), int(0x8003070Bu),
                                            int(0x80000408u), int(0x80010509u), int(0x8002060Au), int(0x8003070Bu));
    const __m256 none = _mm256_setzero_ps();
    __m256 palette[6] = {none, none, none, none, none, none};
    __m256i tags = _mm256_set1_epi32(-1); // the index in each slot; -1 for none
    __m256i index = tags;
    bool shaded = false;
    for (; i + 8 <= count; i += 8) {
        const __m256i h = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(here + i)), low24);
        const __m256i left =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(here + i - 1)), low24);
        const __m256i top = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(up + i)), low24);
        const __m256i gx = _mm256_add_epi32(_mm256_sub_epi32(left, h), reach);
        const __m256i gy = _mm256_add_epi32(_mm256_sub_epi32(h, top), reach);
        if (!_mm256_testz_si256(_mm256_or_si256(gx, gy), outside)) break;
        index = _mm256_add_epi32(_mm256_slli_epi32(gy, small_gradient_lights::kIndexShift), gx);
        // The slot: the index's three-bit groups folded by exclusive or (the permutes read the
        // low three bits), so that gradients a step or two apart take different slots.
        const __m256i slot = _mm256_xor_si256(
            _mm256_xor_si256(_mm256_xor_si256(index, _mm256_srli_epi32(index, 3)),
                             _mm256_xor_si256(_mm256_srli_epi32(index, 6), _mm256_srli_epi32(index, 9))),
            _mm256_srli_epi32(index, 12));
        __m256 light[6];
        for (int k = 0; k < 6; ++k) light[k] = _mm256_permutevar8x32_ps(palette[k], slot);
        const __m256i hit = _mm256_cmpeq_epi32(_mm256_permutevar8x32_epi32(tags, slot), index);
        unsigned missing = ~unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(hit))) & 0xFFu;
        if (__builtin_expect(missing != 0, 0)) {
            alignas(32) int indices[8], slots[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(indices), index);
            _mm256_store_si256(reinterpret_cast<__m256i*>(slots), slot);
            __m256i pending = _mm256_xor_si256(hit, _mm256_set1_epi32(-1));
            do {
                // The first missing lane's light into its slot; the lanes it serves take it (two
                // lights of one group that share a slot take it in turn).
                const int j = __builtin_ctz(missing);
                const CEmap::shade_light& l = table.get(indices[j], depthScale, shading);
                const __m256 at = _mm256_castsi256_ps(_mm256_cmpeq_epi32(lanes, _mm256_set1_epi32(slots[j] & 7)));
                for (int k = 0; k < 3; ++k) {
                    palette[k] = _mm256_blendv_ps(palette[k], _mm256_set1_ps(l.mul[k]), at);
                    palette[3 + k] = _mm256_blendv_ps(palette[3 + k], _mm256_set1_ps(l.add[k]), at);
                }
                tags = _mm256_castps_si256(
                    _mm256_blendv_ps(_mm256_castsi256_ps(tags), _mm256_castsi256_ps(_mm256_set1_epi32(indices[j])), at));
                const __m256 served = _mm256_castsi256_ps(
                    _mm256_and_si256(pending, _mm256_cmpeq_epi32(_mm256_permutevar8x32_epi32(tags, slot), index)));
                for (int k = 0; k < 6; ++k)
                    light[k] = _mm256_blendv_ps(light[k], _mm256_permutevar8x32_ps(palette[k], slot), served);
                pending = _mm256_andnot_si256(_mm256_castps_si256(served), pending);
                missing &= ~unsigned(_mm256_movemask_ps(served));
            } while (missing != 0);
        }
        const __m256i views = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(span + i));
        const __m256i widened[3] = {_mm256_and_si256(_mm256_srli_epi32(views, 12), channel),
                                    _mm256_and_si256(_mm256_srli_epi32(views, 4), channel),
                                    _mm256_and_si256(_mm256_slli_epi32(views, 4), channel)};
        __m256i lit[3];
        for (int k = 0; k < 3; ++k) {
            const __m256 value = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(widened[k]), light[k]), light[3 + k]);
            lit[k] = _mm256_cvttps_epi32(_mm256_add_ps(value, half));
        }
        const __m256i rg = _mm256_srli_epi16(_mm256_packus_epi32(lit[0], lit[1]), 4);
        const __m256i bb = _mm256_srli_epi16(_mm256_packus_epi32(lit[2], lit[2]), 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(span + i),
                            _mm256_shuffle_epi8(_mm256_packus_epi16(rg, bb), order));
        shaded = true;
    }
    if (shaded) {
        alignas(32) int indices[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(indices), index);
        last[0] = (indices[7] & (2 * kReach - 1)) - kReach;
        last[1] = (indices[7] >> small_gradient_lights::kIndexShift) - kReach;
    }
    return i;
}

// ShadeSmallStepsAvx2 sixteen pixels at a time, its palette of sixteen lights, on to the end of the
// span (the last group's lanes masked: masked loads and stores are slow, so only there) or to the
// first pixel whose gradient is large.
ORVELLA_TARGET_AVX512 int ShadeSmallStepsAvx512(const uint32_t* here, const uint32_t* up, uint32_t* span, int i,
                                                int count, small_gradient_lights& small, float depthScale,
                                                const CEmap& shading, int last[2]) {
    constexpr int kReach = small_gradient_lights::kReach;
    const small_gradient_lights::table_reader table = small.reader();
    const __m512i low24 = _mm512_set1_epi32(0x00FFFFFF), reach = _mm512_set1_epi32(kReach);
    const __m512i outside = _mm512_set1_epi32(~(2 * kReach - 1));
    const __m512i channel = _mm512_set1_epi32(0xFF0); // a channel widened to 12 bits
    const __m512 half = _mm512_set1_ps(0.5f);
    // Within each four pixels' 128 bits, the packed bytes (red, green, blue of each) back into
    // the pixels' words, blue lowest, the top byte 0 (bytes 8, 4, 0, none; 9, 5, 1, none...).
    const __m512i order = _mm512_set4_epi32(int(0x8003070Bu), int(0x8002060Au), int(0x80010509u), int(0x80000408u));
    const __m512 none = _mm512_setzero_ps();
    __m512 palette[6] = {none, none, none, none, none, none};
    __m512i tags = _mm512_set1_epi32(-1); // the index in each slot; -1 for none
    __m512i index = tags;
    int shaded = 0; // pixels in the last group
    while (i < count) {
        int n = std::min(16, count - i);
        __mmask16 lanes = __mmask16((1u << n) - 1);
        __m512i h, left, top;
        if (n == 16) {
            h = _mm512_loadu_si512(here + i);
            left = _mm512_loadu_si512(here + i - 1);
            top = _mm512_loadu_si512(up + i);
        } else {
            h = _mm512_maskz_loadu_epi32(lanes, here + i);
            left = _mm512_maskz_loadu_epi32(lanes, here + i - 1);
            top = _mm512_maskz_loadu_epi32(lanes, up + i);
        }
        h = _mm512_and_si512(h, low24);
        const __m512i gx = _mm512_add_epi32(_mm512_sub_epi32(_mm512_and_si512(left, low24), h), reach);
        const __m512i gy = _mm512_add_epi32(_mm512_sub_epi32(h, _mm512_and_si512(top, low24)), reach);
        const unsigned large = _mm512_mask_test_epi32_mask(lanes, _mm512_or_si512(gx, gy), outside);
        if (large != 0) {
            n = __builtin_ctz(large);
            if (n == 0) break;
            lanes = __mmask16((1u << n) - 1);
        }
        index = _mm512_add_epi32(_mm512_slli_epi32(gy, small_gradient_lights::kIndexShift), gx);
        // The slot: the index's four nibbles folded by exclusive or (the permutes read the low four
        // bits), so that gradients a step or two apart take different slots.
        const __m512i slot = _mm512_xor_si512(
            _mm512_ternarylogic_epi32(index, _mm512_srli_epi32(index, 4), _mm512_srli_epi32(index, 8), 0x96),
            _mm512_srli_epi32(index, 12));
        __m512 light[6];
        for (int k = 0; k < 6; ++k) light[k] = _mm512_permutexvar_ps(slot, palette[k]);
        unsigned missing = _mm512_mask_cmpneq_epi32_mask(lanes, _mm512_permutexvar_epi32(slot, tags), index);
        if (__builtin_expect(missing != 0, 0)) {
            alignas(64) int indices[16], slots[16];
            _mm512_store_si512(indices, index);
            _mm512_store_si512(slots, slot);
            do {
                // The first missing lane's light into its slot; the lanes it serves take it (two
                // lights of one group that share a slot take it in turn).
                const int j = __builtin_ctz(missing);
                const CEmap::shade_light& l = table.get(indices[j], depthScale, shading);
                const __mmask16 at = __mmask16(1u << (slots[j] & 15));
                for (int k = 0; k < 3; ++k) {
                    palette[k] = _mm512_mask_mov_ps(palette[k], at, _mm512_set1_ps(l.mul[k]));
                    palette[3 + k] = _mm512_mask_mov_ps(palette[3 + k], at, _mm512_set1_ps(l.add[k]));
                }
                tags = _mm512_mask_mov_epi32(tags, at, _mm512_set1_epi32(indices[j]));
                const __mmask16 served =
                    _mm512_mask_cmpeq_epi32_mask(__mmask16(missing), _mm512_permutexvar_epi32(slot, tags), index);
                for (int k = 0; k < 6; ++k) light[k] = _mm512_mask_permutexvar_ps(light[k], served, slot, palette[k]);
                missing &= ~unsigned(served);
            } while (missing != 0);
        }
        // Lit as ShadeSmallStepsAvx2 lights them.
        const __m512i views = n == 16 ? _mm512_loadu_si512(span + i) : _mm512_maskz_loadu_epi32(lanes, span + i);
        const __m512i widened[3] = {_mm512_and_si512(_mm512_srli_epi32(views, 12), channel),
                                    _mm512_and_si512(_mm512_srli_epi32(views, 4), channel),
                                    _mm512_and_si512(_mm512_slli_epi32(views, 4), channel)};
        __m512i lit[3];
        for (int k = 0; k < 3; ++k) {
            const __m512 value = _mm512_add_ps(_mm512_mul_ps(_mm512_cvtepi32_ps(widened[k]), light[k]), light[3 + k]);
            lit[k] = _mm512_cvttps_epi32(_mm512_add_ps(value, half));
        }
        const __m512i rg = _mm512_srli_epi16(_mm512_packus_epi32(lit[0], lit[1]), 4);
        const __m512i bb = _mm512_srli_epi16(_mm512_packus_epi32(lit[2], lit[2]), 4);
        const __m512i out = _mm512_shuffle_epi8(_mm512_packus_epi16(rg, bb), order);
        if (n == 16)
            _mm512_storeu_si512(span + i, out);
        else
            _mm512_mask_storeu_epi32(span + i, lanes, out);
        shaded = n;
        i += n;
        if (large != 0) break;
    }
    if (shaded != 0) {
        alignas(64) int indices[16];
        _mm512_store_si512(indices, index);
        last[0] = (indices[shaded - 1] & (2 * kReach - 1)) - kReach;
        last[1] = (indices[shaded - 1] >> small_gradient_lights::kIndexShift) - kReach;
    }
    return i;
}
#endif

// Shades `count` pixels of a row from the band's heights at the columns (x + i step) >> 16 of
// the row (16.16 position and step), so each pixel's light is that of the height gradient of
// the position it falls in (GradientAt). A run of one gradient reuses its light. Four pixels
// are shaded together: under one light from that light's registers, else each under its own.
// Where the columns follow one another (a step of one position, as at 100 % and on the level a
// reduced view shows), the gradients of four pixels are found together and compared with the
// last one at once.
void ShadeNearestSteps(const uint32_t* heights, int stride, int x, int row, int step,
                       uint32_t* span, int count, float depthScale, const CEmap& shading) {
    const uint32_t* line = heights + size_t(row) * stride;
    const uint32_t* above = row > 0 ? line - stride : nullptr;
    int lastGx = 0, lastGy = 0;
    small_gradient_lights& small = tSmallGradientLights;
    // The light of the last gradient: in the table of small gradients, else a copy of the memo's.
    CEmap::shade_light other = small.get(0, 0, depthScale, shading);
    const CEmap::shade_light* light = &other;
    // Counts the lights taken that differ from the one before.
    unsigned changes = 0;
    const auto lightOf = [&](int gx, int gy) __attribute__((always_inline)) -> const CEmap::shade_light& {
        if (gx != lastGx || gy != lastGy) {
            if (small_gradient_lights::holds(gx, gy)) {
                light = &small.get(gx, gy, depthScale, shading);
            } else {
                other = MemoLightOfGradient(gx, gy, depthScale, shading);
                light = &other;
            }
            lastGx = gx;
            lastGy = gy;
            ++changes;
        }
        return *light;
    };
    const auto lightAt = [&](int at) __attribute__((always_inline)) {
        const int h = int(line[at] & 0x00FFFFFF);
        return lightOf(at > 0 ? int(line[at - 1] & 0x00FFFFFF) - h : 0,
                       above ? h - int(above[at] & 0x00FFFFFF) : 0);
    };
    int i = 0;
#if defined(__SSE2__)
    // The light's registers, for groups under the one light.
    unsigned loaded = ~0u;
    __m128 mul[3] = {}, add[3] = {};
    const auto shadeUnder = [&](int at) __attribute__((always_inline)) {
        if (loaded != changes) {
            for (int k = 0; k < 3; ++k) {
                mul[k] = _mm_set1_ps(light->mul[k]);
                add[k] = _mm_set1_ps(light->add[k]);
            }
            loaded = changes;
        }
        ShadeFourUnder(span + at, mul, add);
    };
    if (step == 65536 && above != nullptr && (x >> 16) > 0) {
        const __m128i low24 = _mm_set1_epi32(0x00FFFFFF);
        const uint32_t* here = line + (x >> 16);
        const uint32_t* up = above + (x >> 16);
#if ORVELLA_HAVE_AVX2_FORM
        const bool wide = Utility::simd::active_level() == Utility::simd::Level::avx2;
        const bool wider = wide && Utility::simd::avx512_active();
        int wideFrom = 0; // a group of eight the wide form stopped at goes four at a time
#endif
        for (; i + 4 <= count; i += 4) {
#if ORVELLA_HAVE_AVX2_FORM
            if (wide && i >= wideFrom && i + 8 <= count) {
                int lastGradient[2];
                const int done =
                    wider ? ShadeSmallStepsAvx512(here, up, span, i, count, small, depthScale, shading, lastGradient)
                          : ShadeSmallStepsAvx2(here, up, span, i, count, small, depthScale, shading, lastGradient);
                if (done != i) {
                    i = done;
                    lastGx = lastGradient[0];
                    lastGy = lastGradient[1];
                    light = &small.get(lastGx, lastGy, depthScale, shading);
                    ++changes;
                }
                wideFrom = i + 8;
                if (i + 4 > count) break;
            }
#endif
            const __m128i h = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(here + i)), low24);
            const __m128i left =
                _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(here + i - 1)), low24);
            const __m128i top = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(up + i)), low24);
            const __m128i gx = _mm_sub_epi32(left, h), gy = _mm_sub_epi32(h, top);
            const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(gx, _mm_set1_epi32(lastGx)),
                                               _mm_cmpeq_epi32(gy, _mm_set1_epi32(lastGy)));
            if (_mm_movemask_epi8(same) == 0xFFFF) {
                shadeUnder(i);
                continue;
            }
            alignas(16) int gxs[4], gys[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(gxs), gx);
            _mm_store_si128(reinterpret_cast<__m128i*>(gys), gy);
            const unsigned before = changes;
            const CEmap::shade_light l0 = lightOf(gxs[0], gys[0]), l1 = lightOf(gxs[1], gys[1]),
                                     l2 = lightOf(gxs[2], gys[2]), l3 = lightOf(gxs[3], gys[3]);
            if (changes - before > 1)
                ShadeFour(span + i, l0, l1, l2, l3);
            else if (changes == before + 1 && gxs[0] == lastGx && gys[0] == lastGy)
                shadeUnder(i); // the new light from the group's first pixel on
            else
                ShadeFour(span + i, l0, l1, l2, l3);
        }
        x += i * step;
    }
    for (; i + 4 <= count; i += 4, x += 4 * step) {
        const unsigned before = changes;
        const CEmap::shade_light l0 = lightAt(x >> 16), l1 = lightAt((x + step) >> 16),
                                 l2 = lightAt((x + 2 * step) >> 16), l3 = lightAt((x + 3 * step) >> 16);
        if (changes != before)
            ShadeFour(span + i, l0, l1, l2, l3);
        else
            shadeUnder(i);
    }
#endif
    for (; i < count; ++i, x += step) span[i] = ShadeColour(lightAt(x >> 16), span[i]);
}

inline uint32_t Shade(uint32_t view, const int16_t* normal, const CEmap& shading) {
    const uint16_t colour[3] = {uint16_t(Channel(view, 16) * 16), uint16_t(Channel(view, 8) * 16),
                                uint16_t(Channel(view, 0) * 16)};
    const uint32_t key = uint32_t(uint16_t(normal[0])) << 16 | uint16_t(normal[1]);
    const CEmap::shade_light& light = tLightOfNormal.get(
        key, key * 2654435761u, [&] { return impasto_light(shading, normal); });
    return CEmap::shade_colour(light, colour);
}

} // namespace

// ---------------------------------------------------------------- span extents

void DetermineRotatedPixelExtents(uint32_t* first, uint32_t* end, int x, int y, int dx, int dy,
                                  int ymin, int xmin, int ymax, int xmax, uint32_t*& spanFirst,
                                  short& count, int& spanX, int& spanY, short& walkKind) {
    spanFirst = first;
    count = 0;
    spanX = x;
    spanY = y;
    walkKind = (dx != 0 && dy == 0) ? kWalkHorizontal : (dx == 0 && dy != 0) ? kWalkVertical
                                                                             : kWalkGeneral;
    const int64_t n = end - first;
    if (n <= 0) return;
    const int64_t lastX = int64_t(x) + int64_t(dx) * (n - 1);
    const int64_t lastY = int64_t(y) + int64_t(dy) * (n - 1);

    // Pixels before the row enters the window along one axis; -1: never enters.
    auto skipFor = [](int64_t p, int64_t step, int64_t last, int64_t lo, int64_t hi) -> int64_t {
        if (p < lo) {
            if (step <= 0 || last < lo) return -1;
            return CeilDiv(lo - p, step);
        }
        if (p >= hi) {
            if (!(step < 0 && last < hi)) return -1;
            return CeilDiv(p - hi + 1, -step);
        }
        return 0;
    };
    const int64_t skipX = skipFor(x, dx, lastX, xmin, xmax);
    const int64_t skipY = skipFor(y, dy, lastY, ymin, ymax);
    if (skipX < 0 || skipY < 0) return;
    const int64_t skip = std::max(skipX, skipY);
    int64_t cnt = n - skip;
    if (cnt <= 0) return;
    const int64_t sx = int64_t(x) + skip * dx, sy = int64_t(y) + skip * dy;

    // Pixels until the row leaves the window.
    if (dx > 0 && lastX >= xmax)
        cnt = std::min(cnt, CeilDiv(xmax - sx, dx));
    else if (dx < 0 && lastX < xmin)
        cnt = std::min(cnt, CeilDiv(sx - xmin + 1, -int64_t(dx)));
    if (dy > 0 && lastY >= ymax)
        cnt = std::min(cnt, CeilDiv(ymax - sy, dy));
    else if (dy < 0 && lastY < ymin)
        cnt = std::min(cnt, CeilDiv(sy - ymin + 1, -int64_t(dy)));
    if (cnt <= 0) return;
    spanFirst = first + skip;
    count = short(std::min<int64_t>(cnt, 32767));
    spanX = int(sx);
    spanY = int(sy);
}

// ---------------------------------------------------------------- interpolation

uint32_t bilinear(int fx, int fy, uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11) {
    if (p00 == p01 && p00 == p10 && p00 == p11) return p00;
    const int w00 = (255 - fx) * (255 - fy), w01 = fx * (255 - fy), w10 = (255 - fx) * fy,
              w11 = fx * fy;
    uint32_t out = p00 & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int sum = w00 * Channel(p00, shift) + w01 * Channel(p01, shift) +
                        w10 * Channel(p10, shift) + w11 * Channel(p11, shift);
        out |= uint32_t(std::clamp(sum / 65025, 0, 255)) << shift;
    }
    return out;
}

uint32_t bilinear_sse(int fx, int fy, uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11) {
    const float w00 = float((255 - fx) * (255 - fy)), w01 = float(fx * (255 - fy)),
                w10 = float((255 - fx) * fy), w11 = float(fx * fy);
    const float scale = ApproxReciprocal(65025.0f);
    uint32_t out = p00 & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float sum = w00 * float(Channel(p00, shift)) + w01 * float(Channel(p01, shift)) +
                          w10 * float(Channel(p10, shift)) + w11 * float(Channel(p11, shift));
        const float v = std::clamp(sum * scale, 0.0f, 255.0f);
        out |= uint32_t(std::lrintf(v)) << shift;
    }
    return out;
}

uint32_t bilinear_alpha(int fx, int fy, uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11) {
    if (p00 == p01 && p00 == p10 && p00 == p11) return p00;
    const int w[4] = {(255 - fx) * (255 - fy), fx * (255 - fy), (255 - fx) * fy, fx * fy};
    const uint32_t p[4] = {p00, p01, p10, p11};
    int topSum = 0, weight = 0;
    int sums[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const int top = int(p[i] >> 24);
        topSum += w[i] * top;
        if (top == 255) continue;
        weight += w[i];
        for (int k = 0; k < 3; ++k) sums[k] += w[i] * Channel(p[i], 16 - 8 * k);
    }
    uint32_t out = uint32_t(std::clamp(topSum / 65025, 0, 255)) << 24;
    if (weight == 0) return out | (p00 & 0x00FFFFFFu);
    if (weight == 65025) { // every sample counts: the divisor is a constant
        for (int k = 0; k < 3; ++k)
            out |= uint32_t(std::clamp(sums[k] / 65025, 0, 255)) << (16 - 8 * k);
        return out;
    }
    for (int k = 0; k < 3; ++k)
        out |= uint32_t(std::clamp(sums[k] / weight, 0, 255)) << (16 - 8 * k);
    return out;
}

uint32_t bilinear_alpha_sse(int fx, int fy, uint32_t p00, uint32_t p01, uint32_t p10,
                            uint32_t p11) {
    const float w[4] = {float((255 - fx) * (255 - fy)), float(fx * (255 - fy)),
                        float((255 - fx) * fy), float(fx * fy)};
    const uint32_t p[4] = {p00, p01, p10, p11};
    float topSum = 0.0f, weight = 0.0f;
    float sums[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        const int top = int(p[i] >> 24);
        topSum += w[i] * float(top);
        if (top == 255) continue;
        weight += w[i];
        for (int k = 0; k < 3; ++k) sums[k] += w[i] * float(Channel(p[i], 16 - 8 * k));
    }
    const float top = std::clamp(topSum * ApproxReciprocal(65025.0f), 0.0f, 255.0f);
    uint32_t out = uint32_t(std::lrintf(top)) << 24;
    if (std::lrintf(weight) <= 0) return out | (p00 & 0x00FFFFFFu);
    const float scale = ApproxReciprocal(weight);
    for (int k = 0; k < 3; ++k)
        out |= uint32_t(std::lrintf(std::clamp(sums[k] * scale, 0.0f, 255.0f))) << (16 - 8 * k);
    return out;
}

// ---------------------------------------------------------------- area averaging

uint32_t* adjust_tb(const display_frame& frame, uint32_t* tile, uint8_t*& mask, int zoom, int stride,
                    bool opaque, int slot, RIP::ITileControl* control) {
    const int r = InverseZoom(zoom);
    if (tile == nullptr || r < 2 * 65536) return tile;
    if (control && (control->Flags() & RIP::CTL_CONST)) return tile;
    const int f = kAveragingFactors[std::min(r >> 16, 16)];
    const int side = stride / f;

    display_scratch::buffer_guard* guards = display_scratch::buffer_guards();
    const int thread = omp_get_thread_num();
    display_scratch::buffer_guard* guard =
        guards && thread < display_scratch::buffer_guard_count() ? &guards[thread] : nullptr;

    if (mask && guard && guard->buffers[4]) {
        auto* out = reinterpret_cast<uint8_t*>(guard->buffers[4]);
        const uint8_t* in = mask;
        const int outRow = 4 * side;
        const bool fork = side * side * f * f >= kForkPixels;
        parallel_rows::for_each(0, side, fork, [&](int row) {
            for (int column = 0; column < side; ++column) {
                unsigned sum = 0;
                for (int i = 0; i < f; ++i)
                    for (int j = 0; j < f; ++j)
                        sum += in[size_t(row * f + i) * 960 + size_t(column * f + j)];
                out[size_t(row) * outRow + column] = uint8_t(sum / unsigned(f * f));
            }
        });
        mask = out;
    }

    if (control && f >= frame.cached_reduction) {
        // A tile's cache is made once, by the first thread to want it: bands of one view that
        // share the tile wait for it, and read it once it is valid.
        const int level = kCacheLevelOfFactor[f];
        if (level < 0) return tile;
        const auto type = RIP::ITileControl::cache_type(level);
        if (control->CacheReady(type))
            return static_cast<uint32_t*>(const_cast<void*>(control->Cache(type)));
        std::lock_guard<std::mutex> hold(ReducedCopyLock());
        // Each cached level is made from the next finer one, itself made first where it is
        // cached too, so that a level's pixels do not depend on which zooms were shown before.
        const std::function<uint32_t*(int)> made = [&](int at) -> uint32_t* {
            const auto kind = RIP::ITileControl::cache_type(at);
            void* buffer = nullptr;
            if (!control->GetCacheTile(kind, buffer)) return static_cast<uint32_t*>(buffer);
            if (buffer == nullptr) return nullptr;
            const int k = 2 << at, outSide = stride / k;
            const uint32_t* finer = at > 0 && (k / 2) >= frame.cached_reduction ? made(at - 1) : nullptr;
            if (finer)
                Reduce(finer, outSide * 2, static_cast<uint32_t*>(buffer), outSide, 2, opaque);
            else
                Reduce(tile, stride, static_cast<uint32_t*>(buffer), outSide, k, opaque);
            control->ValidateCache(kind);
            return static_cast<uint32_t*>(buffer);
        };
        uint32_t* out = made(level);
        return out ? out : tile;
    }
    if (guard == nullptr || guard->buffers[slot] == nullptr) return tile;
    auto* out = reinterpret_cast<uint32_t*>(guard->buffers[slot]);
    // A factor the caches keep is reduced as a cache is made (from the finer levels), so that
    // a tile shown without its cache (under a stroke) looks as it will with it.
    int base = f;
    while (base > 2 && base / 2 >= frame.cached_reduction) base /= 2;
    if (base == f) {
        Reduce(tile, stride, out, side, f, opaque);
        return out;
    }
    thread_local std::vector<uint32_t> finer[2];
    int k = base, from = 0;
    finer[0].resize(size_t(stride / k) * size_t(stride / k));
    Reduce(tile, stride, finer[0].data(), stride / k, k, opaque);
    for (; k * 2 < f; k *= 2, from ^= 1) {
        finer[from ^ 1].resize(size_t(stride / (k * 2)) * size_t(stride / (k * 2)));
        Reduce(finer[from].data(), stride / k, finer[from ^ 1].data(), stride / (k * 2), 2, opaque);
    }
    Reduce(finer[from].data(), stride / k, out, side, 2, opaque);
    return out;
}

int adjust_tb_params(int& zoom, int& stride) {
    const int r = InverseZoom(zoom);
    zoom = r;
    if (r < 2 * 65536) return 0;
    const int f = kAveragingFactors[std::min(r >> 16, 16)];
    stride /= f;
    int shift = 0;
    while ((1 << shift) < f) ++shift;
    return shift;
}

// ---------------------------------------------------------------- rasterisers

thread_local layer_run_tape* tLayerRuns = nullptr;

std::vector<uint32_t> layer_run_tapes::take_spare() {
    std::vector<uint32_t> words;
    if (spare.empty()) return words;
    auto largest = std::max_element(spare.begin(), spare.end(), [](const auto& a, const auto& b) {
        return a.capacity() < b.capacity();
    });
    words.swap(*largest);
    spare.erase(largest);
    words.clear();
    return words;
}

void layer_run_tapes::give_spare(std::vector<uint32_t>&& words) {
    if (words.capacity() == 0) return;
    words.clear();
    if (spare.size() < kSpares) {
        spare.push_back(std::move(words));
        return;
    }
    auto smallest = std::min_element(spare.begin(), spare.end(), [](const auto& a, const auto& b) {
        return a.capacity() < b.capacity();
    });
    if (smallest->capacity() < words.capacity()) smallest->swap(words);
    std::vector<uint32_t>().swap(words);
}

void layer_run_tapes::clear_keeping_words() {
    for (layer_run_tape& t : tapes) give_spare(std::move(t.words));
    tapes.clear();
    bands = -1;
    limit = size_t(-1);
}

void layer_run_tapes::keep_words_of(layer_run_tapes& other) {
    if (&other == this) return;
    for (layer_run_tape& t : other.tapes) give_spare(std::move(t.words));
    for (std::vector<uint32_t>& w : other.spare) give_spare(std::move(w));
    other = layer_run_tapes{};
}

size_t layer_run_tapes::bytes() const {
    size_t words = 0;
    for (const layer_run_tape& t : tapes) words += t.words.capacity();
    for (const std::vector<uint32_t>& w : spare) words += w.capacity();
    return words * sizeof(uint32_t);
}

display_frame take_display_frame() {
    display_frame frame;
    std::memcpy(frame.transfer.data(), gTransfer.tables, frame.transfer.size());
    frame.cached_reduction = sZoomFactorCached;
    frame.use_sse = g_useSSE;
    frame.area_averaging =
        sAreaAveraging.getValue() && !Registered<ICanvasDisplay>::get().autopainting_running();
    return frame;
}

const uint8_t* display_transfer_table(int which) {
    return gTransfer.tables + 256 * std::clamp(which, 0, 3);
}

bool refresh_transfer_tables() {
    tile_store::read_transfer_tables(gTransfer.tables);
    for (int i = 0; i < 1024; ++i)
        if (gTransfer.tables[i] != uint8_t(i & 0xFF)) return false;
    return true;
}

namespace {

using bilinear_proc = uint32_t (*)(int, int, uint32_t, uint32_t, uint32_t, uint32_t);

// The pixel at picture position (px, py) (qx, qy on the source): interpolated between its four
// neighbours where the view samples smoothly and the position falls between pixels, else the
// nearest.
struct tile_sampler {
    const block_source& source;
    const uint32_t* tile;
    int stride;
    int shift;
    bool bilinear;

    template <class Interpolator>
    __attribute__((always_inline)) uint32_t operator()(int px, int py,
                                                       Interpolator interpolator) const {
        const int qx = px >> shift, qy = py >> shift;
        const int col = qx >> 16, row = qy >> 16;
        if (bilinear && ((qx | qy) & 0xFF00) != 0) {
            uint32_t p00, p01, p10, p11;
            source.fetch(col, row, p00, p01, p10, p11);
            return interpolator((qx >> 8) & 255, (qy >> 8) & 255, p00, p01, p10, p11);
        }
        return tile[size_t(row) * stride + col];
    }
};

// Without rotation every row starts at the same x and steps along x alone: its span is the
// first such row's, measured once.
struct unrotated_row_span {
    bool known = false;
    ptrdiff_t skip = 0;
    short count = 0;
    int x = 0;

    void measure(uint32_t* first, uint32_t* end, int x0, int y, int a, int b, int ymin, int xmin,
                 int ymax, int xmax) {
        uint32_t* span;
        int px, py;
        short walk;
        DetermineRotatedPixelExtents(first, end, x0, y, a, b, ymin, xmin, ymax, xmax, span, count,
                                     px, py, walk);
        skip = span - first;
        x = px;
        known = true;
    }
};

// A span's ends that would sample beyond the source's `limit` are left out.
[[gnu::always_inline]] inline void KeepSpanInSource(int stride, int shift, uint32_t limit,
                                                            int a, int b, uint32_t*& span,
                                                            short& count, int& px, int& py) {
    auto index = [stride, shift](int qx, int qy) {
        return uint32_t((qy >> shift) >> 16) * uint32_t(stride) + uint32_t((qx >> shift) >> 16);
    };
    if (index(px, py) >= limit) {
        ++span;
        px += a;
        py += b;
        --count;
    }
    if (count > 0 && index(px + a * (count - 1), py + b * (count - 1)) >= limit) --count;
}

// The memos of normals and lights start again: the shading and the depth scale hold for one
// rasterisation.
void StartImpastoLights() {
    tNormalOfGradient.next_generation();
    tLightOfNormal.next_generation();
    tLightOfGradient.next_generation();
    tSmallGradientLights.next_generation();
}

// The part of a window row from `first` to `end` that samples the source: its first pixel
// `span`, its `count` and the picture position (px, py) of its first pixel; false when there is
// none. A walk without rotation passes the span its rows share.
[[gnu::always_inline]] inline bool SampledSpanOfRow(uint32_t* first, uint32_t* end, int x, int y,
                                                    int a, int b, int xmin, int ymin, int xmax,
                                                    int ymax, unrotated_row_span* rowSpan,
                                                    int stride, int shift, uint32_t limit,
                                                    uint32_t*& span, short& count, int& px,
                                                    int& py) {
    if (rowSpan) {
        if (y < ymin || y >= ymax) return false;
        if (!rowSpan->known) rowSpan->measure(first, end, x, y, a, b, ymin, xmin, ymax, xmax);
        span = first + rowSpan->skip;
        count = rowSpan->count;
        px = rowSpan->x;
        py = y;
    } else {
        short walk;
        DetermineRotatedPixelExtents(first, end, x, y, a, b, ymin, xmin, ymax, xmax, span, count,
                                     px, py, walk);
    }
    if (count <= 0) return false;
    KeepSpanInSource(stride, shift, limit, a, b, span, count, px, py);
    return count > 0;
}

// One span of the picture, sampled (through the preview's transfer tables in its transfer
// mode) or copied straight from a tile row.
[[gnu::always_inline]] inline void RasterizePictureSpan(short mode, const tile_sampler& sample,
                                                        bilinear_proc interpolate,
                                                        const uint8_t* transferTables,
                                                        const uint32_t* straight, uint32_t* span,
                                                        short count, int px, int py, int a, int b) {
    if (straight && mode == kRasterPicture) {
        std::memcpy(span, straight, size_t(count) * sizeof(uint32_t));
        return;
    }
    for (int i = 0; i < count; ++i, px += a, py += b) {
        const uint32_t p = sample(px, py, interpolate);
        span[i] = mode == kRasterPictureTransfer ? Transfer(p, transferTables) : p;
    }
}

// One span of depths: the picture's added, or a layer's (with its colours when it has a colour
// tile) combined into the span.
[[gnu::always_inline]] inline void RasterizeDepthSpan(short mode, const uint32_t* tile,
                                                      const uint32_t* colourTile, int stride,
                                                      uint32_t* straight, uint32_t* runBuffer,
                                                      uint32_t* span, short count, int px, int py,
                                                      int a, int b) {
    if (mode == kRasterDepthPicture) {
        // A straight run is added from the tile itself.
        if (!straight)
            for (int i = 0; i < count; ++i, px += a, py += b)
                runBuffer[i] = tile[size_t(py >> 16) * stride + (px >> 16)];
        Umbral::depth_composite_add(span, straight ? straight : runBuffer, nullptr, 0, count);
        return;
    }
    uint32_t* colours = colourTile ? runBuffer + count : nullptr;
    for (int i = 0; i < count; ++i, px += a, py += b) {
        const size_t at = size_t(py >> 16) * stride + (px >> 16);
        runBuffer[i] = tile[at];
        if (colours) colours[i] = colourTile[at];
    }
    Umbral::call_depth_combine_proc(span, runBuffer, colours, kLayerHeightCeiling, count);
}

// One span of a layer: its run sampled from the tile (or taken straight from it, or replayed
// from the tape), recorded on the tape when one records, and composited into the span.
[[gnu::always_inline]] inline void RasterizeLayerSpan(
    short mode, const tile_sampler& sample, bilinear_proc interpolateAlpha,
    const uint8_t* transferTables, const uint8_t* mask, int stride, int shift, bool tapeOnly,
    uint32_t* straight, uint32_t* runBuffer, RIP::RIPCombineProc layerProc, uint32_t* span,
    short count, int px, int py, int a, int b, int windowX, int wy) {
    // The composite reads the run and never writes it: a straight run is read from the
    // tile itself, a replayed one from the tape.
    uint32_t* run = runBuffer;
    layer_run_tape* const tape = mode == kRasterLayer ? tLayerRuns : nullptr;
    const bool replayed = tape && tape->replay && !tape->rows && !tape->failed &&
                          tape->at + 3 + size_t(count) <= tape->words.size() &&
                          tape->words[tape->at] == uint32_t(count) &&
                          tape->words[tape->at + 1] == uint32_t(windowX) &&
                          tape->words[tape->at + 2] == uint32_t(wy);
    if (replayed) {
        run = tape->words.data() + tape->at + 3;
        tape->at += size_t(count) + 3;
    } else if (tapeOnly) {
        tape->failed = true;
        return;
    } else if (straight && mode == kRasterLayer && mask == nullptr) {
        run = straight;
    } else {
        for (int i = 0; i < count; ++i, px += a, py += b) {
            const int col = (px >> shift) >> 16, row = (py >> shift) >> 16;
            uint32_t p = sample(px, py, interpolateAlpha);
            if (mode == kRasterLayerTransfer) {
                p = Transfer(p, transferTables);
            } else if (mask) {
                const uint32_t t = p >> 24;
                if (t != 255) {
                    const uint32_t m = mask[size_t(row) * 4 * stride + col];
                    const uint32_t coverage = (m * (255 - t)) >> 8;
                    p = (p & 0x00FFFFFFu) | (255 - coverage) << 24;
                }
            }
            runBuffer[i] = p;
        }
    }
    if (tape && !replayed) {
        if (tape->replay || tape->words.size() + size_t(count) + 3 > tape->limit) {
            tape->failed = true;
        } else {
            tape->words.push_back(uint32_t(count));
            tape->words.push_back(uint32_t(windowX));
            tape->words.push_back(uint32_t(wy));
            tape->words.insert(tape->words.end(), run, run + count);
        }
    }
    RIP::IRIP::SetCombineCoordinates(windowX, wy);
    if (layerProc) layerProc(span, run, count);
}

// The impasto shading of a span sampled nearest: each pixel takes the light of the gradient at
// its position, and a repeat of the previous gradient and colour repeats its result.
template <class Lit>
[[gnu::always_inline]] inline void ShadeSpanNearest(const uint32_t* tile, int stride, int px,
                                                            int py, int a, int b, uint32_t* span,
                                                            short count, uint32_t* normalsOut,
                                                            float depthScale, const Lit& lit) {
    int lastGx = 0, lastGy = 0;
    uint32_t lastView = 0, lastResult = 0;
    for (int i = 0; i < count; ++i, px += a, py += b) {
        int gx, gy;
        GradientAt(tile, stride, px >> 16, py >> 16, gx, gy);
        const uint32_t view = span[i];
        if (i > 0 && gx == lastGx && gy == lastGy && view == lastView) {
            span[i] = lastResult;
            if (normalsOut) normalsOut[i] = normalsOut[i - 1];
            continue;
        }
        int16_t normal[2];
        MemoNormalOf(gx, gy, depthScale, normal);
        lastGx = gx;
        lastGy = gy;
        lastView = view;
        lastResult = span[i] = lit(i, normal);
    }
}

// The impasto shading of a span sampled between positions: each pixel's normal weighs those
// of its four corners, kept in the band's cache of normals, and a repeat of the previous normal
// and colour repeats its result.
template <class Lit>
[[gnu::always_inline]] inline void ShadeSpanBilinear(const uint32_t* tile, int stride, int rows,
                                                             int px, int py, int a, int b,
                                                             uint32_t* span, short count,
                                                             uint32_t* normalsOut, float depthScale,
                                                             const Lit& lit) {
    int16_t corner[4][2] = {};
    int16_t lastNormal[2] = {0, 0};
    uint32_t lastView = 0, lastResult = 0;
    for (int i = 0; i < count; ++i, px += a, py += b) {
        const int col = px >> 16, row = py >> 16;
        const int fx = (px >> 8) & 255, fy = (py >> 8) & 255;
        const int cols[4] = {col, col + 1, col, col + 1};
        const int rws[4] = {row, row, row + 1, row + 1};
        // Whole positions weigh the first corner alone.
        const int corners = (fx | fy) == 0 ? 1 : 4;
        for (int k = 0; k < corners; ++k) {
            // Positions beyond the band keep the previous pixel's normal.
            if (cols[k] >= stride || rws[k] >= rows) continue;
            const size_t at = size_t(rws[k]) * stride + cols[k];
            if (!tNormals.cached(at)) {
                int gx, gy;
                GradientAt(tile, stride, cols[k], rws[k], gx, gy);
                MemoNormalOf(gx, gy, depthScale, &tNormals.normals[2 * at]);
                tNormals.mark(at);
            }
            // Both halves as one word: two narrow stores read back as one
            // word would stall the load behind them.
            std::memcpy(corner[k], &tNormals.normals[2 * at], sizeof corner[k]);
        }
        const int w[4] = {(255 - fx) * (255 - fy), fx * (255 - fy), (255 - fx) * fy,
                          fx * fy};
        int16_t normal[2] = {corner[0][0], corner[0][1]};
        if (corners == 4)
            for (int k = 0; k < 2; ++k)
                normal[k] = int16_t((w[0] * corner[0][k] + w[1] * corner[1][k] +
                                     w[2] * corner[2][k] + w[3] * corner[3][k]) /
                                    65025);
        // Repeats of the previous normal and colour repeat its result.
        const uint32_t view = span[i];
        if (i > 0 && normal[0] == lastNormal[0] && normal[1] == lastNormal[1] &&
            view == lastView) {
            span[i] = lastResult;
            if (normalsOut) normalsOut[i] = normalsOut[i - 1];
            continue;
        }
        lastNormal[0] = normal[0];
        lastNormal[1] = normal[1];
        lastView = view;
        lastResult = span[i] = lit(i, normal);
    }
}

// One span of the impasto pass: the light of each pixel's normal from the band's depths, or
// with a run buffer (as large as the buffer) each pixel's normal there instead of its light
// into the buffer (see ShadeFromNormals). The band's cache of normals is started by the first
// span that samples between positions (`normalsStarted`).
[[gnu::always_inline]] inline void RasterizeImpastoSpan(const uint32_t* tile, int stride, int rows,
                                                        bool highQuality, const uint32_t* buffer,
                                                        uint32_t* runBuffer, uint32_t* span,
                                                        short count, int px, int py, int a, int b,
                                                        float depthScale, const CEmap& shading,
                                                        bool& normalsStarted) {
    uint32_t* const normalsOut = runBuffer ? runBuffer + (span - buffer) : nullptr;
    const auto lit = [&](int i, const int16_t* normal) __attribute__((always_inline)) {
        if (normalsOut) {
            normalsOut[i] = uint32_t(uint16_t(normal[0])) << 16 | uint16_t(normal[1]);
            return span[i];
        }
        return Shade(span[i], normal, shading);
    };
    // A walk along a band row a whole number of positions a step (views at 100 %, 50 %,
    // 25 %...) meets no position between pixels, and one sampled nearest takes the
    // position it falls in: every pixel takes the light of that position's gradient, as
    // both sampling forms below give it.
    const int lastColumn = int((int64_t(px) + int64_t(a) * (count - 1)) >> 16);
    if (!normalsOut && b == 0 && a > 0 && (py >> 16) < rows && lastColumn < stride &&
        (!highQuality || ((a & 0xFFFF) == 0 && ((px | py) & 0xFF00) == 0))) {
        ShadeNearestSteps(tile, stride, px, py >> 16, a, span, count, depthScale, shading);
        return;
    }
    if (!highQuality) {
        ShadeSpanNearest(tile, stride, px, py, a, b, span, count, normalsOut, depthScale, lit);
    } else {
        if (!normalsStarted) {
            tNormals.start(size_t(rows + 2) * size_t(stride + 2));
            normalsStarted = true;
        }
        ShadeSpanBilinear(tile, stride, rows, px, py, a, b, span, count, normalsOut,
                          depthScale, lit);
    }
}

} // namespace

void RasterizeTile(const display_frame& frame, short mode,
                   const Utility::COffsetAffine2D& windowToPicture, const Rect& dst,
                   const int* origin, uint32_t* tile, uint32_t* right, uint32_t* below,
                   uint32_t* belowRight, Rect tileRect, int stride, Rect visible, uint32_t* buffer,
                   const Rect& bufferRect, uint32_t* runBuffer, const void* extra, uint8_t* mask,
                   uint8_t* maskRight, uint8_t* maskBelow, uint8_t* maskBelowRight, int zoom,
                   bool highQuality, RIP::ITileControl* control, RIP::ITileControl* controlRight,
                   RIP::ITileControl* controlBelow, RIP::ITileControl* controlBelowRight) {
    if (mode >= kRasterMaskAlone && mode <= kRasterMaskOverlayInverted) return;
    if (dst.right <= dst.left || dst.bottom <= dst.top || buffer == nullptr || stride <= 0) return;
    // A layer's spans replayed from a tape need no tile (a run the tape does not hold then fails
    // the tape and is left out).
    const bool tapeOnly = mode == kRasterLayer && tile == nullptr && tLayerRuns != nullptr && tLayerRuns->replay;
    if (mode != kRasterChecker && tile == nullptr && !tapeOnly) return;
    const bool layerSpan = mode == kRasterLayer || mode == kRasterLayerTransfer;
    if ((layerSpan || mode == kRasterDepthPicture || mode == kRasterDepthLayer) && !runBuffer)
        return;

    int a, b, c, d, tx, ty, sx, sy;
    windowToPicture.Fetch(&a, &b, &c, &d, &tx, &ty, &sx, &sy);
    int x = origin[0] - tileRect.left * 65536;
    int y = origin[1] - tileRect.top * 65536;
    int xmin = visible.left <= 2 ? 0 : (visible.left - 2) * 65536;
    int ymin = visible.top <= 2 ? 0 : (visible.top - 2) * 65536;
    int xmax = visible.right * 65536;
    int ymax = visible.bottom * 65536;
    int rows = tileRect.bottom - tileRect.top;
    const bool band = mode == kRasterImpasto;
    if (!band) rows = stride;

    // On a reduced tile the walk still steps through picture positions, each sampled at its
    // position shifted down by the reduction: a window pixel reads the same place of the reduced
    // tile whatever window rectangle is drawn around it (reduced steps, rounded, would drift
    // with the distance from where the walk began). Only the picture and layer modes reduce.
    int shift = 0;
    const bool averaging = mode <= kRasterLayerTransfer && mode != kRasterChecker && frame.area_averaging;
    if (averaging && InverseZoom(zoom) >= 2 * 65536) {
        const bool opaque = mode == kRasterPicture || mode == kRasterPictureTransfer;
        tile = adjust_tb(frame, tile, mask, zoom, stride, opaque, 0, control);
        if (highQuality) {
            right = adjust_tb(frame, right, maskRight, zoom, stride, opaque, 1, controlRight);
            below = adjust_tb(frame, below, maskBelow, zoom, stride, opaque, 2, controlBelow);
            belowRight = adjust_tb(frame, belowRight, maskBelowRight, zoom, stride, opaque, 3,
                                   controlBelowRight);
        }
        shift = adjust_tb_params(zoom, stride);
        rows = stride;
    }
    // The source's extent: no sample index may reach beyond it.
    const uint32_t limit = uint32_t(rows) * uint32_t(stride);

    // Impasto set-up.
    const CEmap& shading = band && extra ? *static_cast<const CEmap*>(extra) : default_emap();
    float depthScale = 0.0f;
    if (band) {
        depthScale = shading.depth_scale();
        StartImpastoLights();
    }
    // The cache of the band's normals, started by the first row that samples between positions.
    bool normalsStarted = false;

    const int bufferWidth = bufferRect.right - bufferRect.left;
    const block_source source{tile, right, below, belowRight, stride, rows};
    const bool bilinearSampling =
        highQuality && (mode == kRasterPicture || mode == kRasterLayer);
    const auto interpolate = frame.use_sse ? bilinear_sse : bilinear;
    const auto interpolateAlpha = frame.use_sse ? bilinear_alpha_sse : bilinear_alpha;
    const uint8_t* transferTables = frame.transfer.data();
    const uint32_t* colourTile = mode == kRasterDepthLayer ? static_cast<const uint32_t*>(extra)
                                                           : nullptr;
    const tile_sampler sample{source, tile, stride, shift, bilinearSampling};

    // Without rotation (b = c = 0) every row starts at the same x and steps along x alone: its
    // span is the first such row's when its y lies in the sample window, and none otherwise.
    const bool unrotated = b == 0 && c == 0;
    // The layer's composite procedure, set up before the tile is drawn.
    const RIP::RIPCombineProc layerProc = layerSpan ? RIP::IRIP::GetFloatCombineProc() : nullptr;
    unrotated_row_span rowSpan;
    for (int wy = dst.top; wy < dst.bottom; ++wy, x += c, y += d) {
        // Rows outside the buffer are stepped over, not written.
        if (wy < bufferRect.top) continue;
        if (wy >= bufferRect.bottom) break;
        uint32_t* rowStart = buffer + size_t(wy - bufferRect.top) * bufferWidth;
        uint32_t* first = rowStart + (dst.left - bufferRect.left);
        uint32_t* end = rowStart + (dst.right - bufferRect.left);
        uint32_t* span;
        short count;
        int px, py;
        if (!SampledSpanOfRow(first, end, x, y, a, b, xmin, ymin, xmax, ymax, unrotated ? &rowSpan : nullptr,
                              stride, shift, limit, span, count, px, py))
            continue;
        const int windowX = bufferRect.left + int(span - rowStart);
        // A walk along a tile row one whole pixel a step (a view at 100 %, or at 50 % on the
        // reduced tile) samples no neighbours: the row's pixels are taken as they are.
        const int sourceX = px >> shift, sourceY = py >> shift;
        uint32_t* const straight =
            tile != nullptr && a == (65536 << shift) && b == 0 &&
                    (!bilinearSampling || ((sourceX | sourceY) & 0xFF00) == 0)
                ? tile + size_t(sourceY >> 16) * stride + (sourceX >> 16)
                : nullptr;

        switch (mode) {
        case kRasterPicture:
        case kRasterPictureTransfer:
            RasterizePictureSpan(mode, sample, interpolate, transferTables, straight, span, count, px,
                                 py, a, b);
            break;
        case kRasterChecker:
            for (int i = 0; i < count; ++i) {
                const int X = windowX + i;
                span[i] = (((wy >> 3) + (X >> 3)) & 1) ? 0x00FFFFFFu : 0x00CCCCCCu;
            }
            break;
        case kRasterLayer:
        case kRasterLayerTransfer:
            RasterizeLayerSpan(mode, sample, interpolateAlpha, transferTables, mask, stride, shift,
                               tapeOnly, straight, runBuffer, layerProc, span, count, px, py, a, b,
                               windowX, wy);
            break;
        case kRasterDepthPicture:
        case kRasterDepthLayer:
            RasterizeDepthSpan(mode, tile, colourTile, stride, straight, runBuffer, span, count, px, py,
                               a, b);
            break;
        case kRasterImpasto:
            RasterizeImpastoSpan(tile, stride, rows, highQuality, buffer, runBuffer, span, count, px,
                                 py, a, b, depthScale, shading, normalsStarted);
            break;
        default:
            break;
        }
    }
}

void ShadeFromNormals(const CEmap* lighting, uint32_t* pixels, const uint32_t* normals, size_t count) {
    const CEmap& shading = lighting ? *lighting : default_emap();
    tLightOfNormal.next_generation();
    // The light of the last normal, taken again only where the normal changes.
    uint32_t lastNormal = kNoNormal;
    CEmap::shade_light light;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t key = normals[i];
        if (key == kNoNormal) continue;
        if (key != lastNormal) {
            const int16_t normal[2] = {int16_t(key >> 16), int16_t(key & 0xFFFF)};
            light = tLightOfNormal.get(key, key * 2654435761u, [&] { return impasto_light(shading, normal); });
            lastNormal = key;
        }
        pixels[i] = ShadeColour(light, pixels[i]);
    }
}

// ---------------------------------------------------------------- indexed normals

namespace {

// The floats of one light in indexed_normals' table: mul of blue, green, red and 0, then add.
constexpr size_t kLightFloats = 8;

// The kept pixels [0, count) shaded by their indices, pixel by pixel.
void ShadeIndexedOne(uint32_t* pixels, const uint32_t* index, const float* lights, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (index[i] == 0) continue;
        const float* row = lights + kLightFloats * index[i];
#if defined(__SSE2__)
        pixels[i] = ShadeColourBy(_mm_loadu_ps(row), _mm_loadu_ps(row + 4), pixels[i]);
#else
        const CEmap::shade_light light{{row[2], row[1], row[0]}, {row[6], row[5], row[4]}};
        pixels[i] = ShadeColour(light, pixels[i]);
#endif
    }
}

#if ORVELLA_HAVE_AVX2_FORM && defined(__SSE2__)
// Two pixels' channels (blue, green, red, alpha each, 0..255 in 32-bit lanes) lit under their
// lights' rows: colour x 16 x mul + add + 0.5 truncated and limited to 0..4095 as ShadeColourBy,
// brought to 8 bits (the alpha lane's mul and add are 0: it becomes 0).
ORVELLA_TARGET_AVX2 inline __m256i LitPair(__m256i channels, __m256 mul, __m256 add) {
    const __m256 colour = _mm256_cvtepi32_ps(_mm256_slli_epi32(channels, 4));
    const __m256 value = _mm256_add_ps(_mm256_mul_ps(colour, mul), add);
    const __m256i lit = _mm256_cvttps_epi32(_mm256_add_ps(value, _mm256_set1_ps(0.5f)));
    const __m256i limited = _mm256_min_epi32(_mm256_max_epi32(lit, _mm256_setzero_si256()), _mm256_set1_epi32(4095));
    return _mm256_srli_epi32(limited, 4);
}

// ShadeIndexedOne four pixels at a time, each pixel's blue, green and red in one half of a
// register beside the other pixel of its pair, under the light rows its index names.
ORVELLA_TARGET_AVX2 size_t ShadeIndexedAvx2(uint32_t* pixels, const uint32_t* index, const float* lights,
                                            size_t count) {
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i indices = _mm_loadu_si128(reinterpret_cast<const __m128i*>(index + i));
        if (_mm_testz_si128(indices, indices)) continue;
        const __m128i views = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        __m128i pairs[2];
        for (int k = 0; k < 2; ++k) {
            const __m256 r0 = _mm256_loadu_ps(lights + kLightFloats * index[i + 2 * k]);
            const __m256 r1 = _mm256_loadu_ps(lights + kLightFloats * index[i + 2 * k + 1]);
            const __m256i channels = _mm256_cvtepu8_epi32(k == 0 ? views : _mm_srli_si128(views, 8));
            const __m256i lit = LitPair(channels, _mm256_permute2f128_ps(r0, r1, 0x20),
                                        _mm256_permute2f128_ps(r0, r1, 0x31));
            // Each half's four lanes into the bytes of one word, the two words side by side.
            const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(lit, lit), _mm256_setzero_si256());
            pairs[k] = _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
        }
        const __m128i lit = _mm_unpacklo_epi64(pairs[0], pairs[1]);
        const __m128i none = _mm_cmpeq_epi32(indices, _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_blendv_epi8(lit, views, none));
    }
    return i;
}

// Four pixels lit under the light rows their indices name, each pixel's channels in one
// 128-bit lane; the shaded words (alpha 0) as ShadeColourBy gives them.
ORVELLA_TARGET_AVX512 inline __m128i LitFour512(const uint32_t* pixels, const uint32_t* index, const float* lights) {
    const __m512i channels = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)));
    const __m512 rows01 = _mm512_insertf32x8(_mm512_castps256_ps512(_mm256_loadu_ps(lights + kLightFloats * index[0])),
                                             _mm256_loadu_ps(lights + kLightFloats * index[1]), 1);
    const __m512 rows23 = _mm512_insertf32x8(_mm512_castps256_ps512(_mm256_loadu_ps(lights + kLightFloats * index[2])),
                                             _mm256_loadu_ps(lights + kLightFloats * index[3]), 1);
    const __m512 mul = _mm512_shuffle_f32x4(rows01, rows23, _MM_SHUFFLE(2, 0, 2, 0));
    const __m512 add = _mm512_shuffle_f32x4(rows01, rows23, _MM_SHUFFLE(3, 1, 3, 1));
    const __m512 colour = _mm512_cvtepi32_ps(_mm512_slli_epi32(channels, 4));
    const __m512 value = _mm512_add_ps(_mm512_mul_ps(colour, mul), add);
    const __m512i lit = _mm512_cvttps_epi32(_mm512_add_ps(value, _mm512_set1_ps(0.5f)));
    const __m512i limited = _mm512_min_epi32(_mm512_max_epi32(lit, _mm512_setzero_si512()), _mm512_set1_epi32(4095));
    return _mm512_cvtepi32_epi8(_mm512_srli_epi32(limited, 4));
}

// ShadeIndexedOne eight pixels at a time (LitFour512 twice), pixels without a normal left as
// they were by the store's mask.
ORVELLA_TARGET_AVX512 size_t ShadeIndexedAvx512(uint32_t* pixels, const uint32_t* index, const float* lights,
                                                size_t count) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i indices = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + i));
        const __mmask8 shaded = _mm256_test_epi32_mask(indices, indices);
        if (shaded == 0) continue;
        _mm_mask_storeu_epi32(pixels + i, __mmask8(shaded & 0xF), LitFour512(pixels + i, index + i, lights));
        _mm_mask_storeu_epi32(pixels + i + 4, __mmask8(shaded >> 4), LitFour512(pixels + i + 4, index + i + 4, lights));
    }
    return i;
}
#endif

} // namespace

bool indexed_normals::assign(const uint32_t* normals, size_t count) {
    clear();
    // The lights' table stays well below the indices' size.
    const size_t most = std::max<size_t>(size_t(1) << 16, count / 16);
    try {
        index_.resize(count);
        normals_.reserve(1024);
        // Open addressing on the normal: each slot holds a normal (kNoNormal: empty) and its index.
        using slot = std::pair<uint32_t, uint32_t>;
        std::vector<slot> slots(size_t(1) << 12, {kNoNormal, 0});
        const auto slotOf = [](const std::vector<slot>& table, uint32_t key) {
            const size_t mask = table.size() - 1;
            size_t at = size_t((key * 0x9E3779B1u) >> 7) & mask;
            while (table[at].first != kNoNormal && table[at].first != key) at = (at + 1) & mask;
            return at;
        };
        uint32_t last = kNoNormal, lastIndex = 0;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t key = normals[i];
            if (key != last) {
                last = key;
                if (key == kNoNormal) {
                    lastIndex = 0;
                } else {
                    size_t at = slotOf(slots, key);
                    if (slots[at].first == kNoNormal) {
                        if (normals_.size() >= most) {
                            clear();
                            return false;
                        }
                        normals_.push_back(key);
                        if (2 * normals_.size() > slots.size()) {
                            std::vector<slot> wider(2 * slots.size(), {kNoNormal, 0});
                            for (const slot& s : slots)
                                if (s.first != kNoNormal) wider[slotOf(wider, s.first)] = s;
                            slots.swap(wider);
                            at = slotOf(slots, key);
                        }
                        slots[at] = {key, uint32_t(normals_.size())};
                    }
                    lastIndex = slots[at].second;
                }
            }
            index_[i] = lastIndex;
        }
        normals_.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        clear();
        return false;
    }
    return true;
}

void indexed_normals::clear() {
    index_ = {};
    normals_ = {};
    lights_ = {};
    madeFrom_ = {};
}

size_t indexed_normals::bytes() const {
    return index_.capacity() * sizeof(uint32_t) + normals_.capacity() * sizeof(uint32_t) +
           lights_.capacity() * sizeof(float) + madeFrom_.capacity() * sizeof(int16_t);
}

bool indexed_normals::prepare(const CEmap* lighting) {
    const CEmap& shading = lighting ? *lighting : default_emap();
    // A light is made from the surface values and the map it reads (CEmap::light_of); with a
    // reflection also from the clone source, which may change unseen: made every time.
    const bool mapped = shading.emap != nullptr && shading.emap_size >= 2;
    const size_t mapValues = mapped ? size_t(shading.emap_size) * size_t(shading.emap_size) * 4 : 0;
    const int16_t values[5] = {shading.picture, shading.shine, shading.reflection, int16_t(mapped ? 1 : 0),
                               shading.emap_size};
    if (shading.reflection <= 0 && madeFrom_.size() == 5 + mapValues &&
        std::memcmp(madeFrom_.data(), values, sizeof values) == 0 &&
        (mapValues == 0 || std::memcmp(madeFrom_.data() + 5, shading.emap, mapValues * sizeof(int16_t)) == 0))
        return true;
    madeFrom_.clear();
    try {
        lights_.assign(kLightFloats * (normals_.size() + 1), 0.0f);
        for (size_t k = 0; k < normals_.size(); ++k) {
            const int16_t normal[2] = {int16_t(normals_[k] >> 16), int16_t(normals_[k] & 0xFFFF)};
            const CEmap::shade_light light = impasto_light(shading, normal);
            float* row = lights_.data() + kLightFloats * (k + 1);
            for (int c = 0; c < 3; ++c) {
                row[c] = light.mul[2 - c];
                row[4 + c] = light.add[2 - c];
            }
        }
        if (shading.reflection <= 0) {
            madeFrom_.assign(values, values + 5);
            if (mapValues != 0) {
                const auto* map = reinterpret_cast<const int16_t*>(shading.emap);
                madeFrom_.insert(madeFrom_.end(), map, map + mapValues);
            }
        }
    } catch (const std::bad_alloc&) {
        lights_ = {};
        return false;
    }
    return true;
}

void indexed_normals::shade(uint32_t* pixels, size_t from, size_t count) const {
    const uint32_t* index = index_.data() + from;
    pixels += from;
    const float* lights = lights_.data();
    size_t i = 0;
#if ORVELLA_HAVE_AVX2_FORM && defined(__SSE2__)
    if (Utility::simd::active_level() == Utility::simd::Level::avx2)
        i = Utility::simd::avx512_active() ? ShadeIndexedAvx512(pixels, index, lights, count)
                                           : ShadeIndexedAvx2(pixels, index, lights, count);
#endif
    ShadeIndexedOne(pixels + i, index + i, lights, count - i);
}

void RasterizeMaskTile(const display_frame& frame, short mode,
                       const Utility::COffsetAffine2D& windowToPicture, const Rect& dst,
                       const int* origin, const uint8_t* mask, const Rect& tileRect, int stride,
                       const Rect& visible, uint32_t* buffer, const Rect& bufferRect,
                       uint32_t* runBuffer, uint32_t colour, uint16_t opacity) {
    if (mode < kRasterMaskAlone || mode > kRasterMaskOverlayInverted) return;
    if (mask == nullptr || buffer == nullptr || dst.right <= dst.left || dst.bottom <= dst.top)
        return;
    const bool composited = mode == kRasterMaskAsLayer || mode == kRasterMaskAsLayerTransfer;
    if (composited && runBuffer == nullptr) return;
    int a, b, c, d, tx, ty, sx, sy;
    windowToPicture.Fetch(&a, &b, &c, &d, &tx, &ty, &sx, &sy);
    int x = origin[0] - tileRect.left * 65536;
    int y = origin[1] - tileRect.top * 65536;
    const int xmin = visible.left <= 2 ? 0 : (visible.left - 2) * 65536;
    const int ymin = visible.top <= 2 ? 0 : (visible.top - 2) * 65536;
    const int xmax = visible.right * 65536, ymax = visible.bottom * 65536;
    const int bufferWidth = bufferRect.right - bufferRect.left;
    const uint8_t* alphaTable = frame.transfer.data() + 768;

    for (int wy = dst.top; wy < dst.bottom; ++wy, x += c, y += d) {
        if (wy < bufferRect.top) continue;
        if (wy >= bufferRect.bottom) break;
        uint32_t* rowStart = buffer + size_t(wy - bufferRect.top) * bufferWidth;
        uint32_t* span;
        short count, walk;
        int px, py;
        DetermineRotatedPixelExtents(rowStart + (dst.left - bufferRect.left),
                                     rowStart + (dst.right - bufferRect.left), x, y, a, b, ymin,
                                     xmin, ymax, xmax, span, count, px, py, walk);
        if (count <= 0) continue;
        for (int i = 0; i < count; ++i, px += a, py += b) {
            const uint32_t v = mask[size_t(py >> 16) * stride + (px >> 16)];
            switch (mode) {
            case kRasterMaskAlone:
                span[i] = v * 0x010101u;
                break;
            case kRasterMaskAloneTransfer:
                span[i] = uint32_t(alphaTable[v]) * 0x010101u;
                break;
            case kRasterMaskAsLayer:
                runBuffer[i] = v * 0x01010101u;
                break;
            case kRasterMaskAsLayerTransfer:
                runBuffer[i] = uint32_t(alphaTable[v]) * 0x010101u;
                break;
            case kRasterMaskOverlay:
                if (v != 255)
                    span[i] = Utility::mix_colors(
                        span[i], colour,
                        uint16_t((uint32_t(opacity) * 255 - opacity * v + 0x8000) >> 8));
                break;
            case kRasterMaskOverlayInverted:
                if (v != 0)
                    span[i] =
                        Utility::mix_colors(span[i], colour, uint16_t((v * opacity + 0x8000) >> 8));
                break;
            default:
                break;
            }
        }
        if (composited) {
            RIP::IRIP::SetCombineCoordinates(bufferRect.left + int(span - rowStart), wy);
            if (RIP::RIPCombineProc proc = RIP::IRIP::GetFloatCombineProc()) proc(span, runBuffer, count);
        }
    }
}

} // namespace Zantiq::Orvella::Picture
