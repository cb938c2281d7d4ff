// Playing a script of strokes onto a document: 100 strokes of 200 points
// each, read from script text into a session once, then played through the
// stroke driver, the brush engine with its registered kernels and the tile
// store onto a 2048 by 2048 document with a round brush of radius 10 (the
// opacity method, spacing a quarter of the radius, undo saving on). Reported:
// strokes per second (items) and dabs per second (the "dabs" counter).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_paths.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/store_procs.h"
#include "kept_engine_hosts.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/undo.h"
#include "resources/flippers.h"
#include "resources/resource_manager.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"
#include "script/playback.h"
#include "script/script_in.h"
#include "script/session.h"
#include "script/stroke_driver.h"
#include "script/stroke_playback.h"
#include "script/stroke_target.h"
#include "script/vocabulary.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "utility/color_mix.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace {

constexpr short kPlaybackDocSide = 2048;
constexpr int kPlaybackStrokes = 100;
constexpr int kPlaybackPoints = 200;

std::string playbackScriptText() {
    std::string text = "is_orvella_3\n";
    char line[160];
    for (int s = 0; s < kPlaybackStrokes; ++s) {
        text += "stroke_start\n";
        const double y0 = 20.0 + s * 20.0;
        for (int i = 0; i < kPlaybackPoints; ++i) {
            std::snprintf(line, sizeof line, "pnt x %.6f y %.6f time %d prs %.6f\n", 24.0 + i * 10.0,
                          y0 + 8.0 * std::sin(i / 12.0), s * 1000 + i, 0.5 + 0.5 * ((i % 20) / 20.0));
            text += line;
        }
        text += "stroke_end\n";
    }
    return text;
}

std::vector<unsigned char> playbackSession(const std::string& text) {
    session_channel* c = token_start(1, 2);
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    text_stream_to_session(c, f, long(text.size()));
    std::fclose(f);
    token_end(c);
    std::vector<unsigned char> bytes(reinterpret_cast<unsigned char*>(*c->buffer),
                                     reinterpret_cast<unsigned char*>(*c->buffer) + c->capacity);
    session_dispose(c);
    return bytes;
}

// The brush engine as the process had it: its context, current brush, bound
// procedures and hosts, and whether a started program had it running.
struct EngineSetup {
    Brush::EngineContext context;
    Brush::ActiveBrush brush;
    Brush::method_binding binding;
    kept_engine_hosts::KeptEngineHosts hosts;

    static EngineSetup Current() {
        return EngineSetup{engine_context(),
                           active_brush(),
                           installed_method_binding(Brush::ActiveBrushOwner::get().engine().stroke),
                           {}};
    }
    // A started program registered its hosts; without one there is nothing
    // to give back beyond the fresh engine the benchmark leaves.
    void GiveBack() const {
        if (!hosts.Registered()) return;
        hosts.Restore();
        engine_context() = context;
        (void)BrushEngine_brush_init(*RIP::RIP_instance(), Brush::ActiveBrushOwner::get());
        active_brush() = brush;
        install_method_binding(Brush::ActiveBrushOwner::get().engine().stroke, binding);
        set_pen_type(Brush::ActiveBrushOwner::get());
    }
};

class PlaybackBenchHost : public Zantiq::Orvella::Script::IPlaybackHost {
public:
    Picture::canvas* ActiveDocument() override { return doc; }
    Picture::canvas* doc = nullptr;
};

void BM_StrokeScriptPlayback(benchmark::State& state) {
    static bool scripts_ready = false;
    if (!scripts_ready) scripts_ready = initialize_scripts();
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    InstallFlippers();
    const std::string rsrc_path = std::string(bench_resources_dir()) + "/BrushEngine.rsrc";
    ResFileRefNum rsrc = -1;
    if (OpenResourceFileAtPath(rsrc_path.c_str(), fsRdPerm, &rsrc) != noErr) {
        state.SkipWithError("engine resources not found");
        return;
    }
    // A program an earlier benchmark started paints on after this one: the
    // engine, its context, brush and hosts it had are given back at the end.
    const EngineSetup before = EngineSetup::Current();
    Brush::EngineContext context;
    fill_stroke_host(context);
    context.main_rsrcid = rsrc;
    BEInit(Brush::ActiveBrushOwner::get(), context);
    if (!BrushEngine_brush_init(*RIP::RIP_instance(), Brush::ActiveBrushOwner::get())) {
        state.SkipWithError("engine did not start");
        CloseResFile(rsrc);
        return;
    }
    Picture::canvas* doc = Picture::make_picture(kPlaybackDocSide, kPlaybackDocSide, "", 0x00FFFFFFu, false, false);
    Picture::canvas::SetCanvasMainBuffer(doc);
    active_brush().bdef.profile = 2;
    active_brush().bdef.radius = 10.0f;
    active_brush().bdef.advance = 0.25f;
    active_brush().bdef.min_advance = 1.0f;
    active_brush().bdef.pen_type = 2;
    set_brush_state_cur_color(Brush::ActiveBrushOwner::get().brush(), 0x204060);
    set_pen_type(Brush::ActiveBrushOwner::get());
    PlaybackBenchHost host;
    host.doc = doc;
    StrokeTokenPlayer player;
    Zantiq::Orvella::Script::PlaybackHostSlot::set(&host);
    Zantiq::Orvella::Script::StrokePlayback::set(&player);
    const std::vector<unsigned char> bytes = playbackSession(playbackScriptText());

    if (doc == nullptr ||
        build_brush(Brush::ActiveBrushOwner::get().engine(), Brush::ActiveBrushOwner::get().brush(),
                    nullptr, nullptr) != Brush::kBuildDone) {
        state.SkipWithError("document or pen set not made");
    } else {
        int64_t dabs = 0;
        for (auto _ : state) {
            Brush::reset_store_report(engine());
            playback_session(bytes.data(), bytes.size(), "strokes", false);
            dabs += engine().report.stored;
            state.PauseTiming();
            doc->dispose_undo_redo();
            state.ResumeTiming();
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kPlaybackStrokes);
        state.counters["dabs"] = benchmark::Counter(double(dabs), benchmark::Counter::kIsRate);
        state.counters["strokes_played"] = double(player.strokes_played());
    }

    Zantiq::Orvella::Script::StrokePlayback::set(nullptr);
    Zantiq::Orvella::Script::PlaybackHostSlot::set(nullptr);
    clear_drawing_buffer();
    Brush::dispose_brush(Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine().pens);
    Brush::deallocate_brush_buffers(Brush::ActiveBrushOwner::get().engine());
    BrushEngine_brush_terminate(Brush::ActiveBrushOwner::get().engine(), Brush::ActiveBrushOwner::get().brush());
    orvella_test::ResetEngineAndBrush();
    Brush::clear_engine_hosts();
    if (doc) {
        doc->dispose_undo_redo();
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        dispose_picture(doc);
    }
    CloseResFile(rsrc);
    before.GiveBack();
}
BENCHMARK(BM_StrokeScriptPlayback)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
