// Speed of painting cloth: the default eight-shaft twill filled row by row
// through the weave fill source over a 1,024 x 1,024 rectangle (one
// megapixel), flat and shaded, and the panel's preview of the same weaving.
#include <benchmark/benchmark.h>

#include "content/types/weaving.h"

#include <cstdint>
#include <vector>

namespace {

using namespace Zantiq::Orvella::Content;

constexpr int kWeaveSide = 1024;

// One megapixel filled through weave_start, weave_get and weave_end, with
// cells of `thickness` + `spacing` pixels.
void FillRows(benchmark::State& state, int16_t type, int16_t thickness, int16_t spacing) {
    weaving::finalize_instance();
    weaving* w = weaving::instance();
    w->render_type = type;
    w->warp_thickness = w->weft_thickness = thickness;
    w->warp_spacing = w->weft_spacing = spacing;
    std::vector<uint32_t> row(kWeaveSide);
    uint64_t check = 0;
    const Rect rect{0, 0, kWeaveSide, kWeaveSide};
    for (auto _ : state) {
        if (!weave_start(rect)) state.SkipWithError("no drawdown");
        for (int y = 0; y < kWeaveSide; ++y) {
            weave_get(int16_t(y), 0, kWeaveSide, row.data());
            check += row[std::size_t(y) % kWeaveSide];
        }
        weave_end();
    }
    benchmark::DoNotOptimize(check);
    state.counters["Mpx/s"] =
        benchmark::Counter(double(kWeaveSide) * kWeaveSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    weaving::finalize_instance();
}

void BM_WeaveFillFlat(benchmark::State& state) {
    FillRows(state, kWeaveFlat, 2, 1);
}
void BM_WeaveFillShaded(benchmark::State& state) {
    FillRows(state, kWeaveShaded, 2, 1);
}
void BM_WeaveFillShadedWide(benchmark::State& state) {
    FillRows(state, kWeaveShaded, 4, 6);
}

// The preview paints the whole block at once (the drawdown kept between runs).
void BM_WeavePreview(benchmark::State& state) {
    weaving w;
    w.render_type = int16_t(state.range(0));
    std::vector<uint32_t> pixels(std::size_t(kWeaveSide) * 512);
    for (auto _ : state) {
        render_weaving_preview(pixels.data(), 512, kWeaveSide, &w);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(double(kWeaveSide) * 512 * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_WeaveFillFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeaveFillShaded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeaveFillShadedWide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeavePreview)->Arg(kWeaveFlat)->Arg(kWeaveShaded)->Unit(benchmark::kMillisecond);
