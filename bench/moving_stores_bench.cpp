// Costs of the stores that move pixels and of clone warping: drop dabs of
// radius 5, 10 and 30 stamped along a diagonal through the two-pass drop
// store, undo saving on (dabs per second); a 256-pixel span of clone pixels
// fetched through a rotating and scaling affine clone mapping (pixels per
// second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "brush/engine/aa_pen.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_state.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/drop_stores.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/pen_store.h"
#include "brush/engine/store_procs.h"
#include "picture/picture_create.h"
#include "picture/undo.h"
#include "rip/tile_manager.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace moving_stores_bench {

constexpr short kSide = 2048;

// Gives the engine a constant direction and radius in place of a real stroke, so every dab is
// stored under the same motion. The radius is in 16.16 fixed point, so 5 pixels are 327680.
class BenchMotion : public Brush::IStrokeMotionHost {
public:
    int32_t stroke_direction() override { return 0x8000; } // half a radian
    int32_t brush_radius(const Brush::brush_def_record&) override { return radius; }
    int32_t radius = 0;
};

void BM_DropDabsAlongALine(benchmark::State& state) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    Picture::canvas* doc = Picture::make_picture(kSide, kSide, "", 0xFF808080u, false, false);
    if (doc == nullptr) {
        state.SkipWithError("document not made");
        return;
    }
    Picture::canvas::SetCanvasMainBuffer(doc);
    Picture::main_drawing_buffer = doc;
    Picture::main_drawing_picture = doc;
    // The reset comes before the profile and radius are set, so that it can't undo them, and
    // build_brush follows because the pen set is made from them.
    orvella_test::ResetEngineAndBrush();
    active_brush().bdef.profile = 2;
    active_brush().bdef.radius = float(state.range(0));
    if (build_brush(Brush::ActiveBrushOwner::get().engine(), Brush::ActiveBrushOwner::get().brush(),
                    nullptr, nullptr) != Brush::kBuildDone) {
        state.SkipWithError("pen set not built");
        return;
    }
    Brush::allocate_store_contexts(engine());
    BenchMotion motion;
    motion.radius = int32_t(state.range(0)) << 16;
    Brush::StrokeMotionHost::set(&motion);
    // Points into the pen set just built, so it must not be used after dispose_brush.
    Brush::pen_header* dab =
        Brush::dab_header(Brush::ActiveBrushOwner::get().engine().pens.pen_vector[0]->dab[0]);
    Brush::brush_state_record bsr;
    bsr.grain = 0x8000;
    bsr.span_mode = 1;
    const int radius = int(state.range(0));
    // A quarter of the radius, but at least 1 so that the loop moves on: radius 5 gives 1, 10
    // gives 2 and 30 gives 7.
    const int spacing = std::max(1, radius / 4);
    int64_t dabs = 0;
    // Zeroes the count of stored dabs, which is compared with our own count after the loop.
    Brush::reset_store_report(engine());
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass gets a fresh undo, opened and closed with the clock stopped. The saving done
        // while the dabs are stored is still timed.
        init_undo(doc, false, 1, nullptr);
        state.ResumeTiming();
        // The centres keep a radius away from both ends of the diagonal. For radius 10 they run
        // from 10 to 2036 in steps of 2, which makes 1014 dabs.
        for (int p = radius; p < kSide - radius; p += spacing) {
            drop_store(g_engine_stroke(), dab, Point{short(p), short(p)}, nullptr, doc, &bsr);
            ++dabs;
        }
        state.PauseTiming();
        Picture::done_with_undo();
        state.ResumeTiming();
    }
    // A dab that the store turned down would cost little and flatter the rate, so the run counts
    // only if every one was stored.
    if (engine().report.stored != uint32_t(dabs)) state.SkipWithError("dabs not stored");
    state.SetItemsProcessed(dabs);
    // The host is a local object, so the engine must let go of it before the function returns.
    Brush::StrokeMotionHost::set(nullptr);
    Brush::dispose_store_contexts(engine());
    Brush::dispose_brush(Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine().pens);
    Brush::deallocate_brush_buffers(Brush::ActiveBrushOwner::get().engine());
    // The shared pointers to the document are cleared before it is disposed of, so none is left
    // dangling.
    Picture::main_drawing_buffer = nullptr;
    Picture::main_drawing_picture = nullptr;
    doc->dispose_undo_redo();
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    dispose_picture(doc);
}
BENCHMARK(BM_DropDabsAlongALine)->Arg(5)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

// Offers one picture as the clone source, with both offsets zero. The picture is borrowed, and the
// benchmark disposes of it.
class BenchSource : public Brush::IBrushHost {
public:
    Brush::clone_source_info get_clone_info() override { return {source, 0, 0}; }
    Picture::picture* source = nullptr;
};

void BM_AffineCloneSpan(benchmark::State& state) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    Picture::canvas* source = Picture::make_picture(1024, 1024, "", 0xFF406080u, false, false);
    if (source == nullptr) {
        state.SkipWithError("source not made");
        return;
    }
    BenchSource host;
    host.source = source;
    Brush::BrushHost::set(&host);
    Brush::clone_control_state control;
    control.clone_type = Brush::kCloneRotateScale;
    control.clone_max = 2;
    control.clone_cnt = 2;
    control.clone_dest_h[1] = 100;
    control.clone_org_h[0] = 500;
    control.clone_org_v[0] = 500;
    // The two source points are 60 across and 80 down from each other, 100 in a straight line and
    // about 53 degrees from the horizontal, so the mapping has to step through the source at a
    // slant and not along its rows.
    control.clone_org_h[1] = 560;
    control.clone_org_v[1] = 580;
    Brush::brush_engine& engine = Brush::ActiveBrushOwner::get().engine();
    // The engine is shared and control is local, so the former pointer is kept and put back at the
    // end.
    Brush::clone_control_state* before = engine.clone_control;
    engine.clone_control = &control;
    // The spans use the mapping worked out here, so it has to follow the setting of the control
    // points and come before the first span.
    Brush::refigure_clone_mapping(engine);
    std::vector<uint32_t> out(256);
    int64_t pixels = 0;
    for (auto _ : state) {
        for (short v = 0; v < 64; ++v)
            Brush::get_affine_clone_span(engine, 0, v, 256, out.data());
        benchmark::DoNotOptimize(out.data());
        // 64 rows of 256 pixels, 16384 for each iteration.
        pixels += 64 * 256;
    }
    state.SetItemsProcessed(pixels);
    engine.clone_control = before;
    Brush::BrushHost::set(nullptr);
    // Disposed of only after the host that hands it out has been removed.
    dispose_picture(source);
}
BENCHMARK(BM_AffineCloneSpan)->Unit(benchmark::kMillisecond);

} // namespace moving_stores_bench
