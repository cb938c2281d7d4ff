// Speed of the kaleidoscope and liquid lens layers' renders on one core: a
// 4000 x 3000 layer over a stand-in photograph of its size, beside libvips'
// vips_mapim given the same mapping as its index image. The kaleidoscope's
// fold only copies pixels, so libvips maps with its nearest interpolator;
// the liquid lens samples bilinearly at each pixel displaced by a smooth
// field that is nowhere zero (a zero vector would be a transparent pixel,
// which libvips has no way to skip), so libvips maps with its bilinear one,
// pixel centres at whole numbers as our positions are. Processor time per
// megapixel; vips_ratio above 1 when ours is faster.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"
#include "thread_clock.h"
#include "vips_beside.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "plugins/builtin/kaleidoscope_fold.h"
#include "plugins/builtin/liquid_lens_field.h"

namespace lens_layers_bench {

constexpr int kLensWidth = 4000, kLensHeight = 3000;
constexpr double kLensMegapixels = double(kLensWidth) * kLensHeight / 1e6;

const std::vector<uint32_t>& Photograph() {
    static const std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p(size_t(kLensWidth) * kLensHeight);
        uint32_t seed = 2463534242u;
        for (int y = 0; y < kLensHeight; ++y)
            for (int x = 0; x < kLensWidth; ++x) p[size_t(y) * kLensWidth + size_t(x)] = photograph_pixel(kLensWidth, x, y, seed);
        return p;
    }();
    return pixels;
}

std::vector<uint8_t> Bytes(const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> bytes(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int b = 0; b < 4; ++b) bytes[i * 4 + size_t(b)] = uint8_t(pixels[i] >> (8 * b));
    return bytes;
}

void SetRatio(benchmark::State& state, double ours_per_mp, double vips_ms) {
    state.counters["ours_ms_per_mp"] = ours_per_mp;
    if (vips_ms > 0) {
        const double vips_per_mp = vips_ms / kLensMegapixels;
        state.counters["vips_ms_per_mp"] = vips_per_mp;
        state.counters["vips_ratio"] = ours_per_mp > 0 ? vips_per_mp / ours_per_mp : 0;
    }
}

void BM_kaleidoscope_render_beside_vips_mapim(benchmark::State& state) {
    const std::vector<uint32_t>& beneath = Photograph();
    std::vector<uint32_t> out(beneath.size());
    double ours = 0;
    for (auto _ : state) {
        const double start = thread_clock::ThreadSeconds();
        kaleido_fold_picture(beneath.data(), kLensWidth, kLensHeight, kLensWidth, kLensWidth, kLensHeight, out.data(),
                             kLensWidth);
        benchmark::DoNotOptimize(out.data());
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
    }
    // The fold as a map: each output pixel's source column and row.
    const int half = kLensWidth / 2;
    std::vector<float> index(size_t(kLensWidth) * kLensHeight * 2);
    for (int r = 0; r < kLensHeight; ++r) {
        const int j = r <= kLensHeight / 2 ? r : kLensHeight - r;
        for (int c = 0; c < kLensWidth; ++c) {
            const int x = c < half ? c : kLensWidth - 1 - c;
            const size_t i = size_t(r) * kLensWidth + size_t(c);
            index[2 * i] = float(std::max(x, j));
            index[2 * i + 1] = float(std::min(x, j));
        }
    }
    const double vips = vips_beside::mapim_milliseconds_with(Bytes(beneath), kLensWidth, kLensHeight, 4, index, 3,
                                                             "nearest");
    SetRatio(state, ours / (double(state.iterations()) * kLensMegapixels), vips);
}
BENCHMARK(BM_kaleidoscope_render_beside_vips_mapim)->Unit(benchmark::kMillisecond)->MinTime(1.0);

float FieldX(int v, int h) { return float(6.0 * std::sin(v / 53.0) + 0.25 + 0.001 * h); }
float FieldY(int v, int h) { return float(5.0 * std::cos(h / 71.0) + 0.25 + 0.001 * v); }

void BM_liquid_lens_render_beside_vips_mapim(benchmark::State& state) {
    const std::vector<uint32_t>& photograph = Photograph();
    std::vector<uint32_t> beneath = photograph, dx(beneath.size()), dy(beneath.size()), pixels(beneath.size());
    for (int v = 0; v < kLensHeight; ++v)
        for (int h = 0; h < kLensWidth; ++h) {
            const float x = FieldX(v, h), y = FieldY(v, h);
            std::memcpy(&dx[size_t(v) * kLensWidth + size_t(h)], &x, 4);
            std::memcpy(&dy[size_t(v) * kLensWidth + size_t(h)], &y, 4);
        }
    LiquidMemoryPicture base{}, result{}, under{};
    base.planes[kLiquidDxPlane] = dx.data();
    base.planes[kLiquidDyPlane] = dy.data();
    result.planes[0] = pixels.data();
    under.planes[0] = beneath.data();
    base.rows = result.rows = under.rows = kLensHeight;
    base.columns = result.columns = under.columns = kLensWidth;
    std::vector<uint32_t> rows(3 * size_t(kLensWidth));
    LiquidLensBinding b{};
    liquid_bind_memory(&b, &base, &result, &under, 0, 0, rows.data());
    double ours = 0;
    for (auto _ : state) {
        const double start = thread_clock::ThreadSeconds();
        if (liquid_render_rect(&b, &b.clip) != kXqzNoError) {
            state.SkipWithError("the render failed");
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
    }
    std::vector<float> index(size_t(kLensWidth) * kLensHeight * 2);
    for (int v = 0; v < kLensHeight; ++v)
        for (int h = 0; h < kLensWidth; ++h) {
            const size_t i = size_t(v) * kLensWidth + size_t(h);
            index[2 * i] = float(h + double(FieldX(v, h)));
            index[2 * i + 1] = float(v + double(FieldY(v, h)));
        }
    const double vips = vips_beside::mapim_milliseconds(Bytes(beneath), kLensWidth, kLensHeight, 4, index, 3);
    SetRatio(state, ours / (double(state.iterations()) * kLensMegapixels), vips);
}
BENCHMARK(BM_liquid_lens_render_beside_vips_mapim)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace lens_layers_bench
