// The fractal pattern's Fourier transform through FFTW: estimated plans kept
// per edge and alignment, the rows in bands, the columns a block at a time
// through a buffer. Compiled without loop vectorisation: the block copies'
// strided loads and stores run faster as the plain loops they are.
#include "imaging/fractal_pattern.h"

#include "imaging/fractal_allocate.h"

#include <fftw3.h>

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

// Columns k0 .. k0 + width of the n x n spectrum into the buffer, one column
// after another. The loops stay rolled: unrolled, the eight streams of
// stores a power of two apart run slower.
void FractalColumnsIn(const float* spectrum, float* columns, size_t n, size_t k0, size_t width) {
    for (size_t y = 0; y < n; ++y) {
        // Rows lie a power of two apart: fetching a few ahead hides the wait.
        if (y + 32 < n) __builtin_prefetch(spectrum + 2 * ((y + 32) * n + k0));
        const float* from = spectrum + 2 * (y * n + k0);
#pragma GCC unroll 1
        for (size_t b = 0; b < width; ++b) {
            columns[2 * (b * n + y)] = from[2 * b];
            columns[2 * (b * n + y) + 1] = from[2 * b + 1];
        }
    }
}

// The buffer's columns back into the spectrum, each value times `scale`.
void FractalColumnsOut(float* spectrum, const float* columns, size_t n, size_t k0, size_t width, float scale) {
    for (size_t y = 0; y < n; ++y) {
        float* to = spectrum + 2 * (y * n + k0);
#pragma GCC unroll 1
        for (size_t b = 0; b < width; ++b) {
            to[2 * b] = columns[2 * (b * n + y)] * scale;
            to[2 * b + 1] = columns[2 * (b * n + y) + 1] * scale;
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
    const size_t block = std::min(N, size_t(kColumnsAtOnce));
    std::vector<float> columns;
    if (!FractalAllocate(columns, 2 * N * block)) return false;
    // The rows in bands, so that progress is heard as they go.
    const size_t band = std::min<size_t>(N, 64);
    for (size_t k = 0; k < N; k += band) {
        for (size_t r = k; r < k + band; ++r)
            if (!transformOne(mRows, spectrum + 2 * N * r, n, FFTW_BACKWARD)) return false;
        if (progress) progress(double(k + band) / (2.0 * n));
    }
    // The columns a few at a time, so that each row of the spectrum is read
    // and written a cache line at a time; 1 / n, a power of two, scales them
    // exactly on the way back.
    const float scale = 1.0f / float(n);
    for (size_t k0 = 0; k0 < N; k0 += block) {
        FractalColumnsIn(spectrum, columns.data(), N, k0, block);
        for (size_t b = 0; b < block; ++b)
            if (!transformOne(mColumns, columns.data() + 2 * N * b, n, FFTW_BACKWARD)) return false;
        FractalColumnsOut(spectrum, columns.data(), N, k0, block, scale);
        if (progress) progress(double(N + k0 + block) / (2.0 * n));
    }
    return true;
}

} // namespace Zantiq::Orvella::Imaging
