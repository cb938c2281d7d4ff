// What the lattice benchmarks share: a square document made current with a
// watercolour layer in its layer list and a painting step open for it, the
// layer's water and wet planes filled row by row, the layer marked wet all
// over for the engine, the processor time the program has used, and the
// memory bandwidth of a plain copy that the passes are set beside.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include <omp.h>

#include "brush/engine/color_converter.h"
#include "brush/engine/engine_context.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "rip/tile_manager.h"
#include "support/current_brush.h"
#include "wet/lattice_engine.h"
#include "wet/water_color_layer.h"
#include "wet/wet_services.h"

namespace lattice_bench {

// Processor seconds the whole program has used.
inline double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The OpenMP thread count for the life of the guard.
struct ThreadCount {
    int before = omp_get_max_threads();
    explicit ThreadCount(int n) { omp_set_num_threads(n); }
    ~ThreadCount() { omp_set_num_threads(before); }
};

// The tile store, the colour tables and the wet area ready, and the current
// brush a wet brush of that method (accurate: the nine-velocity lattice),
// with the settings every lattice benchmark shares.
inline Zantiq::Orvella::BrushDef::BrushDefinition& LatticeBrush(int16_t method, bool accurate) {
    Zantiq::Orvella::RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    Zantiq::Orvella::Brush::ColorConverter::Initialize();
    Zantiq::Orvella::Wet::wet_init();
    Zantiq::Orvella::BrushDef::BrushDefinition& b = active_brush().bdef;
    b.dab_type = 0;
    b.pen_type = method;
    b.diffuse_accurate = accurate ? 1 : 0;
    b.delayed_diffuse = 1;
    b.animation_step = 0.0f;
    b.granulation = 0.3f;
    b.diffuse_direction_amount = 0.5f;
    return b;
}

// A white document of side x side pixels, made the main canvas.
inline Zantiq::Orvella::Picture::canvas* MakeDocument(short side) {
    Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::make_picture(side, side, TKvoStringUTF8(), 0x00FFFFFFu, false, false);
    Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(c);
    return c;
}

// The layer in the document's list (unless it is there already), current,
// with a painting step open for it; false when the step can't be opened.
inline bool OpenStep(Zantiq::Orvella::Picture::canvas* c, water_color_layer* l) {
    if (c == nullptr || l == nullptr) return false;
    if (l->link.next == nullptr) append_cruiser(&c->children, l);
    c->selected_cruiser = l;
    return init_floating_undo(c, l, false, 1, nullptr, true);
}

// Every row of the layer's water plane set to `water` and of its wet plane
// to wet(x, y); false when the store could not write a row.
template <class Wet>
bool FillPlanes(water_color_layer* l, int side, float water, Wet wet) {
    std::vector<uint32_t> water_row(static_cast<size_t>(side), std::bit_cast<uint32_t>(water));
    std::vector<uint32_t> wet_row(static_cast<size_t>(side));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) wet_row[size_t(x)] = wet(x, y);
        if (!Zantiq::Orvella::Picture::tile_store::put_row(l->water(), y, 0, side, water_row.data()) ||
            !Zantiq::Orvella::Picture::tile_store::put_row(l->sus_dye(), y, 0, side, wet_row.data()))
            return false;
    }
    return true;
}

// The layer wet all over: every tile takes part in the first pass.
inline void WetAllOver(LBM_Watercolor* e, water_color_layer* l, int side) {
    std::fill(e->m_WetData.m_TouchedTileFlags.begin(), e->m_WetData.m_TouchedTileFlags.end(), 1);
    l->dry = 0;
    l->lattice_unfinalized = 1;
    l->wet_rect = Rect{0, 0, int16_t(side - 1), int16_t(side - 1)};
}

// The engine forgets its databases and the document goes.
inline void EndDocument(Zantiq::Orvella::Picture::canvas* c) {
    LBM_Watercolor* e = LBM_Watercolor::instance();
    e->DisposeDatabases();
    e->m_Layer = nullptr;
    e->m_IsDry = true;
    e->m_IsOil = false;
    e->m_OilOwner = nullptr;
    Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(nullptr);
    dispose_picture(c);
}

// The memory bandwidth a pass is set beside: a plain copy of 64 MB, read
// and written.
constexpr size_t kCopyBytes = size_t(64) << 20;
inline void CopyOnce(std::vector<char>& to, const std::vector<char>& from) {
    std::memcpy(to.data(), from.data(), kCopyBytes);
    benchmark::DoNotOptimize(to.data());
}
// Bytes a second of that copy, the best of a few.
inline double MemoryCopyBytesPerSecond() {
    std::vector<char> from(kCopyBytes, 1), to(kCopyBytes);
    double best = 0.0;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        CopyOnce(to, from);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (s > 0.0) best = std::max(best, double(kCopyBytes) * 2.0 / s);
    }
    return best;
}

} // namespace lattice_bench
