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
        if (y + 8 < n) __builtin_prefetch(spectrum + 2 * ((y + 8) * n + k0));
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

fftwf_plan FractalSynthesis::planFor(Plan& kept, float* data, int n, int howMany, int sign) {
    const int alignment = fftwf_alignment_of(data);
    if (kept.plan != nullptr && kept.n == n && kept.howMany == howMany && kept.alignment == alignment &&
        kept.sign == sign)
        return kept.plan;
    const std::lock_guard<std::mutex> hold(FractalPlanner());
    if (kept.plan != nullptr) fftwf_destroy_plan(kept.plan);
    kept = Plan{};
    // FFTW_ESTIMATE plans without touching the values and picks the same
    // plan on every run, so a pattern is the same on every run.
    auto* values = reinterpret_cast<fftwf_complex*>(data);
    const int size[1] = {n};
    kept.plan = fftwf_plan_many_dft(1, size, howMany, values, nullptr, 1, n, values, nullptr, 1, n, sign,
                                    FFTW_ESTIMATE);
    if (kept.plan == nullptr) return nullptr;
    kept.n = n, kept.howMany = howMany, kept.alignment = alignment, kept.sign = sign;
    return kept.plan;
}

bool FractalSynthesis::four1(float* data, int n, bool forward) {
    if (n < 1 || (n & (n - 1)) != 0) return false;
    fftwf_plan plan = planFor(mOne, data, n, 1, forward ? FFTW_FORWARD : FFTW_BACKWARD);
    if (plan == nullptr) return false;
    auto* values = reinterpret_cast<fftwf_complex*>(data);
    fftwf_execute_dft(plan, values, values);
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
    const size_t band = std::max<size_t>(1, std::min<size_t>(N, 64));
    fftwf_plan rows = planFor(mRows, spectrum, n, int(band), FFTW_BACKWARD);
    fftwf_plan cols = planFor(mColumns, columns.data(), n, int(block), FFTW_BACKWARD);
    if (rows == nullptr || cols == nullptr) return false;
    for (size_t k = 0; k < N; k += band) {
        auto* values = reinterpret_cast<fftwf_complex*>(spectrum + 2 * N * k);
        // Bands start a whole number of rows apart: their alignment is the first's
        // when a row's bytes are a multiple of FFTW's alignment; otherwise plan again.
        if (fftwf_alignment_of(spectrum + 2 * N * k) != mRows.alignment) {
            rows = planFor(mRows, spectrum + 2 * N * k, n, int(band), FFTW_BACKWARD);
            if (rows == nullptr) return false;
        }
        fftwf_execute_dft(rows, values, values);
        if (progress) progress(double(k + band) / (2.0 * n));
    }
    // The columns a few at a time, so that each row of the spectrum is read
    // and written a cache line at a time; 1 / n, a power of two, scales them
    // exactly on the way back.
    const float scale = 1.0f / float(n);
    auto* buffer = reinterpret_cast<fftwf_complex*>(columns.data());
    for (size_t k0 = 0; k0 < N; k0 += block) {
        FractalColumnsIn(spectrum, columns.data(), N, k0, block);
        fftwf_execute_dft(cols, buffer, buffer);
        FractalColumnsOut(spectrum, columns.data(), N, k0, block, scale);
        if (progress) progress(double(N + k0 + block) / (2.0 * n));
    }
    return true;
}

} // namespace Zantiq::Orvella::Imaging
