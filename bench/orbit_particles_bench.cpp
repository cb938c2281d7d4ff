// The orbit particle brush over the fixed 4000-pixel particle stroke beside
// libmypaint's round brush: the shipped line form (two moves of the swarm and
// a segment per particle and move at every point) and the thick form (the
// swarm stamped as a dynamic stamp).
#include <benchmark/benchmark.h>

#include "particle_bench_stroke.h"

namespace {

void BM_OrbitStroke(benchmark::State& s) { particle_bench::StrokeBeside(s, "Orbit Particles"); }
void BM_ThickOrbitStroke(benchmark::State& s) { particle_bench::StrokeBeside(s, "Thick Orbit Particles"); }

} // namespace

BENCHMARK(BM_OrbitStroke)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThickOrbitStroke)->UseManualTime()->Unit(benchmark::kMillisecond);
