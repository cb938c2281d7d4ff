// Symmetry strokes beside libmypaint's: a 12-segment kaleidoscope stroke and a mirrored stroke,
// dabs per second, on one machine and in the same iterations.
//
// Ours runs as the program does: the program started headless, a new white 1024 x 1024
// document for every stroke with its symmetry set as the mirror painting and kaleidoscope tools
// set it (centre in the middle; the kaleidoscope with 12 segments, whose 12 planes give every
// dab 24 images, itself included; the mirror tool's vertical plane alone, 2 images), the default
// brush at radius 5 (dabs a quarter of the radius apart), the points through the stroke driver
// with undo on. Counted: the dabs stored, every image one.
//
// libmypaint 1.6 paints the same points on its tiled surface of the second kind (16-bit
// premultiplied 64 x 64 tiles held in memory for the whole picture, no undo) with its own
// symmetry about the same centre: rotational with 24 lines beside the kaleidoscope (24 images
// a dab, the same number as ours: the work is made equal by the count of images, not by their
// arrangement, which libmypaint has no 12-plane mirror form of), vertical beside the mirror
// (2 images). Its default brush at radius_logarithmic = ln(5), opaque black, 4 dabs per actual
// radius; one begin_atomic / stroke_to / end_atomic per point. Counted: each dab the brush
// hands the surface times the images the surface's symmetry draws of it.
//
// Reported: both sides' dabs per second (wall clock and the thread's processor time), their
// ratios (ours / libmypaint's) and each side's dabs per stroke. Run pinned to one core.
#include "libmypaint_beside.h"

#include <mypaint-tiled-surface.h>


#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "app/headless_documents.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/store_procs.h"
#include "picture/canvas.h"
#include "picture/guide_settings.h"
#include "script/stroke_driver.h"
#include "support/current_brush.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace symmetry_stroke_bench {

using namespace libmypaint_beside;

constexpr short kSymSide = 1024;
constexpr int kSymPoints = 4000;
constexpr float kSymRadius = 5.0f;

// A zig-zag up and left of the centre, four pixels a point, near enough for every image of
// every dab to land on the picture (at most 300 pixels from the centre).
std::vector<Pt> SymmetryPath() {
    std::vector<Pt> path(kSymPoints);
    for (int i = 0; i < kSymPoints; ++i) {
        const int phase = i % 50;
        path[size_t(i)] = {300.0 + i * (160.0 / kSymPoints), 300.0 + 4.0 * (phase < 25 ? phase : 50 - phase)};
    }
    return path;
}

// The symmetry the tools give a document: mirror (the vertical plane) or kaleidoscope.
void SetSymmetry(canvas& doc, bool kaleidoscope) {
    CSymmetryData& s = doc.symmetry;
    s.ResetData(doc.height, doc.width);
    s.paintingMode = kaleidoscope ? 1 : 0;
    s.symmetricalPainting = true;
    s.verticalPlane = true;
    s.horizontalPlane = false;
    s.segmentNumber = 12;
    s.UpdatePlanes();
}

using SideStroke = OurStrokeTiming;

SideStroke PaintOursWithSymmetry(const std::vector<Utility::BrushSavePnt>& points,
                                 bool kaleidoscope) {
    SideStroke out;
    canvas* doc = NewHeadlessDocument(kSymSide, kSymSide);
    if (doc == nullptr) return out;
    SetSymmetry(*doc, kaleidoscope);
    // The started program's brush, not a wet one an earlier benchmark chose.
    Program::get().choose_default_brush();
    active_brush().bdef.radius = kSymRadius;
    if (build_brush(Brush::ActiveBrushOwner::get().engine(), Brush::ActiveBrushOwner::get().brush(),
                    nullptr, nullptr) != Brush::kBuildDone) {
        CloseHeadlessDocument(doc);
        return out;
    }
    std::vector<Utility::BrushSavePnt> stroke = points; // the driver moves points in place
    out = DriveOurStroke(stroke);
    CloseHeadlessDocument(doc);
    return out;
}

// libmypaint's tiled surface of the second kind over tiles held for the whole picture; the
// dabs its brush hands it are counted.
struct HeldTiles {
    // First: libmypaint hands this pointer back. Zeroed: its initialiser leaves fields unset
    // that the first end_atomic reads (the count of bounding boxes it has room for).
    MyPaintTiledSurface2 surface{};
    int tiles_across = 0;
    std::vector<uint16_t> pixels;
    std::vector<uint16_t> outside; // the tile for requests beyond the picture
    MyPaintSurfaceDrawDabFunction2 draw = nullptr;
    int64_t brush_dabs = 0;
};

void HeldTileStart(MyPaintTiledSurface2* self, MyPaintTileRequest* request) {
    auto* held = reinterpret_cast<HeldTiles*>(self);
    constexpr size_t kTile = 64 * 64 * 4;
    if (request->tx < 0 || request->ty < 0 || request->tx >= held->tiles_across || request->ty >= held->tiles_across)
        request->buffer = held->outside.data();
    else
        request->buffer = held->pixels.data() + (size_t(request->ty) * size_t(held->tiles_across) + size_t(request->tx)) * kTile;
}

void HeldTileEnd(MyPaintTiledSurface2*, MyPaintTileRequest*) {}

HeldTiles* g_held = nullptr;

int CountDab2(MyPaintSurface2* self, float x, float y, float radius, float r, float g, float b, float opaque,
              float hardness, float eraser, float aspect, float angle, float lock_alpha, float colorize,
              float posterize, float posterize_num, float paint) {
    ++g_held->brush_dabs;
    return g_held->draw(self, x, y, radius, r, g, b, opaque, hardness, eraser, aspect, angle, lock_alpha, colorize,
                        posterize, posterize_num, paint);
}

TheirStroke PaintTheirsWithSymmetry(const std::vector<Pt>& points, bool kaleidoscope) {
    const int images = kaleidoscope ? 24 : 2;
    HeldTiles held;
    held.tiles_across = kSymSide / 64;
    held.pixels.assign(size_t(held.tiles_across) * size_t(held.tiles_across) * 64 * 64 * 4, 0);
    held.outside.assign(64 * 64 * 4, 0);
    mypaint_tiled_surface2_init(&held.surface, HeldTileStart, HeldTileEnd);
    mypaint_tiled_surface2_set_symmetry_state(&held.surface, TRUE, kSymSide / 2.0f, kSymSide / 2.0f, 0.0f,
                                              kaleidoscope ? MYPAINT_SYMMETRY_TYPE_ROTATIONAL
                                                           : MYPAINT_SYMMETRY_TYPE_VERTICAL,
                                              images);
    MyPaintSurface2* surface = &held.surface.parent;
    held.draw = surface->draw_dab_pigment;
    surface->draw_dab_pigment = CountDab2;
    g_held = &held;
    MyPaintBrush* brush = mypaint_brush_new();
    mypaint_brush_from_defaults(brush);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, std::log(kSymRadius));
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_V, 0.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_OPAQUE, 1.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, 4.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 0.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 0.0f);
    SettleBrush(brush);
    std::vector<MyPaintRectangle> rects(size_t(images) + 1);
    TheirStroke out;
    out.expected_dabs = ExpectedDabs(points, kSymRadius) * images;
    const double c0 = ThreadSeconds();
    const auto t0 = Clock::now();
    for (const Pt& p : points) {
        mypaint_tiled_surface2_begin_atomic(&held.surface);
        mypaint_brush_stroke_to_2(brush, surface, float(p.x), float(p.y), 1.0f, 0.0f, 0.0f, 0.01, 1.0f, 0.0f, 0.0f);
        MyPaintRectangles roi{int(rects.size()), rects.data()};
        mypaint_tiled_surface2_end_atomic(&held.surface, &roi);
    }
    out.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    out.cpu_seconds = ThreadSeconds() - c0;
    out.dabs = held.brush_dabs * images;
    g_held = nullptr;
    mypaint_brush_unref(brush);
    surface->draw_dab_pigment = held.draw;
    mypaint_tiled_surface2_destroy(&held.surface);
    return out;
}

void SymmetryBesideLibmypaint(benchmark::State& state, bool kaleidoscope) {
    if (!Program::get().started()) return state.SkipWithError("the program did not start");
    const std::vector<Pt> theirs = SymmetryPath();
    const std::vector<Utility::BrushSavePnt> ours = StrokePoints(theirs, 0x10000);
    BesideTotals totals;
    TimeBeside(
        state, [&] { return PaintOursWithSymmetry(ours, kaleidoscope); },
        [&] { return PaintTheirsWithSymmetry(theirs, kaleidoscope); }, totals);
}

void BM_KaleidoscopeStrokeBesideLibmypaint(benchmark::State& state) { SymmetryBesideLibmypaint(state, true); }
void BM_MirroredStrokeBesideLibmypaint(benchmark::State& state) { SymmetryBesideLibmypaint(state, false); }
BENCHMARK(BM_KaleidoscopeStrokeBesideLibmypaint)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirroredStrokeBesideLibmypaint)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace symmetry_stroke_bench
