// Speed of Custom Tile on one core: bricks of 12 x 6 over a 4000 x 3000
// stand-in photograph, run through the manager with the default grout (one
// pixel, black) and smoothing (two passes of radius 2): the joints drawn, each
// brick filled with its average colour and the grout softened, the rows read
// and written through the tile store. Processor time per megapixel, and the
// share of it that the smoothing takes (the same run without it beside).
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"
#include "thread_clock.h"

#include <cstdint>

#include "effects/esoterica/custom_tile_effect.h"
#include "effects/effects_manager.h"

namespace custom_tile_bench {

namespace Fx = Zantiq::Orvella::Effects;

constexpr int kTileWidth = 4000, kTileHeight = 3000;
constexpr double kTileMegapixels = double(kTileWidth) * kTileHeight / 1e6;

HeadlessLayerProgram& TileProgram() {
    static HeadlessLayerProgram program(
        kTileWidth, kTileHeight, 2463534242u,
        [](int x, int y, uint32_t& seed) { return photograph_pixel(kTileWidth, x, y, seed); }, false);
    return program;
}

// Processor milliseconds of one run of `args`; negative when it did not run.
double TileRunMilliseconds(Fx::CustomTileEffectArguments args) {
    Fx::EffectsManager* manager = Fx::EffectsManager::getInstance();
    // No undo step: every run starts from the same pixels.
    if (!manager->createEffect(Fx::kCustomTileName, &args, false, 0)) return -1;
    const double start = thread_clock::ThreadSeconds();
    const bool applied = manager->executeEffect(&args);
    const double ms = (thread_clock::ThreadSeconds() - start) * 1e3;
    manager->cancelEffect();
    manager->deleteEffect();
    return applied ? ms : -1;
}

void BM_CustomTileBricks(benchmark::State& state) {
    HeadlessLayerProgram& program = TileProgram();
    if (program.makeCurrent(state) == nullptr) return;
    Fx::CustomTileEffectArguments bricks;
    bricks.usingSource = 0;
    Fx::CustomTileEffectArguments unsmoothed = bricks;
    unsmoothed.blurPasses = 0;
    double whole = 0, tiles = 0;
    for (auto _ : state) {
        const double a = TileRunMilliseconds(bricks), b = TileRunMilliseconds(unsmoothed);
        if (a < 0 || b < 0) {
            state.SkipWithError("the effect did not run");
            return;
        }
        whole += a;
        tiles += b;
    }
    const double n = double(state.iterations()) * kTileMegapixels;
    state.counters["ms_per_mp"] = whole / n;
    state.counters["without_smoothing_ms_per_mp"] = tiles / n;
    state.counters["smoothing_share"] = whole > 0 ? (whole - tiles) / whole : 0;
}
BENCHMARK(BM_CustomTileBricks)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace custom_tile_bench
