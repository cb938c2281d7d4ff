/*
 * Paints chains of straight segments with the brush and replays a recorded stroke at a point named
 * in a script line. The press, move and release handlers share one SegmentedStrokeState: the first
 * press only fixes the origin, later ones stretch a line from `last`, and the release sends its
 * two ends through DrawPointProcessor and moves `last` on. Chain points are kept in 16.16 picture
 * coordinates and turned into window points for drawing. DrawOverlay reads the same state. For
 * playback, proc_a_stroke_playback hands the parsed line to PlayStrokePlayback, which maps the
 * point, records it and plays the stroke.
 */
#include "tools/segmented_strokes.h"

#include "platform/classic/quickdraw.h"
#include "tools/multi_stroke_buddy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "brush/engine/brush_engine.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/method_table.h"
#include "document/edit_area.h"
#include "document/guides.h"
#include "picture/canvas.h"
#include "platform/classic/fix_math.h"
#include "script/geometry_mapping.h"
#include "script/playback.h"
#include "script/recorded_stroke.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/script_state.h"
#include "script/session.h"
#include "script/stroke_driver.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "script/vocabulary_rows.h"
#include "tools/brush_tool.h"
#include "tools/cloner_tool.h"
#include "tools/draw_point_processor.h"
#include "tools/tool_numbers.h"
#include "utility/fixed.h"

namespace Zantiq::Orvella::Tools {

using Document::EditArea;

namespace {

constexpr short kStrokePlaybackToken = vocabulary_token("proc_a_stroke_playback");

// Bottom and right are exclusive, so around(p, 0, 1) is the single pixel at p: h 10, v 20 gives
// left 10, right 11, top 20, bottom 21.
Rect around(Point p, int before, int after) {
    return Rect{int16_t(p.v - before), int16_t(p.h - before), int16_t(p.v + after), int16_t(p.h + after)};
}

Rect grow(Rect r, int by) {
    return Rect{int16_t(r.top - by), int16_t(r.left - by), int16_t(r.bottom + by), int16_t(r.right + by)};
}

Point windowOf(EditArea& area, const int32_t picture[2]) {
    int in[2] = {picture[0], picture[1]};
    Point out{};
    area.picture_fixed_to_window_point(in, &out);
    return out;
}

// A window point snapped to the grid or the guides, and its picture point.
void snapped(EditArea& area, Point& p, int32_t picture[2]) {
    snap_window_to_picture_fixed(area, &p, picture);
}

// The two marker ends as 1-pixel window rectangles, united.
Rect lineBounds(EditArea& area, const SegmentedStrokeState& s) {
    const Point a = windowOf(area, s.markerFrom), b = windowOf(area, s.markerTo);
    return UnitedRects(around(a, 0, 1), around(b, 0, 1));
}

} // namespace

SegmentedStrokeState& segmented_strokes() {
    static SegmentedStrokeState state;
    return state;
}

void external_set_draw_style_brush(bool on) {
    SegmentedStrokeState& s = segmented_strokes();
    s.on = on;
    if (on) {
        // Must run while originShown and origin still describe the marker on screen, so that its
        // area is repainted.
        remove_segment_origin(EditArea::GetCurrent());
        s.gotOrigin = false;
    }
    ToolChangeServices::get().StrokeStyleChanged(on);
}

bool get_draw_style_brush_value() { return segmented_strokes().on; }

// With no area the flag is still cleared; only the repaint is skipped. The rectangle reaches past
// the 6-pixel arms of the cross that DrawOverlay draws.
void remove_segment_origin(EditArea* area) {
    SegmentedStrokeState& s = segmented_strokes();
    if (s.originShown && area) area->invalidateOverlayRect(grow(around(windowOf(*area, s.origin), 6, 7), 2));
    s.originShown = false;
}

// Finds the angle of the drag, then either zeroes the smaller component or averages the two onto a
// diagonal. With the anchor at 0,0, a point at h 10, v 6 is nearest the down-right diagonal and
// becomes h 8, v 8. Points already on one of the eight directions return untouched.
void constrain45(Point anchor, Point* p) {
    int dh = p->h - anchor.h, dv = p->v - anchor.v;
    if (dh == 0 || dv == 0 || dh == dv || dh == -dv) return;
    // The angle is in 16.16 radians. dv is negated because window v grows downwards, so positive
    // angles point up.
    const int32_t a = FixATan2(dh, -dv);
    if (a >= 77331 && a <= 128450) {
        dh = 0;
    } else if (a >= 128450 && a <= 180223) {
        dh = dv = (dh + dv) / 2;
    } else if (a > 180222 || a < -180222) {
        // Pointing left lies where the angle wraps from pi to minus pi, so this case takes both
        // ends of the range.
        dv = 0;
    } else if (a >= -180223 && a <= -128450) {
        dv = (dv - dh) / 2;
        dh = -dv;
    } else if (a >= -128450 && a <= -77331) {
        dh = 0;
    } else if (a >= -77331 && a <= -25558) {
        dh = dv = (dh + dv) / 2;
    } else if (a >= -25558 && a <= 25558) {
        dv = 0;
    } else {
        dh = (dh - dv) / 2;
        dv = -dh;
    }
    p->v = int16_t(anchor.v + dv);
    p->h = int16_t(anchor.h + dh);
}

// Returns false for the click that starts a chain, which has nothing to paint yet, and true once a
// segment is being dragged.
bool CBrushTool::track_down_segmented(const DocEvent& event) {
    SegmentedStrokeState& s = segmented_strokes();
    EditArea* area = event.GetArea();
    if (!area) return false;
    if (!s.gotOrigin) {
        s.rubber1 = s.rubber2 = Point{int16_t(event.windowPoint.v), int16_t(event.windowPoint.h)};
        s.gotOrigin = true;
        int32_t p[2];
        snapped(*area, s.rubber1, p);
        // All four points start out equal: the first segment begins at the origin, and equal
        // marker ends mean no line is drawn.
        for (int i = 0; i < 2; ++i) s.last[i] = s.origin[i] = s.markerFrom[i] = s.markerTo[i] = p[i];
        s.originShown = true;
        area->invalidateOverlayRect(grow(around(s.rubber1, 3, 4), 2));
        return false;
    }
    busy = true;
    brush_tracking = true;
    remove_segment_origin(area);
    // Worked out again from the picture point, because the view may have scrolled or zoomed since
    // the last segment ended.
    s.rubber1 = windowOf(*area, s.last);
    s.markerFrom[0] = s.last[0];
    s.markerFrom[1] = s.last[1];
    s.rubber2 = Point{int16_t(event.windowPoint.v), int16_t(event.windowPoint.h)};
    area->window_point_to_picture_fixed(&s.rubber2, s.markerTo);
    area->invalidateOverlayRect(grow(lineBounds(*area, s), 2));
    ToolEnvironment::get().SetCursor(155);
    return true;
}

void CBrushTool::track_move_segmented(const DocEvent& event) {
    SegmentedStrokeState& s = segmented_strokes();
    EditArea* area = event.GetArea();
    if (!area) return;
    // Taken before the ends move, so the repaint covers the old line as well as the new one.
    const Rect before = lineBounds(*area, s);
    s.rubber2 = Point{int16_t(event.windowPoint.v), int16_t(event.windowPoint.h)};
    int32_t p[2];
    snapped(*area, s.rubber2, p);
    // Constraining follows snapping and may pull the point off the grid, so the picture point from
    // `snapped` is dropped and markerTo is computed afresh from the window point. Another key
    // inside the 0xB00 mask held together with shift turns the constraint off.
    if ((event.modifiers & 0xB00) == kShiftKey) constrain45(s.rubber1, &s.rubber2);
    area->window_point_to_picture_fixed(&s.rubber2, s.markerTo);
    area->invalidateOverlayRect(grow(UnitedRects(before, lineBounds(*area, s)), 2));
}

void CBrushTool::track_up_segmented(const DocEvent& event) {
    SegmentedStrokeState& s = segmented_strokes();
    EditArea* area = event.GetArea();
    // The line's bounds are read from the markers, so this has to precede the lines that collapse
    // them.
    if (area) area->invalidateOverlayRect(grow(lineBounds(*area, s), 2));
    s.markerTo[0] = s.markerFrom[0];
    s.markerTo[1] = s.markerFrom[1];
    // The origin is the end point unless a chain is under way. OnEnterKey clears gotOrigin first,
    // so the segment then runs back to the start and closes the shape. Otherwise the end is
    // rubber2 as the last press or move left it, not the release event's own point.
    int32_t end[2] = {s.origin[0], s.origin[1]};
    if (s.gotOrigin && area) {
        Point p = s.rubber2;
        snapped(*area, p, end);
    }
    const int length = Utility::FixedVectorLength(end[0] - s.last[0], end[1] - s.last[1]);
    // A click without a drag, or Enter straight after the origin click, gives no length, so
    // nothing is painted and `last` stays put.
    if (length <= 0) return;
    Utility::BrushSavePnt first{};
    first.x = s.last[0];
    first.y = s.last[1];
    first.pressure = 0x10000;
    first.time = 1000;
    Utility::BrushSavePnt second = first;
    second.x = end[0];
    second.y = end[1];
    // Time grows with the length in whole picture units: a segment 250 long runs from 1000 to
    // 1251. The added 1 keeps the two times apart when the length is below one unit.
    second.time = int16_t(1000 + (length >> 16) + 1);
    DrawPointProcessor& processor = DrawPointProcessor::Instance();
    processor.QueueFirst(&first);
    processor.QueueNext(&second);
    processor.DrawRemaining();
    draw_end();
    s.last[0] = end[0];
    s.last[1] = end[1];
}

bool CBrushTool::OnEnterKey() {
    SegmentedStrokeState& s = segmented_strokes();
    EditArea* area = EditArea::GetCurrent();
    if (!s.on || !s.gotOrigin || !area) return false;
    remove_segment_origin(area);
    // Has to be cleared before track_up, because track_up_segmented chooses its end point by this
    // flag. The next click then sets a new origin.
    s.gotOrigin = false;
    track_up(DocEvent(area));
    return true;
}

void CBrushTool::ResetAction() {
    SegmentedStrokeState& s = segmented_strokes();
    remove_segment_origin(EditArea::GetCurrent());
    s.gotOrigin = false;
}

namespace {

} // namespace

// A closed polygon close to the ellipse in a rectangle.
void draw_overlay_oval(Document::IOverlayContext& context, const Rect& r) {
    constexpr int kSides = 16;
    int xy[2 * kSides];
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    // For a rectangle from h 96 to 104, cx is 100 and rx is 4: vertex 0 lands at h 104, and vertex
    // 2, 45 degrees on, at 102.83, rounded to 103.
    for (int i = 0; i < kSides; ++i) {
        const double a = 2.0 * 3.14159265358979 * i / kSides;
        xy[2 * i] = int(std::lround(cx + rx * std::cos(a)));
        xy[2 * i + 1] = int(std::lround(cy + ry * std::sin(a)));
    }
    context.DrawPoly(xy, kSides, true);
}


void CBrushTool::DrawOverlay(Document::IOverlayContext& context, EditArea& area) {
    CTool::DrawOverlay(context, area);
    draw_clone_markers(context, area);
    draw_clone_sampling_marker(context, area);
    // The points a multi stroke gathers before it paints its copies.
    if (script_state().driver.state.recording_for_multi) CMultiStrokeBuddy::instance().DrawOverlay(context, area);
    const SegmentedStrokeState& s = segmented_strokes();
    // An origin marker still showing is drawn even after straight-line strokes are turned off.
    if (!s.on && !s.originShown) return;
    if (s.originShown) {
        const Point m = windowOf(area, s.origin);
        context.SetBrush(0xFFFFFFFFu);
        context.SetPen(0xFF000000u, 1);
        draw_overlay_oval(context, Rect{int16_t(m.v - 3), int16_t(m.h - 4), int16_t(m.v + 5), int16_t(m.h + 4)});
        context.DrawLine(m.h - 6, m.v, m.h + 6, m.v);
        context.DrawLine(m.h, m.v - 6, m.h, m.v + 6);
        // Takes the white fill off again so that later shapes on this context do not inherit it.
        context.SetBrush(0);
    }
    if (busy && (s.markerFrom[0] != s.markerTo[0] || s.markerFrom[1] != s.markerTo[1])) {
        const Point a = windowOf(area, s.markerFrom), b = windowOf(area, s.markerTo);
        context.SetPen(0xFF000000u, 1);
        context.DrawLine(a.h, a.v, b.h, b.v);
    }
}

// ---- stroke playback

void rec_a_stroke_playback(const int32_t point[2], bool centered) {
    // The 18 is the record's whole size in bytes: 8 for this header, 4 for each coordinate and 2
    // for the flag. It must change along with the fields written below.
    const token_header h{uint16_t(kStrokePlaybackToken), 0, 18};
    token_put(reinterpret_cast<const char*>(&h), 8, 6);
    token_put(reinterpret_cast<const char*>(&point[0]), 4, 3);
    token_put(reinterpret_cast<const char*>(&point[1]), 4, 3);
    const short c = centered ? 1 : 0;
    token_put(reinterpret_cast<const char*>(&c), 2, 1);
}

namespace {

// "stroke_playback x X y Y [centered]": the recorded stroke played at the
// point (16.16), centred on it when asked.
struct StrokePlaybackLine {
    int32_t x = 0, y = 0;
    int16_t centered = 0;
};

Script::TokenDescriptor<StrokePlaybackLine> StrokePlaybackDescriptor() {
    Script::TokenField<StrokePlaybackLine> x{"x", &StrokePlaybackLine::x, Script::kAnyValue, Script::kAnyValue,
                                             "%10.5f", Script::FixedValue(188, 1, 0)};
    Script::TokenField<StrokePlaybackLine> y{"y", &StrokePlaybackLine::y, Script::kAnyValue, Script::kAnyValue,
                                             "%10.5f", Script::FixedValue(189, 1, 0)};
    x.fixed_point = y.fixed_point = true;
    Script::TokenField<StrokePlaybackLine> centered = Script::FlagWord("centered", &StrokePlaybackLine::centered);
    centered.list = Script::CheckBox(190);
    Script::TokenDescriptor<StrokePlaybackLine> d{kStrokePlaybackToken, "stroke_playback", {x, y, centered}};
    d.lists_ahead = true;
    return d;
}
const Script::TokenDescriptor<StrokePlaybackLine> kStrokePlaybackLine = StrokePlaybackDescriptor();

// A mapped playback moves the point onto the rectangle it plays into.
bool PlayStrokePlayback(const StrokePlaybackLine& line, const playback_state* state) {
    int32_t point[2] = {line.x, line.y};
    if (state && state->mapped) {
        fixed_pnt p{point[0], point[1]};
        xform_fixed_pnt(*state, p);
        point[0] = p.h;
        point[1] = p.v;
    }
    // Recorded after the mapping, so a new recording holds the point where the stroke really
    // lands, not the one in the script being played.
    rec_a_stroke_playback(point, line.centered != 0);
    Brush::ChosenBrush::get().bind_methods();
    play_stroke(point, line.centered != 0, true, 1, 0);
    return true;
}

} // namespace

bool proc_a_stroke_playback(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleTokenWith(kStrokePlaybackLine, PlayStrokePlayback, request, channel, header, text);
}

} // namespace Zantiq::Orvella::Tools
