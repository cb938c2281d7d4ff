// Speed of Super Soften on a 1024 x 1024 picture (one megapixel), on one
// core, at radius 4, 12 and 32, beside pixman's separable Gaussian convolution of
// the same pixels with a kernel of the same spread (its sigma set to the one
// our repeated boxes give; pixman convolves a band of rows, its time scaled to
// the picture). Both sides are timed in the same iterations and
// reported in milliseconds per megapixel with their ratio (pixman's time over ours).
#include <benchmark/benchmark.h>

#include "pixman_gaussian_band.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "canvasedit/super_soften.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

namespace super_soften_bench {

namespace Edit = Zantiq::Orvella::CanvasEdit;

constexpr int kSide = 1024;
constexpr double kMegapixels = double(kSide) * kSide / 1e6;

struct Picture {
    Zantiq::Orvella::Picture::canvas* doc = nullptr;
    std::vector<uint32_t> pixels = xorshift_noise(size_t(kSide) * kSide, 2463534242u);
    Picture() {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        RIP::IRIP::init();
        if (!Layers::composite_init()) return;
        doc = Zantiq::Orvella::Picture::make_picture(kSide, kSide, "", 0x00FFFFFFu, false, false);
        if (doc) Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(doc);
    }
    void reset() {
        for (int y = 0; y < kSide; ++y)
            (void)tile_store::put_row(doc->pixel_db.get(), y, 0, kSide, pixels.data() + size_t(y) * kSide);
    }
};

Picture& picture_under_test() {
    static Picture p;
    return p;
}

// The spread of our passes along one direction: the boxes' variances added.
double OurSigma(int32_t radius) {
    const Edit::SoftenPlan plan = Edit::soften_plan(Rect{0, 0, kSide, kSide}, radius, kSide, kSide);
    const auto variance = [](int K) { return (double(K) * K - 1.0) / 12.0; };
    return std::sqrt(variance(plan.K1()) + (plan.e > 0 ? variance(plan.K2()) : 0.0));
}

void Soften(benchmark::State& state, double pixels) {
    omp_set_num_threads(1);
    Picture& p = picture_under_test();
    if (p.doc == nullptr) {
        state.SkipWithError("the picture could not be made");
        return;
    }
    const int32_t radius = int32_t(pixels * 65536.0);
    const double sigma = OurSigma(radius);
    // pixman's filter multiplies out the whole square kernel at every pixel, so
    // at wide radii it takes minutes a megapixel: it convolves a band of rows
    // (its time scaled to the whole picture) small enough for a run of seconds.
    PixmanGaussianBand pixman(p.pixels, kSide, kSide, sigma, 8.0, 8);
    const Edit::SuperSoftenArguments arguments{radius, false, p.doc};
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
        Rect rect{0, 0, kSide, kSide};
        const auto start = std::chrono::steady_clock::now();
        if (Edit::soften(rect, radius, false, arguments) != Edit::SoftenResult::done) {
            state.SkipWithError("the soften did not finish");
            break;
        }
        const auto softened = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double, std::milli>(softened - start).count();
        theirs += pixman.milliseconds();
    }
    const double n = double(state.iterations()) * kMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    state.counters["pixman_ms_per_mp"] = theirs / n;
    state.counters["ratio"] = ours > 0 ? theirs / ours : 0;
    state.counters["sigma"] = sigma;
    state.counters["pixman_taps"] = pixman.taps();
    state.counters["pixman_rows"] = pixman.band();
}

void BM_SuperSoftenRadius4(benchmark::State& state) { Soften(state, 4.0); }
BENCHMARK(BM_SuperSoftenRadius4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SuperSoftenRadius12(benchmark::State& state) { Soften(state, 12.0); }
BENCHMARK(BM_SuperSoftenRadius12)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SuperSoftenRadius32(benchmark::State& state) { Soften(state, 32.0); }
BENCHMARK(BM_SuperSoftenRadius32)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace super_soften_bench
