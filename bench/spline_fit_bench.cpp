// Fitting a closed Bezier path to a path selection's polygon on one core: a
// 10,000-point outline of a wavy ring 1000 pixels across, cleaned, cut at
// its corners and extremes and fitted segment by segment.
#include <benchmark/benchmark.h>

#include <cmath>

#include "masks/frisket.h"
#include "masks/frisket_curves.h"
#include "masks/frisket_ops.h"
#include "platform/classic/memory.h"

namespace {

constexpr int kFitPoints = 10000;

frisket* WavyRing() {
    frisket* f = new frisket;
    f->point_count = int16_t(kFitPoints);
    f->points = NewHandle(Size((kFitPoints + 1) * sizeof(frisket_point)));
    for (int k = 0; k <= kFitPoints; ++k) {
        const double a = 2 * 3.14159265358979323846 * (k % kFitPoints) / kFitPoints;
        const double r = 500 + 40 * std::sin(12 * a) + 5 * std::sin(97 * a);
        f->point_array()[k] = frisket_point{int32_t((600 + r * std::cos(a)) * 65536), int32_t((600 + r * std::sin(a)) * 65536)};
    }
    frisket_bounds(f);
    return f;
}

void BM_SplineFit10000(benchmark::State& state) {
    Zantiq::Orvella::Masks::install_frisket_curves();
    frisket* source = WavyRing();
    int segments = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frisket* f = copyfrisket(source);
        state.ResumeTiming();
        Zantiq::Orvella::Masks::frisket_to_bezier(f, false);
        segments = f->control_count;
        benchmark::DoNotOptimize(f->controls);
        state.PauseTiming();
        freefrisket(f);
        state.ResumeTiming();
    }
    state.counters["segments"] = segments;
    freefrisket(source);
}
BENCHMARK(BM_SplineFit10000)->Unit(benchmark::kMillisecond);

} // namespace
