// Cost of the lattice's wet-oil passes on a 2048 x 2048 document lifted into
// oil and wet all over, on one thread: cell updates per second on the nine-
// and on the five-velocity lattice, and the bytes a cell update moves at
// least (its populations, oil and colour records, grains and the layer's
// waiting oil, read and written) as a rate beside a plain copy of memory
// (over_memory_copy: the share of the copy's bandwidth the pass reaches).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <cstdint>

#include "brush/engine/color_converter.h"
#include "brush/engine/engine_context.h"
#include "lattice_bench_layer.h"
#include "rip/tile_manager.h"
#include "wet/wet_services.h"

namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace Picture = Zantiq::Orvella::Picture;

namespace {

// Words a nine-velocity oil update reads (three populations, two oil words,
// two colour words, two grains, the layer's waiting amount and colour) and
// writes (three populations, two oil words, and the colour and the layer's
// words it changes), 4 bytes each; the five-velocity update has one
// population word fewer each way. Neighbours come from the cache.
constexpr int64_t kOilBytesD2Q9 = 4 * (3 + 2 + 2 + 2 + 2 + 3 + 2 + 2 + 2);
constexpr int64_t kOilBytesD2Q5 = kOilBytesD2Q9 - 8;

void BM_LatticeOilPass(benchmark::State& state) {
    const bool nine = state.range(0) == 9;
    lattice_bench::ThreadCount one_thread(1);
    BrushDef::BrushDefinition& b = lattice_bench::LatticeBrush(30, nine);
    b.pickup_rate = 0.3f;
    b.blend_rate = 0.75f;
    const short side = 2048;
    Picture::canvas* c = lattice_bench::MakeDocument(side);
    // The canvas lifted into oil under its temporary layer.
    water_color_layer* l = water_color_layer::Create(active_brush().bdef, c, true, true, nullptr);
    if (!lattice_bench::OpenStep(c, l)) {
        state.SkipWithError("no wet-oil layer or undo step");
        lattice_bench::EndDocument(c);
        return;
    }
    // Plenty of oil waiting everywhere, in colours that vary across the layer.
    if (!lattice_bench::FillPlanes(l, side, 10.0f, [](int x, int y) {
            return 0xFF000000u | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 | 0x40u;
        })) {
        state.SkipWithError("layer not written");
        lattice_bench::EndDocument(c);
        return;
    }
    LBM_Watercolor* e = LBM_Watercolor::instance();
    lattice_bench::WetAllOver(e, l, side);
    // Two passes outside the timing: the undo copies of the first touch.
    Rect r;
    e->DoFlow(active_brush().bdef, l, &r, false);
    e->DoFlow(active_brush().bdef, l, &r, false);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!e->m_IsOil || l->dry) {
            state.SkipWithError("the oil came to rest");
            break;
        }
        e->DoFlow(active_brush().bdef, l, &r, false);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int64_t cells = int64_t(side) * side;
    const int64_t bytes = nine ? kOilBytesD2Q9 : kOilBytesD2Q5;
    state.SetItemsProcessed(state.iterations() * cells);
    state.SetBytesProcessed(state.iterations() * cells * bytes);
    state.counters["bytes_per_update"] = double(bytes);
    const double copy_rate = lattice_bench::MemoryCopyBytesPerSecond();
    if (seconds > 0.0 && copy_rate > 0.0)
        state.counters["over_memory_copy"] = double(state.iterations() * cells * bytes) / seconds / copy_rate;
    lattice_bench::EndDocument(c);
}
BENCHMARK(BM_LatticeOilPass)
    ->ArgName("velocities")
    ->Arg(9)
    ->Arg(5)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
