// Speed of the fixed-point length and square-root routines used in per-dab
// loops, beside the library functions they stand in for.
#include <benchmark/benchmark.h>

#include <cmath>

#include "utility/fixed.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace {

void BM_QuickLength(benchmark::State& state) {
    short x = 1, y = 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Utility::quick_length(x, y));
        x = short((x * 7 + 3) & 0x3FFF);
        y = short((y * 5 + 1) & 0x3FFF);
    }
}
BENCHMARK(BM_QuickLength);

void BM_HypotReference(benchmark::State& state) {
    short x = 1, y = 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(int(std::hypot(double(x), double(y)) * 65536.0));
        x = short((x * 7 + 3) & 0x3FFF);
        y = short((y * 5 + 1) & 0x3FFF);
    }
}
BENCHMARK(BM_HypotReference);

void BM_Isqrt(benchmark::State& state) {
    unsigned x = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Utility::isqrt(int(x & 0x3FFFFFFF)));
        x = x * 13 + 7;
    }
}
BENCHMARK(BM_Isqrt);

void BM_FixedVectorLength(benchmark::State& state) {
    unsigned x = 0x10000;
    const int y = 0x23456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Utility::FixedVectorLength(int(x & 0x3FFFFFF), y));
        x = x * 13 + 7;
    }
}
BENCHMARK(BM_FixedVectorLength);

void BM_Sqrtinv(benchmark::State& state) {
    double x = 1.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Utility::sqrtinv_(x, 0.0, 0.5f, 3.0f));
        x = x * 1.0001 + 0.5;
        if (x > 1e12) x = 1.5;
    }
}
BENCHMARK(BM_Sqrtinv);

void BM_SqrtinvReference(benchmark::State& state) {
    double x = 1.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(1.0 / std::sqrt(x));
        x = x * 1.0001 + 0.5;
        if (x > 1e12) x = 1.5;
    }
}
BENCHMARK(BM_SqrtinvReference);

} // namespace
