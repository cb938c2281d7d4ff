// Speed of two focus blurs on one core, processor time, ratios above 1 when
// ours is faster: (1) Camera Motion Blur along a straight path of 20 pixels
// at angle 0 (21 points, sharp at its middle) on 1000 x 800 beside
// MagickCore's MotionBlurImage of the same length and angle (radius 20, sigma
// a third of it); (2) Depth of Field with one radius at every pixel, at the
// radii a painter uses (5, 15 and 25 pixels on 1000 x 800) and at its largest,
// 100 pixels (a lens of 201 x 201 taps at every pixel, on 200 x 160), beside
// libvips' vips_gaussblur with a kernel of the same reach (sigma a third of
// the radius, cut at a hundredth of its peak), and beside libvips' vips_conv
// with the lens's own weights (the equal work), per megapixel; each side the
// best of three runs.
#include <benchmark/benchmark.h>

#include "magick_motion_beside.h"
#include "thread_clock.h"
#include "vips_beside.h"

#include <algorithm>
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

void BM_DepthOfFieldBesideGaussblur(benchmark::State& state) {
    const int kRadius = int(state.range(0));
    const int kWidth = kRadius >= 100 ? 200 : 1000, kHeight = kRadius >= 100 ? 160 : 800;
    const double kMegapixels = double(kWidth) * kHeight / 1e6;
    const std::vector<uint32_t> pixels = FocusPicture(kWidth, kHeight);
    // Every pixel at one radius: steering value 0, least = most.
    const std::vector<uint8_t> values(pixels.size(), 0);
    std::vector<uint32_t> out(pixels.size());
    const Im::WarpSource source{pixels.data(), kWidth, kHeight};
    // Ours, like each peer, the best of its runs; the first run of the process
    // (the transform's planner set up) is printed beside.
    double ours = 0, first = -1;
    for (auto _ : state) {
        const double start = thread_clock::ThreadSeconds();
        if (!Im::depth_of_field_rect(source, false, Rect{0, 0, short(kHeight), short(kWidth)}, kRadius << 16, kRadius << 16,
                                     values.data(), Im::ApertureMode::colour, false, out.data(), nullptr)) {
            state.SkipWithError("the blur did not finish");
            return;
        }
        const double ms = (thread_clock::ThreadSeconds() - start) * 1e3;
        ours = first < 0 ? ms : std::min(ours, ms);
        if (first < 0) first = ms;
        benchmark::DoNotOptimize(out.data());
    }
    const double n = kMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    state.counters["ours_first_run_ms_per_mp"] = first / n;
    const std::vector<uint8_t> bytes = vips_beside::interleaved_bands(pixels, 3);
    const double vips = vips_beside::gaussian_milliseconds(bytes, kWidth, kHeight, 3, kRadius / 3.0, 0.01, 3);
    if (vips > 0) {
        state.counters["vips_ms_per_mp"] = vips / kMegapixels;
        state.counters["vips_taps"] = vips_beside::gaussian_taps(kRadius / 3.0, 0.01);
        state.counters["vips_ratio"] = ours > 0 ? (vips / kMegapixels) / (ours / n) : 0;
    }
    // The equal work: vips_conv in integer precision over the lens's own
    // weights (a round lens is no separable kernel, which the Gaussian is).
    Im::LensAperture lens(kRadius << 16);
    if (!lens.compute()) return;
    const std::vector<int> mask(lens.weights().begin(), lens.weights().end());
    const double conv = vips_beside::conv_milliseconds(bytes, kWidth, kHeight, 3, mask, lens.side(), lens.side(),
                                                       65536.0, 1);
    if (conv > 0) {
        state.counters["conv_ms_per_mp"] = conv / kMegapixels;
        state.counters["conv_ratio"] = ours > 0 ? (conv / kMegapixels) / (ours / n) : 0;
    }
    // The two peers do different work: the output says which ratio is equal work.
    state.SetLabel("conv_ratio: equal work (vips_conv with the lens's weights); vips_ratio: not equal work (a "
                   "separable Gaussian of the same reach, two 1-D passes where the lens sums every tap)");
}
BENCHMARK(BM_DepthOfFieldBesideGaussblur)->Arg(5)->Arg(15)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace focus_blurs_bench
