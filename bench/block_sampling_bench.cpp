// Speed of the picture readers sampling every pixel position of a 2048 x 2048 picture at a
// fractional offset, in samples per second.
#include "utility/pixel_blocks.h"

#include <benchmark/benchmark.h>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

constexpr int kSampleSide = 2048;

// Members are initialised in declaration order, so rect has to stay above picture, whose
// constructor is handed its address.
struct Source {
    Source() : rect(0, 0, kSampleSide, kSampleSide), picture(&rect) {
        uint32_t seed = 1;
        for (int y = 0; y < kSampleSide; ++y)
            for (int x = 0; x < kSampleSide; ++x) {
                // The seed advances for every pixel, even where the constant is stored, and wraps
                // modulo 2^32, so each run gets the same picture. The test below works on 8 x 8
                // blocks: x 8, y 32 gives 1 + 4 = 5 and takes the seed, while x 8, y 0 gives 1 and
                // takes the constant.
                seed = seed * 1664525u + 1013904223u;
                // Runs of equal pixels, as in painted content, broken now and then.
                picture.Row(y)[x] = CPixel(((x >> 3) + (y >> 3)) % 5 == 0 ? seed : 0x00406080u);
            }
    }
    Utility::CRect rect;
    Utility::CPicture picture;
};

// Built on the first call and then shared by the picture benchmarks, which call it before their
// timed loops so that filling the pixels is not measured.
Source& source() {
    static Source s;
    return s;
}

void BM_SampleFloatInterpolated(benchmark::State& state) {
    Utility::CPicture& p = source().picture;
    for (auto _ : state) {
        uint32_t acc = 0;
        for (int y = 0; y < kSampleSide; ++y)
            for (int x = 0; x < kSampleSide; ++x)
                acc += p.GetPixelInterpolated(float(x) + 0.37f, float(y) + 0.61f).value;
        // The sum may wrap; it exists only to make every sample count as used, so the compiler
        // cannot drop the reads.
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSampleSide) * kSampleSide);
}
BENCHMARK(BM_SampleFloatInterpolated);

void BM_SampleFixedInterpolated(benchmark::State& state) {
    Utility::CPicture& p = source().picture;
    for (auto _ : state) {
        uint32_t acc = 0;
        for (int y = 0; y < kSampleSide; ++y)
            for (int x = 0; x < kSampleSide; ++x) {
                // 16.16 fixed point: 0x5E00 / 65536 is about 0.367 and 0x9C00 / 65536 about 0.609,
                // close to the 0.37 and 0.61 of the float benchmark. The largest coordinate, 2047
                // << 16, still fits an int.
                Utility::CFixedPoint2 at((x << 16) + 0x5E00, (y << 16) + 0x9C00);
                acc += p.GetPixelInterpolated(at).value;
            }
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSampleSide) * kSampleSide);
}
BENCHMARK(BM_SampleFixedInterpolated);

void BM_SampleQuickInterpolated(benchmark::State& state) {
    Utility::CPicture& p = source().picture;
    for (auto _ : state) {
        uint32_t acc = 0;
        for (int y = 0; y < kSampleSide; ++y)
            for (int x = 0; x < kSampleSide; ++x) {
                // Same positions as the fixed-point benchmark above, so the two readers' rates can
                // be compared directly.
                Utility::CFixedPoint2 at((x << 16) + 0x5E00, (y << 16) + 0x9C00);
                acc += p.QuickGetPixelInterpolated(at).value;
            }
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSampleSide) * kSampleSide);
}
BENCHMARK(BM_SampleQuickInterpolated);

void BM_SampleMaskInterpolated(benchmark::State& state) {
    Utility::CRect r(0, 0, kSampleSide, kSampleSide);
    Utility::CMask8 m(&r);
    for (int y = 0; y < kSampleSide; ++y)
        for (int x = 0; x < kSampleSide; ++x)
            m.Row(y)[x] = (unsigned char)((x * 7) ^ (y * 13));
    for (auto _ : state) {
        uint32_t acc = 0;
        for (int y = 0; y < kSampleSide; ++y)
            for (int x = 0; x < kSampleSide; ++x)
                acc += m.GetMPixelInterpolated(float(x) + 0.37f, float(y) + 0.61f);
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSampleSide) * kSampleSide);
}
BENCHMARK(BM_SampleMaskInterpolated);

} // namespace
