// Speed of the fixed-point length and square-root routines used in per-dab
// loops, beside the library functions they stand in for.
#include <benchmark/benchmark.h>

#include <cmath>

#include "utility/fixed.h"

namespace {

void BM_quick_length(benchmark::State& state) {
    short x = 1, y = 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(quick_length(x, y));
        x = short((x * 7 + 3) & 0x3FFF);
        y = short((y * 5 + 1) & 0x3FFF);
    }
}
BENCHMARK(BM_quick_length);

void BM_hypot_reference(benchmark::State& state) {
    short x = 1, y = 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(int(std::hypot(double(x), double(y)) * 65536.0));
        x = short((x * 7 + 3) & 0x3FFF);
        y = short((y * 5 + 1) & 0x3FFF);
    }
}
BENCHMARK(BM_hypot_reference);

void BM_isqrt(benchmark::State& state) {
    unsigned x = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(isqrt(int(x & 0x3FFFFFFF)));
        x = x * 13 + 7;
    }
}
BENCHMARK(BM_isqrt);

void BM_fixed_vector_length(benchmark::State& state) {
    unsigned x = 0x10000;
    const int y = 0x23456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FixedVectorLength(int(x & 0x3FFFFFF), y));
        x = x * 13 + 7;
    }
}
BENCHMARK(BM_fixed_vector_length);

void BM_sqrtinv(benchmark::State& state) {
    double x = 1.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sqrtinv_(x, 0.0, 0.5f, 3.0f));
        x = x * 1.0001 + 0.5;
        if (x > 1e12) x = 1.5;
    }
}
BENCHMARK(BM_sqrtinv);

void BM_sqrtinv_reference(benchmark::State& state) {
    double x = 1.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(1.0 / std::sqrt(x));
        x = x * 1.0001 + 0.5;
        if (x > 1e12) x = 1.5;
    }
}
BENCHMARK(BM_sqrtinv_reference);

} // namespace
