// Cost of a 500-point stroke of the rendered brush (radius 12, a wavy path
// with bends) on a 1024 x 1024 picture: the tool's per-sample work (radius
// and opacity expressions, the paint well, the pick-up under the brush) and
// the ribbon it draws, rows over worker threads and on one thread.
#include <benchmark/benchmark.h>

#include <cmath>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "brush/media/rendered_brush.h"
#include "picture/picture_create.h"
#include "rip/tile_manager.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace {

// Strokes here keep no undo.
struct RenderedBenchHost : Brush::IBrushHost {
    bool main_drawing_undo() override { return false; }
};

void BM_RenderedBrushStroke500(benchmark::State& state) {
    RenderedBenchHost host;
    Brush::IBrushHost* before = Brush::BrushHost::set(&host);
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    Picture::layer* l = Picture::make_picture_scrap(1024, 1024, 0x00FFFFFFu, false);
    Brush::brush_def_record& b = active_brush().bdef;
    b.dab_type = 18;
    b.brush_source = 0;
    b.profile = 2;
    b.radius = 12.0f;
    b.min_radius_fraction = 1.0f;
    b.opacity = 0.8f;
    b.resat = 0.8f;
    b.bleed = 0.2f;
    g_engine_stroke().do_color = true;
    g_engine_stroke().do_depth = false;
    Brush::CBrushGlobals globals;
    globals.color = 0x00203040u;
    Brush::CRenderedBrush tool(Brush::kRenderedBrushType, &globals);
    // The paint well samples the picture painted, which a stroke binds for
    // the dynamics: here the scrap layer with no document under it, not the
    // closed document an earlier stroke left bound.
    Brush::glbDynamics.main_drawing_picture = l;
    Brush::glbDynamics.main_drawing_buffer = nullptr;
    Brush::glbDynamics.layer_origin_h = Brush::glbDynamics.layer_origin_v = 0;
    Brush::glbDynamics.pick_up_underlying = false;
    for (auto _ : state) {
        tool.SetUpStroke(g_engine_stroke(), l, nullptr, nullptr);
        tool.mapped_stroke()->warp()->SetMulticore(state.range(0) != 0);
        Brush::OwnedTrackingState prev, cur;
        for (int i = 0; i < 500; ++i) {
            cur.pnt.x = int32_t((40.0f + float(i) * 1.9f) * 65536);
            cur.pnt.y = int32_t((512.0f + 300.0f * std::sin(float(i) * 0.05f)) * 65536);
            cur.pnt.pressure = 0x10000;
            cur.pnt.time = i;
            if (i == 0) {
                tool.PaintFirstPoint(nullptr, &cur);
            } else {
                Utility::CRect r;
                r.Nullify();
                tool.PaintNextPoint(&prev, &cur, Brush::kBlendCover, r);
            }
            prev = cur;
        }
        Utility::CRect end;
        tool.EndStroke(end);
        benchmark::ClobberMemory();
    }
    Brush::BrushHost::set(before);
    state.SetItemsProcessed(state.iterations() * 500);
    Brush::glbDynamics.main_drawing_picture = nullptr;
    dispose_picture(l);
}
BENCHMARK(BM_RenderedBrushStroke500)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
