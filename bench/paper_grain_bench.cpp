// Speed of the paper grain: reading runs of a 256 x 256 grain for dab spans
// (straight and turned, as grain-sensitive dabs read it, from the paper's
// state and from the snapshot a stroke takes) and building the grain when a
// paper is installed (tone mapping, with and without scaling).
#include <benchmark/benchmark.h>

#include "content/types/paper.h"
#include "content/types/paper_grain.h"

#include <vector>

namespace {

using namespace Zantiq::Orvella::Content;

// A paper of a 256 x 256 grain of varied values.
struct BenchPaper {
    BenchPaper() {
        std::vector<unsigned char> grain(256 * 256);
        for (std::size_t i = 0; i < grain.size(); ++i) grain[i] = (unsigned char)((i * 2654435761u) >> 24);
        paper.AssignGrain(grain.data(), 256, 256);
    }
    Paper paper{L"bench"};
};

// Rows of a 64-pixel dab span, as the span kernels ask for them.
void BM_GrainRun(benchmark::State& state) {
    BenchPaper p;
    StandAlonePaperState grain;
    grain.State().CreateGrainBody(&p.paper, 1.0f, state.range(0) ? 0.5f : 0.0f);
    unsigned char row[64];
    short v = 0;
    for (auto _ : state) {
        grain.State().GetGrain(v, short(v * 3), 64, row, true);
        benchmark::DoNotOptimize(row);
        v = short((v + 1) & 1023);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_GrainRun)->Arg(0)->Arg(1)->ArgName("turned");

// The same rows from the snapshot a stroke paints with, at a dab's offset.
void BM_GrainSnapshotRun(benchmark::State& state) {
    BenchPaper p;
    StandAlonePaperState grain;
    grain.State().CreateGrainBody(&p.paper, 1.0f, state.range(0) ? 0.5f : 0.0f);
    const GrainSnapshot snapshot(grain.State());
    unsigned char row[64];
    short v = 0;
    for (auto _ : state) {
        snapshot.GetGrain(v, short(v * 3), 64, row, true, 17, -5);
        benchmark::DoNotOptimize(row);
        v = short((v + 1) & 1023);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_GrainSnapshotRun)->Arg(0)->Arg(1)->ArgName("turned");

// Installing a paper: the whole grain built, at its size or scaled by 1.5.
void BM_GrainBuild(benchmark::State& state) {
    BenchPaper p;
    StandAlonePaperState grain;
    const float scale = state.range(0) ? 1.5f : 1.0f;
    for (auto _ : state) grain.State().CreateGrainBody(&p.paper, scale, 0.0f);
}
BENCHMARK(BM_GrainBuild)->Arg(0)->Arg(1)->ArgName("scaled")->Unit(benchmark::kMicrosecond);

} // namespace
