// Cost of the classic watercolour's deposit step and of its two diffusion
// steps on a 2048 x 2048 watercolour layer wet all over, on one thread: cell
// updates per second, and the bytes a cell update moves at least (the layer
// words it reads and writes) as a rate beside a plain copy of the same number
// of bytes, which bounds what the memory allows.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "brush/engine/color_converter.h"
#include "brush/engine/engine_context.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "rip/tile_manager.h"
#include "support/current_brush.h"
#include "wet/water_color_layer.h"
#include "wet/wet_buffers.h"
#include "wet/wet_services.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace RIP = Zantiq::Orvella::RIP;

namespace Wet = Zantiq::Orvella::Wet;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace classic_watercolor_bench {

constexpr short kSide = 2048;
constexpr int64_t kCells = int64_t(kSide) * kSide;

// The deposit reads a cell's water, settled and suspended dye (4 bytes each)
// and its grain (1 byte) and writes the three words back.
constexpr int64_t kDepositBytes = 4 * 3 + 1 + 4 * 3;
// A diffusion step reads a cell's suspended dye and water and its grain once
// and writes the dye and water back; neighbours come from the rows it holds.
constexpr int64_t kDiffusionBytes = 4 * 2 + 1 + 4 * 2;

enum class Step { deposit, diffuse, diffuse_small };

// A document with a watercolour layer wet all over (plenty of water, a dye
// that varies across it), its painting step open, and a brush under which
// the water barely evaporates, so that every step sees every cell wet.
struct WetDocument {
    // The brush chosen before, chosen again at the end.
    BrushDef::BrushDefinition before = active_brush().bdef;
    Picture::canvas* c = nullptr;
    water_color_layer* l = nullptr;
    bool ready = false;

    WetDocument() {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        Brush::ColorConverter::Initialize();
        Wet::wet_init();
        BrushDef::BrushDefinition& b = active_brush().bdef;
        b.dab_type = 0;
        b.pen_type = 22;
        b.pickup = 0.05f;
        b.evaporation_threshold = 1e-6f;
        b.dry_rate = 1e-6f;
        b.grain_soak_in = 0.5f;
        b.diffusion_amount = 0.5f;
        b.capillary_factor = 0.005f;
        b.diffuse_direction_amount = 0.1f;
        c = Picture::make_picture(kSide, kSide, TKvoStringUTF8(), 0x00FFFFFFu, false, false);
        Picture::canvas::SetCanvasMainBuffer(c);
        l = water_color_layer::Create(c, nullptr);
        if (l == nullptr) return;
        append_cruiser(&c->children, l);
        c->selected_cruiser = l;
        if (!init_floating_undo(c, l, false, 1, nullptr, true)) return;
        std::vector<uint32_t> water(static_cast<size_t>(kSide)), dye(static_cast<size_t>(kSide));
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                water[size_t(x)] = std::bit_cast<uint32_t>(5.0f + float((x ^ y) & 15));
                dye[size_t(x)] = uint32_t(x & 1023) << 20 | uint32_t(y & 1023) << 10 | 400u;
            }
            if (!tile_store::put_row(l->water(), y, 0, kSide, water.data()) ||
                !tile_store::put_row(l->sus_dye(), y, 0, kSide, dye.data()))
                return;
        }
        l->dry = 0;
        l->wet_rect = Rect{0, 0, kSide, kSide};
        ready = true;
    }
    ~WetDocument() {
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        if (c) dispose_picture(c);
        active_brush().bdef = before;
    }
    bool Run(Step s) {
        l->dry = 0;
        l->wet_rect = Rect{0, 0, kSide, kSide};
        switch (s) {
        case Step::deposit: return l->deposit_step(active_brush().bdef);
        case Step::diffuse: return l->diffuse_step(active_brush().bdef);
        case Step::diffuse_small: return l->diffuse_step_small(active_brush().bdef);
        }
        return false;
    }
};

void ClassicStep(benchmark::State& state, Step step, int64_t bytes_per_update) {
    struct OneThread {
        int before = omp_get_max_threads();
        OneThread() { omp_set_num_threads(1); }
        ~OneThread() { omp_set_num_threads(before); }
    } one;
    WetDocument doc;
    if (!doc.ready) {
        state.SkipWithError("no wet layer");
        return;
    }
    // Once outside the timing: the step's undo copies of the tiles.
    if (!doc.Run(step)) {
        state.SkipWithError("the step failed");
        return;
    }
    for (auto _ : state) {
        if (!doc.Run(step)) {
            state.SkipWithError("the step failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCells);
    state.SetBytesProcessed(state.iterations() * kCells * bytes_per_update);
    state.counters["bytes_per_update"] = double(bytes_per_update);
}

void BM_ClassicDepositStep(benchmark::State& state) { ClassicStep(state, Step::deposit, kDepositBytes); }
void BM_ClassicDiffuseStep(benchmark::State& state) { ClassicStep(state, Step::diffuse, kDiffusionBytes); }
void BM_ClassicDiffuseStepSmall(benchmark::State& state) { ClassicStep(state, Step::diffuse_small, kDiffusionBytes); }
BENCHMARK(BM_ClassicDepositStep)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ClassicDiffuseStep)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ClassicDiffuseStepSmall)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The bound: a plain copy moving as many bytes as a step's cell updates do
// (half read, half written).
void BM_ClassicPlainCopy(benchmark::State& state) {
    const size_t bytes = size_t(kCells * state.range(0) / 2);
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes) * 2);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
}
BENCHMARK(BM_ClassicPlainCopy)
    ->ArgName("bytes_per_update")
    ->Arg(kDepositBytes)
    ->Arg(kDiffusionBytes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace classic_watercolor_bench
