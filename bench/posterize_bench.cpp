// Speed of Posterize on one core: the level table built and every row of a
// 4000 x 3000 stand-in photograph mapped through it (8 levels), beside
// MagickCore's PosterizeImage with the same level count on the same 8-bit
// pixels; processor time per megapixel, magick_ratio above 1 when ours is
// faster. Ours is timed over rows in memory, as MagickCore's is.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"
#include "magick_posterize_beside.h"
#include "thread_clock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/posterize_rows.h"

namespace posterize_bench {

namespace Im = Zantiq::Orvella::Imaging;

constexpr int kPosterizeWidth = 4000, kPosterizeHeight = 3000, kPosterizeLevels = 8;
constexpr double kPosterizeMegapixels = double(kPosterizeWidth) * kPosterizeHeight / 1e6;

const std::vector<uint32_t>& PosterizePhotograph() {
    static const std::vector<uint32_t> pixels = photograph_pixels(kPosterizeWidth, kPosterizeHeight);
    return pixels;
}

void BM_PosterizeBesideMagick(benchmark::State& state) {
    const std::vector<uint32_t>& source = PosterizePhotograph();
    std::vector<uint32_t> work(static_cast<size_t>(kPosterizeWidth));
    double ours = 0;
    for (auto _ : state) {
        const double start = thread_clock::ThreadSeconds();
        const Im::PosterizeTable table = Im::posterize_table(kPosterizeLevels);
        for (int y = 0; y < kPosterizeHeight; ++y) {
            const uint32_t* row = source.data() + size_t(y) * kPosterizeWidth;
            work.assign(row, row + kPosterizeWidth);
            Im::posterize_colour_row(work.data(), kPosterizeWidth, table);
            benchmark::DoNotOptimize(work.data());
        }
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
    }
    const double n = double(state.iterations()) * kPosterizeMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    const double magick = magick_posterize_beside::posterize_milliseconds(source, kPosterizeWidth, kPosterizeHeight,
                                                                          kPosterizeLevels, 3);
    if (magick > 0) {
        state.counters["magick_ms_per_mp"] = magick / kPosterizeMegapixels;
        state.counters["magick_ratio"] = ours > 0 ? (magick / kPosterizeMegapixels) / (ours / n) : 0;
    }
}
BENCHMARK(BM_PosterizeBesideMagick)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace posterize_bench
