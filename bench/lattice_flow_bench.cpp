// Cost of the lattice watercolour's nine-velocity water pass on a 2048 x 2048
// watercolour layer wet all over, on one thread and on six: cell updates per
// second, the six-thread rate over the one-thread rate, and the bytes a cell
// update moves at least (its lattice, pigment, grain and layer words read and
// written) as a rate beside a plain copy of memory.
//
// On a shared machine the six threads may get fewer than six processors. So
// that a poor ratio can be told apart from a pass that does not scale, the
// benchmark also reports the processor time the program used over the wall
// time (how many processors it had), the cell updates per processor second
// against the one-thread run's, the serial milliseconds of a pass (outside
// its parallel regions) and the milliseconds the first thread spent holding
// and merging tiles inside them; and a plain parallel loop that touches no
// memory gives the ratio the machine allows at the moment. The first pass of
// a step, which copies every tile it changes into the step on the first
// thread, is reported apart (first_pass_ms, first_pass_holding_ms).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "brush/engine/color_converter.h"
#include "brush/engine/engine_context.h"
#include "lattice_bench_layer.h"
#include "rip/tile_manager.h"
#include "wet/wet_services.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

// Words a cell update reads (three water populations, two pigment words, two
// grains, the layer's water, pending and settled dye, two deposit words) and
// writes (three populations, two pigment words, two deposit words), 4 bytes
// each; neighbours come from the cache.
constexpr int64_t kBytesPerCellUpdate = 4 * (3 + 2 + 2 + 3 + 2 + 3 + 2 + 2);

// The one-thread rates (per wall second and per processor second), which the
// six-thread run is set against.
double gLatticeOneThreadRate = 0.0;
double gLatticeOneThreadCpuRate = 0.0;

using lattice_bench::ProcessCpuSeconds;

// A watercolour layer of side x side wet all over, with plenty of water and
// a dye that varies across the layer, in a document of its own with a
// painting step open and the engine flowing it; null (and the benchmark
// skipped with the reason) when it can't be had. `c` is the document made.
water_color_layer* WaterLayerWetAllOver(benchmark::State& state, short side, Picture::canvas*& c) {
    c = lattice_bench::MakeDocument(side);
    water_color_layer* l = water_color_layer::Create(c, nullptr);
    if (!lattice_bench::OpenStep(c, l)) {
        state.SkipWithError("no undo step");
        return nullptr;
    }
    if (!lattice_bench::FillPlanes(l, side, 10.0f, [](int x, int y) {
            return dyePixel::StoreLimit(uint32_t(x) & 1023, uint32_t(y) & 1023, 400);
        })) {
        state.SkipWithError("layer not written");
        return nullptr;
    }
    LBM_Watercolor* e = LBM_Watercolor::instance();
    if (!e->IsReady(l->width, l->height, false)) {
        state.SkipWithError("no lattice databases");
        return nullptr;
    }
    e->AssignWCLayer(l);
    lattice_bench::WetAllOver(e, l, side);
    return l;
}

void BM_LatticeWaterPassD2Q9(benchmark::State& state) {
    const int threads = int(state.range(0));
    lattice_bench::ThreadCount thread_count(threads);
    (void)lattice_bench::LatticeBrush(25, true);
    const short side = 2048;
    Picture::canvas* c = nullptr;
    water_color_layer* l = WaterLayerWetAllOver(state, side, c);
    if (l == nullptr) {
        lattice_bench::EndDocument(c);
        return;
    }
    LBM_Watercolor* e = LBM_Watercolor::instance();
    // Two passes outside the timing: the undo copies of the first touch. The
    // first pass's wall time and the part the first thread spent holding tiles
    // (copying them into the step) are reported on their own.
    Rect r;
    const double first_holding_before = e->m_PassTimes.holding;
    const auto first_start = std::chrono::steady_clock::now();
    e->DoFlow(active_brush().bdef, l, &r, true);
    const double first_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - first_start).count();
    state.counters["first_pass_ms"] = first_seconds * 1e3;
    state.counters["first_pass_holding_ms"] = (e->m_PassTimes.holding - first_holding_before) * 1e3;
    e->DoFlow(active_brush().bdef, l, &r, true);
    const uint64_t passes_before = e->m_PassCount;
    const LBM_Watercolor::PassTimes times_before = e->m_PassTimes;
    const double cpu_start = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (l->dry) {
            state.SkipWithError("the layer dried");
            break;
        }
        e->DoFlow(active_brush().bdef, l, &r, true);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu_seconds = ProcessCpuSeconds() - cpu_start;
    const int64_t cells = int64_t(side) * side;
    const double rate = seconds > 0.0 ? double(state.iterations() * cells) / seconds : 0.0;
    const double cpu_rate = cpu_seconds > 0.0 ? double(state.iterations() * cells) / cpu_seconds : 0.0;
    state.counters["threads"] = double(threads);
    if (threads == 1) {
        gLatticeOneThreadRate = rate;
        gLatticeOneThreadCpuRate = cpu_rate;
    } else {
        if (gLatticeOneThreadRate > 0.0) state.counters["over_one_thread"] = rate / gLatticeOneThreadRate;
        // Below 1 when the threads spend processor time waiting or contend
        // for memory: the share of the processors' work that updated cells.
        if (gLatticeOneThreadCpuRate > 0.0) state.counters["cpu_efficiency"] = cpu_rate / gLatticeOneThreadCpuRate;
    }
    if (seconds > 0.0) state.counters["cpu_over_wall"] = cpu_seconds / seconds;
    const double passes = double(e->m_PassCount - passes_before);
    if (passes > 0.0) {
        const double regions = e->m_PassTimes.regions - times_before.regions;
        state.counters["serial_ms"] = (seconds - regions) * 1e3 / passes;
        state.counters["holding_ms"] = (e->m_PassTimes.holding - times_before.holding) * 1e3 / passes;
    }
    state.SetItemsProcessed(state.iterations() * cells);
    state.SetBytesProcessed(state.iterations() * cells * kBytesPerCellUpdate);
    state.counters["bytes_per_update"] = double(kBytesPerCellUpdate);
    lattice_bench::EndDocument(c);
}
// One thread first: the six-thread run reports its rate over it. Several
// passes each, so that a moment without a processor weighs less.
BENCHMARK(BM_LatticeWaterPassD2Q9)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(6)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The ratio the machine allows at the moment: a loop of arithmetic on one
// thread and on six, each thread the same work, no memory touched.
double gPlainLoopOneThreadRate = 0.0;

void BM_PlainParallelLoop(benchmark::State& state) {
    const int threads = int(state.range(0));
    constexpr uint64_t kStepsPerThread = uint64_t(1) << 24;
    uint64_t sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
#pragma omp parallel num_threads(threads) reduction(^ : sink)
        {
            uint64_t x = uint64_t(omp_get_thread_num()) + 1;
            for (uint64_t i = 0; i < kStepsPerThread; ++i) x = x * 6364136223846793005ull + 1442695040888963407ull;
            sink ^= x;
        }
    }
    benchmark::DoNotOptimize(sink);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double steps = double(state.iterations()) * double(kStepsPerThread) * threads;
    const double rate = seconds > 0.0 ? steps / seconds : 0.0;
    state.counters["threads"] = double(threads);
    if (threads == 1) gPlainLoopOneThreadRate = rate;
    else if (gPlainLoopOneThreadRate > 0.0) state.counters["over_one_thread"] = rate / gPlainLoopOneThreadRate;
}
BENCHMARK(BM_PlainParallelLoop)->ArgName("threads")->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// The memory bandwidth the pass is measured against: a plain copy of 64 MB.
void BM_PlainMemoryCopy(benchmark::State& state) {
    const size_t bytes = lattice_bench::kCopyBytes;
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state) lattice_bench::CopyOnce(to, from);
    // Read and written: twice the size.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes) * 2);
}
BENCHMARK(BM_PlainMemoryCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The five-velocity water pass (the brush's accurate diffusion off) on the
// same 2048 x 2048 layer wet all over, on one thread: cell updates per second
// and the bytes a cell update moves at least, beside the plain copy above.
namespace {

// Words a five-velocity cell update reads (two water words, two pigment words,
// two grains, the layer's water, pending and settled dye, two deposit words)
// and writes (two water words, two pigment words, two deposit words).
constexpr int64_t kFiveVelocityBytesPerCellUpdate = 4 * (2 + 2 + 2 + 3 + 2 + 2 + 2 + 2);

void BM_LatticeWaterPassD2Q5(benchmark::State& state) {
    lattice_bench::ThreadCount one_thread(1);
    (void)lattice_bench::LatticeBrush(25, false);
    const short side = 2048;
    Picture::canvas* c = nullptr;
    water_color_layer* l = WaterLayerWetAllOver(state, side, c);
    if (l == nullptr) {
        lattice_bench::EndDocument(c);
        return;
    }
    LBM_Watercolor* e = LBM_Watercolor::instance();
    // Two passes outside the timing: the undo copies of the first touch.
    Rect r;
    e->DoFlow(active_brush().bdef, l, &r, true);
    e->DoFlow(active_brush().bdef, l, &r, true);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (l->dry) {
            state.SkipWithError("the layer dried");
            break;
        }
        e->DoFlow(active_brush().bdef, l, &r, true);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int64_t cells = int64_t(side) * side;
    state.counters["threads"] = 1.0;
    if (seconds > 0.0) state.counters["cell_updates_per_s"] = double(state.iterations() * cells) / seconds;
    state.SetItemsProcessed(state.iterations() * cells);
    state.SetBytesProcessed(state.iterations() * cells * kFiveVelocityBytesPerCellUpdate);
    state.counters["bytes_per_update"] = double(kFiveVelocityBytesPerCellUpdate);
    lattice_bench::EndDocument(c);
}
BENCHMARK(BM_LatticeWaterPassD2Q5)->MinTime(2.0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
