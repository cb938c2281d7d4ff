/*
 * Thins a stroke's points before they reach the sink. anchor_ is the last point passed on,
 * previous_ the first point held after it, which fixes the run's direction, and held_ the newest,
 * the one drawn when the run ends. QueueFirst must open a stroke to set the anchor, and
 * DrawRemaining must close it, or the last held point stays undrawn until another stroke begins.
 */
#include "tools/draw_point_processor.h"

#include <algorithm>
#include <cmath>

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "script/stroke_driver.h"

namespace Zantiq::Orvella::Tools {

namespace {

DrawPointSink g_sink;

bool sinkFirst(Utility::BrushSavePnt* p) {
    return g_sink.first ? g_sink.first(p) : draw_first_point(p);
}
void sinkNext(Utility::BrushSavePnt* p) {
    if (g_sink.next)
        g_sink.next(p);
    else
        draw_next_point(p);
}

// The largest turn a straight run may make, in radians (about 1.8 degrees).
constexpr double kMaxTurn = 0.031847;

// A reference of 1000 accepts 990 but not 1030; a reference of 0 accepts only 0.
bool steadyValue(int32_t reference, int32_t value) {
    const float v = float(value);
    return v >= float(reference) * 0.98f && v <= float(reference) * 1.02f;
}

} // namespace

DrawPointProcessor::DrawPointProcessor() = default;

DrawPointProcessor& DrawPointProcessor::Instance() {
    static DrawPointProcessor instance;
    return instance;
}

void DrawPointProcessor::SetSink(const DrawPointSink& sink) { g_sink = sink; }

// Leaves pending_ set: the caller either clears it or puts a new point in held_.
void DrawPointProcessor::drawHeld() {
    anchor_ = held_;
    sinkNext(&held_);
}

void DrawPointProcessor::QueueFirst(Utility::BrushSavePnt* point) {
    if (cleared_) {
        pending_ = false;
        cleared_ = false;
    } else {
        if (pending_) drawHeld();
        pending_ = false;
    }
    sinkFirst(point);
    pending_ = false;
    anchor_ = *point;
    started_ = true;
}

void DrawPointProcessor::QueueNext(Utility::BrushSavePnt* point) {
    if (!started_) {
        sinkNext(point);
        return;
    }
    ProcessNextPoint(*point);
}

void DrawPointProcessor::ProcessNextPoint(Utility::BrushSavePnt& point) {
    if (pending_) {
        // Points are thinned for the current brush, which the stroke paints with.
        const brush_def_record& brush = Brush::ChosenBrush::get().definition();
        // The test through previous_ keeps the run to its first direction and limits its length,
        // so small bends cannot add up; the one through held_ checks the newest step.
        if (CheckLine(brush, anchor_, previous_, point) && CheckLine(brush, anchor_, held_, point) &&
            CheckTabletParams(anchor_, point)) {
            held_ = point;
            return;
        }
        // The run is broken: its end becomes the anchor, and this point starts the next run, so
        // pending_ stays true.
        drawHeld();
        previous_ = point;
        held_ = point;
        return;
    }
    if (CheckTabletParams(anchor_, point)) {
        previous_ = point;
        held_ = point;
        pending_ = true;
        return;
    }
    anchor_ = point;
    sinkNext(&point);
}

void DrawPointProcessor::DrawRemaining() {
    if (cleared_) {
        pending_ = false;
        cleared_ = false;
        return;
    }
    if (pending_) drawHeld();
    pending_ = false;
}

void DrawPointProcessor::Clear() {
    pending_ = false;
    // The mark outlives this call; the next QueueFirst or DrawRemaining uses it up.
    cleared_ = true;
}

bool DrawPointProcessor::CheckLine(const brush_def_record& brush, const Utility::BrushSavePnt& a,
                                   const Utility::BrushSavePnt& b,
                                   const Utility::BrushSavePnt& c) const {
    const double tol = brush.boost;
    if (!(tol > 0)) return false;
    // Small brushes count as radius 25 and large ones as 100. Radius 40 with boost 0.25 allows a
    // last step of 20 pixels, since 40 * 40 * 0.25 = 400; radius 10 allows 12.5.
    const double r = std::clamp(double(brush.radius), 25.0, 100.0);
    const double ux = (double(b.x) - a.x) / 65536.0, uy = (double(b.y) - a.y) / 65536.0;
    const double wx = (double(c.x) - b.x) / 65536.0, wy = (double(c.y) - b.y) / 65536.0;
    // Signed angle from the cross and dot products; a repeated point gives a zero step and so no
    // turn.
    const double turn = std::atan2(ux * wy - uy * wx, ux * wx + uy * wy);
    if (std::fabs(turn) > kMaxTurn) return false;
    return wx * wx + wy * wy <= r * r * tol;
}

bool DrawPointProcessor::CheckTabletParams(const Utility::BrushSavePnt& a,
                                           const Utility::BrushSavePnt& b) const {
    return steadyValue(a.pressure, b.pressure) && steadyValue(a.tilt, b.tilt) && steadyValue(a.bearing, b.bearing) &&
           steadyValue(a.wheel, b.wheel) && steadyValue(a.rotation, b.rotation);
}

} // namespace Zantiq::Orvella::Tools
