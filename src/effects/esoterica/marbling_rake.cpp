// The rake passes of Apply Marbling: step bytes, range checks, the tables of a
// run, the mapping and the row resampling.
#include "effects/esoterica/marbling_rake.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "utility/simd_forms.h"
#include "utility/simd_level.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if ORVELLA_HAVE_AVX2_FORM
#include <immintrin.h>
#endif

namespace Zantiq::Orvella::Effects {

namespace {

constexpr float kMarbleTwoPi = 6.2831855f; // 2 pi in single precision
constexpr double kMarblePi = 3.14159265358979323846;

void MarblePutFloat(float v, uint8_t* at) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(bits >> (8 * i));
}

float MarbleGetFloat(const uint8_t* at) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= uint32_t(at[i]) << (8 * i);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

bool MarbleWithin(float v, float low, float high) { return v >= low && v <= high; } // NaN fails

// The floor of a value well inside the range of 64-bit integers (every
// value the mapping meets: its steps' spacing is at least kMarbleLeastSpacing).
inline double MarbleFloor(double x) {
    const double t = double(int64_t(x));
    return t > x ? t - 1.0 : t;
}

// An index into a table of `n` entries, held inside it.
inline int MarbleTableIndex(double at, int n) {
    if (!(at >= 0.0)) return 0;
    return at >= double(n - 1) ? n - 1 : int(at);
}

// One step's mapping of (x, y) along its own axes, x along the pull.
inline void MarbleMap(const PreparedMarbleStep& s, double& x, double& y) {
    const bool wavy = s.waviness != 0.0f;
    const double* wave = s.wave.data();
    double g = y - double(s.offset);
    double r = 0.0;
    if (wavy) {
        r = wave[MarbleTableIndex(x * 8192.0, kMarbleWaveEntries)];
        g -= r;
    }
    g *= double(s.inverseSpacing);
    const double f = g - MarbleFloor(g);
    double xp = x + s.rake[size_t(MarbleTableIndex(f * 1024.0, kMarbleRakeEntries))];
    // The soft edge squeezes what the pull would push out of the rectangle
    // into its last 2 %.
    if (s.pull > 0.0f) {
        if (xp < 0.02) xp = 0.02 / (2.0 - 50.0 * xp);
    } else if (xp > 0.98) {
        xp = 1.0 - 0.02 / (2.0 - 50.0 * (1.0 - xp));
    }
    xp = std::clamp(xp, 0.0, 1.0);
    double yp = y;
    if (wavy) yp = y - r + wave[MarbleTableIndex(xp * 8192.0, kMarbleWaveEntries)];
    x = xp;
    y = std::clamp(yp, 0.0, 1.0);
}

#if defined(__SSE2__)
// MarbleMap for two points a register in the baseline's vectors, as
// MarbleMapAvx2 maps four: the same double operations in the same order, so
// each point's answer is the one-point form's to the bit. SSE2 has no
// gather (two loads stand for one) and no floor (see MarbleFloor2).
constexpr int kMarbleSse2Registers = 8; // points mapped side by side: 8 registers of 2

// v where `mask` is set, else `otherwise`.
inline __m128d MarbleSelect2(__m128d mask, __m128d v, __m128d otherwise) {
    return _mm_or_pd(_mm_and_pd(mask, v), _mm_andnot_pd(mask, otherwise));
}

// The floor of two values, as _mm256_floor_pd gives it (but for the sign of
// a zero): a value truncated to a whole number, stepped down where that lies
// above it. Under 2^31 in size the truncation goes through 32 bits; else,
// below 2^52, adding and taking away 2^52 rounds to a whole number exactly;
// larger values (and infinities) are whole already and a NaN stays one.
inline __m128d MarbleFloor2(__m128d g) {
    const __m128d sign = _mm_set1_pd(-0.0), big = _mm_set1_pd(4503599627370496.0), one = _mm_set1_pd(1.0);
    const __m128d size = _mm_andnot_pd(sign, g);
    // Mostly: both under 2^31 in size, truncated through 32 bits exactly.
    if (_mm_movemask_pd(_mm_cmplt_pd(size, _mm_set1_pd(2147483648.0))) == 3) {
        const __m128d whole = _mm_cvtepi32_pd(_mm_cvttpd_epi32(g));
        return _mm_sub_pd(whole, _mm_and_pd(_mm_cmpgt_pd(whole, g), one));
    }
    const __m128d whole = _mm_or_pd(_mm_sub_pd(_mm_add_pd(size, big), big), _mm_and_pd(sign, g));
    const __m128d floor = _mm_sub_pd(whole, _mm_and_pd(_mm_cmpgt_pd(whole, g), one));
    return MarbleSelect2(_mm_cmplt_pd(size, big), floor, g);
}

// MarbleTableIndex of two positions: 0 for a negative or NaN one, else
// truncated and held at the last entry.
inline __m128i MarbleIndex2(__m128d at, double last) {
    const __m128d kept = _mm_and_pd(at, _mm_cmpge_pd(at, _mm_setzero_pd()));
    return _mm_cvttpd_epi32(_mm_min_pd(kept, _mm_set1_pd(last)));
}

// The table entries at two indices.
inline __m128d MarbleLoad2(const double* table, __m128i at) {
    const int first = _mm_cvtsi128_si32(at), second = _mm_cvtsi128_si32(_mm_srli_si128(at, 4));
    return _mm_loadh_pd(_mm_load_sd(table + first), table + second);
}

// std::clamp(v, 0, 1) of two values.
inline __m128d MarbleUnit2(__m128d v) {
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
    const __m128d high = MarbleSelect2(_mm_cmplt_pd(one, v), one, v);
    return MarbleSelect2(_mm_cmplt_pd(v, zero), zero, high);
}

void MarbleMapSse2(const PreparedMarbleStep& s, __m128d* x, __m128d* y) {
    const bool wavy = s.waviness != 0.0f;
    const double* wave = s.wave.data();
    const double* rake = s.rake.data();
    const __m128d offset = _mm_set1_pd(double(s.offset)), inverse = _mm_set1_pd(double(s.inverseSpacing));
    const __m128d waveScale = _mm_set1_pd(8192.0), rakeScale = _mm_set1_pd(1024.0);
    const double waveLast = double(kMarbleWaveEntries - 1), rakeLast = double(kMarbleRakeEntries - 1);
    __m128d r[kMarbleSse2Registers], xp[kMarbleSse2Registers];
    for (int k = 0; k < kMarbleSse2Registers; ++k) {
        r[k] = _mm_setzero_pd();
        __m128d g = _mm_sub_pd(y[k], offset);
        if (wavy) {
            r[k] = MarbleLoad2(wave, MarbleIndex2(_mm_mul_pd(x[k], waveScale), waveLast));
            g = _mm_sub_pd(g, r[k]);
        }
        g = _mm_mul_pd(g, inverse);
        const __m128d f = _mm_sub_pd(g, MarbleFloor2(g));
        xp[k] = _mm_add_pd(x[k], MarbleLoad2(rake, MarbleIndex2(_mm_mul_pd(f, rakeScale), rakeLast)));
    }
    // The soft edge, divided only where some point needs it.
    const __m128d edge = _mm_set1_pd(0.02), two = _mm_set1_pd(2.0), fifty = _mm_set1_pd(50.0);
    for (int k = 0; k < kMarbleSse2Registers; ++k) {
        if (s.pull > 0.0f) {
            const __m128d low = _mm_cmplt_pd(xp[k], edge);
            if (_mm_movemask_pd(low) != 0)
                xp[k] = MarbleSelect2(low, _mm_div_pd(edge, _mm_sub_pd(two, _mm_mul_pd(fifty, xp[k]))), xp[k]);
        } else {
            const __m128d one = _mm_set1_pd(1.0);
            const __m128d high = _mm_cmpgt_pd(xp[k], _mm_set1_pd(0.98));
            if (_mm_movemask_pd(high) != 0) {
                const __m128d squeezed =
                    _mm_sub_pd(one, _mm_div_pd(edge, _mm_sub_pd(two, _mm_mul_pd(fifty, _mm_sub_pd(one, xp[k])))));
                xp[k] = MarbleSelect2(high, squeezed, xp[k]);
            }
        }
        xp[k] = MarbleUnit2(xp[k]);
    }
    for (int k = 0; k < kMarbleSse2Registers; ++k) {
        __m128d yp = y[k];
        if (wavy)
            yp = _mm_add_pd(_mm_sub_pd(y[k], r[k]),
                            MarbleLoad2(wave, MarbleIndex2(_mm_mul_pd(xp[k], waveScale), waveLast)));
        x[k] = xp[k];
        y[k] = MarbleUnit2(yp);
    }
}

// One step over sixteen points, `along` the pull and `across` it.
inline void MarbleChunkSse2(const PreparedMarbleStep& s, double* along, double* across) {
    __m128d a[kMarbleSse2Registers], b[kMarbleSse2Registers];
    for (int k = 0; k < kMarbleSse2Registers; ++k) {
        a[k] = _mm_loadu_pd(along + 2 * k);
        b[k] = _mm_loadu_pd(across + 2 * k);
    }
    MarbleMapSse2(s, a, b);
    for (int k = 0; k < kMarbleSse2Registers; ++k) {
        _mm_storeu_pd(along + 2 * k, a[k]);
        _mm_storeu_pd(across + 2 * k, b[k]);
    }
}

// MarbleThroughAvx2's batching in the baseline's vectors.
void MarbleThroughSse2(const std::vector<PreparedMarbleStep>& steps, int count, double* u, double* v) {
    constexpr int kPoints = 2 * kMarbleSse2Registers;
    const int whole = count - count % kPoints;
    const int n = count - whole;
    double pu[kPoints] = {}, pv[kPoints] = {};
    std::copy_n(u + whole, n, pu);
    std::copy_n(v + whole, n, pv);
    for (const PreparedMarbleStep& s : steps) {
        for (int first = 0; first < whole; first += kPoints)
            MarbleChunkSse2(s, (s.horizontal ? u : v) + first, (s.horizontal ? v : u) + first);
        if (n > 0) MarbleChunkSse2(s, s.horizontal ? pu : pv, s.horizontal ? pv : pu);
    }
    std::copy_n(pu, n, u + whole);
    std::copy_n(pv, n, v + whole);
}
#endif

#if ORVELLA_HAVE_AVX2_FORM
// MarbleMap for four points a register, in the same double operations in the
// same order: each point's answer is the one-point form's to the bit. The
// floor of the tine coordinate may differ from MarbleFloor only in the sign
// of a zero, which leaves the table index alone.
constexpr int kMarbleRegisters = 4; // points mapped side by side: 4 registers of 4

// MarbleTableIndex of four positions: 0 for a negative or NaN one, else
// truncated and held at the last entry.
ORVELLA_TARGET_AVX2 inline __m128i MarbleIndex4(__m256d at, double last) {
    const __m256d kept = _mm256_and_pd(at, _mm256_cmp_pd(at, _mm256_setzero_pd(), _CMP_GE_OQ));
    return _mm256_cvttpd_epi32(_mm256_min_pd(kept, _mm256_set1_pd(last)));
}

// The table entries at four indices.
ORVELLA_TARGET_AVX2 inline __m256d MarbleGather4(const double* table, __m128i at) {
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), table, at, all, 8);
}

// std::clamp(v, 0, 1) of four values.
ORVELLA_TARGET_AVX2 inline __m256d MarbleUnit4(__m256d v) {
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
    const __m256d high = _mm256_blendv_pd(v, one, _mm256_cmp_pd(one, v, _CMP_LT_OQ));
    return _mm256_blendv_pd(high, zero, _mm256_cmp_pd(v, zero, _CMP_LT_OQ));
}

ORVELLA_TARGET_AVX2 void MarbleMapAvx2(const PreparedMarbleStep& s, __m256d* x, __m256d* y) {
    const bool wavy = s.waviness != 0.0f;
    const double* wave = s.wave.data();
    const double* rake = s.rake.data();
    const __m256d offset = _mm256_set1_pd(double(s.offset)), inverse = _mm256_set1_pd(double(s.inverseSpacing));
    const __m256d waveScale = _mm256_set1_pd(8192.0), rakeScale = _mm256_set1_pd(1024.0);
    const double waveLast = double(kMarbleWaveEntries - 1), rakeLast = double(kMarbleRakeEntries - 1);
    __m256d r[kMarbleRegisters], xp[kMarbleRegisters];
    for (int k = 0; k < kMarbleRegisters; ++k) {
        r[k] = _mm256_setzero_pd();
        __m256d g = _mm256_sub_pd(y[k], offset);
        if (wavy) {
            r[k] = MarbleGather4(wave, MarbleIndex4(_mm256_mul_pd(x[k], waveScale), waveLast));
            g = _mm256_sub_pd(g, r[k]);
        }
        g = _mm256_mul_pd(g, inverse);
        const __m256d f = _mm256_sub_pd(g, _mm256_floor_pd(g));
        xp[k] = _mm256_add_pd(x[k], MarbleGather4(rake, MarbleIndex4(_mm256_mul_pd(f, rakeScale), rakeLast)));
    }
    // The soft edge, divided only where some point needs it.
    const __m256d edge = _mm256_set1_pd(0.02), two = _mm256_set1_pd(2.0), fifty = _mm256_set1_pd(50.0);
    for (int k = 0; k < kMarbleRegisters; ++k) {
        if (s.pull > 0.0f) {
            const __m256d low = _mm256_cmp_pd(xp[k], edge, _CMP_LT_OQ);
            if (_mm256_movemask_pd(low) != 0)
                xp[k] = _mm256_blendv_pd(
                    xp[k], _mm256_div_pd(edge, _mm256_sub_pd(two, _mm256_mul_pd(fifty, xp[k]))), low);
        } else {
            const __m256d one = _mm256_set1_pd(1.0);
            const __m256d high = _mm256_cmp_pd(xp[k], _mm256_set1_pd(0.98), _CMP_GT_OQ);
            if (_mm256_movemask_pd(high) != 0) {
                const __m256d squeezed = _mm256_sub_pd(
                    one, _mm256_div_pd(edge, _mm256_sub_pd(two, _mm256_mul_pd(fifty, _mm256_sub_pd(one, xp[k])))));
                xp[k] = _mm256_blendv_pd(xp[k], squeezed, high);
            }
        }
        xp[k] = MarbleUnit4(xp[k]);
    }
    for (int k = 0; k < kMarbleRegisters; ++k) {
        __m256d yp = y[k];
        if (wavy)
            yp = _mm256_add_pd(_mm256_sub_pd(y[k], r[k]),
                               MarbleGather4(wave, MarbleIndex4(_mm256_mul_pd(xp[k], waveScale), waveLast)));
        x[k] = xp[k];
        y[k] = MarbleUnit4(yp);
    }
}

// One step over sixteen points, `along` the pull and `across` it.
ORVELLA_TARGET_AVX2 inline void MarbleChunkAvx2(const PreparedMarbleStep& s, double* along, double* across) {
    __m256d a[kMarbleRegisters], b[kMarbleRegisters];
    for (int k = 0; k < kMarbleRegisters; ++k) {
        a[k] = _mm256_loadu_pd(along + 4 * k);
        b[k] = _mm256_loadu_pd(across + 4 * k);
    }
    MarbleMapAvx2(s, a, b);
    for (int k = 0; k < kMarbleRegisters; ++k) {
        _mm256_storeu_pd(along + 4 * k, a[k]);
        _mm256_storeu_pd(across + 4 * k, b[k]);
    }
}

// The batched mapping: step by step across all the points, sixteen at a
// time (the chunks of one step are independent, so their table lookups
// overlap), the last few padded.
ORVELLA_TARGET_AVX2 void MarbleThroughAvx2(const std::vector<PreparedMarbleStep>& steps, int count, double* u,
                                           double* v) {
    constexpr int kPoints = 4 * kMarbleRegisters;
    const int whole = count - count % kPoints;
    const int n = count - whole;
    double pu[kPoints] = {}, pv[kPoints] = {};
    std::copy_n(u + whole, n, pu);
    std::copy_n(v + whole, n, pv);
    for (const PreparedMarbleStep& s : steps) {
        for (int first = 0; first < whole; first += kPoints)
            MarbleChunkAvx2(s, (s.horizontal ? u : v) + first, (s.horizontal ? v : u) + first);
        if (n > 0) MarbleChunkAvx2(s, s.horizontal ? pu : pv, s.horizontal ? pv : pu);
    }
    std::copy_n(pu, n, u + whole);
    std::copy_n(pv, n, v + whole);
}
#endif

} // namespace

void pack_marble_step(const MarbleStep& s, uint8_t* out) {
    std::memcpy(out, s.reservedHead.data(), 8);
    out[8] = s.horizontal;
    out[9] = s.padding;
    MarblePutFloat(s.waviness, out + 10);
    MarblePutFloat(s.wavelength, out + 14);
    MarblePutFloat(s.phase, out + 18);
    MarblePutFloat(s.spacing, out + 22);
    MarblePutFloat(s.pull, out + 26);
    MarblePutFloat(s.offset, out + 30);
    std::memcpy(out + 34, s.reservedTail.data(), 8);
}

MarbleStep unpack_marble_step(const uint8_t* in) {
    MarbleStep s;
    std::memcpy(s.reservedHead.data(), in, 8);
    s.horizontal = in[8];
    s.padding = in[9];
    s.waviness = MarbleGetFloat(in + 10);
    s.wavelength = MarbleGetFloat(in + 14);
    s.phase = MarbleGetFloat(in + 18);
    s.spacing = MarbleGetFloat(in + 22);
    s.pull = MarbleGetFloat(in + 26);
    s.offset = MarbleGetFloat(in + 30);
    s.reservedTail.fill(0);
    std::memcpy(s.reservedTail.data(), in + 34, 8);
    return s;
}

bool marble_step_in_range(const MarbleStep& s) {
    return MarbleWithin(s.spacing, 0.0f, 1.0f) && MarbleWithin(s.offset, 0.0f, 1.0f) &&
           MarbleWithin(s.wavelength, 0.0f, 1.0f) && MarbleWithin(s.waviness, 0.0f, 10.0f) &&
           MarbleWithin(s.pull, -10.0f, 10.0f) && std::isfinite(s.phase);
}

bool marble_step_runnable(const MarbleStep& s) {
    return marble_step_in_range(s) && s.spacing >= kMarbleLeastSpacing && s.wavelength > 0.0f;
}

std::vector<MarbleStep> applied_marble_steps(const std::vector<MarbleStep>& steps) {
    if (steps.size() <= 1) return steps;
    return std::vector<MarbleStep>(steps.begin() + 1, steps.end());
}

bool prepare_marble_steps(const std::vector<MarbleStep>& applied, std::vector<PreparedMarbleStep>& out) {
    out.clear();
    try {
        out.reserve(applied.size());
        for (const MarbleStep& s : applied) {
            PreparedMarbleStep p;
            const float spacing = s.spacing;
            p.horizontal = s.horizontal != 0;
            p.waviness = s.waviness * spacing;
            p.pull = s.pull * spacing;
            const float wavelength = s.wavelength / kMarbleTwoPi;
            p.offset = spacing - s.offset * spacing;
            p.inverseSpacing = 1.0f / spacing;
            p.rake.resize(kMarbleRakeEntries);
            for (int i = 0; i < kMarbleRakeEntries; ++i) {
                const double t = 1.0 / 2048.0 + double(i) / 1024.0;
                p.rake[size_t(i)] = std::log(std::sin(kMarblePi * t)) * double(p.pull);
            }
            const float phase = s.phase * kMarbleTwoPi;
            p.wave.resize(kMarbleWaveEntries);
            for (int i = 0; i < kMarbleWaveEntries; ++i) {
                const double w = double(i) / 8192.0;
                p.wave[size_t(i)] = double(p.waviness) * std::sin(w / double(wavelength) - double(phase));
            }
            out.push_back(std::move(p));
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
    return true;
}

void marble_func(const PreparedMarbleStep& s, double x, double y, double& xOut, double& yOut) {
    MarbleMap(s, x, y);
    xOut = x;
    yOut = y;
}

void marble_through(const std::vector<PreparedMarbleStep>& steps, double& u, double& v) {
    double a = u, b = v;
    for (const PreparedMarbleStep& s : steps) {
        if (s.horizontal)
            MarbleMap(s, a, b);
        else
            MarbleMap(s, b, a);
    }
    u = a;
    v = b;
}

void marble_through(const std::vector<PreparedMarbleStep>& steps, int count, double* u, double* v) {
#if ORVELLA_HAVE_AVX2_FORM
    if (Utility::simd::active_level() == Utility::simd::Level::avx2) {
        MarbleThroughAvx2(steps, count, u, v);
        return;
    }
#endif
#if defined(__SSE2__)
    if (Utility::simd::active_level() == Utility::simd::Level::sse2) {
        MarbleThroughSse2(steps, count, u, v);
        return;
    }
#endif
    for (const PreparedMarbleStep& s : steps) {
        if (s.horizontal)
            for (int j = 0; j < count; ++j)
                MarbleMap(s, u[j], v[j]);
        else
            for (int j = 0; j < count; ++j)
                MarbleMap(s, v[j], u[j]);
    }
}

MarbleRowPass::MarbleRowPass(const std::vector<PreparedMarbleStep>& steps, const Imaging::SamplePlane& source,
                             int16_t quality, int left, int top, int width, int height)
    : mSteps(steps), mSource(source), mQuality(quality), mLeft(left), mTop(top), mWidth(width), mHeight(height),
      mLastRow(top - 2) {
    const double w = width > 0 ? 1.0 / width : 0.0, h = height > 0 ? 1.0 / height : 0.0;
    for (int n = 1; n <= 8; ++n) {
        const double centre = 1.0 / (2.0 * n) - 0.5;
        mStartH[size_t(n)] = w * centre;
        mStepH[size_t(n)] = w / n;
        mStartV[size_t(n)] = h * centre;
        mStepV[size_t(n)] = h / n;
    }
}

void MarbleRowPass::sourcePosition(double cu, double cv, double& sx, double& sy) const {
    marble_through(mSteps, cu, cv);
    sx = cu * mWidth + mLeft;
    sy = cv * mHeight + mTop;
}

uint32_t MarbleRowPass::sample(double sx, double sy, bool bilinear) const {
    if (bilinear)
        return Imaging::sample_plane(mSource, int64_t(sx * 65536.0 + 0.5), int64_t(sy * 65536.0 + 0.5),
                                     Imaging::SampleForm::kBilinear);
    // Whole pixels truncated towards zero, then wrapped or held by the plane.
    return Imaging::sample_plane(mSource, int64_t(sx) * 65536, int64_t(sy) * 65536, Imaging::SampleForm::kNearest);
}

uint32_t MarbleRowPass::supersample(double cu, double cv, int nx, int ny, bool bilinear) const {
    uint32_t red = 0, green = 0, blue = 0;
    for (int k = 0; k < ny; ++k) {
        const double sv = cv + mStartV[size_t(ny)] + k * mStepV[size_t(ny)];
        for (int j = 0; j < nx; ++j) {
            double sx, sy;
            sourcePosition(cu + mStartH[size_t(nx)] + j * mStepH[size_t(nx)], sv, sx, sy);
            const uint32_t p = sample(sx, sy, bilinear);
            red += (p >> 16) & 0xFF;
            green += (p >> 8) & 0xFF;
            blue += p & 0xFF;
        }
    }
    const uint32_t n = uint32_t(nx * ny);
    return ((red + n / 2) / n) << 16 | ((green + n / 2) / n) << 8 | ((blue + n / 2) / n);
}

void MarbleRowPass::positionsOf(int row, std::vector<double>& xs, std::vector<double>& ys) const {
    xs.resize(size_t(mWidth));
    ys.resize(size_t(mWidth));
    const double cv = double(row - mTop) / mHeight;
    for (int i = 0; i < mWidth; ++i) {
        xs[size_t(i)] = double(i) / mWidth;
        ys[size_t(i)] = cv;
    }
    marble_through(mSteps, mWidth, xs.data(), ys.data());
    for (int i = 0; i < mWidth; ++i) {
        xs[size_t(i)] = xs[size_t(i)] * mWidth + mLeft;
        ys[size_t(i)] = ys[size_t(i)] * mHeight + mTop;
    }
}

bool MarbleRowPass::bilinearRow(uint32_t* out) {
    // The 16.16 positions `sample` takes, all of which fit 32 bits (every
    // mapped position lies on the picture), for the row sampler's vector forms.
    mSampleX.resize(size_t(mWidth));
    mSampleY.resize(size_t(mWidth));
    const double low = -2147483648.0, high = 2147483648.0;
    bool fits = true;
    for (int i = 0; i < mWidth; ++i) {
        const double x = mRowX[size_t(i)] * 65536.0 + 0.5, y = mRowY[size_t(i)] * 65536.0 + 0.5;
        fits = fits && x >= low && x < high && y >= low && y < high;
        mSampleX[size_t(i)] = fits ? int32_t(int64_t(x)) : 0;
        mSampleY[size_t(i)] = fits ? int32_t(int64_t(y)) : 0;
    }
    if (!fits) return false;
    Imaging::sample_plane_bilinear_row(mSource, mSampleX.data(), mSampleY.data(), 0, 0, mWidth, out);
    return true;
}

void MarbleRowPass::row(int row, uint32_t* out) {
    if (mWidth <= 0 || mHeight <= 0) return;
    const double cv = double(row - mTop) / mHeight;
    const bool adaptive = mQuality == kMarbleAdaptiveNearest || mQuality == kMarbleAdaptiveBilinear;
    if (!adaptive) {
        const bool bilinear = mQuality != kMarbleNearest;
        positionsOf(row, mRowX, mRowY);
        if (bilinear && bilinearRow(out)) return;
        for (int i = 0; i < mWidth; ++i)
            out[i] = sample(mRowX[size_t(i)], mRowY[size_t(i)], bilinear);
        return;
    }
    const bool firstRow = row == mTop;
    if (!firstRow) {
        // The row above, as made last or made again now.
        if (mLastRow != row - 1) positionsOf(row - 1, mRowX, mRowY);
        mAboveX.swap(mRowX);
        mAboveY.swap(mRowY);
    }
    positionsOf(row, mRowX, mRowY);
    const bool bilinearSubsamples = mQuality == kMarbleAdaptiveBilinear;
    for (int i = 0; i < mWidth; ++i) {
        const double sx = mRowX[size_t(i)], sy = mRowY[size_t(i)];
        double dh = 0.0, dv = 0.0;
        if (i > 0) {
            dh = std::fabs(sx - mRowX[size_t(i - 1)]);
            dv = std::fabs(sy - mRowY[size_t(i - 1)]);
        }
        if (!firstRow) {
            dh = std::max(dh, std::fabs(sx - mAboveX[size_t(i)]));
            dv = std::max(dv, std::fabs(sy - mAboveY[size_t(i)]));
        }
        const int nx = int(std::clamp(dh, 1.0, 8.0)), ny = int(std::clamp(dv, 1.0, 8.0));
        out[i] = nx == 1 && ny == 1 ? sample(sx, sy, true)
                                    : supersample(double(i) / mWidth, cv, nx, ny, bilinearSubsamples);
    }
    mLastRow = row;
}

} // namespace Zantiq::Orvella::Effects
