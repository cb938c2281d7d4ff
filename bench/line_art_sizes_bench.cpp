// Speed of Distress and Sketch on one core over a 4000 x 3000 stand-in
// photograph on an image layer: Distress with its first settings and the
// paper grain as texture, Sketch with its dialog's first values; processor
// time per megapixel of the effect's whole pass (copy, luminance, filters,
// texture, threshold and the rows written back).
#include <benchmark/benchmark.h>
#include <omp.h>

#include "headless_layer_program.h"
#include "thread_clock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "effects/surface/distress_effect.h"
#include "effects/surface/sketch_effect.h"
#include "picture/tile_store.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace line_art_sizes_bench {

namespace Fx = Zantiq::Orvella::Effects;

constexpr int kLineArtWidth = 4000, kLineArtHeight = 3000;
constexpr double kLineArtMegapixels = double(kLineArtWidth) * kLineArtHeight / 1e6;

HeadlessLayerProgram& LineArtProgram() {
    static HeadlessLayerProgram program(
        kLineArtWidth, kLineArtHeight, 2891336453u,
        [](int x, int y, uint32_t& seed) { return photograph_pixel(kLineArtWidth, x, y, seed); }, true);
    return program;
}

// Times `run` over the whole layer, the photograph put back before each run.
void LineArtMeasure(benchmark::State& state, Fx::IEffectArguments& args, const std::function<bool(const Rect&)>& run) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = LineArtProgram();
    if (program.image() == nullptr) {
        state.SkipWithError("the program or its layer could not be started");
        omp_set_num_threads(before);
        return;
    }
    RIP::IPictureDatabase* picture = program.image()->pixel_db.get();
    args.width = short(kLineArtWidth);
    args.height = short(kLineArtHeight);
    args.database = picture;
    const Rect all{0, 0, short(kLineArtHeight), short(kLineArtWidth)};
    const std::vector<uint32_t>& source = program.pixels();
    const auto restore = [&] {
        for (int y = 0; y < kLineArtHeight; ++y)
            (void)tile_store::put_row(picture, y, 0, kLineArtWidth, source.data() + size_t(y) * kLineArtWidth);
    };
    double ours = 0;
    for (auto _ : state) {
        restore();
        const double start = thread_clock::ThreadSeconds();
        if (!run(all)) {
            state.SkipWithError("the run did not finish");
            break;
        }
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
    }
    state.counters["ms_per_mp"] = state.iterations() > 0 ? ours / (double(state.iterations()) * kLineArtMegapixels) : 0;
    restore();
    omp_set_num_threads(before);
}

void BM_Distress4000x3000PerMegapixel(benchmark::State& state) {
    Fx::DistressArguments args;
    Fx::DistressEffect effect;
    LineArtMeasure(state, args, [&](const Rect& all) {
        Rect r = all;
        return effect.execute(&args, &r, false, false, false);
    });
}
BENCHMARK(BM_Distress4000x3000PerMegapixel)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Sketch4000x3000PerMegapixel(benchmark::State& state) {
    Fx::SketchArguments args;
    args.settings = Fx::kSketchDefaults;
    LineArtMeasure(state, args, [&](const Rect& all) { return Fx::sketch_rect(args, all, false); });
}
BENCHMARK(BM_Sketch4000x3000PerMegapixel)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace line_art_sizes_bench
