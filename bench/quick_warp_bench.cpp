// Speed of Quick Warp on one core: a swirl over a 4000 x 3000 image layer of
// colour noise beside libvips' vips_mapim given, as its index image, the
// source position our field computes for every pixel, bilinear, processor
// time per megapixel; vips_ratio above 1 when ours is faster (ours also
// copies the target and writes the rows back through the tile store).
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"
#include "vips_beside.h"

#include <omp.h>

#include <cstdint>
#include <vector>

#include "effects/surface/quick_warp_effect.h"
#include "imaging/quick_warp_field.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"

namespace quick_warp_bench {

namespace Fx = Zantiq::Orvella::Effects;
namespace Im = Zantiq::Orvella::Imaging;

constexpr int kQwWidth = 4000, kQwHeight = 3000;
constexpr double kQwMegapixels = double(kQwWidth) * kQwHeight / 1e6;

HeadlessLayerProgram& QuickWarpNoiseProgram() {
    static HeadlessLayerProgram program(
        kQwWidth, kQwHeight, 20261230u,
        noise_pixel,
        true);
    return program;
}

// The source position of every pixel as the field gives it, in libvips'
// units (pixel centres at whole numbers: ours samples at the pixel's corner).
std::vector<float> QuickWarpIndex(const Im::QuickWarpField& field) {
    std::vector<float> index(size_t(kQwWidth) * size_t(kQwHeight) * 2);
    for (int v = 0; v < kQwHeight; ++v)
        for (int h = 0; h < kQwWidth; ++h) {
            double x = 0, y = 0;
            Im::refl_function(field, double(h) / kQwWidth, double(v) / kQwHeight, x, y);
            float* at = index.data() + (size_t(v) * kQwWidth + size_t(h)) * 2;
            at[0] = float(x * kQwWidth - 0.5);
            at[1] = float(y * kQwHeight - 0.5);
        }
    return index;
}

void BM_QuickWarpBesideVipsMapim(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = QuickWarpNoiseProgram();
    if (program.image() == nullptr) {
        state.SkipWithError("the program or its layer could not be started");
        return;
    }
    Fx::QuickWarpEffect effect;
    Fx::QuickWarpArguments args;
    args.type = 3;
    args.power = 2.0;
    args.angle_factor = 1.5;
    const double ours = program.timeEffectPasses(state, effect, args);
    if (ours < 0) {
        omp_set_num_threads(before);
        return;
    }
    const double n = double(state.iterations()) * kQwMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    const std::vector<uint8_t> bytes = program.pixelBytes();
    const double vips = vips_beside::mapim_milliseconds(
        bytes, kQwWidth, kQwHeight, 4,
        QuickWarpIndex(Im::quick_warp_field(args.power, args.angle_factor, args.type)), 3);
    if (vips > 0) {
        state.counters["vips_ms_per_mp"] = vips / kQwMegapixels;
        state.counters["vips_ratio"] = ours > 0 ? (vips / kQwMegapixels) / (ours / n) : 0;
    }
    omp_set_num_threads(before);
}
BENCHMARK(BM_QuickWarpBesideVipsMapim)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace quick_warp_bench
