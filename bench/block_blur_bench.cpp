// Speed of the defocus and motion blur of a 2048 x 2048 picture (and mask), in pixels per
// second; each iteration blurs a fresh copy of the same content.
#include "utility/pixel_blocks.h"

#include <benchmark/benchmark.h>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

constexpr int kSide = 2048;
constexpr int kPixel = 65536;

template <class Block> void fillContent(Block& b) {
    using E = typename Block::element_type;
    uint32_t seed = 7;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            seed = seed * 1664525u + 1013904223u;
            b.Row(y)[x] = E(seed >> 5);
        }
}

// Blurs a copy of the content; the copy is refreshed outside the timing.
template <class Block, class Blur> void runBlur(benchmark::State& state, Blur blur) {
    Utility::CRect r(0, 0, kSide, kSide);
    Block content(&r), work(&r);
    fillContent(content);
    for (auto _ : state) {
        state.PauseTiming();
        content.Copy(&work);
        state.ResumeTiming();
        blur(work);
        benchmark::DoNotOptimize(work.pixels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

// Radius and length as arguments in pixels: 2 is one pass, 10 is three passes and a mixed one.
void BM_DefocusPicture(benchmark::State& state) {
    const int size = int(state.range(0)) * kPixel;
    runBlur<Utility::CPicture>(state, [size](Utility::CPicture& p) { p.Defocus(size); });
}
BENCHMARK(BM_DefocusPicture)->Arg(2)->Arg(10);

void BM_MotionBlurPicture(benchmark::State& state) {
    const int size = int(state.range(0)) * kPixel;
    runBlur<Utility::CPicture>(state, [size](Utility::CPicture& p) { p.MotionBlur(size, 30000); });
}
BENCHMARK(BM_MotionBlurPicture)->Arg(2)->Arg(10);

void BM_DefocusMask(benchmark::State& state) {
    runBlur<Utility::CMask8>(state, [](Utility::CMask8& m) { m.Defocus(10 * kPixel); });
}
BENCHMARK(BM_DefocusMask);

void BM_MotionBlurMask(benchmark::State& state) {
    runBlur<Utility::CMask8>(state, [](Utility::CMask8& m) { m.MotionBlur(10 * kPixel, 30000); });
}
BENCHMARK(BM_MotionBlurMask);

// Single passes between two preallocated pictures, without the blurs' buffer allocation.
void BM_DefocusPassPicture(benchmark::State& state) {
    Utility::CRect r(0, 0, kSide, kSide);
    Utility::CPicture work(&r), scratch(&r);
    fillContent(work);
    const bool mixed = state.range(0) != 0;
    for (auto _ : state) {
        if (mixed)
            work.InterpolatedDefocusConvolution(&scratch, 4, 38336);
        else
            work.DefocusConvolution(&scratch, 4);
        benchmark::DoNotOptimize(work.pixels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_DefocusPassPicture)->Arg(0)->Arg(1);

void BM_MotionBlurPassPicture(benchmark::State& state) {
    Utility::CRect r(0, 0, kSide, kSide);
    Utility::CPicture source(&r), destination(&r);
    fillContent(source);
    const bool mixed = state.range(0) != 0;
    for (auto _ : state) {
        if (mixed)
            source.InterpolatedMotionBlurConvolution(&destination, 4, 30000, 38336);
        else
            source.MotionBlurConvolution(&destination, 4, 30000);
        benchmark::DoNotOptimize(destination.pixels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_MotionBlurPassPicture)->Arg(0)->Arg(1);

} // namespace
