// Speed of two focus blurs on one core, processor time, ratios above 1 when
// ours is faster: (1) Camera Motion Blur along a straight path of 20 pixels
// at angle 0 (21 points, sharp at its middle) on 1000 x 800 beside
// MagickCore's MotionBlurImage of the same length and angle (radius 20, sigma
// a third of it); (2) Depth of Field at its largest radius, 100 pixels (a
// lens of 201 x 201 taps at every pixel), on 200 x 160 beside libvips'
// vips_gaussblur with a kernel of the same reach (sigma a third of the radius,
// cut at a hundredth of its peak), per megapixel.
#include <benchmark/benchmark.h>

#include "magick_motion_beside.h"
#include "thread_clock.h"
#include "vips_beside.h"

#include <cstdint>
#include <random>
#include <vector>

#include "imaging/camera_motion_blur.h"
#include "imaging/depth_of_field.h"
#include "platform/classic/mac_types.h"

namespace focus_blurs_bench {

namespace Im = Zantiq::Orvella::Imaging;

std::vector<uint32_t> FocusPicture(int width, int height) {
    std::mt19937 random(4711u);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t r = uint32_t((x * 255) / width), g = uint32_t((y * 255) / height);
            pixels[size_t(y * width + x)] = r << 16 | g << 8 | (random() & 0x3F);
        }
    return pixels;
}

void BM_CameraMotionBlurBesideMotionBlurImage(benchmark::State& state) {
    constexpr int kWidth = 1000, kHeight = 800, kLength = 20;
    constexpr double kMegapixels = double(kWidth) * kHeight / 1e6;
    const std::vector<uint32_t> pixels = FocusPicture(kWidth, kHeight);
    const std::vector<Im::CameraPoint> path = Im::straight_camera_path(kLength << 16, 0, kLength + 1);
    std::vector<uint32_t> out(pixels.size());
    const Im::WarpSource source{pixels.data(), kWidth, kHeight};
    double ours = 0;
    for (auto _ : state) {
        const double start = thread_clock::ThreadSeconds();
        if (!Im::camera_blur_rect(source, Rect{0, 0, kHeight, kWidth}, path, 0.5, false, false, out.data(),
                                  nullptr)) {
            state.SkipWithError("the blur did not finish");
            return;
        }
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
        benchmark::DoNotOptimize(out.data());
    }
    const double n = double(state.iterations()) * kMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    const double magick =
        magick_motion_beside::motion_blur_milliseconds(pixels, kWidth, kHeight, kLength, kLength / 3.0, 0.0, 3);
    if (magick > 0) {
        state.counters["magick_ms_per_mp"] = magick / kMegapixels;
        state.counters["magick_ratio"] = ours > 0 ? (magick / kMegapixels) / (ours / n) : 0;
    }
}
BENCHMARK(BM_CameraMotionBlurBesideMotionBlurImage)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_DepthOfFieldLargestRadiusBesideGaussblur(benchmark::State& state) {
    constexpr int kWidth = 200, kHeight = 160, kRadius = 100;
    constexpr double kMegapixels = double(kWidth) * kHeight / 1e6;
    const std::vector<uint32_t> pixels = FocusPicture(kWidth, kHeight);
    // Every pixel at the largest radius: steering value 0, least = most.
    const std::vector<uint8_t> values(pixels.size(), 0);
    std::vector<uint32_t> out(pixels.size());
    const Im::WarpSource source{pixels.data(), kWidth, kHeight};
    double ours = 0;
    for (auto _ : state) {
        const double start = thread_clock::ThreadSeconds();
        if (!Im::depth_of_field_rect(source, false, Rect{0, 0, kHeight, kWidth}, kRadius << 16, kRadius << 16,
                                     values.data(), Im::ApertureMode::colour, false, out.data(), nullptr)) {
            state.SkipWithError("the blur did not finish");
            return;
        }
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
        benchmark::DoNotOptimize(out.data());
    }
    const double n = double(state.iterations()) * kMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    const std::vector<uint8_t> bytes = vips_beside::interleaved_bands(pixels, 3);
    const double vips = vips_beside::gaussian_milliseconds(bytes, kWidth, kHeight, 3, kRadius / 3.0, 0.01, 3);
    if (vips > 0) {
        state.counters["vips_ms_per_mp"] = vips / kMegapixels;
        state.counters["vips_taps"] = vips_beside::gaussian_taps(kRadius / 3.0, 0.01);
        state.counters["vips_ratio"] = ours > 0 ? (vips / kMegapixels) / (ours / n) : 0;
    }
}
BENCHMARK(BM_DepthOfFieldLargestRadiusBesideGaussblur)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace focus_blurs_bench
