// The fractal pattern's Fourier transform through FFTW: estimated plans kept
// per edge and alignment, the rows in bands, the columns a block at a time
// through a buffer. Compiled without loop vectorisation: the block copies
// are written as the moves they should be.
#include "imaging/fractal_pattern.h"

#include "imaging/fractal_allocate.h"

#include <fftw3.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace Zantiq::Orvella::Imaging {

namespace {

using fractal_detail::FractalAllocate;

// FFTW's planner is not safe to call from two threads at once.
std::mutex& FractalPlanner() {
    static std::mutex planner;
    return planner;
}

// The distance in values between the buffer's columns: a column of 4 KB or
// more is padded by a cache line, so that the block's columns fall in
// different cache sets while each stays as aligned as the first.
size_t FractalColumnStride(size_t n) {
    return n >= 512 ? n + 8 : n;
}

// The rows a copy between the spectrum and the buffer fetches ahead: the rows
// lie a power of two apart and so share a few cache sets, which a longer
// reach would overfill.
constexpr size_t kFractalRowsAhead = 8;

// One pass over the rows of two blocks of `width` columns: block `out` of the
// buffer (columns `stride` values apart) back into the spectrum, each value
// times `scale`, and then block `in` of the spectrum into the buffer in its
// place; either may be absent (npos). Each row of the spectrum is visited
// once for both, and a buffer value is read before it is replaced. Whole
// pairs of complex values move as one 2 x 2 transpose; the values are only
// moved and multiplied, so every bit is that of the plain copies.
constexpr size_t kNoBlock = ~size_t(0);
void FractalColumnsOutIn(float* spectrum, float* columns, size_t n, size_t stride, size_t width, size_t out,
                         size_t in, float scale) {
    const bool writing = out != kNoBlock, reading = in != kNoBlock;
#if defined(__SSE2__)
    if (n % 2 == 0 && width % 2 == 0) {
        const __m128 k = _mm_set1_ps(scale);
        for (size_t y = 0; y < n; y += 2) {
            double* row0 = reinterpret_cast<double*>(spectrum + 2 * y * n);
            double* row1 = row0 + n;
            if (reading && y + kFractalRowsAhead < n)
                for (size_t b = 0; b < width; b += 8) {
                    __builtin_prefetch(row0 + kFractalRowsAhead * n + in + b);
                    __builtin_prefetch(row1 + kFractalRowsAhead * n + in + b);
                }
            for (size_t b = 0; b < width; b += 2) {
                double* c0 = reinterpret_cast<double*>(columns + 2 * (b * stride + y));
                double* c1 = reinterpret_cast<double*>(columns + 2 * ((b + 1) * stride + y));
                if (writing) {
                    const __m128d a = _mm_loadu_pd(c0), d = _mm_loadu_pd(c1);
                    _mm_storeu_pd(row0 + out + b, _mm_castps_pd(_mm_mul_ps(_mm_castpd_ps(_mm_unpacklo_pd(a, d)), k)));
                    _mm_storeu_pd(row1 + out + b, _mm_castps_pd(_mm_mul_ps(_mm_castpd_ps(_mm_unpackhi_pd(a, d)), k)));
                }
                if (reading) {
                    const __m128d r0 = _mm_loadu_pd(row0 + in + b), r1 = _mm_loadu_pd(row1 + in + b);
                    _mm_storeu_pd(c0, _mm_unpacklo_pd(r0, r1));
                    _mm_storeu_pd(c1, _mm_unpackhi_pd(r0, r1));
                }
            }
        }
        return;
    }
#endif
    for (size_t y = 0; y < n; ++y) {
        float* row = spectrum + 2 * y * n;
        for (size_t b = 0; b < width; ++b) {
            float* c = columns + 2 * (b * stride + y);
            if (writing) {
                row[2 * (out + b)] = c[0] * scale;
                row[2 * (out + b) + 1] = c[1] * scale;
            }
            if (reading) {
                c[0] = row[2 * (in + b)];
                c[1] = row[2 * (in + b) + 1];
            }
        }
    }
}

} // namespace

FractalSynthesis::~FractalSynthesis() {
    const std::lock_guard<std::mutex> hold(FractalPlanner());
    for (Plan* p : {&mOne, &mRows, &mColumns})
        if (p->plan != nullptr) fftwf_destroy_plan(p->plan);
}

bool FractalSynthesis::transformOne(Plan& kept, float* data, int n, int sign) {
    auto* values = reinterpret_cast<fftwf_complex*>(data);
    const int alignment = fftwf_alignment_of(data);
    if (kept.plan == nullptr || kept.n != n || kept.alignment != alignment || kept.sign != sign) {
        const std::lock_guard<std::mutex> hold(FractalPlanner());
        if (kept.plan != nullptr) fftwf_destroy_plan(kept.plan);
        // FFTW_ESTIMATE plans without touching the values and picks the same
        // plan on every run, so a pattern is the same on every run. A plan of
        // one transform runs faster than its estimated plan of many.
        kept = Plan{};
        kept.plan = fftwf_plan_dft_1d(n, values, values, sign, FFTW_ESTIMATE);
        if (kept.plan == nullptr) return false;
        kept.n = n, kept.alignment = alignment, kept.sign = sign;
    }
    fftwf_execute_dft(kept.plan, values, values);
    return true;
}

bool FractalSynthesis::four1(float* data, int n, bool forward) {
    if (n < 1 || (n & (n - 1)) != 0) return false;
    if (!transformOne(mOne, data, n, forward ? FFTW_FORWARD : FFTW_BACKWARD)) return false;
    const float scale = float(1.0 / std::sqrt(double(n)));
    for (int i = 0; i < 2 * n; ++i)
        data[i] *= scale;
    return true;
}

bool FractalSynthesis::transformBack(float* spectrum, int n,
                                     const std::function<void(double)>& progress) {
    if (n < 1 || (n & (n - 1)) != 0) return false;
    const size_t N = size_t(n);
    const size_t block = std::min(N, size_t(kColumnsAtOnce)), stride = FractalColumnStride(N);
    std::vector<float> columns;
    if (!FractalAllocate(columns, 2 * stride * block)) return false;
    // The rows in bands, so that progress is heard as they go; each row's
    // successor is fetched while it is transformed.
    const size_t band = std::min<size_t>(N, 64);
    for (size_t k = 0; k < N; k += band) {
        for (size_t r = k; r < k + band; ++r) {
            if (r + 1 < N)
                for (size_t v = 0; v < 2 * N; v += 16)
                    __builtin_prefetch(spectrum + 2 * N * (r + 1) + v);
            if (!transformOne(mRows, spectrum + 2 * N * r, n, FFTW_BACKWARD)) return false;
        }
        if (progress) progress(double(k + band) / (2.0 * n));
    }
    // The columns a block at a time through the buffer, each block written
    // back in the same pass over the rows that reads the next; 1 / n, a power
    // of two, scales them exactly on the way back.
    const float scale = 1.0f / float(n);
    FractalColumnsOutIn(spectrum, columns.data(), N, stride, block, kNoBlock, 0, scale);
    for (size_t k0 = 0; k0 < N; k0 += block) {
        for (size_t b = 0; b < block; ++b)
            if (!transformOne(mColumns, columns.data() + 2 * stride * b, n, FFTW_BACKWARD)) return false;
        FractalColumnsOutIn(spectrum, columns.data(), N, stride, block, k0, k0 + block < N ? k0 + block : kNoBlock,
                            scale);
        if (progress) progress(double(N + k0 + block) / (2.0 * n));
    }
    return true;
}

} // namespace Zantiq::Orvella::Imaging
