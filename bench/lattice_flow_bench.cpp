// Cost of the lattice watercolour's nine-velocity water pass on a 2048 x 2048
// watercolour layer wet all over, on one thread and on six: cell updates per
// second, the six-thread rate over the one-thread rate, and the bytes a cell
// update moves at least (its lattice, pigment, grain and layer words read and
// written) as a rate beside a plain copy of memory.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <vector>

#include "brush/engine/color_converter.h"
#include "brush/engine/engine_context.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "rip/tile_manager.h"
#include "wet/lattice_engine.h"
#include "wet/water_color_layer.h"
#include "wet/wet_services.h"

namespace {

// Words a cell update reads (three water populations, two pigment words, two
// grains, the layer's water, pending and settled dye, two deposit words) and
// writes (three populations, two pigment words, two deposit words), 4 bytes
// each; neighbours come from the cache.
constexpr int64_t kBytesPerCellUpdate = 4 * (3 + 2 + 2 + 3 + 2 + 3 + 2 + 2);

// The one-thread rate, which the six-thread run is set against.
double gLatticeOneThreadRate = 0.0;

void LatticeWaterPassD2Q9(benchmark::State& state) {
    const int threads = int(state.range(0));
    struct ThreadCount {
        int before = omp_get_max_threads();
        explicit ThreadCount(int n) { omp_set_num_threads(n); }
        ~ThreadCount() { omp_set_num_threads(before); }
    } thread_count(threads);
    ITileManager::instance()->SetPhysicalMemoryUsage(75);
    ColorConverter::Initialize();
    wet::wet_init();
    BrushDefinition& b = glbOrvella.bdef;
    b.dab_type = 0;
    b.pen_type = 25;
    b.diffuse_accurate = 1;
    b.delayed_diffuse = 1;
    b.animation_step = 0.0f;
    b.granulation = 0.3f;
    b.diffuse_direction_amount = 0.5f;
    const short side = 2048;
    canvas* c = make_picture(side, side, TKvoStringUTF8(), 0x00FFFFFFu, false, false);
    canvas::SetCanvasMainBuffer(c);
    water_color_layer* l = water_color_layer::Create(c, nullptr);
    append_cruiser(&c->children, l);
    c->selected_cruiser = l;
    if (!init_floating_undo(c, l, false, 1, nullptr, true)) {
        state.SkipWithError("no undo step");
        return;
    }
    // Plenty of water everywhere, with a dye that varies across the layer.
    std::vector<uint32_t> water(static_cast<size_t>(side), std::bit_cast<uint32_t>(10.0f));
    std::vector<uint32_t> dye(static_cast<size_t>(side));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) dye[size_t(x)] = dyePixel::StoreLimit(uint32_t(x) & 1023, uint32_t(y) & 1023, 400);
        if (!tile_store::put_row(l->water(), y, 0, side, water.data()) ||
            !tile_store::put_row(l->sus_dye(), y, 0, side, dye.data())) {
            state.SkipWithError("layer not written");
            return;
        }
    }
    LBM_Watercolor* e = LBM_Watercolor::instance();
    if (!e->IsReady(l->width, l->height, false)) {
        state.SkipWithError("no lattice databases");
        return;
    }
    e->AssignWCLayer(l);
    // Every tile takes part in the first pass.
    std::fill(e->m_WetData.m_TouchedTileFlags.begin(), e->m_WetData.m_TouchedTileFlags.end(), 1);
    l->dry = 0;
    l->lattice_unfinalized = 1;
    l->wet_rect = Rect{0, 0, int16_t(side - 1), int16_t(side - 1)};
    // Two passes outside the timing: the undo copies of the first touch.
    Rect r;
    e->DoFlow(l, &r, true);
    e->DoFlow(l, &r, true);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (l->dry) {
            state.SkipWithError("the layer dried");
            break;
        }
        e->DoFlow(l, &r, true);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int64_t cells = int64_t(side) * side;
    const double rate = seconds > 0.0 ? double(state.iterations() * cells) / seconds : 0.0;
    state.counters["threads"] = double(threads);
    if (threads == 1) gLatticeOneThreadRate = rate;
    else if (gLatticeOneThreadRate > 0.0) state.counters["over_one_thread"] = rate / gLatticeOneThreadRate;
    state.SetItemsProcessed(state.iterations() * cells);
    state.SetBytesProcessed(state.iterations() * cells * kBytesPerCellUpdate);
    state.counters["bytes_per_update"] = double(kBytesPerCellUpdate);
    e->DisposeDatabases();
    e->m_Layer = nullptr;
    e->m_IsDry = true;
    canvas::SetCanvasMainBuffer(nullptr);
    dispose_picture(c);
}
// One thread first: the six-thread run reports its rate over it.
BENCHMARK(LatticeWaterPassD2Q9)->ArgName("threads")->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// The memory bandwidth the pass is measured against: a plain copy of 64 MB.
void PlainMemoryCopy(benchmark::State& state) {
    const size_t bytes = size_t(64) << 20;
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    // Read and written: twice the size.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes) * 2);
}
BENCHMARK(PlainMemoryCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
