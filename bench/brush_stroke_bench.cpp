// A whole stroke through the engine: 500 input points along a wavy line
// across a 2048 by 2048 document, from the first point to the end of the
// stroke, with a round brush of radius 5, 10 and 30 (spacing a quarter of
// the radius) and the opacity method installed by the method table, undo
// saving on; and the same stroke painted from a two-dimensional pixel well
// (resaturated and bled around every dab). Items are dabs stored.
#include <benchmark/benchmark.h>

#include <cmath>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/pixel_wells.h"
#include "brush/engine/stroke_dynamics.h"
#include "brush/engine/store_procs.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/undo.h"
#include "rip/tile_manager.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "utility/color_mix.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace {

constexpr short kStrokeDocSide = 2048;
constexpr int kStrokePoints = 500;

// Stand-in for the opacity kernel, which lives with the other kernels: the
// coverage becomes the mask byte where it is larger.
void stroke_bench_kernel(Brush::VectorBrushMessage* m, Brush::brush_state_record* state) {
    auto* dest = static_cast<uint32_t*>(m->dst);
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i] > dest[i] >> 24) dest[i] = (uint32_t(m->mask[i]) << 24) | (state->cur_color & 0xFFFFFF);
}

// Stand-in for the clone opacity kernel: the well's paint where the dab
// covers.
void well_bench_kernel(Brush::VectorBrushMessage* m, Brush::brush_state_record*) {
    // The mask goes from 0..255 to the 16-bit weight of mix_colors by multiplying with 257, so 255
    // becomes 65535 exactly and 128 becomes 32896. Without a clone source there is no paint to
    // mix, and the dab leaves the pixels untouched.
    auto* dest = static_cast<uint32_t*>(m->dst);
    if (m->clone_src == nullptr) return;
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i] != 0)
            dest[i] = Utility::mix_colors(dest[i], m->clone_src[i], uint16_t(m->mask[i] * 257));
}

// The stroke host's callback takes no argument, so the document reaches it through this global;
// run_stroke sets it before the first stroke.
Picture::canvas* g_stroke_bench_doc = nullptr;
void stroke_bench_open_undo() { init_undo(g_stroke_bench_doc, false, 1, nullptr); }

// Strokes open their undo entry on the bench document.
class StrokeBenchUndo : public Brush::IEngineStrokeHost {
public:
    void start_undo_stroke_start() override { stroke_bench_open_undo(); }
};

// The program's kernels and engine hosts as a benchmark found them, put back
// when it ends, so that the started program's strokes after it still paint.
class KeepProgramEngine {
public:
    KeepProgramEngine()
        : mPen(find_span_proc(Brush::ActiveBrushOwner::get().engine(), "pen_opacity")),
          mClonePen(find_span_proc(Brush::ActiveBrushOwner::get().engine(), "clone_pen_opacity")),
          mVector(engine().stroke.binding.span),
          mHosts{Current<Brush::EngineStrokeHost>(), Current<Brush::EngineDisplayHost>(),
                 Current<Brush::EngineAppHost>(),    Current<Brush::EngineColourHost>(),
                 Current<Brush::EnginePaperHost>(),  Current<Brush::EngineVariantHost>(),
                 Current<Brush::EngineToolHost>(),   Current<Brush::EngineLayerHost>(),
                 Current<Brush::EngineCloneHost>(),  Current<Brush::EngineWetHost>()} {}
    // Puts back the span procs first, then the hosts. Each index must name the same host type as
    // in the constructor's list, because the void pointers carry no type and a swapped pair would
    // still compile. A host that was not registered was kept as null and is set to null again.
    ~KeepProgramEngine() {
        register_span_proc(Brush::ActiveBrushOwner::get().engine(), "pen_opacity", mPen);
        register_span_proc(Brush::ActiveBrushOwner::get().engine(), "clone_pen_opacity", mClonePen);
        engine().stroke.binding.span = mVector;
        Brush::EngineStrokeHost::set(static_cast<Brush::IEngineStrokeHost*>(mHosts[0]));
        Brush::EngineDisplayHost::set(static_cast<Brush::IEngineDisplayHost*>(mHosts[1]));
        Brush::EngineAppHost::set(static_cast<Brush::IEngineAppHost*>(mHosts[2]));
        Brush::EngineColourHost::set(static_cast<Brush::IEngineColourHost*>(mHosts[3]));
        Brush::EnginePaperHost::set(static_cast<Brush::IEnginePaperHost*>(mHosts[4]));
        Brush::EngineVariantHost::set(static_cast<Brush::IEngineVariantHost*>(mHosts[5]));
        Brush::EngineToolHost::set(static_cast<Brush::IEngineToolHost*>(mHosts[6]));
        Brush::EngineLayerHost::set(static_cast<Brush::IEngineLayerHost*>(mHosts[7]));
        Brush::EngineCloneHost::set(static_cast<Brush::IEngineCloneHost*>(mHosts[8]));
        Brush::EngineWetHost::set(static_cast<Brush::IEngineWetHost*>(mHosts[9]));
    }
    // A copy would run the restore a second time, possibly over hosts set since.
    KeepProgramEngine(const KeepProgramEngine&) = delete;
    KeepProgramEngine& operator=(const KeepProgramEngine&) = delete;

private:
    // Asks isRegistered first, so get is called only when there is a host to return.
    template <class R> static void* Current() { return R::isRegistered() ? &R::get() : nullptr; }
    Brush::vector_proc mPen, mClonePen, mVector;
    void* mHosts[10];
};

void run_stroke(benchmark::State& state, bool well) {
    // Declared first so that it is destroyed last: its restore runs after the teardown below has
    // cleared the procs and hosts, and also on the early returns.
    const KeepProgramEngine keep;
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    // The fill's top byte is 0, so in stroke_bench_kernel any non-zero mask wins on a fresh pixel.
    Picture::canvas* doc = Picture::make_picture(kStrokeDocSide, kStrokeDocSide, "", 0x00FFFFFFu, false, false);
    if (doc == nullptr) {
        state.SkipWithError("document not made");
        return;
    }
    Picture::canvas::SetCanvasMainBuffer(doc);
    Picture::main_drawing_buffer = doc;
    g_stroke_bench_doc = doc;
    // The context takes the addresses of these two locals, not their values, so they have to stay
    // in scope for as long as the engine paints.
    Picture::picture* target = doc;
    Picture::canvas* buffer = doc;

    Brush::EngineContext context;

    Brush::ActiveBrush start;
    context.main_drawing_picture = &target;
    context.main_drawing_buffer = &buffer;
    start.bdef.profile = 2;
    start.bdef.radius = float(state.range(0));
    // A quarter of the radius gives spacings of 1.25, 2.5 and 7.5 for radii 5, 10 and 30, all
    // above the min_advance of 1.0.
    start.bdef.advance = 0.25f;
    start.bdef.min_advance = 1.0f;
    start.bdef.pen_type = 2;
    start.BSR.cur_color = 0x204060;
    if (well) {
        start.bdef.behavior_flags = Brush::kBehaviorTwoDimensionalWell;
        start.bdef.resat = 0.5f;
        start.bdef.bleed = 0.3f;
    }
    // Static because the engine keeps only its address; clear_engine_hosts at the end takes it out
    // again.
    static StrokeBenchUndo undo_host;
    Brush::EngineStrokeHost::set(&undo_host);
    BEInit(Brush::ActiveBrushOwner::get(), context, start);
    register_span_proc(Brush::ActiveBrushOwner::get().engine(), "pen_opacity", stroke_bench_kernel);
    register_span_proc(Brush::ActiveBrushOwner::get().engine(), "clone_pen_opacity",
                       well_bench_kernel);
    // Setting returns the previous object, so clearing it and setting it straight back reads the
    // current one without changing it. The value is needed at the end, since
    // install_stroke_dynamics may replace it in the well run.
    Brush::IStrokeDynamics* const dynamics_before = Brush::StrokeDynamics::set(nullptr);
    Brush::StrokeDynamics::set(dynamics_before);
    if (well) install_stroke_dynamics(Brush::ActiveBrushOwner::get().engine());
    set_pen_type(Brush::ActiveBrushOwner::get());
    if (build_brush(Brush::ActiveBrushOwner::get().engine(), Brush::ActiveBrushOwner::get().brush(),
                    nullptr, nullptr) != Brush::kBuildDone) {
        state.SkipWithError("pen set not built");
        return;
    }

    // Coordinates are 16.16 fixed point. x runs from 40 to 40 + 499 * 3.9 = 1986.1 and y stays
    // between 624 and 1424, so even a dab of radius 30 lies wholly inside the 2048 document. The
    // sine covers 499 / 40 = 12.5 radians, about two full waves.
    Utility::BrushSavePnt points[kStrokePoints];
    for (int i = 0; i < kStrokePoints; ++i) {
        points[i].x = int32_t((40.0 + i * 3.9) * 65536);
        points[i].y = int32_t((1024.0 + 400.0 * std::sin(i / 40.0)) * 65536);
        points[i].pressure = 0x10000;
    }
    Brush::StrokeParams params;
    Brush::StructuredCloneParams clone;
    const double centre[2] = {1024, 1024};
    int64_t dabs = 0;
    for (auto _ : state) {
        // Zeroes the count for this stroke, so that adding report.stored after the stroke's end
        // counts each dab once.
        Brush::reset_store_report(engine());
        // The engine gets a pointer it may write through, so it is handed a copy; the table stays
        // the same for every iteration.
        Utility::BrushSavePnt p = points[0];
        Brush::stroke_context& stroke = Brush::ActiveBrushOwner::get().start_stroke();
        // Point takes the vertical coordinate first. The shift drops the fraction, so the first
        // point gives Point{1024, 40}. The well is set up before the first point, which may
        // already paint from it.
        if (well) pixel_well_init(stroke, Point{int16_t(p.y >> 16), int16_t(p.x >> 16)}, 0, 0);
        BrushEngine_brush_first_point(stroke, &p, params, clone, false, 0, nullptr, 0, centre);
        for (int i = 1; i < kStrokePoints; ++i) {
            p = points[i];
            BrushEngine_brush_next_point(stroke, &p, params, clone, false, 0, nullptr, 0, centre);
        }
        BrushEngine_brush_draw_end(stroke, 0);
        dabs += engine().report.stored;
        // Closing the undo entry that the stroke's start opened is kept out of the measured time;
        // saving the undo during the stroke stays in it.
        state.PauseTiming();
        Picture::done_with_undo();
        state.ResumeTiming();
    }
    // The sum over all iterations, so the reported rate is dabs per second and can be compared
    // between radii, whose strokes store different numbers of dabs.
    state.SetItemsProcessed(dabs);
    // Teardown goes from the engine to the document: procs, dynamics, pens and buffers are
    // released first, then the globals that point at the document are cleared, and only then is it
    // disposed, so that none of those engine parts outlives it.
    register_span_proc(Brush::ActiveBrushOwner::get().engine(), "pen_opacity", nullptr);
    register_span_proc(Brush::ActiveBrushOwner::get().engine(), "clone_pen_opacity", nullptr);
    Brush::StrokeDynamics::set(dynamics_before);
    engine().stroke.binding.span = nullptr;
    Brush::dispose_brush(Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine().pens);
    Brush::deallocate_brush_buffers(Brush::ActiveBrushOwner::get().engine());
    orvella_test::ResetEngineAndBrush();
    Brush::clear_engine_hosts();
    // Cleared before dispose_picture, as is the canvas main buffer, so that neither is left
    // pointing at a freed document.
    Picture::main_drawing_buffer = nullptr;
    doc->dispose_undo_redo();
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    dispose_picture(doc);
}
// The argument is the brush radius, read through state.range(0).
void BM_RoundBrushStroke(benchmark::State& state) { run_stroke(state, false); }
BENCHMARK(BM_RoundBrushStroke)->Arg(5)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

// Same points and radii as the round brush, so the difference in time between the two is the cost
// of the well and its clone kernel.
void BM_PixelWellStroke(benchmark::State& state) { run_stroke(state, true); }
BENCHMARK(BM_PixelWellStroke)->Arg(5)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

} // namespace
