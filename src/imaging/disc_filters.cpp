// The circular-aperture Soften, Highpass and Sharpen and Motion Blur: the
// aperture's rows, a ring of source rows with replicated edges, and each
// aperture row's window read from its ring row's prefix sums (a transparent
// layer's weighted sums slide along the output row instead).
#include "imaging/disc_filters.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "imaging/database_rows.h"
#include "picture/document_windows_neighbour.h"
#include "picture/obey_frisket.h"
#include "picture/tile_store.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "rip/picture_database.h"
#include "utility/pixel.h"
#include "utility/simd_forms.h"
#include "utility/simd_level.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace simd = Zantiq::Orvella::Utility::simd;

namespace Zantiq::Orvella::Imaging {

namespace {

constexpr short kDiscTitleList = 1;
constexpr int kDiscBusyCursor = 4;
// The Sharpen strengths are held as multiples of 1/256; larger ones would
// overflow the product with a difference.
constexpr double kDiscMostStrength = 1000.0;

short DiscProgressTitle(DiscFilterKind kind) {
    switch (kind) {
    case DiscFilterKind::highpass: return 171;
    case DiscFilterKind::sharpen: return 170;
    case DiscFilterKind::motion_blur: return 188;
    default: return 169;
    }
}

// How the values of a word are taken and the output made.
enum class DiscMode : uint8_t {
    colour,    // red, green, blue averaged (Soften, Motion Blur)
    lightness, // bits 8..15 of the lightness word (Highpass, Sharpen on colour)
    channel,   // bits 0..7: a channel's values
    alpha,     // colour weighted by opacity, and the opacity
};

struct DiscSpan {
    const uint32_t* current = nullptr;
    int width = 0;
};

// The totals of the aperture: up to three value sums and the weight sum.
struct DiscTotals {
    int64_t s0 = 0, s1 = 0, s2 = 0, w = 0;
};

struct DiscRule {
    DiscMode mode = DiscMode::colour;
    DiscFilterKind kind = DiscFilterKind::soften;
    bool inverted = false;
    bool keep_mask = false; // preserve transparency: the output keeps the centre's mask byte
    int32_t hi = 256, sh = 256;
    int64_t pixels = 1;

    int64_t Average(int64_t s) const { return (s + pixels / 2) / pixels; }

    // Adds (sign +1) or takes away (-1) one word's values.
    template <DiscMode M> void Take(DiscTotals& t, uint32_t v, int sign) const {
        if constexpr (M == DiscMode::colour) {
            t.s0 += sign * int64_t((v >> 16) & 0xFFu);
            t.s1 += sign * int64_t((v >> 8) & 0xFFu);
            t.s2 += sign * int64_t(v & 0xFFu);
        } else if constexpr (M == DiscMode::lightness) {
            t.s0 += sign * int64_t((v >> 8) & 0xFFu);
        } else if constexpr (M == DiscMode::channel) {
            t.s0 += sign * int64_t(v & 0xFFu);
        } else {
            const int64_t m = int64_t(v >> 24);
            const int64_t w = inverted ? m : 255 - m;
            t.w += sign * w;
            t.s0 += sign * w * int64_t((v >> 16) & 0xFFu);
            t.s1 += sign * w * int64_t((v >> 8) & 0xFFu);
            t.s2 += sign * w * int64_t(v & 0xFFu);
        }
    }

    // A single byte's Highpass or Sharpen from its own value and the average.
    uint32_t Difference(int64_t own, int64_t avg) const {
        int64_t v = 0;
        if (kind == DiscFilterKind::highpass) {
            v = own - avg + 128;
        } else {
            const int64_t d = own - avg;
            v = own + (((d > 0 ? hi : sh) * d) >> 8);
        }
        return uint32_t(std::clamp<int64_t>(v, 0, 255));
    }

    template <DiscMode M> uint32_t Output(const DiscTotals& t, uint32_t c) const {
        if constexpr (M == DiscMode::colour) {
            return (c & 0xFF000000u) | uint32_t(Average(t.s0)) << 16 | uint32_t(Average(t.s1)) << 8 |
                   uint32_t(Average(t.s2));
        } else if constexpr (M == DiscMode::lightness) {
            return (c & ~0xFF00u) | Difference((c >> 8) & 0xFFu, Average(t.s0)) << 8;
        } else if constexpr (M == DiscMode::channel) {
            const bool average = kind == DiscFilterKind::soften || kind == DiscFilterKind::motion_blur;
            return (c & ~0xFFu) | (average ? uint32_t(Average(t.s0)) : Difference(c & 0xFFu, Average(t.s0)));
        } else {
            uint32_t out = inverted ? 0u : 0xFF000000u;
            if (t.w != 0) {
                const auto part = [&t](int64_t s) { return uint32_t((s + t.w / 2) / t.w); };
                const uint32_t m = uint32_t(Average(t.w));
                out = (inverted ? m : 255u - m) << 24 | part(t.s0) << 16 | part(t.s1) << 8 | part(t.s2);
            }
            return keep_mask ? (c & 0xFF000000u) | (out & 0x00FFFFFFu) : out;
        }
    }
};

// One output row: every span's window summed at the first pixel, then for
// each pixel the output and every span slid by one word.
template <DiscMode M>
void DiscFilterRow(const DiscRule& rule, const DiscAperture& aperture, std::vector<DiscSpan>& spans,
                   const std::vector<std::vector<uint32_t>>& ring, const uint32_t* centre, int count,
                   uint32_t* output) {
    DiscTotals totals;
    for (size_t k = 0; k < spans.size(); ++k) {
        const DiscApertureRow& row = aperture.rows[k];
        DiscSpan& span = spans[k];
        span.current = ring[k].data() + (row.start - aperture.least);
        span.width = row.width;
        for (int i = 0; i < span.width; ++i) rule.Take<M>(totals, span.current[i], +1);
    }
    for (int x = 0; x < count; ++x) {
        output[x] = rule.Output<M>(totals, centre[x]);
        for (DiscSpan& span : spans) {
            const uint32_t old = span.current[0], next = span.current[span.width];
            if (old != next) {
                rule.Take<M>(totals, old, -1);
                rule.Take<M>(totals, next, +1);
            }
            ++span.current;
        }
    }
}

// The prefix-sum form of the same row for the modes without weights: each
// ring row keeps, per value byte it feeds, the sums of its first i words, so
// a window is two reads and every output pixel is independent of its
// neighbour (the loops vectorise). Sums are held in 16 bits, wrapping, where
// the whole aperture's total stays below 65536 (a difference of wrapped sums
// is then exact), else in 32 bits.
constexpr int kDiscPrefixBlock = 512; // output pixels summed per pass

struct DiscPrefixWindow {
    int start = 0; // the window's first ring column at output pixel 0
    int width = 0;
};

// The value bytes (shifts) a mode sums: red, green, blue or the one byte.
int DiscPlanes(DiscMode mode, int* shifts) {
    switch (mode) {
    case DiscMode::colour:
        shifts[0] = 16, shifts[1] = 8, shifts[2] = 0;
        return 3;
    case DiscMode::lightness: shifts[0] = 8; return 1;
    default: shifts[0] = 0; return 1;
    }
}

// One output row's averages, pixels `from` .. `from + count` (count at most
// kDiscPrefixBlock) of every plane; `prefix[k]` is aperture row k's sums,
// plane after plane of `stride`.
template <typename T, simd::Level L>
ORVELLA_INLINE void DiscPrefixAverages(const T* const* prefix, const DiscPrefixWindow* rows, int nrows, size_t stride,
                                       int planes, int from, int count, int32_t half, float pixels, T* __restrict acc,
                                       int32_t* __restrict avg) {
    const auto window = [&](int k, int c) {
        return prefix[k] + size_t(c) * stride + size_t(rows[k].start + from);
    };
    for (int c = 0; c < planes; ++c) {
        // The first row (or none) sets the sums, then two rows a pass.
        int k = nrows % 2;
        if (k == 1) {
            const T* __restrict p = window(0, c);
            const T* __restrict q = p + rows[0].width;
            for (int j = 0; j < count; ++j) {
                if constexpr (L == simd::Level::scalar) ORVELLA_SCALAR_STEP(j);
                acc[j] = T(q[j] - p[j]);
            }
        } else {
            for (int j = 0; j < count; ++j) {
                if constexpr (L == simd::Level::scalar) ORVELLA_SCALAR_STEP(j);
                acc[j] = 0;
            }
        }
        for (; k < nrows; k += 2) {
            const T* __restrict p0 = window(k, c);
            const T* __restrict q0 = p0 + rows[k].width;
            const T* __restrict p1 = window(k + 1, c);
            const T* __restrict q1 = p1 + rows[k + 1].width;
            for (int j = 0; j < count; ++j) {
                if constexpr (L == simd::Level::scalar) ORVELLA_SCALAR_STEP(j);
                acc[j] = T(acc[j] + T(q0[j] - p0[j]) + T(q1[j] - p1[j]));
            }
        }
        // (s + n / 2) / n: the numerator stays below 2^24, so the single
        // precision quotient truncates to the integer one.
        int32_t* __restrict out = avg + size_t(c) * kDiscPrefixBlock;
        for (int j = 0; j < count; ++j) {
            if constexpr (L == simd::Level::scalar) ORVELLA_SCALAR_STEP(j);
            out[j] = int32_t(float(int32_t(acc[j]) + half) / pixels);
        }
    }
}

// The words of `count` output pixels from the averages and the centre words,
// as DiscRule::Output gives them.
template <simd::Level L>
ORVELLA_INLINE void DiscPrefixOutput(const DiscRule& rule, const int32_t* avg, const uint32_t* __restrict centre,
                                     int count, uint32_t* __restrict output) {
    const int32_t* __restrict a0 = avg;
    if (rule.mode == DiscMode::colour) {
        const int32_t* __restrict a1 = avg + kDiscPrefixBlock;
        const int32_t* __restrict a2 = avg + 2 * kDiscPrefixBlock;
        for (int j = 0; j < count; ++j) {
            if constexpr (L == simd::Level::scalar) ORVELLA_SCALAR_STEP(j);
            output[j] = (centre[j] & 0xFF000000u) | uint32_t(a0[j]) << 16 | uint32_t(a1[j]) << 8 | uint32_t(a2[j]);
        }
        return;
    }
    const int shift = rule.mode == DiscMode::lightness ? 8 : 0;
    const uint32_t keep = ~(0xFFu << shift);
    if (rule.mode == DiscMode::channel &&
        (rule.kind == DiscFilterKind::soften || rule.kind == DiscFilterKind::motion_blur)) {
        for (int j = 0; j < count; ++j) {
            if constexpr (L == simd::Level::scalar) ORVELLA_SCALAR_STEP(j);
            output[j] = (centre[j] & keep) | uint32_t(a0[j]) << shift;
        }
        return;
    }
    // DiscRule::Difference; every product stays within 32 bits (a strength
    // of at most 1000 times 256 by a difference of at most 255).
    const bool highpass = rule.kind == DiscFilterKind::highpass;
    const int32_t hi = rule.hi, sh = rule.sh;
    for (int j = 0; j < count; ++j) {
        if constexpr (L == simd::Level::scalar) ORVELLA_SCALAR_STEP(j);
        const int32_t own = int32_t((centre[j] >> shift) & 0xFFu), d = own - a0[j];
        const int32_t v = highpass ? d + 128 : own + (((d > 0 ? hi : sh) * d) >> 8);
        output[j] = (centre[j] & keep) | uint32_t(std::clamp(v, 0, 255)) << shift;
    }
}

template <typename T, simd::Level L>
ORVELLA_INLINE void DiscPrefixFilterRow(const DiscRule& rule, const T* const* prefix, const DiscPrefixWindow* rows,
                                        int nrows, size_t stride, int planes, const uint32_t* centre, int count,
                                        uint32_t* output, T* acc, int32_t* avg) {
    const int32_t half = int32_t(rule.pixels / 2);
    const float pixels = float(rule.pixels);
    for (int from = 0; from < count; from += kDiscPrefixBlock) {
        const int n = std::min(kDiscPrefixBlock, count - from);
        DiscPrefixAverages<T, L>(prefix, rows, nrows, stride, planes, from, n, half, pixels, acc, avg);
        DiscPrefixOutput<L>(rule, avg, centre + from, n, output + from);
    }
}

#define DISC_PREFIX_FORM(name, target, T, level)                                                                   \
    target ORVELLA_FORM void name(const DiscRule& rule, const T* const* prefix, const DiscPrefixWindow* rows,          \
                                  int nrows, size_t stride, int planes, const uint32_t* centre, int count,         \
                                  uint32_t* output, T* acc, int32_t* avg) {                                        \
        DiscPrefixFilterRow<T, level>(rule, prefix, rows, nrows, stride, planes, centre, count, output, acc, avg); \
    }
DISC_PREFIX_FORM(DiscPrefixRow16Scalar, , uint16_t, simd::Level::scalar)
DISC_PREFIX_FORM(DiscPrefixRow32Scalar, , uint32_t, simd::Level::scalar)
DISC_PREFIX_FORM(DiscPrefixRow16SSE2, ORVELLA_TARGET_SSE2, uint16_t, simd::Level::sse2)
DISC_PREFIX_FORM(DiscPrefixRow32SSE2, ORVELLA_TARGET_SSE2, uint32_t, simd::Level::sse2)
#if ORVELLA_HAVE_AVX2_FORM
DISC_PREFIX_FORM(DiscPrefixRow16AVX2, ORVELLA_TARGET_AVX2, uint16_t, simd::Level::avx2)
DISC_PREFIX_FORM(DiscPrefixRow32AVX2, ORVELLA_TARGET_AVX2, uint32_t, simd::Level::avx2)
#endif
#undef DISC_PREFIX_FORM

// The prefix sums beside the ring: one buffer per ring row, rotated with it,
// and the form of the row chosen once per run.
class DiscPrefixSums {
public:
    template <typename T>
    using Form = void (*)(const DiscRule&, const T* const*, const DiscPrefixWindow*, int, size_t, int, const uint32_t*,
                          int, uint32_t*, T*, int32_t*);

    // Throws std::bad_alloc.
    DiscPrefixSums(const DiscRule& rule, const DiscAperture& aperture, int words)
        : mRule(rule), mWords(words), mStride(size_t(words) + 1), mNarrow(rule.pixels * 255 < 65536) {
        mPlanes = DiscPlanes(rule.mode, mShifts);
        const size_t rows = aperture.rows.size();
        for (const DiscApertureRow& row : aperture.rows)
            mRows.push_back(DiscPrefixWindow{row.start - aperture.least, row.width});
        const size_t size = mStride * size_t(mPlanes);
        if (mNarrow) {
            mRing16.assign(rows, std::vector<uint16_t>(size, 0));
            mAcc16.assign(kDiscPrefixBlock, 0);
            mPointers16.resize(rows);
        } else {
            mRing32.assign(rows, std::vector<uint32_t>(size, 0));
            mAcc32.assign(kDiscPrefixBlock, 0);
            mPointers32.resize(rows);
        }
        mAvg.assign(size_t(mPlanes) * kDiscPrefixBlock, 0);
        switch (simd::active_level()) {
#if ORVELLA_HAVE_AVX2_FORM
        case simd::Level::avx2:
            mForm16 = DiscPrefixRow16AVX2;
            mForm32 = DiscPrefixRow32AVX2;
            break;
#endif
        case simd::Level::scalar:
            mForm16 = DiscPrefixRow16Scalar;
            mForm32 = DiscPrefixRow32Scalar;
            break;
        default:
            mForm16 = DiscPrefixRow16SSE2;
            mForm32 = DiscPrefixRow32SSE2;
            break;
        }
    }

    // Sums the words of ring row `k` (as loaded).
    void Take(size_t k, const uint32_t* words) {
        if (mNarrow)
            Sum(words, mRing16[k].data());
        else
            Sum(words, mRing32[k].data());
    }

    // The top row leaves; its buffer becomes the bottom one, for Take.
    void Rotate() {
        if (mNarrow)
            std::rotate(mRing16.begin(), mRing16.begin() + 1, mRing16.end());
        else
            std::rotate(mRing32.begin(), mRing32.begin() + 1, mRing32.end());
    }

    void FilterRow(const uint32_t* centre, int count, uint32_t* output) {
        if (mNarrow)
            Run(mRing16, mPointers16, mAcc16, mForm16, centre, count, output);
        else
            Run(mRing32, mPointers32, mAcc32, mForm32, centre, count, output);
    }

private:
    template <typename T> void Sum(const uint32_t* words, T* into) const {
        for (int c = 0; c < mPlanes; ++c) {
            T* p = into + size_t(c) * mStride;
            const int shift = mShifts[c];
            T s = 0;
            p[0] = 0;
            for (int i = 0; i < mWords; ++i) {
                s = T(s + T((words[i] >> shift) & 0xFFu));
                p[i + 1] = s;
            }
        }
    }

    template <typename T>
    void Run(const std::vector<std::vector<T>>& ring, std::vector<const T*>& pointers, std::vector<T>& acc,
             Form<T> form, const uint32_t* centre, int count, uint32_t* output) {
        for (size_t k = 0; k < ring.size(); ++k) pointers[k] = ring[k].data();
        form(mRule, pointers.data(), mRows.data(), int(mRows.size()), mStride, mPlanes, centre, count, output,
             acc.data(), mAvg.data());
    }

    const DiscRule& mRule;
    int mWords;
    size_t mStride;
    bool mNarrow;
    int mPlanes = 1;
    int mShifts[3] = {0, 0, 0};
    std::vector<DiscPrefixWindow> mRows;
    std::vector<std::vector<uint16_t>> mRing16;
    std::vector<std::vector<uint32_t>> mRing32;
    std::vector<uint16_t> mAcc16;
    std::vector<uint32_t> mAcc32;
    std::vector<const uint16_t*> mPointers16;
    std::vector<const uint32_t*> mPointers32;
    std::vector<int32_t> mAvg;
    Form<uint16_t> mForm16 = nullptr;
    Form<uint32_t> mForm32 = nullptr;
};

int DiscWidth(const Rect& r) { return r.right - r.left; }
int DiscHeight(const Rect& r) { return r.bottom - r.top; }

// One run of the engine: its buffers and the rows it reads and writes.
class DiscRun {
public:
    DiscRun(const BaseImageProcessingArguments& args, const DiscRule& rule, bool restore)
        : mArgs(args), mRule(rule), mRestore(restore) {}

    // Reads row `y` (clamped to the target) from column `column` for
    // `count` words, the columns outside the target repeating its edge ones.
    bool Load(int y, int column, int count, uint32_t* into) const {
        const int w = mArgs.width, h = mArgs.height;
        y = std::clamp(y, 0, h - 1);
        const int first = std::clamp(column, 0, w - 1);
        const int last = std::clamp(column + count - 1, 0, w - 1);
        const int n = last - first + 1;
        uint32_t* inside = into + (first - column);
        // A run wholly past one edge reads that edge's column.
        if (column + count <= 0 || column >= w) inside = column >= w ? into + count - 1 : into;
        if (!Read(y, first, n, inside)) return false;
        if (column + count <= 0 || column >= w) {
            std::fill(into, into + count, *inside);
        } else {
            std::fill(into, inside, inside[0]);
            std::fill(inside + n, into + count, inside[n - 1]);
        }
        if (mRule.mode == DiscMode::lightness)
            for (int i = 0; i < count; ++i) into[i] = Utility::rgb2hsv(into[i]);
        return true;
    }

    // The words of `count` target columns from `column` of row `y`, as the
    // blend through the selection reads them.
    bool Read(int y, int column, int count, uint32_t* into) const {
        if (mRule.mode != DiscMode::channel) return tile_store::get_row(mArgs.target, y, column, count, into);
        // A channel's values sit over the canvas's pixels, whose mask the
        // selection blend weighs by.
        if (mRestore && mArgs.canvas_pixels != nullptr) {
            if (!tile_store::get_row(mArgs.canvas_pixels, y, column, count, into)) return false;
        } else {
            std::fill(into, into + count, 0u);
        }
        return get_database_run(mArgs.target, true, y, column, count, into);
    }

private:
    const BaseImageProcessingArguments& mArgs;
    const DiscRule& mRule;
    bool mRestore;
};

} // namespace

bool build_disc_aperture(float radius, float angle, float thinness, DiscAperture& out) {
    out = DiscAperture{};
    if (!(radius >= 0.0f && radius <= kMostDiscRadius) || !std::isfinite(angle) ||
        !(thinness > 0.0f && thinness <= 1.0f))
        return false;
    const float s = std::sin(angle), c = std::cos(angle);
    const float st = s / thinness;
    const float o = c * c + st * st;
    if (!(o > 0.0f) || !std::isfinite(o)) return false;
    const float a = radius * radius / o;
    const float b = 1.0f / (thinness * thinness * o * o);
    const float k = (s * c - st * (c / thinness)) / o;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(k)) return false;
    const int r = int(std::floor(radius));
    for (int y = -r; y <= r; ++y) {
        const float fy = float(y);
        const float q = a - b * fy * fy;
        if (q < 0.0f) continue;
        const float h = std::sqrt(q);
        const float m = k * fy;
        const float lo = std::floor(m - h), hi = std::floor(m + h);
        // Within a thinness above 0 a row's ends stay within r / (2 t) + r
        // of the centre; anything else is no aperture.
        if (!(lo >= -16000.0f && hi <= 16000.0f && hi >= lo)) {
            out = DiscAperture{};
            return false;
        }
        DiscApertureRow row;
        row.offset = int16_t(y);
        row.start = int16_t(lo);
        row.width = int16_t(int(hi) - int(lo) + 1);
        if (out.rows.empty()) {
            out.least = row.start;
            out.most = int(hi);
        }
        out.least = std::min(out.least, int(row.start));
        out.most = std::max(out.most, int(hi));
        out.pixels += row.width;
        out.rows.push_back(row);
    }
    if (out.pixels == 0) {
        out = DiscAperture{};
        return false;
    }
    return true;
}

FilterStatus DiscFilters::apply_disc_filter(DiscFilterKind kind, const BaseImageProcessingArguments& args,
                                            const Rect& rect, float amount, float a, float b, bool obey_selection,
                                            bool preview) {
    if (args.target == nullptr || args.width <= 0 || args.height <= 0) return FilterStatus::store_failed;
    DiscRule rule;
    rule.kind = kind;
    float angle = 0.0f, thinness = 1.0f;
    switch (kind) {
    case DiscFilterKind::soften:
    case DiscFilterKind::highpass: break;
    case DiscFilterKind::sharpen: {
        const double h = std::trunc(double(a) * 256.0), s = std::trunc(double(b) * 256.0);
        if (!(std::fabs(h) <= kDiscMostStrength * 256.0 && std::fabs(s) <= kDiscMostStrength * 256.0))
            return FilterStatus::refused;
        rule.hi = int32_t(h);
        rule.sh = int32_t(s);
        break;
    }
    case DiscFilterKind::motion_blur:
        angle = a;
        thinness = b;
        break;
    default: return FilterStatus::refused;
    }
    DiscAperture aperture;
    if (!build_disc_aperture(amount, angle, thinness, aperture)) return FilterStatus::refused;
    rule.pixels = aperture.pixels;

    const bool averages = kind == DiscFilterKind::soften || kind == DiscFilterKind::motion_blur;
    if (args.user_mask)
        rule.mode = DiscMode::channel;
    else if (averages && !args.main_canvas && args.alpha_aware)
        rule.mode = DiscMode::alpha;
    else
        rule.mode = averages ? DiscMode::colour : DiscMode::lightness;
    rule.inverted = args.alpha_inverted;
    rule.keep_mask = args.preserve_transparency;
    if (preview && !args.preview_row) return FilterStatus::unavailable;

    // The rectangle within the target; a transparent layer's blur spreads
    // colour and opacity outwards, so its area grows by the radius.
    const int W0 = args.width, H0 = args.height;
    const auto clip = [W0, H0](int top, int left, int bottom, int right) {
        Rect r{short(std::clamp(top, 0, H0)), short(std::clamp(left, 0, W0)), short(std::clamp(bottom, 0, H0)),
               short(std::clamp(right, 0, W0))};
        r.bottom = std::max(r.bottom, r.top);
        r.right = std::max(r.right, r.left);
        return r;
    };
    Rect area = clip(rect.top, rect.left, rect.bottom, rect.right);
    if (rule.mode == DiscMode::alpha) {
        const int g = int(amount);
        area = clip(rect.top - g, rect.left - g, rect.bottom + g, rect.right + g);
    }
    const int W = DiscWidth(area), H = DiscHeight(area);
    if (W <= 0 || H <= 0) return FilterStatus::done;

    const int rows = int(aperture.rows.size());
    const int y0 = aperture.rows.front().offset, y1 = aperture.rows.back().offset;
    const int n = W + aperture.most - aperture.least + 1;
    std::vector<std::vector<uint32_t>> ring;
    std::vector<uint32_t> output, original;
    std::vector<DiscSpan> spans;
    // The weighted sums of a transparent layer slide; every other mode sums
    // through the prefix sums.
    std::unique_ptr<DiscPrefixSums> sums;
    try {
        ring.assign(size_t(rows), std::vector<uint32_t>(size_t(n) + 16, 0u));
        output.assign(size_t(W) + 16, 0u);
        original.assign(size_t(W) + 16, 0u);
        if (rule.mode == DiscMode::alpha)
            spans.resize(size_t(rows));
        else
            sums = std::make_unique<DiscPrefixSums>(rule, aperture, n);
    } catch (const std::bad_alloc&) {
        stop_alert(kOutOfMemoryAlert);
        return FilterStatus::no_memory;
    }

    const DiscRun run(args, rule, obey_selection);
    const int column = area.left + aperture.least;
    for (int i = 0; i < rows; ++i) {
        if (!run.Load(area.top + y0 + i, column, n, ring[size_t(i)].data())) return FilterStatus::store_failed;
        if (sums) sums->Take(size_t(i), ring[size_t(i)].data());
    }

    if (!preview) {
        Registered<Picture::IDocumentWindows>::get().set_cursor(kDiscBusyCursor);
        std::wstring title;
        (void)GetIndexString(title, kDiscTitleList, DiscProgressTitle(kind));
        wk_start(title);
    }
    struct EndReport {
        bool open;
        ~EndReport() {
            if (open) wk_done();
        }
    } endReport{!preview};

    const Picture::FrisketBlendMode blendMode = rule.mode == DiscMode::alpha ? Picture::kFrisketFullBlend : Picture::kFrisketColourBlend;
    const int centre = -y0; // the ring row at offset 0
    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* centreRow = ring[size_t(centre)].data() - aperture.least;
        if (sums)
            sums->FilterRow(centreRow, W, output.data());
        else
            DiscFilterRow<DiscMode::alpha>(rule, aperture, spans, ring, centreRow, W, output.data());
        if (rule.mode == DiscMode::lightness) {
            // Back to colour; a pixel whose lightness stayed keeps its word,
            // which the way through lightness would not always give back.
            if (!run.Read(y, area.left, W, original.data())) return FilterStatus::store_failed;
            for (int x = 0; x < W; ++x) {
                uint32_t& v = output[size_t(x)];
                v = v == centreRow[x] ? original[size_t(x)] : Utility::hsv2rgb(v);
            }
        } else if (obey_selection) {
            std::copy(centreRow, centreRow + W, original.begin());
        }
        if (obey_selection) {
            if (args.blend)
                args.blend(y, area.left, W, output.data(), original.data(), int(blendMode));
            else
                restore_frisket_mask(args.origin_h, args.origin_v, args.main_canvas, short(y), area.left, short(W),
                                     output.data(), original.data(), blendMode);
        }
        if (preview) {
            // A channel previews as grey.
            if (rule.mode == DiscMode::channel)
                for (int x = 0; x < W; ++x) {
                    const uint32_t v = output[size_t(x)] & 0xFFu;
                    output[size_t(x)] = v << 16 | v << 8 | v;
                }
            args.preview_row(y, output.data(), W);
        } else if (!put_database_run(args.target, rule.mode == DiscMode::channel, y, area.left, W, output.data())) {
            return FilterStatus::store_failed;
        }
        // The top row leaves the window; the next row below enters it.
        if (y + 1 < area.bottom) {
            std::rotate(ring.begin(), ring.begin() + 1, ring.end());
            if (!run.Load(y + y1 + 1, column, n, ring.back().data())) return FilterStatus::store_failed;
            if (sums) {
                sums->Rotate();
                sums->Take(size_t(rows - 1), ring.back().data());
            }
        }
        if (!preview && wk_fraction(float(y + 1 - area.top) / float(H), true)) {
            aborted = false;
            return FilterStatus::cancelled;
        }
    }
    if (rule.mode == DiscMode::alpha && args.changed_rect != nullptr)
        *args.changed_rect = Rect{short(area.top + args.origin_v), short(area.left + args.origin_h),
                                  short(area.bottom + args.origin_v), short(area.right + args.origin_h)};
    return FilterStatus::done;
}

void install_disc_filters() {
    static DiscFilters filters;
    DiscFilter::set(&filters);
}

} // namespace Zantiq::Orvella::Imaging
