// Speed of Motion Blur at its dialog's first values (radius 10 pixels, angle
// 0, thinness 0.1) on a 4000 x 3000 canvas, on one core, in processor
// milliseconds per megapixel, beside MagickCore's MotionBlurImage of the same
// radius and angle (sigma a third of the radius) on the same pixels.
// magick_ratio is MagickCore's time over ours (above 1, ours is faster). Ours
// averages the ellipse about each pixel, 20 pixels long and 2 across;
// MagickCore averages 21 weighted samples along one side of the line.
#include <benchmark/benchmark.h>

#include "cascade_bench_picture.h"
#include "magick_motion_beside.h"
#include "thread_clock.h"

#include <omp.h>

#include <cstdint>
#include <vector>

#include "imaging/disc_filters.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "resources/progress.h"

namespace motion_blur_bench {

namespace Imaging = Zantiq::Orvella::Imaging;

constexpr int kMotionWidth = 4000, kMotionHeight = 3000;
constexpr double kMotionMegapixels = double(kMotionWidth) * kMotionHeight / 1e6;
constexpr float kMotionRadius = 10.0f, kMotionAngle = 0.0f, kMotionThinness = 0.1f;

void BM_MotionBlur4000x3000BesideMotionBlurImage(benchmark::State& state) {
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    static NoiseDocument picture(kMotionWidth, kMotionHeight, 88172645u);
    wk_suppress_progress = true;
    if (picture.doc == nullptr) {
        state.SkipWithError("the picture could not be made");
        omp_set_num_threads(threads);
        return;
    }
    Imaging::BaseImageProcessingArguments args;
    args.width = kMotionWidth;
    args.height = kMotionHeight;
    args.main_canvas = true;
    args.target = picture.doc->pixel_db.get();
    Imaging::DiscFilters filters;
    const Rect whole{0, 0, kMotionHeight, kMotionWidth};
    double ours = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!picture.reset()) {
            state.SkipWithError("the picture could not be reset");
            break;
        }
        state.ResumeTiming();
        const double start = thread_clock::ThreadSeconds();
        if (filters.apply_disc_filter(Imaging::DiscFilterKind::motion_blur, args, whole, kMotionRadius, kMotionAngle,
                                      kMotionThinness, false, false) != Imaging::FilterStatus::done) {
            state.SkipWithError("the run did not finish");
            break;
        }
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
    }
    omp_set_num_threads(threads);
    const double n = double(state.iterations()) * kMotionMegapixels;
    state.counters["ours_ms_per_mp"] = n > 0 ? ours / n : 0;
    const double magick = magick_motion_beside::motion_blur_milliseconds(
        picture.pixels, kMotionWidth, kMotionHeight, kMotionRadius, kMotionRadius / 3.0, kMotionAngle, 1);
    if (magick > 0 && ours > 0) {
        state.counters["magick_ms_per_mp"] = magick / kMotionMegapixels;
        state.counters["magick_ratio"] = (magick / kMotionMegapixels) / (ours / n);
    }
}
BENCHMARK(BM_MotionBlur4000x3000BesideMotionBlurImage)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace motion_blur_bench
