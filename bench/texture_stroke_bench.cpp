// Cost of a 500-point texture-mapped ribbon stroke (radius 12, a wavy path
// with bends) on a 1024 x 1024 picture, rows over worker threads and on one
// thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/engine_context.h"
#include "brush/media/texture_stroke.h"
#include "picture/picture_create.h"
#include "rip/tile_manager.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace {

// Strokes here keep no undo.
struct NoUndoHost : Brush::IBrushHost {
    // Returning false is the only behaviour the benchmark overrides in the host; everything else
    // comes from IBrushHost.
    bool main_drawing_undo() override { return false; }
};

// Draws the same path in each iteration with a new stroke object, all of them onto one layer made
// before the timing. The argument picks the mode: 1 turns multicore on for the stroke's warp, 0
// turns it off.
void BM_MappedStroke500(benchmark::State& state) {
    NoUndoHost host;
    // The host is a local variable, so the one that was set before is kept here and put back
    // before this function returns; otherwise the global would point at a dead object.
    Brush::IBrushHost* before = Brush::BrushHost::set(&host);
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    Picture::layer* l = Picture::make_picture_scrap(1024, 1024, 0x00FFFFFFu, false);
    active_brush().bdef.brush_source = 0;
    active_brush().bdef.profile = 2;
    for (auto _ : state) {
        std::unique_ptr<Brush::CMappedStroke> s(Brush::CMappedStroke::Create(g_engine_stroke(), l, nullptr, nullptr, CPixel{0x00203040u}));
        s->warp()->SetMulticore(state.range(0) != 0);
        // This is point 0 of the curve below: x = 40 + 0 and y = 512 + 300 sin 0. The loop adds
        // points 1 to 499, ending near x = 988, with y between 212 and 812, so a radius of 12
        // stays inside the picture.
        Utility::CPoint2D prev = {40, 512};
        Utility::CRect r;
        for (int i = 1; i < 500; ++i) {
            const Utility::CPoint2D p = {40.0f + float(i) * 1.9f, 512.0f + 300.0f * std::sin(float(i) * 0.05f)};
            s->RenderLine(prev, p, 12, 12, 0.8f, 0.8f, CPixel{0x00203040u}, CPixel{0x00203040u}, r, false);
            prev = p;
        }
        s->RenderLineEnd(r, false);
        benchmark::ClobberMemory();
    }
    Brush::BrushHost::set(before);
    state.SetItemsProcessed(state.iterations() * 500);
    dispose_picture(l);
}
BENCHMARK(BM_MappedStroke500)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
