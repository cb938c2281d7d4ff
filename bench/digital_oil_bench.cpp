// Cost of a 500-point stroke with the digital oil tool (radius 20, a medium
// brush: 100 samples across its width) across a 1024 by 1024 document,
// quads rasterised on one thread and over the worker threads; items are
// stroke samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_tracking.h"
#include "brush/engine/engine_context.h"
#include "brush/media/digital_oil.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "rip/tile_manager.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace oil_bench {

constexpr short kSide = 1024;
constexpr int kPoints = 500;

// The benchmark installs this host for the length of its run. It lives on that function's stack,
// so BrushHost must be set back to null before the function returns.
class NoUndoHost : public Brush::IBrushHost {
public:
    bool main_drawing_undo() override { return false; }
};

void BM_OilStroke(benchmark::State& state) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    Picture::canvas* doc = Picture::make_picture(kSide, kSide, "", 0x00FFFFFFu, false, false);
    if (doc == nullptr) {
        state.SkipWithError("document not made");
        return;
    }
    NoUndoHost host;
    Brush::BrushHost::set(&host);
    // The brush record is shared with other benchmarks, so it is copied here and put back at the
    // end.
    const Brush::brush_def_record saved = active_brush().bdef;
    active_brush().BSR.draw_mode = 1;
    active_brush().bdef.radius = 20.0f;
    active_brush().bdef.opacity = 1.0f;
    active_brush().bdef.grain = 1.0f;
    Brush::oil_bdef = Brush::oil_def_extras{};
    Brush::CBrushGlobals globals;
    globals.color = 0x00406080u;
    std::unique_ptr<Brush::CBrush> made(Brush::CDigitalOilTool::Create(Brush::kDigitalOilBrushType, &globals));
    // The cast is unchecked and relies on Create returning a CDigitalOilTool for this brush type.
    auto& tool = static_cast<Brush::CDigitalOilTool&>(*made);
    tool.Reset(1234);
    tool.SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    tool.m_forceThreads = int(state.range(0));
    tool.m_parallelMinPixels = int(state.range(1));

    // The samples are made once, outside the timing. Coordinates and pressure are 16.16 fixed
    // point, so 65536 is 1.0. x runs from 60 to 960 and y stays within 512 plus or minus 300,
    // which keeps the radius 20 stroke inside the 1024 pixel document.
    std::vector<Brush::OwnedTrackingState> points(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double t = double(i) / (kPoints - 1);
        Utility::BrushSavePnt& p = points[size_t(i)].pnt;
        p.x = int32_t((60 + t * 900) * 65536);
        p.y = int32_t((512 + 300 * std::sin(t * 6.28)) * 65536);
        p.pressure = 65536;
    }
    Brush::PaintVectorArgs args;
    for (auto _ : state) {
        // An iteration is one whole stroke, with set-up and end included in the time.
        tool.SetUpStroke(g_engine_stroke(), doc, doc, nullptr);
        // Each call paints from the previous sample to the current one. The first has no previous
        // sample, so it passes null and sets the first-point flag.
        for (int i = 0; i < kPoints; ++i)
            tool.PaintVector(0, i ? &points[size_t(i - 1)] : nullptr, &points[size_t(i)], i == 0,
                             Brush::kBlendCover, false, nullptr, args);
        Utility::CRect end;
        tool.EndStroke(end);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
    // The tool is destroyed while the document, the host and the globals it was given still exist;
    // only then are the shared settings restored and the document disposed of.
    made.reset();
    active_brush().bdef = saved;
    Brush::oil_bdef = Brush::oil_def_extras{};
    Brush::BrushHost::set(nullptr);
    doc->Dispose();
}
// threads 0: one thread; 1 with min_pixels 0: every quad over the workers;
// 1 with the default threshold: only large quads (none at this size).
BENCHMARK(BM_OilStroke)
    ->Args({0, 65536})
    ->Args({1, 0})
    ->Args({1, 65536})
    ->ArgNames({"threads", "min_pixels"})
    ->Unit(benchmark::kMillisecond);

} // namespace oil_bench
