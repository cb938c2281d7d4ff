// Speed of Apply Surface Texture on one core: a 4000 x 3000 stand-in
// photograph given relief by its own luminance, the mean slope measured and
// every row shaded, with one light beside MagickCore's colour ShadeImage of
// the same pixels (magick_ratio above 1 when ours is faster), and with twenty
// lights as a figure of its own; processor time per megapixel.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"
#include "magick_shade_beside.h"
#include "thread_clock.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/surface/surface_texture_effect.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

namespace surface_texture_bench {

namespace Fx = Zantiq::Orvella::Effects;

constexpr int kReliefWidth = 4000, kReliefHeight = 3000;
constexpr double kReliefMegapixels = double(kReliefWidth) * kReliefHeight / 1e6;

struct ReliefPicture {
    Picture::canvas* doc = nullptr;
    std::vector<uint32_t> pixels;
    ReliefPicture() {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        RIP::IRIP::init();
        if (!Layers::composite_init()) return;
        pixels.resize(size_t(kReliefWidth) * kReliefHeight);
        uint32_t seed = 2463534242u;
        for (int y = 0; y < kReliefHeight; ++y)
            for (int x = 0; x < kReliefWidth; ++x)
                pixels[size_t(y) * kReliefWidth + size_t(x)] = photograph_pixel(kReliefWidth, x, y, seed);
        doc = Picture::make_picture(kReliefHeight, kReliefWidth, "", 0x00FFFFFFu, false, false);
        if (doc) Picture::canvas::SetCanvasMainBuffer(doc);
    }
    // The photograph back in the picture; false when a row cannot be put.
    bool reset() {
        for (int y = 0; y < kReliefHeight; ++y)
            if (!tile_store::put_row(doc->pixel_db.get(), y, 0, kReliefWidth, pixels.data() + size_t(y) * kReliefWidth))
                return false;
        return true;
    }
};

ReliefPicture& relief_picture() {
    static ReliefPicture p;
    return p;
}

// The record: the picture's luminance, the default lighting with `lights`
// lights spread round the upper half.
Fx::SurfaceTextureArguments ReliefArguments(Picture::picture* doc, int lights) {
    Fx::SurfaceTextureArguments args;
    args.init(doc);
    args.usingCode = Fx::kReliefFromImage;
    emap_impasto& l = args.lighting;
    l.num_illuminants = int16_t(lights);
    for (int i = 0; i < lights; ++i) {
        const float a = float(i) * 0.31f;
        l.illuminants[i] = {0, 20, 1.0f / float(lights), {std::cos(a) * 0.6f, std::sin(a) * 0.6f, 0.53f}, {1, 1, 1}};
    }
    l.init_lightvec();
    (void)l.compute_map();
    return args;
}

void Relief(benchmark::State& state, int lights, bool beside) {
    ReliefPicture& p = relief_picture();
    if (p.doc == nullptr) {
        state.SkipWithError("the picture could not be made");
        return;
    }
    const Fx::SurfaceTextureArguments args = ReliefArguments(p.doc, lights);
    const Rect whole{0, 0, kReliefHeight, kReliefWidth};
    double ours = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!p.reset()) {
            state.SkipWithError("the picture's rows could not be put");
            return;
        }
        state.ResumeTiming();
        const double start = thread_clock::ThreadSeconds();
        const float mean = Fx::apply_surface_texture(args, p.doc->pixel_db.get(), whole, false);
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
        // A run that stops early (0) has not shaded the picture.
        if (mean == 0.0f) {
            state.SkipWithError("the run did not shade every row");
            return;
        }
    }
    const double n = double(state.iterations()) * kReliefMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    if (!beside) return;
    const double magick =
        magick_shade_beside::shade_milliseconds(p.pixels, kReliefWidth, kReliefHeight, 135.0, 40.0, 3);
    if (magick > 0) {
        state.counters["magick_ms_per_mp"] = magick / kReliefMegapixels;
        state.counters["magick_ratio"] = ours > 0 ? (magick / kReliefMegapixels) / (ours / n) : 0;
    }
}

void BM_SurfaceTextureOneLightBesideMagick(benchmark::State& state) { Relief(state, 1, true); }
void BM_SurfaceTextureTwentyLights(benchmark::State& state) { Relief(state, 20, false); }
BENCHMARK(BM_SurfaceTextureOneLightBesideMagick)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SurfaceTextureTwentyLights)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace surface_texture_bench
