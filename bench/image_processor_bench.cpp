// Speed of the image-effect processor of Soften, Sharpen and Highpass on a
// 4000 x 3000 canvas, on one core, at radius 5 and 30 (work copies, passes,
// combination and the write-back included); the soften beside pixman's
// separable Gaussian convolution of the same pixels with the same spread
// (a band of rows, its time scaled to the picture). Milliseconds per
// megapixel, with the soften's ratio (ours / pixman).
#include <benchmark/benchmark.h>

#include <omp.h>
#include <pixman.h>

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

struct ProcessorPicture {
    canvas* doc = nullptr;
    std::vector<uint32_t> pixels;
    ProcessorPicture() : pixels(size_t(kWidth) * kHeight) {
        uint32_t x = 88172645u;
        for (uint32_t& p : pixels) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            p = x & 0x00FFFFFFu;
        }
        ITileManager::instance()->SetPhysicalMemoryUsage(75);
        IRIP::init();
        wk_suppress_progress = true;
        doc = make_picture(kHeight, kWidth, "", 0x00FFFFFFu, false, false);
    }
    bool reset() {
        for (int y = 0; y < kHeight; ++y)
            if (!tile_store::put_row(doc->pixel_db.get(), y, 0, kWidth, pixels.data() + size_t(y) * kWidth))
                return false;
        return true;
    }
};

ProcessorPicture& processor_picture() {
    static ProcessorPicture p;
    return p;
}

double ProcessorSigma(float radius) {
    const Imaging::SoftenSteps steps = Imaging::soften_steps(kWidth, kHeight, radius);
    double variance = 0;
    for (int i = 0; i < steps.k; ++i) variance += std::ldexp(1.0, 2 * i) / 2.0;
    const double s = steps.partial_spacing();
    return std::sqrt(variance + steps.fraction * s * s / 2.0);
}

// pixman's separable Gaussian of the cascade's spread over a band of rows,
// in milliseconds for the whole picture.
double PixmanMilliseconds(const std::vector<uint32_t>& pixels, float radius, double* taps_out) {
    const double scale = ProcessorSigma(radius) / (std::sqrt(2.0) / 2.0);
    int values = 0;
    pixman_fixed_t* filter = pixman_filter_create_separable_convolution(
        &values, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale), PIXMAN_KERNEL_IMPULSE,
        PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_GAUSSIAN, PIXMAN_KERNEL_GAUSSIAN, 0, 0);
    const double taps = filter != nullptr && values > 0 ? double(pixman_fixed_to_int(filter[0])) : 0.0;
    *taps_out = taps;
    std::vector<uint32_t> source = pixels, target(source.size());
    for (uint32_t& v : source) v |= 0xFF000000u;
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, source.data(), kWidth * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, target.data(), kWidth * 4);
    pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, filter, values);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    const int band = std::clamp(int(kHeight * 225.0 / std::max(1.0, taps * taps) / 16.0), 4, kHeight);
    const auto start = std::chrono::steady_clock::now();
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, band);
    benchmark::DoNotOptimize(target.data());
    const auto end = std::chrono::steady_clock::now();
    pixman_image_unref(src);
    pixman_image_unref(dst);
    std::free(filter);
    return std::chrono::duration<double, std::milli>(end - start).count() * kHeight / band;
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
    double ours = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!p.reset()) {
            state.SkipWithError("the picture could not be reset");
            break;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        Imaging::CPixelDatabase processor;
        if (processor.imageEffectProcessor(operation, args, whole, false) != Imaging::FilterStatus::done) {
            state.SkipWithError("the run did not finish");
            break;
        }
        ours += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double n = double(state.iterations()) * kMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    if (operation == Imaging::kImageSoften) {
        double taps = 0;
        const double theirs = PixmanMilliseconds(p.pixels, radius, &taps) / kMegapixels;
        state.counters["pixman_ms_per_mp"] = theirs;
        state.counters["ratio"] = theirs > 0 ? (ours / n) / theirs : 0;
        state.counters["pixman_taps"] = taps;
    }
}

void BM_processor_soften_radius_5(benchmark::State& s) { Process(s, Imaging::kImageSoften, 5.0f); }
void BM_processor_soften_radius_30(benchmark::State& s) { Process(s, Imaging::kImageSoften, 30.0f); }
void BM_processor_sharpen_radius_5(benchmark::State& s) { Process(s, Imaging::kImageSharpen, 5.0f); }
void BM_processor_sharpen_radius_30(benchmark::State& s) { Process(s, Imaging::kImageSharpen, 30.0f); }
void BM_processor_highpass_radius_5(benchmark::State& s) { Process(s, Imaging::kImageHighpass, 5.0f); }
void BM_processor_highpass_radius_30(benchmark::State& s) { Process(s, Imaging::kImageHighpass, 30.0f); }
BENCHMARK(BM_processor_soften_radius_5)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_processor_soften_radius_30)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_processor_sharpen_radius_5)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_processor_sharpen_radius_30)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_processor_highpass_radius_5)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_processor_highpass_radius_30)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace image_processor_bench
