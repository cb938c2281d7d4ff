// Speed of the image-effect processor of Soften, Sharpen and Highpass on a
// 4000 x 3000 canvas, on one core, at radius 5, 30 and 100, the largest the
// dialogs take (work copies, passes,
// combination and the write-back included); the soften beside pixman's
// separable Gaussian convolution of the same pixels with the same spread
// (a band of rows, its time scaled to the picture). Milliseconds per
// megapixel, with the soften's ratio (pixman's time over ours). Each operation also
// beside libvips' Gaussian blur of the same colour channels (the picture's
// red, green and blue as three 8-bit bands: the bytes our passes change) with
// the cascade's spread and the kernel cut at 1 % of its peak, on one thread:
// vips_ratio is libvips' processor time over ours (above 1, ours is faster;
// processor time, since on a shared machine the wall clock also counts the
// time other work held the core). For
// Sharpen and Highpass libvips does the blur alone, without the combination
// with the saved pixels that ours adds; Highpass is also set beside libvips'
// whole highpass, the blur and a subtract (vips_highpass_ratio).
#include <benchmark/benchmark.h>

#include "cascade_bench_picture.h"
#include "thread_clock.h"
#include "vips_beside.h"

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
#include "resources/progress.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace image_processor_bench {

namespace Imaging = Zantiq::Orvella::Imaging;

constexpr int kWidth = 4000, kHeight = 3000;
constexpr double kMegapixels = double(kWidth) * kHeight / 1e6;

// The noise document, with progress reports off.
struct ProcessorPicture : NoiseDocument {
    ProcessorPicture() : NoiseDocument(kWidth, kHeight, 88172645u) { wk_suppress_progress = true; }
};

ProcessorPicture& processor_picture() {
    static ProcessorPicture p;
    return p;
}

// pixman's separable Gaussian of the cascade's spread over a band of rows,
// in milliseconds for the whole picture.
double PixmanMilliseconds(const std::vector<uint32_t>& pixels, float radius, double* taps_out) {
    PixmanGaussianBand pixman(pixels, kWidth, kHeight, cascade_sigma(kWidth, kHeight, radius), 16.0, 4);
    *taps_out = pixman.taps();
    return pixman.milliseconds();
}

void Process(benchmark::State& state, int16_t operation, float radius) {
    omp_set_num_threads(1);
    ProcessorPicture& p = processor_picture();
    if (p.doc == nullptr) {
        state.SkipWithError("the picture could not be made");
        return;
    }
    Imaging::SharpenArguments args;
    args.width = kWidth;
    args.height = kHeight;
    args.main_canvas = true;
    args.target = p.doc->pixel_db.get();
    args.amount = radius;
    args.aperture_type = Imaging::kGaussianAperture;
    args.highlight = 1.0f;
    args.shadow = 0.5f;
    args.red = args.green = args.blue = 1;
    const Rect whole{0, 0, kHeight, kWidth};
    double ours = 0, ours_cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!p.reset()) {
            state.SkipWithError("the picture could not be reset");
            break;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpu = thread_clock::ThreadSeconds();
        Imaging::CPixelDatabase processor;
        if (processor.imageEffectProcessor(operation, args, whole, false) != Imaging::FilterStatus::done) {
            state.SkipWithError("the run did not finish");
            break;
        }
        ours += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ours_cpu += (thread_clock::ThreadSeconds() - cpu) * 1e3;
    }
    const double n = double(state.iterations()) * kMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    {
        static const std::vector<uint8_t> bands = vips_beside::interleaved_bands(p.pixels, 3);
        const double sigma = cascade_sigma(kWidth, kHeight, radius);
        const double vips = vips_beside::gaussian_milliseconds(bands, kWidth, kHeight, 3, sigma, 0.01, 2);
        if (vips > 0) {
            state.counters["vips_ms_per_mp"] = vips / kMegapixels;
            state.counters["ours_cpu_ms_per_mp"] = ours_cpu / n;
            state.counters["vips_ratio"] = ours_cpu > 0 ? (vips / kMegapixels) / (ours_cpu / n) : 0;
            state.counters["vips_taps"] = vips_beside::gaussian_taps(sigma, 0.01);
        }
        if (operation == Imaging::kImageHighpass) {
            // The whole highpass beside ours: the blur, then the picture less it.
            const double highpass = vips_beside::highpass_milliseconds(bands, kWidth, kHeight, 3, sigma, 0.01, 2);
            if (highpass > 0 && ours_cpu > 0) {
                state.counters["vips_highpass_ms_per_mp"] = highpass / kMegapixels;
                state.counters["vips_highpass_ratio"] = (highpass / kMegapixels) / (ours_cpu / n);
            }
        }
    }
    if (operation == Imaging::kImageSoften) {
        double taps = 0;
        const double theirs = PixmanMilliseconds(p.pixels, radius, &taps) / kMegapixels;
        state.counters["pixman_ms_per_mp"] = theirs;
        state.counters["ratio"] = ours > 0 ? theirs / (ours / n) : 0;
        state.counters["pixman_taps"] = taps;
    }
}

void BM_ProcessorSoftenRadius5(benchmark::State& s) { Process(s, Imaging::kImageSoften, 5.0f); }
void BM_ProcessorSoftenRadius30(benchmark::State& s) { Process(s, Imaging::kImageSoften, 30.0f); }
void BM_ProcessorSharpenRadius5(benchmark::State& s) { Process(s, Imaging::kImageSharpen, 5.0f); }
void BM_ProcessorSharpenRadius30(benchmark::State& s) { Process(s, Imaging::kImageSharpen, 30.0f); }
void BM_ProcessorHighpassRadius5(benchmark::State& s) { Process(s, Imaging::kImageHighpass, 5.0f); }
void BM_ProcessorHighpassRadius30(benchmark::State& s) { Process(s, Imaging::kImageHighpass, 30.0f); }
// The largest radius the dialogs take.
void BM_ProcessorSoftenRadius100(benchmark::State& s) { Process(s, Imaging::kImageSoften, 100.0f); }
void BM_ProcessorSharpenRadius100(benchmark::State& s) { Process(s, Imaging::kImageSharpen, 100.0f); }
void BM_ProcessorHighpassRadius100(benchmark::State& s) { Process(s, Imaging::kImageHighpass, 100.0f); }
BENCHMARK(BM_ProcessorSoftenRadius5)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ProcessorSoftenRadius30)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ProcessorSharpenRadius5)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ProcessorSharpenRadius30)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ProcessorHighpassRadius5)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ProcessorHighpassRadius30)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ProcessorSoftenRadius100)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ProcessorSharpenRadius100)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ProcessorHighpassRadius100)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace image_processor_bench
