// Costs of the bristle family: a 500-point stroke of radius 20 with each
// bristle kind (bristle steps per second: bristles x segments), and the
// round bristle brush at about 100, 1,000 and 10,000 bristles. Lines are
// drawn with the reference line drawer into a 512 x 512 document.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/speckles.h"
#include "brush/media/blend_bristle_brush.h"
#include "brush/media/bristle_brush.h"
#include "brush/media/knife_brush.h"
#include "brush/media/spray_brush.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "rip/tile_manager.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "utility/random.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace {

std::vector<Brush::speckle_point> g_points;

// 64 points, one in each cell of an 8 x 8 grid, as the shipped set is laid.
void PreparePoints() {
    if (g_points.empty()) {
        int s = 12345;
        for (int i = 0; i < 64; ++i) {
            s = Utility::random_step(s);
            const double jx = (s % 1000) / 1000.0;
            s = Utility::random_step(s);
            const double jy = (s % 1000) / 1000.0;
            g_points.push_back({((i % 8) + 0.25 + 0.5 * jx) / 8, ((i / 8) + 0.25 + 0.5 * jy) / 8});
        }
    }
    engine().speckles.points = g_points.data();
    engine().speckles.count = 64;
    engine().speckles.avg_min_dist = 0.0625;
}

Brush::CBristleBrush* Make(int kind, Brush::CBrushGlobals* g) {
    switch (kind) {
    case 6:
        return Brush::CKnifeBrush::Create(Brush::CBrushType(kind), g);
    case 7:
        return Brush::CSprayBrush::Create(Brush::CBrushType(kind), g);
    case 19:
        return Brush::CBristleBlendBrush::Create(Brush::CBrushType(kind), g);
    default:
        return Brush::CBristleBrush::Create(Brush::CBrushType(kind), g);
    }
}

void RunStroke(benchmark::State& state, int kind, float feature) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    PreparePoints();
    orvella_test::ResetEngineAndBrush();
    active_brush().bdef.radius = 20.0f;
    active_brush().bdef.feature_size = feature;
    active_brush().bdef.resat = 1.0f;
    active_brush().BSR.span_mode = 1;
    *engine_context().current_rgb = 0x00A04020u;
    use_reference_bristle_line(Brush::ActiveBrushOwner::get().engine());
    Brush::CBrushGlobals globals;
    globals.random->Reset(99);
    globals.speckles = &engine().speckles;
    std::unique_ptr<Brush::CBristleBrush> brush(Make(kind, &globals));
    Picture::canvas* doc = Picture::make_picture(512, 512, "", 0x00FFFFFFu, false, false);
    brush->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    const int bristles = brush->bristle_count();
    constexpr int kPoints = 500;
    for (auto _ : state) {
        brush->SetUpStroke(g_engine_stroke(), doc, nullptr, nullptr);
        Brush::OwnedTrackingState prev, cur;
        for (int i = 0; i < kPoints; ++i) {
            cur.pnt.x = int32_t((30 + i * 0.9) * 65536);
            cur.pnt.y = int32_t((40 + i * 0.8) * 65536);
            cur.pnt.pressure = 0x10000;
            Brush::PaintVectorArgs args;
            brush->PaintVector(0, i ? &prev : nullptr, &cur, i == 0, Brush::kBlendCover, false,
                               nullptr, args);
            prev = cur;
        }
        Utility::CRect changed;
        brush->EndStroke(changed);
    }
    state.counters["bristles"] = bristles;
    state.SetItemsProcessed(state.iterations() * int64_t(bristles) * (kPoints - 1));
    dispose_picture(doc);
    Brush::BristleLines::set(nullptr);
    Brush::BristleInk::set(nullptr);
    orvella_test::ResetEngineAndBrush();
    // The points are this file's: the engine must not free them when a later
    // benchmark starts the program and loads its own.
    engine().speckles = Brush::speckle_set{};
}

void BM_BristleStroke(benchmark::State& state) { RunStroke(state, int(state.range(0)), 1.0f); }
// 0 round, 1 flat, 6 knife, 7 spray, 19 blending.
BENCHMARK(BM_BristleStroke)->Arg(0)->Arg(1)->Arg(6)->Arg(7)->Arg(19)->Unit(benchmark::kMillisecond);

// Feature sizes that give about 100, 1,000 and 10,000 bristles at radius 20
// (count = pi x 64 x (1.25 / feature)^2, capped at 10,000).
void BM_BristleCount(benchmark::State& state) { RunStroke(state, 0, float(state.range(0)) / 1000.0f); }
BENCHMARK(BM_BristleCount)->Arg(1770)->Arg(560)->Arg(177)->Unit(benchmark::kMillisecond);

} // namespace
