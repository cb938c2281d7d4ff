// Speed of Colour Overlay on one core: an opaque red coat weighed by the
// image's luminance over a 4000 x 3000 image layer of colour noise, beside
// pixman compositing the same colour OVER the same picture through the same
// coverage (the luminance weights as an A8 mask), processor time per
// megapixel; pixman_ratio above 1 when ours is faster (ours also reads and
// writes the rows through the tile store and works out the weights).
#include <benchmark/benchmark.h>

#include <pixman.h>

#include "headless_layer_program.h"
#include "pixman_solid_over.h"

#include <omp.h>

#include <cstdint>
#include <vector>

#include "effects/color_overlay_effect.h"
#include "effects/dye_weight_rows.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"

namespace color_overlay_bench {

namespace Fx = Zantiq::Orvella::Effects;

constexpr int kCoWidth = 4000, kCoHeight = 3000;
constexpr double kCoMegapixels = double(kCoWidth) * kCoHeight / 1e6;
constexpr uint32_t kCoColour = 0xFF2010u;

HeadlessLayerProgram& OverlayNoiseProgram() {
    static HeadlessLayerProgram program(
        kCoWidth, kCoHeight, 20261229u,
        noise_pixel,
        true);
    return program;
}

// pixman's best time of `runs` composites, in milliseconds of this thread.
double PixmanOverlayMilliseconds(const std::vector<uint32_t>& pixels, int runs) {
    // The coverage the effect weighs by: the image's luminance, row by row.
    const int stride = (kCoWidth + 3) & ~3;
    std::vector<uint8_t> coverage(size_t(stride) * kCoHeight);
    std::vector<uint32_t> spare;
    const Fx::DyeWeightSource source{Fx::kWeightFromImage};
    for (int y = 0; y < kCoHeight; ++y)
        if (!Fx::fill_dye_weights(source, 0, 0, y, 0, kCoWidth, pixels.data() + size_t(y) * kCoWidth,
                                  coverage.data() + size_t(y) * size_t(stride), spare))
            return -1;
    return pixman_solid_over_milliseconds(pixels, kCoWidth, kCoHeight, coverage, stride,
                                          pixman_color_t{0xFFFF, 0x2020, 0x1010, 0xFFFF}, runs);
}

void BM_color_overlay_beside_pixman(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = OverlayNoiseProgram();
    if (program.image() == nullptr) {
        state.SkipWithError("the program or its layer could not be started");
        return;
    }
    Fx::ColorOverlayEffect effect;
    Fx::ColorOverlayArguments args;
    args.opacity = 1.0;
    args.usingSource = Fx::kWeightFromImage;
    args.model = 1;
    args.colour = kCoColour;
    const double ours = program.timeEffectPasses(state, effect, args);
    if (ours < 0) {
        omp_set_num_threads(before);
        return;
    }
    const double n = double(state.iterations()) * kCoMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    const double peer = PixmanOverlayMilliseconds(program.pixels(), 3);
    if (peer > 0) {
        state.counters["pixman_ms_per_mp"] = peer / kCoMegapixels;
        state.counters["pixman_ratio"] = ours > 0 ? (peer / kCoMegapixels) / (ours / n) : 0;
    }
    omp_set_num_threads(before);
}
BENCHMARK(BM_color_overlay_beside_pixman)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace color_overlay_bench
