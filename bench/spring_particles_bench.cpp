// The spring particle brush over the fixed 4000-pixel particle stroke beside
// libmypaint's round brush: the shipped wheel, ring and star nets (one
// physics step and every particle's trail and link per point) and the thick
// wheel, whose net the dynamic stamp composes.
#include <benchmark/benchmark.h>

#include "particle_bench_stroke.h"

namespace {

void SpringWheelStroke(benchmark::State& s) { particle_bench::StrokeBeside(s, "Spring Particles"); }
void SpringChainStroke(benchmark::State& s) { particle_bench::StrokeBeside(s, "Spring Chain"); }
void SpringNucleusStroke(benchmark::State& s) { particle_bench::StrokeBeside(s, "Spring Nucleus"); }
void ThickSpringStroke(benchmark::State& s) { particle_bench::StrokeBeside(s, "Thick Spring Particles"); }

} // namespace

BENCHMARK(SpringWheelStroke)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SpringChainStroke)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SpringNucleusStroke)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ThickSpringStroke)->UseManualTime()->Unit(benchmark::kMillisecond);
