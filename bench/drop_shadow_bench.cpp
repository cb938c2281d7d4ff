// Speed of the drop shadow's blur on one core: the elliptical kernel of
// radius 20 and 100 (angle 2, thinness 0.45, the dialog's defaults) slid over
// the transparency of a 1000 x 1000 plane, beside pixman's separable Gaussian
// convolution of the same plane as an A8 image with a kernel of the same
// reach (sigma a third of the radius, so the taps cover the radius), its
// edges padded. pixman multiplies out the whole square kernel at every pixel,
// so it convolves a band of rows whose time is scaled to the whole plane.
// pixman_ratio is pixman's time over ours (above 1, ours is faster).
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "layerops/drop_shadow.h"

namespace drop_shadow_bench {

namespace Ops = Zantiq::Orvella::LayerOps;

constexpr int kSide = 1000;

// A plane of words in memory.
struct WordPlane : Ops::ShadowPlane {
    explicit WordPlane(std::vector<uint32_t> w) : words(std::move(w)) {}
    int height() const override { return kSide; }
    int width() const override { return kSide; }
    bool get(int row, int column, int count, uint32_t* dst) override {
        std::memcpy(dst, &words[size_t(row) * kSide + size_t(column)], size_t(count) * 4);
        return true;
    }
    bool put(int row, int column, int count, const uint32_t* src) override {
        std::memcpy(&words[size_t(row) * kSide + size_t(column)], src, size_t(count) * 4);
        return true;
    }
    std::vector<uint32_t> words;
};

// Coverage of a few discs and a band: what a painted layer's transparency looks like.
std::vector<uint8_t> ShadowCoverage() {
    std::vector<uint8_t> a(size_t(kSide) * kSide, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double d1 = std::hypot(x - 300.0, y - 350.0), d2 = std::hypot(x - 680.0, y - 620.0);
            const bool in = d1 < 220.0 || d2 < 160.0 || (y > 800 && y < 860 && x > 100 && x < 900);
            a[size_t(y) * kSide + size_t(x)] = in ? 255 : 0;
        }
    return a;
}

double OursMilliseconds(const std::vector<uint8_t>& coverage, float radius) {
    Ops::ShadowKernel k;
    if (!Ops::build_shadow_kernel(radius, 2.0f, 0.45f, k)) return -1;
    std::vector<uint32_t> words(coverage.size());
    // The layer's transparency word: top byte 0 opaque, 255 clear.
    for (size_t i = 0; i < words.size(); ++i) words[i] = uint32_t(255 - coverage[i]) << 24;
    WordPlane plane(std::move(words));
    const auto start = std::chrono::steady_clock::now();
    (void)Ops::blur_shadow_plane(plane, Rect{0, 0, short(kSide), short(kSide)}, k);
    benchmark::DoNotOptimize(plane.words.data());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double PixmanMilliseconds(std::vector<uint8_t>& coverage, float radius, int& taps) {
    const double sigma = radius / 3.0;
    const double scale = sigma / (std::sqrt(2.0) / 2.0);  // pixman's Gaussian has sigma sqrt(2)/2 at scale 1
    int values = 0;
    pixman_fixed_t* filter = pixman_filter_create_separable_convolution(
        &values, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale), PIXMAN_KERNEL_IMPULSE,
        PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_GAUSSIAN, PIXMAN_KERNEL_GAUSSIAN, 0, 0);
    taps = filter != nullptr && values > 0 ? pixman_fixed_to_int(filter[0]) : 0;
    std::vector<uint8_t> target(coverage.size());
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8, kSide, kSide,
                                                   reinterpret_cast<uint32_t*>(coverage.data()), kSide);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8, kSide, kSide,
                                                   reinterpret_cast<uint32_t*>(target.data()), kSide);
    pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, filter, values);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    const int band = std::clamp(int(kSide * 225.0 / std::max(1.0, double(taps) * taps)), 4, kSide);
    const auto start = std::chrono::steady_clock::now();
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSide, band);
    benchmark::DoNotOptimize(target.data());
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() * kSide / band;
    pixman_image_unref(src);
    pixman_image_unref(dst);
    std::free(filter);
    return ms;
}

void BM_DropShadowBlurBesidePixman(benchmark::State& state) {
    const float radius = float(state.range(0));
    std::vector<uint8_t> coverage = ShadowCoverage();
    double ours = 0, theirs = 0;
    int taps = 0;
    for (auto _ : state) {
        ours = OursMilliseconds(coverage, radius);
        theirs = PixmanMilliseconds(coverage, radius, taps);
        state.SetIterationTime(ours / 1e3);
    }
    state.counters["ours_ms"] = ours;
    state.counters["pixman_ms"] = theirs;
    state.counters["pixman_taps"] = taps;
    state.counters["pixman_ratio"] = ours > 0 ? theirs / ours : 0;
}
BENCHMARK(BM_DropShadowBlurBesidePixman)->Arg(20)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace drop_shadow_bench
