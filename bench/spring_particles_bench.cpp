// The spring particle brush over the fixed 4000-pixel particle stroke beside
// libmypaint's round brush: the shipped wheel, ring and star nets (one
// physics step and every particle's trail and link per point).
#include <benchmark/benchmark.h>

#include "particle_bench_stroke.h"

namespace {

void SpringWheelStroke(benchmark::State& s) { particle_bench::StrokeBeside(s, "Spring Particles"); }
void SpringChainStroke(benchmark::State& s) { particle_bench::StrokeBeside(s, "Spring Chain"); }
void SpringNucleusStroke(benchmark::State& s) { particle_bench::StrokeBeside(s, "Spring Nucleus"); }

} // namespace

BENCHMARK(SpringWheelStroke)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SpringChainStroke)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SpringNucleusStroke)->UseManualTime()->Unit(benchmark::kMillisecond);
