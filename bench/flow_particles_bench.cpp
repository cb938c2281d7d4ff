// The flow particle brush's fixed 4000-pixel stroke through the started
// program, beside libmypaint's round brush along the same path: the plain
// variant draws every particle segment with the line rasteriser, the thick
// one stamps the particles as dynamic-stamp speckles.
#include "particle_bench_stroke.h"

namespace {

void BM_FlowParticlesStroke(benchmark::State& s) { particle_bench::StrokeBeside(s, "Flow Particles"); }
BENCHMARK(BM_FlowParticlesStroke)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ThickFlowParticlesStroke(benchmark::State& s) { particle_bench::StrokeBeside(s, "Thick Flow Particles"); }
BENCHMARK(BM_ThickFlowParticlesStroke)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
