// Speed of Sketch on one core: a 2000 x 1500 stand-in photograph drawn with
// softening radius 2 and thresholds 0.4 and 0.1 (no grain), beside
// MagickCore's CannyEdgeImage with the same radius and thresholds on the same
// 8-bit pixels; processor time per megapixel, magick_ratio above 1 when ours
// is faster. Ours runs the effect's whole pass over an image layer: the copy,
// luminance, soften, line map, threshold and the grey rows written back.
#include <benchmark/benchmark.h>
#include <omp.h>

#include "headless_layer_program.h"
#include "magick_canny_beside.h"
#include "thread_clock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/surface/sketch_effect.h"
#include "picture/tile_store.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace sketch_bench {

namespace Fx = Zantiq::Orvella::Effects;

constexpr int kSketchWidth = 2000, kSketchHeight = 1500;
constexpr double kSketchMegapixels = double(kSketchWidth) * kSketchHeight / 1e6;
constexpr float kSketchRadius = 2.0f, kSketchHigh = 0.4f, kSketchLow = 0.1f;

HeadlessLayerProgram& SketchProgram() {
    static HeadlessLayerProgram program(
        kSketchWidth, kSketchHeight, 2463534242u,
        [](int x, int y, uint32_t& seed) { return photograph_pixel(kSketchWidth, x, y, seed); }, true);
    return program;
}

void BM_SketchBesideMagickCanny(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = SketchProgram();
    if (program.image() == nullptr) {
        state.SkipWithError("the program or its layer could not be started");
        return;
    }
    RIP::IPictureDatabase* picture = program.image()->pixel_db.get();
    Fx::SketchArguments args;
    args.settings.smoothing = kSketchRadius;
    args.settings.thresholdHigh = kSketchHigh;
    args.settings.thresholdLow = kSketchLow;
    args.width = short(kSketchWidth);
    args.height = short(kSketchHeight);
    args.database = picture;
    const Rect all{0, 0, short(kSketchHeight), short(kSketchWidth)};
    const std::vector<uint32_t>& source = program.pixels();
    double ours = 0;
    for (auto _ : state) {
        // Each run draws the photograph, not the last run's drawing.
        for (int y = 0; y < kSketchHeight; ++y)
            (void)tile_store::put_row(picture, y, 0, kSketchWidth, source.data() + size_t(y) * kSketchWidth);
        const double start = thread_clock::ThreadSeconds();
        if (!Fx::sketch_rect(args, all, false)) {
            state.SkipWithError("the run did not finish");
            break;
        }
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
    }
    const double n = double(state.iterations()) * kSketchMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    const double magick = magick_canny_beside::canny_milliseconds(source, kSketchWidth, kSketchHeight, kSketchRadius,
                                                                  kSketchRadius, kSketchLow, kSketchHigh, 3);
    if (magick > 0) {
        state.counters["magick_ms_per_mp"] = magick / kSketchMegapixels;
        state.counters["magick_ratio"] = ours > 0 ? (magick / kSketchMegapixels) / (ours / n) : 0;
    }
    // The layer back as it was for the benchmarks after.
    for (int y = 0; y < kSketchHeight; ++y)
        (void)tile_store::put_row(picture, y, 0, kSketchWidth, source.data() + size_t(y) * kSketchWidth);
    omp_set_num_threads(before);
}
BENCHMARK(BM_SketchBesideMagickCanny)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace sketch_bench
