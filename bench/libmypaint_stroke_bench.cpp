// Our strokes beside libmypaint's, on one machine and in the same iterations: one zig-zag of
// 20,000 points over a 2048 x 2048 document with a round brush of radius 5, 10 and 30.
//
// Ours runs as the program does: the program started headless (start-up chooses the brush
// kernels' processor forms), a new white document for every stroke (its tiles constant until
// painted), the default brush at the radius (opacity method, dabs a quarter of the radius
// apart), the points through the stroke driver with undo on. Per dab: the brush dynamics (the
// size, opacity, grain and depth fractions), the dab's stamp taken from the pen set built for
// the brush (no mask is computed), one atomic region of the paint surface, and for each tile
// the dab touches: the tile held, its first-change save for undo (a copy, or the constant of a
// constant tile; once saved, a flag check), the opacity kernel over the stamp's rows in the
// tile in one call (8 pixels a group, a dither token per pixel), the tile marked written; then the touched rectangle
// handed to the redraw bookkeeping (stroke extents, a tick check).
//
// libmypaint 1.6 paints the same points on a new fixed tiled surface (16-bit premultiplied,
// 64 x 64 tiles, no undo): the default brush at radius_logarithmic = ln(radius), its default
// hardness 0.8 and anti-aliasing 1, opaque black, dabs_per_actual_radius 4 (the same spacing);
// one begin_atomic / stroke_to / end_atomic per point as an application calls it. Per dab:
// the brush settings' dynamics (every setting's input mapping evaluated), the dab queued on
// each tile it touches, and at the end of the point the mask computed per pixel from the dab's
// ellipse, hardness and anti-aliasing and blended (normal and eraser) into the tile.
//
// The same beside libmypaint on fresh paper (BM_FreshTilesBesideLibmypaint): a serpentine along the
// middles of the document's eight rows of 240-pixel tiles, a point every 4 pixels, so that each
// tile is painted about once and most of the work is making tiles (ours from constant paper,
// with undo on; theirs on its new surface); with the tile pool kept, or emptied before each
// stroke so that every tile is new memory.
//
// The same zig-zag with a cloning brush (BM_CloneStrokeBesideLibmypaint): each of our dabs takes
// its colours from a clone source, libmypaint's plain brush paints beside it.
//
// Reported: our and libmypaint's dabs per second, their ratio (ours / libmypaint's), the same
// on each side's thread processor time (cpu_ratio: on a loaded machine the wall clock also
// counts the time other work held the core) and each side's dab count per stroke. Run pinned
// to one core (taskset) for a like-for-like rate.
#include "libmypaint_beside.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_services_impl.h"
#include "app/headless_documents.h"
#include "app/platform_environment.h"
#include "app/shell.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/store_procs.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "rip/tile_manager.h"
#include "script/stroke_driver.h"
#include "support/current_brush.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace libmypaint_stroke_bench {

using namespace libmypaint_beside;

constexpr short kSide = 2048;
constexpr int kPoints = 20000;

// The zig-zag: left to right across the document while going up and down between rows 24
// and 2024, ten pixels a point.
Pt ZigZag(int i) {
    const int phase = i % 400;
    return {24.0 + i * (2000.0 / kPoints), 24.0 + 10.0 * (phase < 200 ? phase : 400 - phase)};
}

// The serpentine: eight left-to-right or right-to-left runs from x 24 to 2024 along the rows
// y = 120 + 240 k, joined at the ends by 240-pixel steps down; a point every 4 pixels.
std::vector<Pt> Serpentine() {
    constexpr double kStep = 4.0, kLeft = 24.0, kRight = 2024.0;
    std::vector<Pt> out;
    for (int k = 0; k < 8; ++k) {
        const double y = 120.0 + 240.0 * k;
        const bool forward = k % 2 == 0;
        for (double d = 0; d < kRight - kLeft; d += kStep) out.push_back({forward ? kLeft + d : kRight - d, y});
        if (k == 7) break;
        const double x = forward ? kRight : kLeft;
        for (double d = 0; d < 240.0; d += kStep) out.push_back({x, y + d});
    }
    return out;
}

// Our stroke on a new document; the dabs stored and the seconds the stroke took (wall clock
// and the thread's processor time).
using OurStroke = OurStrokeTiming;

// With cloneFrom the brush clones: every dab takes its colour from that picture.
OurStroke PaintOurs(float radius, const std::vector<Utility::BrushSavePnt>& points,
                    bool emptyPool = false, picture* cloneFrom = nullptr) {
    // With emptyPool the tile pool gives its free tiles' memory back first (untimed), so that
    // every tile of the stroke is new memory, as on a process's first document.
    if (emptyPool) {
        RIP::ITileManager* manager = RIP::ITileManager::instance();
        manager->memory_prep(manager->GetTotalMemForApp());
    }
    canvas* doc = NewHeadlessDocument(kSide, kSide);
    OurStroke out;
    if (doc == nullptr) return out;
    Program::get().choose_default_brush();
    active_brush().bdef.radius = radius;
    active_brush().bdef.clone_sample = cloneFrom != nullptr;
    ::clone_source = cloneFrom;
    if (build_brush(Brush::ActiveBrushOwner::get().engine(), Brush::ActiveBrushOwner::get().brush(),
                    nullptr, nullptr) != Brush::kBuildDone) {
        CloseHeadlessDocument(doc);
        return out;
    }
    std::vector<Utility::BrushSavePnt> stroke = points; // the driver moves points in place
    out = DriveOurStroke(stroke);
    active_brush().bdef.clone_sample = false;
    ::clone_source = nullptr;
    CloseHeadlessDocument(doc);
    return out;
}

// Both sides paint `path`, a new document or surface each; the counters say how they compare.
void PaintBeside(benchmark::State& state, const std::vector<Pt>& theirs, bool emptyPool = false,
                 picture* cloneFrom = nullptr) {
    Program& program = Program::get();
    if (!program.started()) return state.SkipWithError("the program did not start");
    const float radius = float(state.range(0));
    std::vector<Utility::BrushSavePnt> ours = StrokePoints(theirs, 0x10000);
    BesideTotals t;
    if (!TimeBeside(
            state, [&] { return PaintOurs(radius, ours, emptyPool, cloneFrom); },
            [&] { return PaintTheirs(radius, theirs, kSide); }, t))
        return;
    // The rates on the thread's processor time (one core: all of either side's work).
    state.counters["ours_cpu_dabs/s"] = double(t.our_dabs) / t.our_cpu;
    state.counters["libmypaint_cpu_dabs/s"] = double(t.their_dabs) / t.their_cpu;
}

void BM_StrokeBesideLibmypaint(benchmark::State& state) {
    std::vector<Pt> path(kPoints);
    for (int i = 0; i < kPoints; ++i) path[size_t(i)] = ZigZag(i);
    PaintBeside(state, path);
}
BENCHMARK(BM_StrokeBesideLibmypaint)
    ->ArgName("radius")
    ->Arg(5)
    ->Arg(10)
    ->Arg(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The zig-zag with a cloning brush: each dab takes its colours from a clone source of the
// document's size (a picture of stripes), as the cloner paints; libmypaint paints the same
// points with its plain round brush.
void BM_CloneStrokeBesideLibmypaint(benchmark::State& state) {
    // The program first: the source is one of its documents.
    if (!Program::get().started()) return state.SkipWithError("the program did not start");
    static canvas* source = [] {
        canvas* made = NewHeadlessDocument(kSide, kSide);
        if (made == nullptr) return made;
        std::vector<unsigned int> row(kSide);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) row[size_t(x)] = uint32_t((x / 7 + y / 5) % 3 ? 0x00C08040 : 0x00305090);
            (void)tile_store::put_row(made->pixel_db.get(), y, 0, kSide, row.data());
        }
        return made;
    }();
    if (source == nullptr) return state.SkipWithError("the clone source could not be made");
    std::vector<Pt> path(kPoints);
    for (int i = 0; i < kPoints; ++i) path[size_t(i)] = ZigZag(i);
    PaintBeside(state, path, false, source);
}
BENCHMARK(BM_CloneStrokeBesideLibmypaint)
    ->ArgName("radius")
    ->Arg(10)
    ->Arg(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// pool 0: the tiles of the strokes before are reused; pool 1: the pool is emptied before
// each stroke, so every tile is new memory.
void BM_FreshTilesBesideLibmypaint(benchmark::State& state) { PaintBeside(state, Serpentine(), state.range(1) != 0); }
BENCHMARK(BM_FreshTilesBesideLibmypaint)
    ->ArgNames({"radius", "pool"})
    ->ArgsProduct({{5, 10, 30}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Big dabs through the same driver: the first 4,000 points of the zig-zag (every point, about
// 10 pixels apart, so that a segment lays at most one dab; or every 8th point, so that it lays
// two or three) with a round brush of radius 100 and 150, on 1 and 4 threads, the dabs of a
// segment painted together per tile (batched; on one thread, and for a segment of one dab, the
// batch stays closed) or dab by dab, where a dab's rows go to the threads only for a piece of
// it of 32768 pixels or more in one tile. Ours only, on the wall clock. Run on four cores
// (taskset -c 2-5): the program sizes its per-thread buffers for the threads it starts with
// (on fewer, the counter `threads` gives the threads the stroke ran on).
void BM_BigDabStroke(benchmark::State& state) {
    Program& program = Program::get();
    if (!program.started()) return state.SkipWithError("the program did not start");
    const float radius = float(state.range(0));
    // On fewer cores than asked for (pinned to one, say) the stroke runs on
    // the threads the program has, and says so: its buffers are sized for them.
    const int threads = std::min(int(state.range(1)), omp_get_max_threads());
    const bool batched = state.range(2) != 0;
    const int step = int(state.range(3));
    state.counters["threads"] = threads;
    if (threads < state.range(1)) state.SetLabel("on fewer threads than asked for");
    constexpr int kBigPoints = 4000;
    std::vector<Utility::BrushSavePnt> points(size_t(kBigPoints / step));
    for (int i = 0; i < kBigPoints / step; ++i) {
        const Pt p = ZigZag(i * step);
        points[size_t(i)].x = int32_t(p.x * 65536.0);
        points[size_t(i)].y = int32_t(p.y * 65536.0);
        points[size_t(i)].pressure = 0x10000;
        points[size_t(i)].time = i;
    }
    const int saved_threads = omp_get_max_threads();
    const bool saved_batch = engine_context().batch_dabs;
    omp_set_num_threads(threads);
    engine_context().batch_dabs = batched;
    int64_t dabs = 0;
    double seconds = 0;
    for (auto _ : state) {
        const OurStroke a = PaintOurs(radius, points);
        if (a.dabs == 0) {
            state.SkipWithError("the stroke painted no dabs");
            break;
        }
        dabs += a.dabs;
        seconds += a.seconds;
        state.SetIterationTime(a.seconds);
    }
    engine_context().batch_dabs = saved_batch;
    omp_set_num_threads(saved_threads);
    if (seconds > 0) state.counters["dabs/s"] = double(dabs) / seconds;
    state.counters["dabs"] = state.iterations() > 0 ? double(dabs) / double(state.iterations()) : 0.0;
}
void BigDabArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"radius", "threads", "batched", "step"});
    for (int step : {1, 8})
        for (int radius : {100, 150}) {
            b->Args({radius, 1, 0, step});
            b->Args({radius, 4, 0, step});
            b->Args({radius, 4, 1, step});
        }
}
BENCHMARK(BM_BigDabStroke)
    ->Apply(BigDabArgs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace libmypaint_stroke_bench
