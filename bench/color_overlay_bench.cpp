// Speed of Colour Overlay on one core: an opaque red coat weighed by the
// image's luminance over a 4000 x 3000 image layer of colour noise, beside
// pixman compositing the same colour OVER the same picture through the same
// coverage (the luminance weights as an A8 mask), processor time per
// megapixel, pixman's with the time of working out the weights as ours works
// them out; pixman_ratio above 1 when ours is faster (ours also reads and
// writes the rows through the tile store).
#include <benchmark/benchmark.h>

#include <pixman.h>

#include "headless_layer_program.h"
#include "pixman_solid_over.h"
#include "thread_clock.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "effects/surface/color_overlay_effect.h"
#include "effects/surface/dye_weight_rows.h"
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

// pixman's best time of `runs` composites, in milliseconds of this thread,
// with the time of working out the coverage it composites through (the
// image's luminance, row by row, by the effect's own weight rows): the same
// work as the effect's.
double PixmanOverlayMilliseconds(const std::vector<uint32_t>& pixels, int runs) {
    const int stride = (kCoWidth + 3) & ~3;
    std::vector<uint8_t> coverage(size_t(stride) * kCoHeight);
    std::vector<uint32_t> spare;
    const Fx::DyeWeightSource source{Fx::kWeightFromImage};
    double weighing = -1;
    for (int run = 0; run < runs; ++run) {
        const double start = thread_clock::ThreadSeconds();
        for (int y = 0; y < kCoHeight; ++y)
            if (!Fx::fill_dye_weights(source, 0, 0, y, 0, kCoWidth, pixels.data() + size_t(y) * kCoWidth,
                                      coverage.data() + size_t(y) * size_t(stride), spare))
                return -1;
        const double ms = (thread_clock::ThreadSeconds() - start) * 1e3;
        weighing = weighing < 0 ? ms : std::min(weighing, ms);
    }
    const double composite = pixman_solid_over_milliseconds(pixels, kCoWidth, kCoHeight, coverage, stride,
                                                            pixman_color_t{0xFFFF, 0x2020, 0x1010, 0xFFFF}, runs);
    return composite < 0 ? -1 : weighing + composite;
}

void BM_ColorOverlayBesidePixman(benchmark::State& state) {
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
BENCHMARK(BM_ColorOverlayBesidePixman)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace color_overlay_bench
