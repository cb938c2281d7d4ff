// Image Warp's profiles, their composition and its row pass.
#include "imaging/image_warp_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "imaging/displacement_sampling.h"
#include "utility/simd_forms.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if ORVELLA_HAVE_AVX2_FORM
#include <immintrin.h>
#endif

namespace Zantiq::Orvella::Imaging {

WarpFunc make_warp_func(int8_t kind, double centerX, double centerY, double offsetX, double offsetY, double radius) {
    WarpFunc f;
    f.kind = kind;
    f.centerX = centerX;
    f.centerY = centerY;
    f.offsetX = offsetX;
    f.offsetY = offsetY;
    f.radius = radius;
    f.radiusSquared = radius * radius;
    // A radius of 0 gives infinite inverses; such a warp touches nothing.
    f.inverseRadius = 1.0 / radius;
    f.inverseRadiusSquared = 1.0 / f.radiusSquared;
    return f;
}

bool warp_funcs_valid(const std::vector<WarpFunc>& funcs) {
    if (funcs.empty()) return false;
    return std::all_of(funcs.begin(), funcs.end(),
                       [](const WarpFunc& f) { return f.kind >= 0 && f.kind < kImageWarpFunctions; });
}

WarpSquare warp_square(const Rect& r) {
    WarpSquare s;
    s.side = std::max(r.right - r.left, r.bottom - r.top);
    if (s.side <= 0) s.side = 1;
    s.ox = (double(r.right) + r.left - s.side) * 0.5;
    s.oy = 0.5 * (double(r.bottom) + r.top - s.side);
    return s;
}

namespace {

double WarpWeight(const WarpFunc& f, double d2) {
    switch (ImageWarpFunction(f.kind)) {
    case ImageWarpFunction::Linear: return 1.0 - std::sqrt(d2) * f.inverseRadius;
    case ImageWarpFunction::Smooth: {
        const double t = 1.0 - std::sqrt(d2) * f.inverseRadius;
        return (3.0 - 2.0 * t) * t * t;
    }
    case ImageWarpFunction::Spherical: return std::sqrt(1.0 - d2 * f.inverseRadiusSquared);
    }
    return 0.0;
}

// One warp's pull on the point; true when it touched it.
inline bool ApplyOneWarp(const WarpFunc& f, double& x, double& y) {
    const double dx = x - f.centerX, dy = y - f.centerY;
    const double d2 = dx * dx + dy * dy;
    // Not below the squared radius (a NaN neither): untouched.
    if (!(d2 < f.radiusSquared)) return false;
    const double w = WarpWeight(f, d2);
    x += f.offsetX * w;
    y += f.offsetY * w;
    return true;
}

// The warps a row at normalised height y may reach, in list order. A warp is
// left out only when no point of the row can come within its radius, however
// far the warps before it move the point (no weight exceeds 4 in size), so
// the row warps exactly as through the whole list.
void WarpsReachingRow(const std::vector<WarpFunc>& funcs, double y, std::vector<const WarpFunc*>& out) {
    out.clear();
    double reach = 0.0;
    for (const WarpFunc& f : funcs) {
        const double band = std::fabs(y - f.centerY) - reach - 1e-9;
        if (!(band >= f.radius && f.radius >= 0.0)) out.push_back(&f);
        reach += 4.0 * std::fabs(f.offsetY);
        if (!(reach < std::numeric_limits<double>::infinity())) reach = std::numeric_limits<double>::infinity();
    }
}

#if defined(__SSE2__)
// One warp of WarpRunSse2 over the run, its kind fixed. Where the warp
// reaches both points of a register, the masks that keep the others' places
// are left out (an all-ones mask changes nothing).
template <ImageWarpFunction Kind>
inline void WarpOneSse2(const WarpFunc& f, double* xs, double* ys, uint64_t* reached, int count) {
    const __m128d one = _mm_set1_pd(1.0), two = _mm_set1_pd(2.0), three = _mm_set1_pd(3.0);
    const __m128d cx = _mm_set1_pd(f.centerX), cy = _mm_set1_pd(f.centerY);
    const __m128d r2 = _mm_set1_pd(f.radiusSquared), ir = _mm_set1_pd(f.inverseRadius);
    const __m128d ir2 = _mm_set1_pd(f.inverseRadiusSquared);
    const __m128d ox = _mm_set1_pd(f.offsetX), oy = _mm_set1_pd(f.offsetY);
    for (int k = 0; k < count; k += 2) {
        const __m128d x = _mm_loadu_pd(xs + k), y = _mm_loadu_pd(ys + k);
        const __m128d dx = _mm_sub_pd(x, cx), dy = _mm_sub_pd(y, cy);
        const __m128d d2 = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
        const __m128d in = _mm_cmplt_pd(d2, r2);
        const int lanes = _mm_movemask_pd(in);
        if (lanes == 0) continue;
        __m128d w;
        if constexpr (Kind == ImageWarpFunction::Linear) {
            w = _mm_sub_pd(one, _mm_mul_pd(_mm_sqrt_pd(d2), ir));
        } else if constexpr (Kind == ImageWarpFunction::Smooth) {
            const __m128d t = _mm_sub_pd(one, _mm_mul_pd(_mm_sqrt_pd(d2), ir));
            w = _mm_mul_pd(_mm_mul_pd(_mm_sub_pd(three, _mm_mul_pd(two, t)), t), t);
        } else if constexpr (Kind == ImageWarpFunction::Spherical) {
            w = _mm_sqrt_pd(_mm_sub_pd(one, _mm_mul_pd(d2, ir2)));
        } else {
            w = _mm_setzero_pd(); // a kind of no weight, as WarpWeight gives it
        }
        __m128i* at = reinterpret_cast<__m128i*>(reached + k);
        if (lanes == 3) {
            _mm_storeu_pd(xs + k, _mm_add_pd(x, _mm_mul_pd(ox, w)));
            _mm_storeu_pd(ys + k, _mm_add_pd(y, _mm_mul_pd(oy, w)));
            _mm_storeu_si128(at, _mm_set1_epi32(-1));
            continue;
        }
        // The moved point where the warp reaches, the old one elsewhere.
        _mm_storeu_pd(xs + k, _mm_add_pd(x, _mm_and_pd(in, _mm_mul_pd(ox, w))));
        _mm_storeu_pd(ys + k, _mm_add_pd(y, _mm_and_pd(in, _mm_mul_pd(oy, w))));
        _mm_storeu_si128(at, _mm_or_si128(_mm_loadu_si128(at), _mm_castpd_si128(in)));
    }
}

// WarpRunAvx2 in the baseline's vectors, two points to a register: the same
// double operations in the same order (SSE2 has every one of them, the
// square root correctly rounded), so each point moves to the bit as through
// ApplyOneWarp. `count` is a multiple of two.
void WarpRunSse2(const std::vector<const WarpFunc*>& active, double* xs, double* ys, uint64_t* reached, int count) {
    for (int k = 0; k < count; k += 2) _mm_storeu_si128(reinterpret_cast<__m128i*>(reached + k), _mm_setzero_si128());
    for (const WarpFunc* f : active) {
        switch (ImageWarpFunction(f->kind)) {
        case ImageWarpFunction::Linear: WarpOneSse2<ImageWarpFunction::Linear>(*f, xs, ys, reached, count); break;
        case ImageWarpFunction::Smooth: WarpOneSse2<ImageWarpFunction::Smooth>(*f, xs, ys, reached, count); break;
        case ImageWarpFunction::Spherical:
            WarpOneSse2<ImageWarpFunction::Spherical>(*f, xs, ys, reached, count);
            break;
        default: WarpOneSse2<ImageWarpFunction(-1)>(*f, xs, ys, reached, count); break;
        }
    }
}
#endif

#if ORVELLA_HAVE_AVX2_FORM
// The warps of a run on `count` points (a multiple of four), four to a
// register, warp by warp across the whole run held in memory, so that many
// points' square roots are under way at once (each point's walk is one chain
// of dependent steps). The scalar walk's double operations in the same order
// (a square root rounds as the scalar one), so each point moves to the bit as
// through ApplyOneWarp; a point a warp does not reach keeps its place.
// `reached` gets a nonzero word for each point some warp touched.
ORVELLA_TARGET_AVX2 void WarpRunAvx2(const std::vector<const WarpFunc*>& active, double* xs, double* ys,
                                     uint64_t* reached, int count) {
    const __m256d one = _mm256_set1_pd(1.0), two = _mm256_set1_pd(2.0), three = _mm256_set1_pd(3.0);
    for (int k = 0; k < count; k += 4) _mm256_storeu_si256(reinterpret_cast<__m256i*>(reached + k), _mm256_setzero_si256());
    for (const WarpFunc* f : active) {
        const __m256d cx = _mm256_set1_pd(f->centerX), cy = _mm256_set1_pd(f->centerY);
        const __m256d r2 = _mm256_set1_pd(f->radiusSquared), ir = _mm256_set1_pd(f->inverseRadius);
        const __m256d ir2 = _mm256_set1_pd(f->inverseRadiusSquared);
        const __m256d ox = _mm256_set1_pd(f->offsetX), oy = _mm256_set1_pd(f->offsetY);
        const ImageWarpFunction kind = ImageWarpFunction(f->kind);
        for (int k = 0; k < count; k += 4) {
            const __m256d x = _mm256_loadu_pd(xs + k), y = _mm256_loadu_pd(ys + k);
            const __m256d dx = _mm256_sub_pd(x, cx), dy = _mm256_sub_pd(y, cy);
            const __m256d d2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
            const __m256d in = _mm256_cmp_pd(d2, r2, _CMP_LT_OQ);
            if (_mm256_movemask_pd(in) == 0) continue;
            __m256d w = _mm256_setzero_pd();
            switch (kind) {
            case ImageWarpFunction::Linear: w = _mm256_sub_pd(one, _mm256_mul_pd(_mm256_sqrt_pd(d2), ir)); break;
            case ImageWarpFunction::Smooth: {
                const __m256d t = _mm256_sub_pd(one, _mm256_mul_pd(_mm256_sqrt_pd(d2), ir));
                w = _mm256_mul_pd(_mm256_mul_pd(_mm256_sub_pd(three, _mm256_mul_pd(two, t)), t), t);
                break;
            }
            case ImageWarpFunction::Spherical: w = _mm256_sqrt_pd(_mm256_sub_pd(one, _mm256_mul_pd(d2, ir2))); break;
            }
            _mm256_storeu_pd(xs + k, _mm256_blendv_pd(x, _mm256_add_pd(x, _mm256_mul_pd(ox, w)), in));
            _mm256_storeu_pd(ys + k, _mm256_blendv_pd(y, _mm256_add_pd(y, _mm256_mul_pd(oy, w)), in));
            __m256i* at = reinterpret_cast<__m256i*>(reached + k);
            _mm256_storeu_si256(at, _mm256_or_si256(_mm256_loadu_si256(at), _mm256_castpd_si256(in)));
        }
    }
}
#endif

#if defined(__SSE2__)
// Where a run's moved points land, as the row pass places them, two points
// to a register: px, py get the 16.16 position (ox + x side) 65536 + 0.5,
// truncated, and `inside` all ones for a pixel some warp touched whose
// position lies in the picture and whose four words all lie inside it. Those
// the plane's row sampler takes (inside the picture it gives the warp
// sampler's words); their lanes of px, py hold the picture's first sample
// point elsewhere. Every other touched pixel (white beyond the picture, or
// near its edge, where the warp sampler's clamping differs from the plane's)
// goes into `edge`. `count` is a multiple of two; the picture is 2 to 32767
// pixels a side, so every position that passes lies under 2^31.
void LandingsSse2(const WarpSquare& square, int width, int height, const double* xs, const double* ys,
                  const uint64_t* reached, int count, int32_t* px, int32_t* py, int32_t* inside,
                  std::vector<int>& edge) {
    const __m128d ox = _mm_set1_pd(square.ox), oy = _mm_set1_pd(square.oy), side = _mm_set1_pd(double(square.side));
    const __m128d maxH = _mm_set1_pd(double(width - 1)), maxV = _mm_set1_pd(double(height - 1));
    const __m128d scale = _mm_set1_pd(65536.0), half = _mm_set1_pd(0.5), zero = _mm_setzero_pd();
    const __m128i offset = _mm_set1_epi32(0x8000), below = _mm_set1_epi32(-1);
    const __m128i lastX = _mm_set1_epi32((width - 1) << 16), lastY = _mm_set1_epi32((height - 1) << 16);
    for (int k = 0; k < count; k += 2) {
        const __m128d h = _mm_add_pd(ox, _mm_mul_pd(_mm_loadu_pd(xs + k), side));
        const __m128d v = _mm_add_pd(oy, _mm_mul_pd(_mm_loadu_pd(ys + k), side));
        const __m128d visible = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(h, zero), _mm_cmple_pd(h, maxH)),
                                           _mm_and_pd(_mm_cmpge_pd(v, zero), _mm_cmple_pd(v, maxV)));
        // Out of range (or NaN) converts to INT32_MIN, which no test below passes.
        const __m128i x = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(h, scale), half));
        const __m128i y = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(v, scale), half));
        const __m128i u = _mm_sub_epi32(x, offset), w = _mm_sub_epi32(y, offset);
        const __m128i within = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(u, below), _mm_cmpgt_epi32(lastX, u)),
                                             _mm_and_si128(_mm_cmpgt_epi32(w, below), _mm_cmpgt_epi32(lastY, w)));
        // The two points' 64-bit masks narrowed to their low two 32-bit lanes.
        const auto narrow = [](__m128i m) { return _mm_shuffle_epi32(m, _MM_SHUFFLE(3, 1, 2, 0)); };
        const __m128i touched = narrow(_mm_loadu_si128(reinterpret_cast<const __m128i*>(reached + k)));
        const __m128i take = _mm_and_si128(_mm_and_si128(touched, narrow(_mm_castpd_si128(visible))), within);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(px + k), _mm_or_si128(_mm_and_si128(take, x), _mm_andnot_si128(take, offset)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(py + k), _mm_or_si128(_mm_and_si128(take, y), _mm_andnot_si128(take, offset)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(inside + k), take);
        const int others = _mm_movemask_ps(_mm_castsi128_ps(_mm_andnot_si128(take, touched))) & 3;
        if (others & 1) edge.push_back(k);
        if (others & 2) edge.push_back(k + 1);
    }
}

// row[j] = sampled[j] where inside[j] is all ones, for `count` words.
void TakeInsideSse2(const int32_t* inside, const uint32_t* sampled, int count, uint32_t* row) {
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m128i take = _mm_loadu_si128(reinterpret_cast<const __m128i*>(inside + j));
        __m128i* at = reinterpret_cast<__m128i*>(row + j);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(take, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sampled + j))),
                                          _mm_andnot_si128(take, _mm_loadu_si128(at))));
    }
    for (; j < count; ++j)
        if (inside[j] != 0) row[j] = sampled[j];
}
#endif

} // namespace

bool apply_warp_funcs(const std::vector<WarpFunc>& funcs, double& x, double& y) {
    bool touched = false;
    for (const WarpFunc& f : funcs) touched = ApplyOneWarp(f, x, y) || touched;
    return touched;
}

void warp_columns(const WarpSquare& square, int left, int width, double* columns) {
    for (int i = 0; i < width; ++i) columns[i] = (left + i - square.ox) / square.side;
}

void image_warp_row(const WarpSource& copy, const std::vector<WarpFunc>& funcs, const WarpSquare& square, int v,
                    int left, int width, uint32_t* row) {
    std::vector<double> columns(size_t(std::max(width, 0)));
    warp_columns(square, left, width, columns.data());
    image_warp_row(copy, funcs, square, v, left, width, columns.data(), row);
}

void image_warp_row(const WarpSource& copy, const std::vector<WarpFunc>& funcs, const WarpSquare& square, int v,
                    int left, int width, const double* columns, uint32_t* row) {
    const double side = square.side;
    const double y0 = (v - square.oy) / side;
    std::vector<const WarpFunc*> reaching;
    WarpsReachingRow(funcs, y0, reaching);
    if (reaching.empty()) return;
    // The columns each warp may reach, the same way: a warp is left out of a
    // pixel only when the pixel cannot come within its radius across however
    // far the warps before it move it. The row then falls into runs of
    // pixels that take the same warps.
    std::vector<std::pair<int, int>> spans(reaching.size());
    std::vector<int> cuts{0, width};
    double reach = 0.0;
    for (size_t j = 0; j < reaching.size(); ++j) {
        const WarpFunc& f = *reaching[j];
        const double near = (f.centerX - f.radius - reach) * side + square.ox - left;
        const double far = (f.centerX + f.radius + reach) * side + square.ox - left;
        int first = 0, end = width;
        if (f.radius >= 0.0 && std::isfinite(near) && std::isfinite(far)) {
            first = int(std::clamp(std::floor(near) - 1.0, 0.0, double(width)));
            end = int(std::clamp(std::ceil(far) + 2.0, 0.0, double(width)));
        }
        spans[j] = {first, end};
        cuts.push_back(first);
        cuts.push_back(end);
        reach += 4.0 * std::fabs(f.offsetX);
        if (!(reach < std::numeric_limits<double>::infinity())) reach = std::numeric_limits<double>::infinity();
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    const double maxH = copy.width - 1, maxV = copy.height - 1;
    std::vector<const WarpFunc*> active;
    std::vector<double> runX, runY;
    std::vector<uint64_t> runReached;
#if defined(__SSE2__)
    // The pixels whose samples lie inside the picture are taken by the
    // plane's row sampler, a run at a time.
    const SamplePlane plane{copy.pixels, copy.width, copy.height, copy.width};
    const bool sampleRows = copy.pixels != nullptr && copy.width >= 2 && copy.height >= 2 &&
                            copy.width < 32768 && copy.height < 32768;
    std::vector<int32_t> runPX, runPY, runInside;
    std::vector<uint32_t> runSampled;
    std::vector<int> edge;
#endif
    // A moved pixel: the sample at its moved point, white outside the picture.
    const auto place = [&](int column, double x, double y) {
        const double h = square.ox + x * side, vv = square.oy + y * side;
        if (h >= 0.0 && h <= maxH && vv >= 0.0 && vv <= maxV)
            row[column] = sample_bilinear(copy, int64_t(h * 65536.0 + 0.5), int64_t(vv * 65536.0 + 0.5));
        else
            row[column] = 0xFFFFFFFFu;
    };
    for (size_t c = 0; c + 1 < cuts.size(); ++c) {
        const int from = cuts[c], to = cuts[c + 1];
        active.clear();
        for (size_t j = 0; j < reaching.size(); ++j)
            if (spans[j].first <= from && to <= spans[j].second) active.push_back(reaching[j]);
        if (active.empty()) continue;
#if defined(__SSE2__)
        const Utility::simd::Level level = Utility::simd::active_level();
        if (level == Utility::simd::Level::sse2 || level == Utility::simd::Level::avx2) {
            const int n = to - from, padded = (n + 3) / 4 * 4;
            runX.resize(size_t(padded)), runY.resize(size_t(padded)), runReached.resize(size_t(padded));
            for (int j = 0; j < padded; ++j) {
                runX[size_t(j)] = columns[from + std::min(j, n - 1)];
                runY[size_t(j)] = y0;
            }
#if ORVELLA_HAVE_AVX2_FORM
            if (level == Utility::simd::Level::avx2)
                WarpRunAvx2(active, runX.data(), runY.data(), runReached.data(), padded);
            else
#endif
                WarpRunSse2(active, runX.data(), runY.data(), runReached.data(), padded);
            if (!sampleRows) {
                for (int j = 0; j < n; ++j) {
                    if (runReached[size_t(j)] != 0) place(from + j, runX[size_t(j)], runY[size_t(j)]);
                }
                continue;
            }
            runPX.resize(size_t(padded)), runPY.resize(size_t(padded)), runInside.resize(size_t(padded));
            runSampled.resize(size_t(padded));
            edge.clear();
            LandingsSse2(square, copy.width, copy.height, runX.data(), runY.data(), runReached.data(), padded,
                         runPX.data(), runPY.data(), runInside.data(), edge);
            sample_plane_bilinear_row(plane, runPX.data(), runPY.data(), 0, 0, n, runSampled.data());
            TakeInsideSse2(runInside.data(), runSampled.data(), n, row + from);
            for (const int j : edge)
                if (j < n) place(from + j, runX[size_t(j)], runY[size_t(j)]);
            continue;
        }
#endif
        // A few pixels at a time, warp by warp across them, so that one
        // pixel's square roots need not wait for another's.
        constexpr int kBatch = 8;
        for (int i0 = from; i0 < to; i0 += kBatch) {
            const int n = std::min(kBatch, to - i0);
            double xs[kBatch], ys[kBatch];
            bool touched[kBatch];
            for (int j = 0; j < n; ++j) {
                xs[j] = columns[i0 + j];
                ys[j] = y0;
                touched[j] = false;
            }
            for (const WarpFunc* f : active)
                for (int j = 0; j < n; ++j)
                    touched[j] = ApplyOneWarp(*f, xs[j], ys[j]) || touched[j];
            for (int j = 0; j < n; ++j) {
                if (touched[j]) place(i0 + j, xs[j], ys[j]);
            }
        }
    }
}

} // namespace Zantiq::Orvella::Imaging
