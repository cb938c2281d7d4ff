// Speed of Make Fractal Pattern on one core: a whole 2048 x 2048 pattern
// (spectrum, transform, moduli and pixels, into memory as the preview is
// made) and its row-and-column transform alone, beside FFTW's in-place
// single-precision two-dimensional inverse transform of the same 2048 x 2048
// complex values (its plan made beforehand with FFTW_ESTIMATE from no
// wisdom, and for the transform alone also with FFTW_MEASURE; one thread).
// Processor time per pattern; the ratios are above 1 when ours is faster, the
// pattern's showing what the work around the transform costs. The pattern's
// transform runs through FFTW's one-dimensional plans; beside it the
// pattern is made once more through a radix-2 transform whose every step is
// rounded in the written order (the program's transform before FFTW), and
// the largest difference of a channel and the share of pixels changed are
// printed for each output kind.
#include <benchmark/benchmark.h>

#include "imaging/fractal_pattern.h"
#include "thread_clock.h"
#include "utility/random.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numbers>
#include <utility>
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
    // An estimated plan from what FFTW knows without measuring: the wisdom a
    // measured plan of an earlier run left would otherwise be taken.
    if (planning == FFTW_ESTIMATE) fftwf_forget_wisdom();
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

// The pattern made through a radix-2 transform rounded in its written order:
// double butterflies of three products stored as floats, each pass scaled by
// 1 / sqrt(n).
class WrittenOrderSynthesis final : public Im::FractalSynthesis {
public:
    bool transformBack(float* spectrum, int n, const std::function<void(double)>&) override {
        const size_t N = size_t(n);
        std::vector<float> column(2 * N);
        for (size_t k = 0; k < N; ++k)
            transform(spectrum + 2 * N * k, n);
        for (size_t x = 0; x < N; ++x) {
            for (size_t y = 0; y < N; ++y) {
                column[2 * y] = spectrum[2 * (y * N + x)];
                column[2 * y + 1] = spectrum[2 * (y * N + x) + 1];
            }
            transform(column.data(), n);
            for (size_t y = 0; y < N; ++y) {
                spectrum[2 * (y * N + x)] = column[2 * y];
                spectrum[2 * (y * N + x) + 1] = column[2 * y + 1];
            }
        }
        return true;
    }

private:
    void transform(float* data, int n) {
        if (int(cosines.size()) != n) {
            cosines.resize(size_t(n));
            for (int k = 0; k < n; ++k)
                cosines[size_t(k)] = float(std::cos(2.0 * std::numbers::pi * double(k) / double(n)));
        }
        int log2n = 0;
        for (int m = n; m > 1; m >>= 1)
            ++log2n;
        for (int i = 0, j = 0; i < n; ++i) {
            if (j > i) {
                std::swap(data[2 * i], data[2 * j]);
                std::swap(data[2 * i + 1], data[2 * j + 1]);
            }
            int bit = n >> 1;
            while (bit >= 1 && (j & bit) != 0) {
                j ^= bit;
                bit >>= 1;
            }
            j |= bit;
        }
        const int quarter = 3 * n / 4;
        for (int l = 1; l <= log2n; ++l) {
            const int w = 1 << l, half = w / 2, step = n / w;
            for (int m = 0; m < half; ++m) {
                const double C = cosines[size_t(m * step)];
                const double S = n < 4 ? 0.0 : cosines[size_t((quarter + m * step) % n)];
                for (int g = 0; g < step; ++g) {
                    float* a = data + 2 * (m + g * w);
                    float* b = a + 2 * half;
                    const double bre = b[0], bim = b[1];
                    const double h = (C + S) * bim;
                    const double tre = (bre + bim) * C - h;
                    const double tim = h + (bre - bim) * S;
                    const double are = a[0], aim = a[1];
                    b[0] = float(are - tre);
                    b[1] = float(aim - tim);
                    a[0] = float(are + tre);
                    a[1] = float(aim + tim);
                }
            }
        }
        const float scale = float(1.0 / std::sqrt(double(n)));
        for (int i = 0; i < 2 * n; ++i)
            data[i] *= scale;
    }
    std::vector<float> cosines;
};

Im::FractalSettings BenchSettings(short kind) {
    Im::FractalSettings settings;
    settings.featureSize = 0.25f;
    settings.softness = 0.2f;
    settings.thinness = 0.6f;
    settings.angle = 0.7f;
    settings.kind = kind;
    return settings;
}

// The pattern of `kind` from the bench's random state.
std::vector<uint32_t> BenchPattern(Im::FractalSynthesis& synthesis, short kind) {
    std::vector<uint32_t> pixels(size_t(kFractalBenchEdge) * kFractalBenchEdge);
    ::Zantiq::Orvella::Utility::seed = 12345;
    ::Zantiq::Orvella::Utility::random_going = true;
    (void)synthesis.make(BenchSettings(kind), kFractalBenchEdge, nullptr, true, pixels.data());
    return pixels;
}

// The largest difference of a channel, in 1/255 (the direction's the
// shorter way round the circle), and the share of pixels changed, between the pattern through FFTW and through the written-order
// transform.
std::pair<int, double> WrittenOrderDifference(short kind) {
    Im::FractalSynthesis fftw;
    WrittenOrderSynthesis written;
    const std::vector<uint32_t> a = BenchPattern(fftw, kind), b = BenchPattern(written, kind);
    int most = 0;
    size_t changed = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        ++changed;
        for (int shift = 0; shift < 24; shift += 8) {
            int d = std::abs(int((a[i] >> shift) & 0xFFu) - int((b[i] >> shift) & 0xFFu));
            // Red of kinds 2 and 3 is a direction around the circle (0 to 254).
            if (shift == 16 && kind != Im::kFractalHeight) d = std::min(d, 255 - d);
            most = std::max(most, d);
        }
    }
    return {most, double(changed) / double(a.size())};
}

void BM_FractalPatternBesideFftw(benchmark::State& state) {
    // Our plans as the program makes them, from no measured wisdom.
    fftwf_forget_wisdom();
    Im::FractalSynthesis synthesis;
    std::vector<uint32_t> pixels(size_t(kFractalBenchEdge) * kFractalBenchEdge);
    const Im::FractalSettings settings = BenchSettings(Im::kFractalHeight);
    double ours = 0;
    for (auto _ : state) {
        ::Zantiq::Orvella::Utility::seed = 12345;
        ::Zantiq::Orvella::Utility::random_going = true;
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
    static const std::pair<int, double> height = WrittenOrderDifference(Im::kFractalHeight),
                                        direction = WrittenOrderDifference(Im::kFractalHeightAndDirection),
                                        slopes = WrittenOrderDifference(Im::kFractalSlopes);
    state.counters["height_most_difference"] = height.first;
    state.counters["height_share_changed"] = height.second;
    state.counters["direction_most_difference"] = direction.first;
    state.counters["direction_share_changed"] = direction.second;
    state.counters["slopes_most_difference"] = slopes.first;
    state.counters["slopes_share_changed"] = slopes.second;
}
BENCHMARK(BM_FractalPatternBesideFftw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The transform alone, as the pattern makes it.
void BM_FractalTransformBesideFftw(benchmark::State& state) {
    const size_t n = size_t(kFractalBenchEdge);
    fftwf_forget_wisdom();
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
