// Costs of the brush engine: building the pen set of a round brush (cubic
// profile, sizes from a fifth of the radius up in steps of 10%) at radius 5,
// 20 and 100; stamping dabs of radius 5, 10 and 30 along a line through the
// regular store procedure; walking the tiles of dab rectangles of radius 5,
// 10 and 30 along a diagonal line across a 2048 by 2048 document, with a tile
// procedure that fills the dab's part of each tile (dabs per second).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "brush/engine/aa_pen.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_state.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/pen_store.h"
#include "brush/engine/store_procs.h"
#include "picture/paint_surface.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "rip/tile.h"
#include "rip/tile_manager.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace {

constexpr short kDabDocSide = 2048;

void fill_dab_rect_part(Brush::contextinfo* ctx, Brush::tileinfo* info) {
    unsigned int* words = info->words[0];
    if (words == nullptr) return;
    const Rect& r = *ctx->pen_rect;
    const int top = std::max<int>(r.top, info->top), bottom = std::min<int>(r.bottom, info->top + 240);
    const int left = std::max<int>(r.left, info->left), right = std::min<int>(r.right, info->left + 240);
    for (int y = top; y < bottom; ++y)
        std::fill_n(words + (y - info->top) * 240 + (left - info->left), std::max(0, right - left),
                    0xFF203040u);
    Picture::PaintSurface::get().cell_written(info->database[0], info->col, info->row);
}

void BM_DabRectanglesAlongALine(benchmark::State& state) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    Picture::canvas* doc = Picture::make_picture(kDabDocSide, kDabDocSide, "", 0xFFFFFFFFu, false, false);
    if (doc == nullptr) {
        state.SkipWithError("document not made");
        return;
    }
    const int radius = int(state.range(0));
    const int spacing = std::max(1, radius / 4);
    int64_t dabs = 0;
    for (auto _ : state) {
        for (int p = radius; p < kDabDocSide - radius; p += spacing) {
            Rect r = {short(p - radius), short(p - radius), short(p + radius + 1),
                      short(p + radius + 1)};
            Brush::contextinfo ctx;
            ctx.picture = doc;
            ctx.type = Brush::kStorePixels;
            ctx.pen_rect = &r;
            for_all_tiles_touching_rect(&ctx, fill_dab_rect_part);
            ++dabs;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(dabs);
    dispose_picture(doc);
}
BENCHMARK(BM_DabRectanglesAlongALine)->Arg(5)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

// Stand-in for the compositing kernels, which are not in this library yet:
// the coverage becomes the mask byte where it is larger.
void bench_coverage_kernel(Brush::VectorBrushMessage* m, Brush::brush_state_record* state) {
    auto* dest = static_cast<uint32_t*>(m->dst);
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i] > dest[i] >> 24) dest[i] = (uint32_t(m->mask[i]) << 24) | (state->cur_color & 0xFFFFFF);
}

// Dabs of a built round pen stamped through the regular store procedure
// along a diagonal, spaced a quarter radius apart, undo saving on.
void BM_StampDabsAlongALine(benchmark::State& state) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    Picture::canvas* doc = Picture::make_picture(kDabDocSide, kDabDocSide, "", 0xFFFFFFFFu, false, false);
    if (doc == nullptr) {
        state.SkipWithError("document not made");
        return;
    }
    Picture::canvas::SetCanvasMainBuffer(doc);
    Picture::main_drawing_buffer = doc;
    orvella_test::ResetEngineAndBrush();
    active_brush().bdef.profile = 2;
    active_brush().bdef.radius = float(state.range(0));
    if (build_brush(Brush::ActiveBrushOwner::get().engine(), Brush::ActiveBrushOwner::get().brush(),
                    nullptr, nullptr) != Brush::kBuildDone) {
        state.SkipWithError("pen set not built");
        return;
    }
    Brush::pen_header* dab =
        Brush::dab_header(Brush::ActiveBrushOwner::get().engine().pens.pen_vector[0]->dab[0]);
    engine().stroke.binding.span = bench_coverage_kernel;
    Brush::brush_state_record bsr;
    bsr.cur_color = 0x204060;
    const int radius = int(state.range(0));
    const int spacing = std::max(1, radius / 4);
    int64_t dabs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        init_undo(doc, false, 1, nullptr);
        state.ResumeTiming();
        for (int p = radius; p < kDabDocSide - radius; p += spacing) {
            pen_store(g_engine_stroke(), dab, Point{short(p), short(p)}, nullptr, doc, &bsr);
            ++dabs;
        }
        state.PauseTiming();
        Picture::done_with_undo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(dabs);
    engine().stroke.binding.span = nullptr;
    Brush::dispose_brush(Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine().pens);
    Brush::deallocate_brush_buffers(Brush::ActiveBrushOwner::get().engine());
    Picture::main_drawing_buffer = nullptr;
    doc->dispose_undo_redo();
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    dispose_picture(doc);
}
BENCHMARK(BM_StampDabsAlongALine)->Arg(5)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_RoundPenSet(benchmark::State& state) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    orvella_test::ResetEngineAndBrush();
    Brush::brush_def_record& b = active_brush().bdef;
    b.profile = 2;
    b.radius = float(state.range(0));
    b.min_radius_fraction = 0.2f;
    b.radius_log = 1.1f;
    for (auto _ : state) {
        if (build_brush(Brush::ActiveBrushOwner::get().engine(),
                        Brush::ActiveBrushOwner::get().brush(), nullptr,
                        nullptr) != Brush::kBuildDone) {
            state.SkipWithError("pen set not built");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.counters["pens"] = Brush::ActiveBrushOwner::get().engine().pens.nvector;
    Brush::dispose_brush(Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine().pens);
    Brush::deallocate_brush_buffers(Brush::ActiveBrushOwner::get().engine());
}
BENCHMARK(BM_RoundPenSet)->Arg(5)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
