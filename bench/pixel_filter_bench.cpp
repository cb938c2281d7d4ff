// Speed of the pixel soften cascade on a 4000 x 3000 picture, on one core, at
// radius 5 and 30, beside pixman's separable Gaussian convolution of the same
// pixels with a kernel of the same spread (its sigma set to the one our passes
// give; pixman convolves a band of rows, its time scaled to the picture). Both
// are reported in milliseconds per megapixel with their ratio (pixman's time over ours).
#include <benchmark/benchmark.h>

#include "cascade_bench_picture.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/pixel_database.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace pixel_filter_bench {

namespace Imaging = Zantiq::Orvella::Imaging;

constexpr int kWidth = 4000, kHeight = 3000;
constexpr double kMegapixels = double(kWidth) * kHeight / 1e6;

// The noise document and a scratch database beside it.
struct FilterPictures : NoiseDocument {
    RIP::IPictureDatabase* scratch = nullptr;
    FilterPictures() : NoiseDocument(kWidth, kHeight, 2463534242u) {
        scratch = tile_store::create(kWidth, kHeight, 0xFF000000u, RIP::tile_data_pixels, 0, 0);
    }
};

FilterPictures& filter_pictures() {
    static FilterPictures p;
    return p;
}

void Soften(benchmark::State& state, float radius) {
    omp_set_num_threads(1);
    FilterPictures& p = filter_pictures();
    if (p.doc == nullptr || !tile_store::live(p.scratch)) {
        state.SkipWithError("the pictures could not be made");
        return;
    }
    const double sigma = cascade_sigma(kWidth, kHeight, radius);
    PixmanGaussianBand pixman(p.pixels, kWidth, kHeight, sigma, 16.0, 4);

    const Imaging::FilterPicture picture{kWidth, kHeight, false};
    Imaging::CPixelDatabase engine;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!p.reset()) {
            state.SkipWithError("the picture could not be reset");
            break;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (engine.Soften(picture, p.doc->pixel_db.get(), p.scratch, Rect{0, 0, kHeight, kWidth}, radius, {},
                          false) != Imaging::FilterStatus::done) {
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

void BM_PixelSoftenRadius5(benchmark::State& state) { Soften(state, 5.0f); }
BENCHMARK(BM_PixelSoftenRadius5)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PixelSoftenRadius30(benchmark::State& state) { Soften(state, 30.0f); }
BENCHMARK(BM_PixelSoftenRadius30)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace pixel_filter_bench
