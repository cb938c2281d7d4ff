// The spring particle brush over the fixed 4000-pixel particle stroke beside
// libmypaint's round brush: the shipped wheel, ring and star nets (one
// physics step and every particle's trail and link per point) and the thick
// wheel, whose net the dynamic stamp composes.
#include <benchmark/benchmark.h>

#include "particle_bench_stroke.h"

namespace {

void BM_SpringWheelStroke(benchmark::State& s) { particle_bench::StrokeBeside(s, "Spring Particles"); }
void BM_SpringChainStroke(benchmark::State& s) { particle_bench::StrokeBeside(s, "Spring Chain"); }
void BM_SpringNucleusStroke(benchmark::State& s) { particle_bench::StrokeBeside(s, "Spring Nucleus"); }
void BM_ThickSpringStroke(benchmark::State& s) { particle_bench::StrokeBeside(s, "Thick Spring Particles"); }

} // namespace

BENCHMARK(BM_SpringWheelStroke)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpringChainStroke)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpringNucleusStroke)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThickSpringStroke)->UseManualTime()->Unit(benchmark::kMillisecond);
