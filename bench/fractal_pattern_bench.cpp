// Speed of Make Fractal Pattern on one core: a whole 2048 x 2048 pattern
// (spectrum, transform, moduli and pixels, into memory as the preview is
// made) and its row-and-column transform alone, beside FFTW's in-place
// single-precision two-dimensional inverse transform of the same 2048 x 2048
// complex values (its plan made beforehand with FFTW_ESTIMATE, and for the
// transform alone also with FFTW_MEASURE; one thread). Processor time per
// pattern; the ratios are above 1 when ours is faster, the pattern's showing
// what the work around the transform costs.
#include <benchmark/benchmark.h>

#include "imaging/fractal_pattern.h"
#include "thread_clock.h"
#include "utility/random.h"

#include <fftw3.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fractal_pattern_bench {

namespace Im = Zantiq::Orvella::Imaging;

constexpr int kFractalBenchEdge = 2048;

// A spectrum of the pattern's size, its values spread as a pattern's are.
void FillFractalSpectrum(float* data, size_t count) {
    uint32_t s = 2463534242u;
    for (size_t i = 0; i < count; ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        data[i] = float(int32_t(s)) * (1.0f / 2147483648.0f);
    }
}

// FFTW's transform of the same values: milliseconds per transform, with a
// plan of `planning` (FFTW_ESTIMATE, or FFTW_MEASURE for the plan FFTW finds
// fastest by trying).
double FftwMilliseconds(int repeats, unsigned planning = FFTW_ESTIMATE) {
    const size_t n = size_t(kFractalBenchEdge);
    auto* data = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * n * n));
    if (data == nullptr) return 0;
    fftwf_plan plan = fftwf_plan_dft_2d(kFractalBenchEdge, kFractalBenchEdge, data, data,
                                        FFTW_BACKWARD, planning);
    double total = 0;
    for (int r = 0; r < repeats; ++r) {
        FillFractalSpectrum(&data[0][0], 2 * n * n);
        const double start = thread_clock::ThreadSeconds();
        fftwf_execute(plan);
        total += thread_clock::ThreadSeconds() - start;
        benchmark::DoNotOptimize(data);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(data);
    return total * 1e3 / repeats;
}

void BM_FractalPatternBesideFftw(benchmark::State& state) {
    Im::FractalSynthesis synthesis;
    std::vector<uint32_t> pixels(size_t(kFractalBenchEdge) * kFractalBenchEdge);
    Im::FractalSettings settings;
    settings.featureSize = 0.25f;
    settings.softness = 0.2f;
    settings.thinness = 0.6f;
    settings.angle = 0.7f;
    double ours = 0;
    for (auto _ : state) {
        ::seed = 12345;
        ::random_going = true;
        const double start = thread_clock::ThreadSeconds();
        const bool made = synthesis.make(settings, kFractalBenchEdge, nullptr, true, pixels.data());
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
        if (!made) state.SkipWithError("the pattern was not made");
        benchmark::DoNotOptimize(pixels.data());
    }
    const double perPattern = ours / double(state.iterations());
    state.counters["ours_ms"] = perPattern;
    const double fftw = FftwMilliseconds(3);
    state.counters["fftw_ms"] = fftw;
    state.counters["fftw_ratio"] = perPattern > 0 ? fftw / perPattern : 0;
}
BENCHMARK(BM_FractalPatternBesideFftw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The transform alone, as the pattern makes it.
void BM_FractalTransformBesideFftw(benchmark::State& state) {
    const size_t n = size_t(kFractalBenchEdge);
    Im::FractalSynthesis synthesis;
    std::vector<float> data(2 * n * n);
    double ours = 0;
    for (auto _ : state) {
        FillFractalSpectrum(data.data(), data.size());
        const double start = thread_clock::ThreadSeconds();
        if (!synthesis.transformBack(data.data(), int(n), nullptr))
            state.SkipWithError("no transform");
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
        benchmark::DoNotOptimize(data.data());
    }
    const double perTransform = ours / double(state.iterations());
    state.counters["ours_ms"] = perTransform;
    const double fftw = FftwMilliseconds(3);
    state.counters["fftw_ms"] = fftw;
    state.counters["fftw_ratio"] = perTransform > 0 ? fftw / perTransform : 0;
    static const double measured = FftwMilliseconds(3, FFTW_MEASURE);
    state.counters["fftw_measure_ms"] = measured;
    state.counters["fftw_measure_ratio"] = perTransform > 0 ? measured / perTransform : 0;
}
BENCHMARK(BM_FractalTransformBesideFftw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace fractal_pattern_bench
