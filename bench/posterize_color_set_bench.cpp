// Speed of Posterize Using Color Set on one core: every row of a 4000 x 3000
// stand-in photograph mapped to the nearest colour of a 256-colour set
// (8 reds x 8 greens x 4 blues) through the recent-colour cache, beside
// MagickCore's RemapImage to the same palette without dithering on the same
// pixels; processor time per megapixel, magick_ratio above 1 when ours is
// faster. Both are timed over rows in memory. libvips has no mapping to a
// given palette without dithering, so it is not run beside.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"
#include "magick_remap_beside.h"
#include "thread_clock.h"

#include "color/posterize_color_set.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace posterize_color_set_bench {

constexpr int kSetPosterizeWidth = 4000, kSetPosterizeHeight = 3000;
constexpr double kSetPosterizeMegapixels = double(kSetPosterizeWidth) * kSetPosterizeHeight / 1e6;

const std::vector<uint32_t>& SetPosterizePhotograph() {
    static const std::vector<uint32_t> pixels = photograph_pixels(kSetPosterizeWidth, kSetPosterizeHeight);
    return pixels;
}

std::vector<uint32_t> CubeOf256() {
    std::vector<uint32_t> set;
    for (uint32_t r = 0; r < 8; ++r)
        for (uint32_t g = 0; g < 8; ++g)
            for (uint32_t b = 0; b < 4; ++b) set.push_back((r * 255 / 7) << 16 | (g * 255 / 7) << 8 | (b * 255 / 3));
    return set;
}

void BM_PosterizeColorSetBesideMagick(benchmark::State& state) {
    const std::vector<uint32_t>& source = SetPosterizePhotograph();
    const std::vector<uint32_t> set = CubeOf256();
    std::vector<uint32_t> work(static_cast<size_t>(kSetPosterizeWidth));
    double ours = 0;
    for (auto _ : state) {
        const double start = thread_clock::ThreadSeconds();
        Zantiq::Orvella::Color::SetColourMap mapping(set);
        for (int y = 0; y < kSetPosterizeHeight; ++y) {
            const uint32_t* row = source.data() + size_t(y) * kSetPosterizeWidth;
            work.assign(row, row + kSetPosterizeWidth);
            mapping.mapRow(work.data(), kSetPosterizeWidth);
            benchmark::DoNotOptimize(work.data());
        }
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
    }
    const double n = double(state.iterations()) * kSetPosterizeMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    const double magick =
        magick_remap_beside::remap_milliseconds(source, kSetPosterizeWidth, kSetPosterizeHeight, set, 2);
    if (magick > 0) {
        state.counters["magick_ms_per_mp"] = magick / kSetPosterizeMegapixels;
        state.counters["magick_ratio"] = ours > 0 ? (magick / kSetPosterizeMegapixels) / (ours / n) : 0;
    }
}
BENCHMARK(BM_PosterizeColorSetBesideMagick)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace posterize_color_set_bench
