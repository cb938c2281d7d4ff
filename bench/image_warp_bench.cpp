// Speed of Image Warp on one core: (1) a list of nine warps over a 4000 x
// 3000 image layer of colour noise (one wide enough to move every pixel, so
// that both sides resample every pixel, and eight across it at a small,
// a middle and the largest radius a drag can give) beside libvips' vips_mapim given, as its index
// image, the source position our warp computes for every pixel, bilinear,
// processor time per megapixel, vips_ratio above 1 when ours is faster (ours
// also copies the target, into memory the tile arena keeps from the pass
// before as it does between a preview's runs, and writes the rows back
// through the tile store);
// (2) the dialog's preview refresh on the started program's 1000 x 800 image
// layer after a drag: the warp added and the whole list run again as the
// semi-modal dialog runs it, in milliseconds per refresh.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"
#include "vips_beside.h"

#include <omp.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/effects_manager.h"
#include "effects/surface/image_warp_dialog.h"
#include "effects/surface/image_warp_effect.h"
#include "imaging/image_warp_field.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace image_warp_bench {

namespace Fx = Zantiq::Orvella::Effects;
namespace Im = Zantiq::Orvella::Imaging;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 4000, kHeight = 3000;
constexpr double kMegapixels = double(kWidth) * kHeight / 1e6;

// The started program's 4000 x 3000 image layer of colour noise (as the
// preview's program is started, so both run in one process).
HeadlessLayerProgram& WarpNoiseProgram() {
    static HeadlessLayerProgram program(
        kWidth, kHeight, 20261231u,
        noise_pixel,
        true);
    return program;
}

// The eight smaller warps' radius: a middle one (480 pixels across the
// square's 4000), and the small and largest a painter drags.
constexpr double kMiddleRadius = 0.12;
// A drag of 80 pixels.
constexpr double kSmallRadius = 0.02;
// A drag from corner to corner of the layer: 5000 pixels, 1.25 sides.
constexpr double kLargestRadius = 1.25;

Fx::ImageWarpArguments NineWarps(double radius = kMiddleRadius) {
    Fx::ImageWarpArguments a;
    a.importWarpFunc(1, 0.5, 0.5, 0.02, -0.015, 1.0);
    for (int i = 0; i < 8; ++i)
        a.importWarpFunc(short(i % 3), 0.15 + 0.1 * i, 0.2 + 0.07 * i, 0.01 * (i % 2 ? 1 : -1), 0.012, radius);
    return a;
}

// The source position of every pixel as our warp takes it, in libvips'
// units (pixel centres at whole numbers: ours samples at the pixel's corner).
std::vector<float> WarpIndex(const Fx::ImageWarpArguments& a) {
    const Im::WarpSquare square = Im::warp_square(Rect{0, 0, kHeight, kWidth});
    std::vector<float> index(size_t(kWidth) * size_t(kHeight) * 2);
    for (int v = 0; v < kHeight; ++v)
        for (int h = 0; h < kWidth; ++h) {
            double x = (h - square.ox) / square.side, y = (v - square.oy) / square.side;
            (void)Im::apply_warp_funcs(a.warpFuncs, x, y);
            float* at = index.data() + (size_t(v) * kWidth + size_t(h)) * 2;
            at[0] = float(square.ox + x * square.side - 0.5);
            at[1] = float(square.oy + y * square.side - 0.5);
        }
    return index;
}

void WarpBesideVipsMapim(benchmark::State& state, double radius) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = WarpNoiseProgram();
    if (program.image() == nullptr) {
        state.SkipWithError("the program or its layer could not be started");
        return;
    }
    Fx::ImageWarpEffect effect;
    Fx::ImageWarpArguments args = NineWarps(radius);
    const double ours = program.timeEffectPasses(state, effect, args);
    if (ours < 0) {
        omp_set_num_threads(before);
        return;
    }
    const double n = double(state.iterations()) * kMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    const std::vector<uint8_t> bytes = program.pixelBytes();
    const double vips = vips_beside::mapim_milliseconds(bytes, kWidth, kHeight, 4, WarpIndex(args), 3);
    if (vips > 0) {
        state.counters["vips_ms_per_mp"] = vips / kMegapixels;
        state.counters["vips_ratio"] = ours > 0 ? (vips / kMegapixels) / (ours / n) : 0;
    }
    omp_set_num_threads(before);
}
void BM_ImageWarpBesideVipsMapim(benchmark::State& state) { WarpBesideVipsMapim(state, kMiddleRadius); }
BENCHMARK(BM_ImageWarpBesideVipsMapim)->Unit(benchmark::kMillisecond)->MinTime(1.0);
void BM_ImageWarpSmallRadiusBesideVipsMapim(benchmark::State& state) { WarpBesideVipsMapim(state, kSmallRadius); }
BENCHMARK(BM_ImageWarpSmallRadiusBesideVipsMapim)->Unit(benchmark::kMillisecond)->MinTime(1.0);
void BM_ImageWarpLargestRadiusBesideVipsMapim(benchmark::State& state) { WarpBesideVipsMapim(state, kLargestRadius); }
BENCHMARK(BM_ImageWarpLargestRadiusBesideVipsMapim)->Unit(benchmark::kMillisecond)->MinTime(1.0);

constexpr int kViewWidth = 1000, kViewHeight = 800;

HeadlessLayerProgram& WarpProgram() {
    static HeadlessLayerProgram program(
        kViewWidth, kViewHeight, 88172645u,
        [](int x, int y, uint32_t& seed) { return photograph_pixel(kViewWidth, x, y, seed); }, false);
    return program;
}

void BM_ImageWarpPreview1000x800(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    Picture::canvas* c = WarpProgram().makeCurrent(state);
    if (c == nullptr) return;
    Fx::EffectsManager* manager = Fx::EffectsManager::getInstance();
    {
        auto dialog = std::make_unique<Fx::ImageWarpDialog>();
        if (!dialog->initialize() || !manager->runOpen()) {
            state.SkipWithError("the Image Warp run could not be begun");
            return;
        }
        double total = 0;
        int drag = 0;
        for (auto _ : state) {
            // A list of at most four drags, each across a part of the layer.
            if (dialog->arguments().warpFuncs.size() >= 4) {
                state.PauseTiming();
                dialog->onResetEffect(nullptr, nullptr);
                state.ResumeTiming();
            }
            const short h = short(200 + (drag * 137) % 600), v = short(150 + (drag * 91) % 500);
            ++drag;
            const auto start = Clock::now();
            dialog->addWarp(h, v, short(h + 60), short(v + 25));
            total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (!manager->wasExecuted()) {
                state.SkipWithError("the preview did not run");
                break;
            }
        }
        state.counters["ms_per_refresh"] = state.iterations() > 0 ? total / double(state.iterations()) : 0;
        dialog->onCancel();
        dialog->cancelEffect();
    }
    omp_set_num_threads(before);
}
BENCHMARK(BM_ImageWarpPreview1000x800)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace image_warp_bench
