// The built-in hue, saturation, value, glow, overlay, add grain, confusion, scratch remover,
// graphic print, blur, comb, relief and sharpen brushes beside libmypaint: the same zig-zag of 4,000 points over a 2048 x 2048 document, at radius 10
// and 60, dabs a quarter of the radius apart.
//
// Ours runs as the program does: the program started headless (its built-in plug-ins started
// with it), a new document filled with an orange paint for every stroke (untimed), the default
// brush at the radius with the hue brush's method chosen by its identifier, so that the
// plug-in is locked and its span procedure installed; the points through the stroke driver
// with undo on. Per dab the engine stamps the dab and hands each span to the plug-in, which
// takes every covered pixel to 8-bit hue, saturation and value, moves them and writes it back
// (glow and overlay rework each covered pixel's channels in integer arithmetic instead;
// confusion, scratch remover and the filter brushes paint the whole dab through the picture
// suite's rows, their dabs counted as the engine's own stores count theirs).
//
// libmypaint 1.6 paints the same points with its default round brush on a new surface (see
// libmypaint_stroke_bench.cpp for what it does per dab).
//
// Reported: our and libmypaint's dabs per second and their ratio (ours / libmypaint's), also on
// each side's thread processor time. Run pinned to one core (taskset) with OMP_NUM_THREADS=1.
#include "libmypaint_beside.h"

#include <string>
#include <vector>

#include "app/headless_documents.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pen_set.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "plugins/host/plugin_brushes.h"

namespace hue_brush_bench {

using namespace libmypaint_beside;
namespace Plugins = Zantiq::Orvella::PluginHost;

constexpr short kSide = 2048;
constexpr int kPoints = 4000;

const char* const kIdentifiers[] = {
    "XQZ VKJ Hue Brush",       "XQZ VKJ Hue Add Brush",        "XQZ VKJ Hue Sat Brush",
    "XQZ VKJ Sat Add Brush",   "XQZ VKJ Val Add Brush",        "XQZ VKJ Val Add Sat Sub Brush",
    "XQZ VKJ Glow Brush",      "XQZ VKJ Overlay Brush",        "XQZ WQK Add Grain Brush",
    "XQZ WQK Confusion Brush", "XQZ WQK Scratch Remover Brush", "XQZ WQK Graphic Print Brush",
    "XQZ WQK Blur Brush",      "XQZ WQK Comb Brush",           "XQZ WQK Relief Brush",
    "XQZ WQK Sharpen Brush"};

Pt ZigZag(int i) {
    const int phase = i % 400;
    return {24.0 + i * (2000.0 / kPoints), 24.0 + 10.0 * (phase < 200 ? phase : 400 - phase)};
}

OurStrokeTiming PaintOurs(float radius, const char* identifier, const std::vector<BrushSavePnt>& points) {
    OurStrokeTiming out;
    canvas* doc = NewHeadlessDocument(kSide, kSide);
    if (doc == nullptr) return out;
    const std::vector<unsigned int> row(kSide, 0x00C86440u);
    for (int y = 0; y < kSide; ++y) (void)tile_store::put_row(doc->pixel_db.get(), y, 0, kSide, row.data());
    glbOrvella.bdef.radius = radius;
    glbOrvella.bdef.pen_type = 2;
    Plugins::update_plugin_brushes();
    if (build_brush(nullptr, nullptr) != kBuildDone || !Plugins::set_plugin_brush_by_identifier(identifier)) {
        CloseHeadlessDocument(doc);
        return out;
    }
    std::vector<BrushSavePnt> stroke = points;
    out = DriveOurStroke(stroke);
    glbOrvella.bdef.pen_type = 2;
    Plugins::update_plugin_brushes();
    CloseHeadlessDocument(doc);
    return out;
}

void HueBrushBesideLibmypaint(benchmark::State& state) {
    if (!Program::get().started()) return state.SkipWithError("the program did not start");
    const char* identifier = kIdentifiers[state.range(0)];
    const float radius = float(state.range(1));
    std::vector<Pt> path(kPoints);
    for (int i = 0; i < kPoints; ++i) path[size_t(i)] = ZigZag(i);
    const std::vector<BrushSavePnt> ours = StrokePoints(path, 0x10000);
    BesideTotals totals;
    if (!TimeBeside(
            state, [&] { return PaintOurs(radius, identifier, ours); },
            [&] { return PaintTheirs(radius, path, kSide); }, totals))
        return;
    state.SetLabel(identifier);
}
BENCHMARK(HueBrushBesideLibmypaint)
    ->ArgNames({"brush", "radius"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {10, 60}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace hue_brush_bench
