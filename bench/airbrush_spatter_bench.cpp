// Costs of the spray tools: a 500-point stroke across a 1024 by 1024
// document with the pure airbrush (radius 20, spread 0.6: one dab per
// sample, dabs per second) and with each spatter brush (radius 20, flow 20,
// particles of radius 2: drops per second). Streaks and liquid-ink drops
// are measured up to the hand-over to their slots, which here draw nothing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_tracking.h"
#include "brush/engine/engine_context.h"
#include "brush/media/airbrush.h"
#include "brush/media/spatter_brush.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "rip/tile_manager.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace spray_bench {

constexpr short kSide = 1024;
constexpr int kPoints = 500;

class NoUndoHost : public Brush::IBrushHost {
public:
    bool main_drawing_undo() override { return false; }
};

std::vector<Brush::OwnedTrackingState> stroke_points() {
    std::vector<Brush::OwnedTrackingState> points(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double t = double(i) / (kPoints - 1);
        Utility::BrushSavePnt& p = points[size_t(i)].pnt;
        p.x = int32_t((60 + t * 900) * 65536);
        p.y = int32_t((512 + 300 * std::sin(t * 6.28)) * 65536);
        p.pressure = 65536;
        p.tilt = int32_t(0.3 * 65536);
        p.bearing = int32_t(0.2 * 65536);
    }
    return points;
}

// Runs the stroke through `tool` once per iteration; counts `per_segment`
// items for each of the 499 segments.
void run_stroke(benchmark::State& state, Brush::CBrush& tool, int per_segment) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    Picture::canvas* doc = Picture::make_picture(kSide, kSide, "", 0x00FFFFFFu, false, false);
    if (doc == nullptr) {
        state.SkipWithError("document not made");
        return;
    }
    NoUndoHost host;
    Brush::BrushHost::set(&host);
    active_brush().BSR.span_mode = 1;
    active_brush().bdef.radius = 20.0f;
    active_brush().bdef.opacity = 0.5f;
    active_brush().bdef.profile = 2;
    active_brush().bdef.feature_size = 2.0f;
    Brush::spray_def.spread = 0.6f;
    Brush::spray_def.flow = 20.0f;
    auto points = stroke_points();
    Brush::PaintVectorArgs args;
    for (auto _ : state) {
        tool.SetUpStroke(g_engine_stroke(), doc, doc, nullptr);
        for (int i = 0; i < kPoints; ++i)
            tool.PaintVector(0, i ? &points[size_t(i - 1)] : nullptr, &points[size_t(i)], i == 0,
                             Brush::kBlendCover, false, nullptr, args);
        Utility::CRect end;
        tool.EndStroke(end);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (kPoints - 1) * per_segment);
    Brush::BrushHost::set(nullptr);
    doc->Dispose();
    Brush::SpatterMedia::set(nullptr);
}

void BM_AirbrushStroke(benchmark::State& state) {
    Brush::CBrushGlobals globals;
    Brush::CPureAirbrush tool(4, &globals);
    run_stroke(state, tool, 1);
}
BENCHMARK(BM_AirbrushStroke)->Unit(benchmark::kMillisecond);

void BM_SpatterStroke(benchmark::State& state) {
    Brush::CBrushGlobals globals;
    globals.random->Reset(99);
    const Brush::CBrushType kind = Brush::CBrushType(state.range(0));
    std::unique_ptr<Brush::CBrush> tool(Brush::CSpatterBrush::Create(kind, &globals));
    // Streaks and ink drops cost their walk, not their drawing.
    struct BenchSpatter : Brush::ISpatterMedia {
        bool draws_streaks() override { return true; }
        bool is_liquid_ink_layer(Picture::picture*) override { return true; }
    };
    static BenchSpatter spatter;
    Brush::SpatterMedia::set(&spatter);
    run_stroke(state, *tool, 20);
}
BENCHMARK(BM_SpatterStroke)
    ->ArgName("kind")
    ->Arg(Brush::CSpatterBrush::kParticles)
    ->Arg(Brush::CSpatterBrush::kPixels)
    ->Arg(Brush::CSpatterBrush::kStreaks)
    ->Arg(Brush::CSpatterBrush::kLiquidInk)
    ->Arg(Brush::CSpatterBrush::kParticlesOnce)
    ->Unit(benchmark::kMillisecond);

} // namespace spray_bench
