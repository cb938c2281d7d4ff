// A 500-point rake stroke through the engine's stroke road along a wavy line
// across a 2048 by 2048 document: 8 teeth of radius 5 spread over three
// radii, the opacity method installed by the method table (a stand-in
// kernel), undo saving on. Items are dabs stored.
#include <benchmark/benchmark.h>

#include <cmath>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/store_procs.h"
#include "brush/media/rake_brush.h"
#include "kept_engine_hosts.h"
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

constexpr int kRakePoints = 500;

// Keeps the higher coverage for each pixel. The top byte of a destination word holds the coverage
// and the low 24 bits the colour. With cur_color 0x204060, a mask of 0x80 over a pixel at 0x40
// writes 0x80204060, and a later mask of 0x60 leaves that as it is. Overlapping dabs of one colour
// therefore never build up, and their order does not change the result.
void rake_bench_kernel(Brush::VectorBrushMessage* m, Brush::brush_state_record* state) {
    auto* dest = static_cast<uint32_t*>(m->dst);
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i] > dest[i] >> 24) dest[i] = (uint32_t(m->mask[i]) << 24) | (state->cur_color & 0xFFFFFF);
}

// Held at file scope because the stroke host's callback takes no arguments; it must be set before
// the first stroke starts.
Picture::canvas* g_rake_bench_doc = nullptr;
void rake_bench_open_undo() { init_undo(g_rake_bench_doc, false, 1, nullptr); }

// Strokes open their undo entry on the bench document.
class RakeBenchUndo : public Brush::IEngineStrokeHost {
public:
    void start_undo_stroke_start() override { rake_bench_open_undo(); }
};

// The engine as the benchmark found it (a program started by an earlier
// benchmark paints through its own context, brush, hosts and document), put
// back when the benchmark ends.
struct KeptEngine {
    Brush::EngineContext context = engine_context();
    Brush::ActiveBrush brush = active_brush();
    // Looked up by name, since the benchmark registers its own kernel under the same name and
    // later clears the entry.
    Brush::vector_proc opacity_kernel =
        find_span_proc(Brush::ActiveBrushOwner::get().engine(), "pen_opacity");
    // Kept apart from the table entry: the binding holds its own pointer, which the benchmark also
    // sets to null.
    Brush::vector_proc vector = engine().stroke.binding.span;
    Picture::canvas* main_buffer = Picture::canvas::GetCanvasMainBuffer();
    Picture::canvas* drawing_buffer = Picture::main_drawing_buffer;
    kept_engine_hosts::KeptEngineHosts hosts;
    // Runs on every way out of the benchmark, the skipped ones included. After a full run it
    // follows the teardown, so the null buffers and cleared hosts left there are replaced by what
    // was found at the start.
    ~KeptEngine() {
        engine_context() = context;
        active_brush() = brush;
        register_span_proc(Brush::ActiveBrushOwner::get().engine(), "pen_opacity", opacity_kernel);
        engine().stroke.binding.span = vector;
        Picture::canvas::SetCanvasMainBuffer(main_buffer);
        Picture::main_drawing_buffer = drawing_buffer;
        hosts.Restore();
    }
};

void BM_RakeStroke(benchmark::State& state) {
    // Declared first, so that it saves the state before anything below changes it and is destroyed
    // after all other locals.
    const KeptEngine kept;
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    Picture::canvas* doc = Picture::make_picture(2048, 2048, "", 0x00FFFFFFu, false, false);
    if (doc == nullptr) {
        state.SkipWithError("document not made");
        return;
    }
    Picture::canvas::SetCanvasMainBuffer(doc);
    Picture::main_drawing_buffer = doc;
    g_rake_bench_doc = doc;
    Picture::picture* target = doc;
    Picture::canvas* buffer = doc;
    Brush::EngineContext context;
    Brush::ActiveBrush start;
    // The context takes the addresses of these two locals, so they have to live as long as strokes
    // are painted through it.
    context.main_drawing_picture = &target;
    context.main_drawing_buffer = &buffer;
    start.bdef.profile = 2;
    start.bdef.radius = 5.0f;
    start.bdef.advance = 0.25f;
    start.bdef.min_advance = 1.0f;
    start.bdef.pen_type = 2;
    start.bdef.stroke_type = 2;
    start.bdef.grain = 1.0f;
    start.bdef.opacity = 1.0f;
    start.BSR.cur_color = 0x204060;
    // Static because the host is registered by address and the library may call this function
    // several times.
    static RakeBenchUndo undo_host;
    Brush::EngineStrokeHost::set(&undo_host);
    BEInit(Brush::ActiveBrushOwner::get(), context, start);
    register_span_proc(Brush::ActiveBrushOwner::get().engine(), "pen_opacity", rake_bench_kernel);
    set_pen_type(Brush::ActiveBrushOwner::get());
    // Starts from the defaults, so that only the teeth and the scale differ from them.
    Brush::rake_bdef = Brush::rake_def_extras{};
    Brush::rake_bdef.teeth = 8;
    Brush::rake_bdef.bristle_scale = 3.0f;
    if (!Brush::init_rake_bristles() ||
        build_brush(Brush::ActiveBrushOwner::get().engine(), Brush::ActiveBrushOwner::get().brush(),
                    nullptr, nullptr) != Brush::kBuildDone) {
        state.SkipWithError("rake or pen set not built");
        return;
    }
    install_rake_brush(Brush::ActiveBrushOwner::get().engine());
    Utility::BrushSavePnt points[kRakePoints];
    for (int i = 0; i < kRakePoints; ++i) {
        // Coordinates are 16.16 fixed point: point 1 has x = 43.9, stored as 2877030. x ends at
        // 1986.1 and y stays within 624 to 1424, so the path lies inside the document.
        points[i].x = int32_t((40.0 + i * 3.9) * 65536);
        points[i].y = int32_t((1024.0 + 400.0 * std::sin(i / 40.0)) * 65536);
        points[i].pressure = 0x10000;
    }
    Brush::StrokeParams params;
    Brush::StructuredCloneParams clone;
    const double centre[2] = {1024, 1024};
    int64_t dabs = 0;
    for (auto _ : state) {
        // Cleared for each stroke, so that the count added to dabs below is this stroke's alone.
        Brush::reset_store_report(engine());
        // The engine gets a pointer to a copy, which leaves points unchanged for the next
        // iteration.
        Utility::BrushSavePnt p = points[0];
        Brush::stroke_context& stroke = Brush::ActiveBrushOwner::get().start_stroke();
        BrushEngine_brush_first_point(stroke, &p, params, clone, false, 0, nullptr, 0, centre);
        for (int i = 1; i < kRakePoints; ++i) {
            p = points[i];
            BrushEngine_brush_next_point(stroke, &p, params, clone, false, 0, nullptr, 0, centre);
        }
        BrushEngine_brush_draw_end(stroke, 0);
        dabs += engine().report.stored;
        // Finishing the undo entry is left out of the time; saving undo data during the stroke is
        // not.
        state.PauseTiming();
        Picture::done_with_undo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(dabs);
    register_span_proc(Brush::ActiveBrushOwner::get().engine(), "pen_opacity", nullptr);
    Brush::clear_stroke_services();
    // KeptEngine does not save these settings, so they go back to their defaults here.
    Brush::rake_bdef = Brush::rake_def_extras{};
    engine().stroke.binding.span = nullptr;
    Brush::dispose_brush(Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine().pens);
    Brush::deallocate_brush_buffers(Brush::ActiveBrushOwner::get().engine());
    orvella_test::ResetEngineAndBrush();
    Brush::clear_engine_hosts();
    // Both global buffer pointers are cleared before the document is disposed of, so neither is
    // left pointing at it.
    Picture::main_drawing_buffer = nullptr;
    doc->dispose_undo_redo();
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    dispose_picture(doc);
}
BENCHMARK(BM_RakeStroke)->Unit(benchmark::kMillisecond);

} // namespace
