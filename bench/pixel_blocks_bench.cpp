// Speed of the picture block's row fill and overlap-safe copy on a 2048 x 2048
// picture, in pixels per second.
#include "utility/pixel_blocks.h"

#include <benchmark/benchmark.h>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

constexpr int kBlockSide = 2048;

void BM_PixelBlockFill(benchmark::State& state) {
    Utility::CRect r(0, 0, kBlockSide, kBlockSide);
    Utility::CPicture picture(&r);
    uint32_t value = 0x00102030;
    for (auto _ : state) {
        // The value changes on every pass, so no fill repeats the pixels the one before it wrote.
        picture.Fill(CPixel(value++));
        // Exposing the pointer and then clobbering memory makes the stores count as observed;
        // otherwise the optimiser could drop fills whose result is never read.
        benchmark::DoNotOptimize(picture.pixels);
        benchmark::ClobberMemory();
    }
    // The product is taken in 64 bits: 1000 iterations of 4,194,304 pixels already exceed a 32-bit
    // int.
    state.SetItemsProcessed(state.iterations() * int64_t(kBlockSide) * kBlockSide);
}
BENCHMARK(BM_PixelBlockFill);

void BM_PixelBlockCopy(benchmark::State& state) {
    Utility::CRect r(0, 0, kBlockSide, kBlockSide);
    Utility::CPicture source(&r), destination(&r);
    source.Fill(CPixel(0x00A0B0C0));
    // Both fills run before the loop, so their cost stays out of the timing.
    destination.Fill(CPixel(0));
    for (auto _ : state) {
        source.Copy(&destination);
        benchmark::DoNotOptimize(destination.pixels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBlockSide) * kBlockSide);
}
BENCHMARK(BM_PixelBlockCopy);

} // namespace
