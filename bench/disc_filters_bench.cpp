// Speed of the disc filters on a 4000 x 3000 canvas, on one core: Soften
// (circular aperture), Sharpen, Highpass and Motion Blur at radius 5 and 30,
// in milliseconds per megapixel, each beside libvips' vips_conv of the same
// 8-bit red, green and blue with the same disc or ellipse as its integer
// mask (weights 1, scale the pixel count), in integer precision on one
// thread. vips_ratio is libvips' processor time over ours (above 1, ours is
// faster). For Sharpen and Highpass libvips does the average alone, without
// the lightness conversion and combination that ours adds.
#include <benchmark/benchmark.h>

#include "cascade_bench_picture.h"
#include "thread_clock.h"
#include "vips_beside.h"

#include <chrono>
#include <cstdint>
#include <vector>

#include "imaging/disc_filters.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "resources/progress.h"

namespace disc_filters_bench {

namespace Imaging = Zantiq::Orvella::Imaging;

constexpr int kWidth = 4000, kHeight = 3000;
constexpr double kMegapixels = double(kWidth) * kHeight / 1e6;
constexpr float kMotionAngle = 0.5f, kMotionThinness = 0.1f;

struct DiscPicture : NoiseDocument {
    DiscPicture() : NoiseDocument(kWidth, kHeight, 2463534242u) { wk_suppress_progress = true; }
};

DiscPicture& disc_picture() {
    static DiscPicture p;
    return p;
}

// The aperture as libvips' mask: 1 inside, 0 outside.
std::vector<int> ApertureMask(const Imaging::DiscAperture& ap, int* width, int* height) {
    *width = ap.most - ap.least + 1;
    *height = int(ap.rows.size());
    std::vector<int> mask(size_t(*width) * size_t(*height), 0);
    for (size_t k = 0; k < ap.rows.size(); ++k)
        for (int i = 0; i < ap.rows[k].width; ++i)
            mask[k * size_t(*width) + size_t(ap.rows[k].start - ap.least + i)] = 1;
    return mask;
}

void Filter(benchmark::State& state, Imaging::DiscFilterKind kind, float radius) {
    DiscPicture& p = disc_picture();
    if (p.doc == nullptr) {
        state.SkipWithError("the picture could not be made");
        return;
    }
    const bool blur = kind == Imaging::DiscFilterKind::motion_blur;
    const float a = blur ? kMotionAngle : 1.0f, b = blur ? kMotionThinness : 0.5f;
    Imaging::BaseImageProcessingArguments args;
    args.width = kWidth;
    args.height = kHeight;
    args.main_canvas = true;
    args.target = p.doc->pixel_db.get();
    Imaging::DiscFilters filters;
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
        if (filters.apply_disc_filter(kind, args, whole, radius, a, b, false, false) != Imaging::FilterStatus::done) {
            state.SkipWithError("the run did not finish");
            break;
        }
        ours += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ours_cpu += (thread_clock::ThreadSeconds() - cpu) * 1e3;
    }
    const double n = double(state.iterations()) * kMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    Imaging::DiscAperture ap;
    if (!Imaging::build_disc_aperture(radius, blur ? a : 0.0f, blur ? b : 1.0f, ap)) return;
    int mw = 0, mh = 0;
    const std::vector<int> mask = ApertureMask(ap, &mw, &mh);
    static const std::vector<uint8_t> bands = vips_beside::interleaved_bands(p.pixels, 3);
    const double vips = vips_beside::conv_milliseconds(bands, kWidth, kHeight, 3, mask, mw, mh, ap.pixels, 1);
    if (vips > 0) {
        state.counters["vips_ms_per_mp"] = vips / kMegapixels;
        state.counters["ours_cpu_ms_per_mp"] = ours_cpu / n;
        state.counters["vips_ratio"] = ours_cpu > 0 ? (vips / kMegapixels) / (ours_cpu / n) : 0;
        state.counters["aperture_pixels"] = ap.pixels;
    }
}

void BM_DiscSoftenRadius5(benchmark::State& s) { Filter(s, Imaging::DiscFilterKind::soften, 5.0f); }
void BM_DiscSoftenRadius30(benchmark::State& s) { Filter(s, Imaging::DiscFilterKind::soften, 30.0f); }
void BM_DiscSharpenRadius5(benchmark::State& s) { Filter(s, Imaging::DiscFilterKind::sharpen, 5.0f); }
void BM_DiscSharpenRadius30(benchmark::State& s) { Filter(s, Imaging::DiscFilterKind::sharpen, 30.0f); }
void BM_DiscHighpassRadius5(benchmark::State& s) { Filter(s, Imaging::DiscFilterKind::highpass, 5.0f); }
void BM_DiscHighpassRadius30(benchmark::State& s) { Filter(s, Imaging::DiscFilterKind::highpass, 30.0f); }
void BM_DiscMotionBlurRadius5(benchmark::State& s) { Filter(s, Imaging::DiscFilterKind::motion_blur, 5.0f); }
void BM_DiscMotionBlurRadius30(benchmark::State& s) { Filter(s, Imaging::DiscFilterKind::motion_blur, 30.0f); }

BENCHMARK(BM_DiscSoftenRadius5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DiscSoftenRadius30)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DiscSharpenRadius5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DiscSharpenRadius30)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DiscHighpassRadius5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DiscHighpassRadius30)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DiscMotionBlurRadius5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DiscMotionBlurRadius30)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace disc_filters_bench
