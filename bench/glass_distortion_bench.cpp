// Speed of Glass Distortion on one core: a 4000 x 3000 stand-in photograph
// refracted by its own luminance, bilinear, one sample, beside libvips'
// vips_mapim given the same displacement as its index image (each pixel's
// source position, less the half pixel by which our bilinear samples are
// placed) with its bilinear interpolator over the same four 8-bit bands.
// Processor time per megapixel; vips_ratio above 1 when ours is faster. Two
// of ours: the whole effect run through the manager (the map from the image,
// the normaliser measured over it, the displacement and the samples, the rows
// read and written through the tile store), and the sampling alone over the
// same displacement held in memory, as libvips is handed it.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"
#include "thread_clock.h"
#include "vips_beside.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "effects/effects_manager.h"
#include "effects/focus/glass_distortion_effect.h"
#include "imaging/displacement_sampling.h"
#include "imaging/glass_distortion_rows.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace glass_distortion_bench {

namespace Fx = Zantiq::Orvella::Effects;
namespace Im = Zantiq::Orvella::Imaging;

constexpr int kGlassWidth = 4000, kGlassHeight = 3000;
constexpr double kGlassMegapixels = double(kGlassWidth) * kGlassHeight / 1e6;

HeadlessLayerProgram& GlassProgram() {
    static HeadlessLayerProgram program(
        kGlassWidth, kGlassHeight, 2463534242u,
        [](int x, int y, uint32_t& seed) { return photograph_pixel(kGlassWidth, x, y, seed); },
        true);
    return program;
}

Fx::GlassDistortionArgs GlassSettings() {
    Fx::GlassDistortionArgs a;
    a.usingSource = Fx::kGlassFromImage;
    a.map = int16_t(Im::GlassMap::kRefraction);
    a.quality = Fx::kGlassGood;
    a.amount = 2.0f;
    a.variance = 1;
    return a;
}

// The displacement the effect gives the photograph with those settings, as
// 16.16 values per pixel.
struct GlassDisplacement {
    std::vector<int32_t> dx, dy;
};

GlassDisplacement PhotographDisplacement(const std::vector<uint32_t>& pixels) {
    const int w = kGlassWidth, h = kGlassHeight;
    const auto mapRow = [&](int y, std::vector<int16_t>& out) {
        const uint32_t* row = pixels.data() + size_t(y < 0 ? 0 : y) * size_t(w);
        for (int x = 0; x <= w; ++x)
            out[size_t(x)] = Im::glass_luminance_height(row[x < w ? x : w - 1], false);
    };
    std::vector<int16_t> cur(size_t(w) + 1), prev(size_t(w) + 1);
    double sum = 0;
    mapRow(-1, prev);
    for (int y = 0; y < h; ++y) {
        mapRow(y, cur);
        sum += Im::glass_row_measure(Im::GlassMap::kRefraction, cur.data(), prev.data(), w);
        std::swap(cur, prev);
    }
    const int32_t scale = Im::glass_scale(GlassSettings().amount, sum / (double(w) * h));
    const Im::GlassSteering steering = Im::glass_steering(0);
    GlassDisplacement d{std::vector<int32_t>(size_t(w) * h), std::vector<int32_t>(size_t(w) * h)};
    mapRow(-1, prev);
    for (int y = 0; y < h; ++y) {
        mapRow(y, cur);
        Im::glass_displacements(Im::GlassMap::kRefraction, steering, scale, cur.data(), prev.data(),
                                w, false, d.dx.data() + size_t(y) * w, d.dy.data() + size_t(y) * w);
        std::swap(cur, prev);
    }
    return d;
}

void BM_GlassDistortionBesideVipsMapim(benchmark::State& state) {
    HeadlessLayerProgram& program = GlassProgram();
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    const std::vector<uint32_t>& pixels = program.pixels();
    Fx::EffectsManager* manager = Fx::EffectsManager::getInstance();
    double ours = 0;
    for (auto _ : state) {
        Fx::GlassDistortionArgs args = GlassSettings();
        // No undo step: every run starts from the same pixels.
        if (!manager->createEffect(Fx::kGlassDistortionName, &args, false, 0)) {
            state.SkipWithError("the effect could not start");
            return;
        }
        const double start = thread_clock::ThreadSeconds();
        const bool applied = manager->executeEffect(&args);
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
        manager->cancelEffect();
        manager->deleteEffect();
        if (!applied) {
            state.SkipWithError("the effect did not run");
            return;
        }
    }
    const double n = double(state.iterations()) * kGlassMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;

    // The sampling alone over the same displacement.
    const GlassDisplacement d = PhotographDisplacement(pixels);
    const Im::SamplePlane plane{pixels.data(), kGlassWidth, kGlassHeight, kGlassWidth};
    std::vector<uint32_t> out(static_cast<size_t>(kGlassWidth));
    double sampling = -1;
    for (int run = 0; run < 3; ++run) {
        const double start = thread_clock::ThreadSeconds();
        for (int y = 0; y < kGlassHeight; ++y) {
            Im::displace_row(plane, 0, int64_t(y) * 65536, d.dx.data() + size_t(y) * kGlassWidth,
                             d.dy.data() + size_t(y) * kGlassWidth, kGlassWidth, 1,
                             Im::SampleForm::kBilinear, out.data());
            benchmark::DoNotOptimize(out.data());
        }
        const double ms = (thread_clock::ThreadSeconds() - start) * 1e3;
        sampling = sampling < 0 ? ms : std::min(sampling, ms);
    }
    state.counters["sampling_ms_per_mp"] = sampling / kGlassMegapixels;

    // libvips: pixel centres at whole numbers, so our 16.16 position p is its p - 0.5.
    std::vector<float> index(size_t(kGlassWidth) * kGlassHeight * 2);
    for (int y = 0; y < kGlassHeight; ++y)
        for (int x = 0; x < kGlassWidth; ++x) {
            const size_t i = size_t(y) * kGlassWidth + size_t(x);
            index[2 * i] = float(x + d.dx[i] / 65536.0 - 0.5);
            index[2 * i + 1] = float(y + d.dy[i] / 65536.0 - 0.5);
        }
    std::vector<uint8_t> bytes(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + size_t(b)] = uint8_t(pixels[i] >> (8 * b));
    const double vips =
        vips_beside::mapim_milliseconds(bytes, kGlassWidth, kGlassHeight, 4, index, 3);
    if (vips > 0) {
        const double vipsPerMp = vips / kGlassMegapixels;
        state.counters["vips_ms_per_mp"] = vipsPerMp;
        state.counters["vips_ratio"] = ours > 0 ? vipsPerMp / (ours / n) : 0;
        state.counters["vips_sampling_ratio"] =
            sampling > 0 ? vipsPerMp / (sampling / kGlassMegapixels) : 0;
    }
}
BENCHMARK(BM_GlassDistortionBesideVipsMapim)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace glass_distortion_bench
