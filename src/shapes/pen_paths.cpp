// The pen's presses, drags and releases on shapes, their replay from scripts,
// the pen overlay and the point tools' clicks.
#include "shapes/pen_paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "document/edit_area.h"
#include "document/guides.h"
#include "document/overlay.h"
#include "layerops/layer_picking.h"
#include "layerops/panel_mirroring.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "platform/classic/memory.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "shapes/pen_digitise.h"
#include "shapes/point_editing.h"
#include "shapes/shape_create.h"
#include "shapes/shape_defaults.h"
#include "shapes/shape_gestures.h"
#include "shapes/shape_handles.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_script_fields.h"
#include "shapes/shape_tokens.h"
#include "tools/pen_tool.h"

namespace Zantiq::Orvella::Shapes {

namespace Neutral = Zantiq::Neutral;

namespace {

namespace Ops = Zantiq::Orvella::LayerOps;
namespace Tools = Zantiq::Orvella::Tools;
using Tools::PenGesture;
using Zantiq::Orvella::Document::DocEvent;
using Zantiq::Orvella::Document::IOverlayContext;

// Control point flags the pen writes.
constexpr uint32_t kPenNewPointFlags = 0x00A00000;   // selected, wings shown
constexpr uint32_t kPenWingsShown = 0x00800000;
// The low four bits of the third flag byte hold the kind of the segment that leaves a record;
// kPenCubic is the value 1 in that field, so the field has to be cleared before a kind is put in.
constexpr uint32_t kPenSegmentBits = 0x000F0000;
constexpr uint32_t kPenCubic = 0x00010000;
// When the first anchor carries this bit, a closing drag turns its out wing but leaves the
// incoming wing stored in the last record alone, so the two sides need not stay in line.
constexpr uint32_t kPenCornerBit = 0x00100000;
constexpr short kPenPointLabels[4] = {345, 346, 347, 348};

// The point opposite p across about, used to keep the two wings of an anchor in line. About x =
// 100 and p x = 130 give 70. The doubling is done in 64 bits because twice a 16.16 coordinate can
// exceed 32 bits.
Utility::CFixedPoint2 PenMirror(const Utility::CFixedPoint2& about, const Utility::CFixedPoint2& p) {
    return Utility::CFixedPoint2(int32_t(2 * int64_t(about.x) - p.x), int32_t(2 * int64_t(about.y) - p.y));
}

control_point* PenPoints(Picture::shape* s, int& n) { return shape_points(s, n); }

bool PenPathOpen(const Picture::shape* s) { return (s->flags & kShapePathOpen) != 0; }

// The picture point of a window point, snapped to the grid or the guides.
Utility::CFixedPoint2 PenSnapWindowPoint(EditArea* area, Point window) {
    if (area == nullptr || area->GetCanvas() == nullptr) return Utility::CFixedPoint2(0, 0);
    int out[2] = {0, 0};
    snap_window_to_picture_fixed(*area, &window, out);
    return Utility::CFixedPoint2(out[0], out[1]);
}

// The pointer position without snapping, for deciding which anchor was pressed; the coordinates
// the gesture stores come from PenSnapWindowPoint instead. Without an area the result is (0, 0).
Utility::CFixedPoint2 PenUnsnapped(EditArea* area, Point window) {
    int out[2] = {0, 0};
    if (area != nullptr) area->window_point_to_picture_fixed(&window, out);
    return Utility::CFixedPoint2(out[0], out[1]);
}

} // namespace

// Fill and stroke of a path from two bits of the shape preferences.
void PenApplyFillAndStroke(Picture::shape* s, uint32_t fill_bit, uint32_t stroke_bit) {
    // The callers pass different bit pairs: 0x1 and 0x2 when a path is created, 0x4 and 0x8 when
    // it is closed, so a path can change its fill and stroke on closing. A clear bit drops the
    // flag but leaves the colour already stored in the shape.
    const uint32_t prefs = ShapeToolPreferences::get().shape_flags();
    const Picture::shape& defaults = shape_defaults();
    if (prefs & fill_bit) {
        s->fill_color = defaults.fill_color;
        s->flags |= Picture::kCruiserHasFill;
    } else {
        s->flags &= ~uint32_t(Picture::kCruiserHasFill);
    }
    if (prefs & stroke_bit) {
        s->stroke_color = defaults.stroke_color;
        s->flags |= kShapePathStroked;
    } else {
        s->flags &= ~kShapePathStroked;
    }
}

namespace {

// Grows the point array by one record; the new anchor is written by the
// caller. False (nothing changed) when memory runs out.
control_point* PenGrowByOne(Picture::shape* s, int& n) {
    // Room is made for n + 2 records: the n existing ones, the new anchor and the closing copy of
    // record 0 kept after the last anchor. With 3 anchors that is 5 records. point_count stays as
    // it was, so the caller raises it once the record is written.
    n = s->point_count;
    const Size wanted = Size((n + 2) * sizeof(control_point));
    if (s->points == nullptr) {
        s->points = NewHandleClear(wanted);
        if (s->points == nullptr) return nullptr;
    } else {
        SetHandleSize(s->points, wanted);
        // SetHandleSize returns nothing, so the size is read back to learn whether the block
        // really grew.
        if (GetHandleSize(s->points) < wanted) return nullptr;
    }
    // Growing may move the block, so record pointers fetched before this call must not be used
    // afterwards.
    return reinterpret_cast<control_point*>(*s->points);
}

// Appends an anchor with both handles at `handles`.
bool PenAppendAnchor(Picture::shape* s, const Utility::CFixedPoint2& anchor, const Utility::CFixedPoint2& handles) {
    // The new anchor arrives selected with its wings shown. That selection is what lets the next
    // press find this end through PenChooseShape and go on with the same path.
    int n = 0;
    control_point* r = PenGrowByOne(s, n);
    if (r == nullptr) return false;
    control_point p{};
    p.flags = kPenNewPointFlags;
    p.point = anchor;
    p.wing = handles;
    p.handle = handles;
    r[n] = p;
    s->point_count = int16_t(n + 1);
    // Record n + 1 repeats record 0 so that code walking segments can read one record past the
    // last anchor. On an empty path this copies the anchor just written. A caller that changes
    // record 0 later has to renew the copy.
    r[n + 1] = r[0];
    return true;
}

// The first handle of the first anchor turned toward `toward`, keeping its length.
void PenTurnFirstWing(control_point& first, const Utility::CFixedPoint2& toward) {
    // The wing's old length divided by the distance to the target scales the offset to the target.
    // A wing offset of (3, 4) has length 5; with a target offset of (0, 10) the ratio is 0.5 and
    // the new offset is (0, 5). The ratio is cut to 16 fractional bits and the offsets are
    // truncated toward zero.
    const double hx = double(first.wing.x) - first.point.x, hy = double(first.wing.y) - first.point.y;
    const double dx = double(toward.x) - first.point.x, dy = double(toward.y) - first.point.y;
    const double d = std::hypot(dx, dy);
    // With the target on the anchor there is no direction to turn to and the division would be by
    // zero, so the wing collapses onto the anchor.
    if (d == 0) {
        first.wing = first.point;
        return;
    }
    const double ratio = double(int64_t(std::hypot(hx, hy) / d * 65536.0)) / 65536.0;
    first.wing = Utility::CFixedPoint2(int32_t(first.point.x + std::trunc(dx * ratio)),
                              int32_t(first.point.y + std::trunc(dy * ratio)));
}

// Extends the gesture's current box, kept as left, top, right, bottom in 16.16. The first point
// seeds all four sides, so stale values from an earlier box never count.
void PenUnion(PenGesture& g, const Utility::CFixedPoint2* points, int count) {
    for (int i = 0; i < count; ++i) {
        const Utility::CFixedPoint2& p = points[i];
        if (!g.hasCurrent) {
            g.current[0] = g.current[2] = p.x;
            g.current[1] = g.current[3] = p.y;
            g.hasCurrent = true;
            continue;
        }
        g.current[0] = std::min(g.current[0], p.x);
        g.current[1] = std::min(g.current[1], p.y);
        g.current[2] = std::max(g.current[2], p.x);
        g.current[3] = std::max(g.current[3], p.y);
    }
}

// Starts the box afresh, which lets it shrink when the pointer comes back; calling PenUnion alone
// can only make it larger.
void PenStartBounds(PenGesture& g, const Utility::CFixedPoint2* points, int count) {
    g.hasCurrent = false;
    PenUnion(g, points, count);
}

void PenSelectAndCommit(Picture::canvas* c, Picture::shape* s) {
    // The bounds are recomputed first because the points have just changed, and the invalidation
    // and the selection that follow work on the same shape.
    shape_bounds(s);
    Registered<Picture::ISelections>::get().inval_floating_selection(c, s, nullptr);
    c->changes = true;
    Ops::select_floater(c, s, false, false);
}

// The shape a press at `point` extends: the open path whose single selected
// end anchor it is, or an open path whose end anchor is pressed (reversed so
// that the pressed end is its last anchor). Null: start a new path.
Picture::shape* PenChooseShape(Picture::canvas* c, const Utility::CFixedPoint2& point) {
    // This reads the selected bits, so it has to run before PenClearForPress wipes them. It may
    // also reverse the chosen path, so record indexes taken before the call may no longer fit.
    point_selection_state& sel = point_selection();
    sel.cps_count = 0;
    Picture::shape* chosen = nullptr;
    if (control_point_scan(c) && sel.cps_count == 1 && PenPathOpen(sel.cps_shape[0])) {
        Picture::shape* s = sel.cps_shape[0];
        // Appending works at the end of the array. A selected last anchor is used as it is, while
        // a selected first anchor has the path reversed so that it becomes the last.
        if (sel.cps_index[0] == s->point_count - 1) {
            chosen = s;
        } else if (sel.cps_index[0] == 0) {
            reverse_edges(s);
            chosen = s;
        }
    }
    // An anchor under the pointer takes precedence over the selected one. The search runs after
    // any reversal above, so the index it finds already refers to the new order.
    if (vpi_search(c, point, true)) {
        const point_hit_state& hit = point_hit();
        Picture::shape* s = hit.vpi_shape;
        if (hit.vpi_point_code == 1 && s != nullptr && PenPathOpen(s)) {
            if (hit.vpi_cp_index == s->point_count - 1) {
                chosen = s;
            } else if (hit.vpi_cp_index == 0) {
                // The path already chosen is not reversed again: pressing its first anchor while
                // its last one is selected means closing it. With anchors 0 to 2 and anchor 2
                // selected, a press on anchor 0 leaves the order alone and CloseShape then finds
                // the press on record 0.
                if (s != chosen) reverse_edges(s);
                chosen = s;
            }
        }
    }
    return chosen;
}

void PenRemoveSelection(Picture::canvas* c, bool force_deselect) {
    Registered<Picture::ISelections>::get().do_selection_none(c);
    if (force_deselect || c->selected_cruiser != nullptr)
        Registered<Picture::ILayersModel>::get().deselect_floater(c, force_deselect);
}

void PenClearForPress(Picture::canvas* c, Picture::shape* s) {
    Registered<Picture::ISelections>::get().do_selection_none(c);
    Registered<Picture::ILayersModel>::get().deselect_floater(c, false);
    clear_all_selected_bits(c);
    Registered<Picture::ISelections>::get().inval_floating_selection(c, s, nullptr);
}

// ---- the overlay

void PenDrawCurve(IOverlayContext& ctx, EditArea& area, const Utility::CFixedPoint2 (&curve)[4]) {
    bez_segment segment;
    // The four points go to window coordinates while still in 16.16, so the flattening works at
    // the current zoom, and the fractions are dropped only when the polygon's pixels are written.
    for (int k = 0; k < 4; ++k) {
        int in[2] = {curve[k].x, curve[k].y}, out[2];
        area.picture_fixed_to_window_fixed(in, out);
        segment.x[k] = out[0];
        segment.y[k] = out[1];
    }
    path_xy flat[kBezPointsMost];
    const int n = bezeval(segment, 0x8000, flat);
    int xy[2 * kBezPointsMost];
    for (int k = 0; k < n; ++k) {
        xy[2 * k] = flat[k].x >> 16;
        xy[2 * k + 1] = flat[k].y >> 16;
    }
    ctx.SetBrush(0);
    ctx.DrawPoly(xy, n, false);
}

void PenDrawWing(IOverlayContext& ctx, EditArea& area, uint32_t colour, const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b) {
    // This leaves the pen one pixel wide, so a curve that needs the stroke's width has to be drawn
    // before its wings.
    ctx.SetPen(colour, 1);
    const Point pa = picture_fixed_to_window(area, a), pb = picture_fixed_to_window(area, b);
    ctx.DrawLine(pa.h, pa.v, pb.h, pb.v);
}

// ---- the services the tools call

class PenPathServices final : public Tools::IPenPaths {
public:
    void Press(PenGesture& g, const DocEvent& event) override {
        EditArea* area = event.GetArea();
        Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr;
        if (c == nullptr) return;
        // The earlier recording state is kept in the gesture because recording stays suspended
        // until the release, which hands it back. The failed creation below hands it back at once,
        // since that gesture ends there.
        g.recording = temp_suspend_broadcasting();
        g.target = c;
        g.previousLayer = c->selected_cruiser;
        const Point window = event.windowPoint.toPoint();
        // The shape is chosen from the raw pointer position, as snapping to a grid or guide could
        // carry the point away from the anchor being pressed.
        Picture::shape* s = PenChooseShape(c, PenUnsnapped(area, window));
        const bool fresh = s == nullptr;
        if (fresh) {
            PenRemoveSelection(c, true);
            s = pen_new_shape(c);
            if (s == nullptr) {
                temp_resume_broadcasting(g.recording);
                g = PenGesture{};
                return;
            }
            g.state = PenGesture::kNewShape;
        }
        g.path = s;
        g.down = g.drag = PenSnapWindowPoint(area, window);
        PenStartBounds(g, &g.down, 1);
        put_dig_point(g.down);
        // A new path already has its undo entry from pen_new_shape; a continued one opens its own
        // here, before any of its points are changed.
        if (!fresh) {
            // Saved before the lock, so undo brings the path back unlocked.
            if (init_operations_undo(kPenPointUndo, c)) add_shape_data_swap(s);
        }
        g.wasLocked = lock_shape(s);
        PenClearForPress(c, s);
        // A new path gets no anchor yet. The release appends it at the press point, with its
        // handles at the release point.
        if (g.state == PenGesture::kNewShape) return;
        // The order decides when hot spots overlap: closing is tried before adjusting. Both refuse
        // a path with fewer than two anchors, so a press on a lone anchor appends a second one.
        if (CloseShape(g, area))
            g.state = PenGesture::kClosing;
        else if (AdjustWing(g, area))
            g.state = PenGesture::kAdjustingWing;
        else if (CacheControlPoint(g))
            g.state = PenGesture::kAppending;
    }

    void Drag(PenGesture& g, const DocEvent& event) override {
        if (g.state == PenGesture::kIdle || g.path == nullptr) return;
        EditArea* area = event.GetArea();
        g.drag = PenSnapWindowPoint(area, event.windowPoint.toPoint());
        put_dig_point(g.drag);
        int n = 0;
        // The records are fetched again for each event instead of being kept in the gesture, as
        // the array is a handle whose block can move.
        control_point* r = PenPoints(g.path, n);
        switch (g.state) {
        case PenGesture::kNewShape: {
            const Utility::CFixedPoint2 line[2] = {g.down, g.drag};
            PenStartBounds(g, line, 2);
            break;
        }
        case PenGesture::kClosing: {
            if (r == nullptr || n < 2) break;
            control_point& first = r[0];
            // On a smooth first anchor the incoming wing, stored in the last record, is kept
            // opposite the pointer while the out wing turns toward it.
            if ((first.flags & kPenCornerBit) == 0) {
                r[n - 1].handle = PenMirror(first.point, g.drag);
                g.curves[0][2] = r[n - 1].handle;
            }
            PenTurnFirstWing(first, g.drag);
            // The first record's wing has just turned, so its closing copy is renewed before the
            // preview curve is taken.
            r[n] = r[0];
            g.curves[1][0] = first.point;
            g.curves[1][1] = first.wing;
            g.curves[1][2] = first.handle;
            g.curves[1][3] = r[1].point;
            PenUnion(g, g.curves[0], 4);
            PenUnion(g, g.curves[1], 4);
            g.secondCurveValid = true;
            break;
        }
        case PenGesture::kAdjustingWing: {
            if (r == nullptr || n < 2) break;
            // Clears the segment kind, corner, selected and wings-shown bits, then sets the last
            // three again with the cubic kind, so the anchor counts as a corner from the first
            // drag on.
            r[n - 1].flags = (r[n - 1].flags & 0xFF40FFFFu) | 0x00B10000u;
            r[n - 1].wing = g.drag;
            const Utility::CFixedPoint2 line[2] = {g.down, g.drag};
            PenStartBounds(g, line, 2);
            break;
        }
        case PenGesture::kAppending: {
            if (r == nullptr || n < 1) break;
            // The last record holds the incoming wing of the anchor being placed, opposite the
            // pointer across the press point. A press at (100, 100) dragged to (130, 100) puts it
            // at (70, 100).
            r[n - 1].handle = PenMirror(g.down, g.drag);
            // With one anchor the last record is also the first, so the closing copy has to follow
            // it.
            if (n == 1) r[n] = r[0];
            g.curves[0][1] = r[n - 1].wing;
            g.curves[0][2] = r[n - 1].handle;
            // The press point needs no place of its own in the box: it lies midway between the
            // mirrored handle and the pointer, so a box around those two contains it.
            const Utility::CFixedPoint2 box[4] = {r[n - 1].point, r[n - 1].wing, r[n - 1].handle, g.drag};
            PenStartBounds(g, box, 4);
            break;
        }
        default: break;
        }
    }

    void Release(PenGesture& g, const DocEvent& event) override {
        if (g.state == PenGesture::kIdle || g.path == nullptr || g.target == nullptr) return;
        EditArea* area = event.GetArea();
        g.up = PenSnapWindowPoint(area, event.windowPoint.toPoint());
        put_dig_point(g.up);
        Picture::canvas* c = g.target;
        Picture::shape* s = g.path;
        Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
        int n = 0;
        control_point* r = PenPoints(s, n);
        bool recorded = true;
        switch (g.state) {
        case PenGesture::kNewShape:
            s->flags |= kShapePathOpen;
            recorded = PenAppendAnchor(s, g.down, g.up);
            Registered<Picture::IMasks>::get().mask_list_reset();
            model.flo_reset(true);
            PenSelectAndCommit(c, s);
            break;
        case PenGesture::kClosing:
            if (r == nullptr || n < 2) break;
            // The path counts as closed from here; until the release only its handles and flags
            // had been prepared. Fill and stroke are then taken from the preference bits for
            // closed paths, and the orientation is set before the shape is committed.
            s->flags &= ~kShapePathOpen;
            r[n - 1].flags = (r[n - 1].flags & ~kPenSegmentBits) | kPenCubic;
            r[n] = r[0];
            PenApplyFillAndStroke(s, 0x4, 0x8);
            g.secondCurveValid = false;
            orient_shape(s, 1);
            PenSelectAndCommit(c, s);
            break;
        case PenGesture::kAdjustingWing:
            if (r == nullptr || n < 2) break;
            r[n - 1].wing = g.up;
            // Leaves the anchor selected and a corner, with its wings-shown bit and segment kind
            // cleared. Being selected, it still serves as the end to continue from on the next
            // press.
            r[n - 1].flags = 0x00300000;
            r[n] = r[0];
            PenSelectAndCommit(c, s);
            break;
        case PenGesture::kAppending: {
            if (r == nullptr || n < 1) break;
            s->flags |= kShapePathOpen;
            // The former end loses its selected bit, shows its wings and gets a cubic segment,
            // while its corner bit is kept. The appended anchor is then the one selected.
            r[n - 1].flags = (r[n - 1].flags & 0xFF50FFFFu) | 0x00810000u;
            recorded = PenAppendAnchor(s, g.down, g.up);
            int count = 0;
            // Appending may have moved the array, so r is not used past this point and the records
            // are fetched anew.
            control_point* now = PenPoints(s, count);
            if (recorded && count > 1) {
                now[count - 2].handle = PenMirror(g.down, g.up);
                // The append copied record 0 before the handle above was changed. With two
                // anchors, count - 2 is record 0 itself, so the copy has to be made again.
                now[count] = now[0];
            }
            PenSelectAndCommit(c, s);
            break;
        }
        default: break;
        }
        // The lock state from before the press is put back, the undo entry is finished, and
        // recording resumes before rec_shape_dig, which could not record the pen line while
        // suspended. When the anchor could not be added, an alert is shown and no line is
        // recorded.
        unlock_shape(s, g.wasLocked);
        Picture::done_with_undo();
        temp_resume_broadcasting(g.recording);
        if (recorded) rec_shape_dig(g.down, g.up);
        else (void)stop_alert(11);
        model.update_menus();
    }

    Neutral::CNRect OverlayRect(const PenGesture& g, EditArea* area) override {
        // Covers the current and the previous box together, so a redraw also clears what the last
        // drag step left behind.
        if (area == nullptr || (!g.hasCurrent && !g.hasPrevious)) return Neutral::CNRect::ZeroRect;
        const double zoom = area->areaGetScaleFactor();
        const double stroke = g.path != nullptr ? g.path->stroke_width / 65536.0 : 0.0;
        // The margin is the stroke width times the zoom, rounded up, and at least 2: a width of 3
        // at zoom 2 gives 6, and no stroke gives 2.
        const int grow = int(std::ceil(std::max(2.0, stroke * zoom)));
        // Starts inside out, so the first box added sets all four sides.
        Rect picture{INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN};
        auto add = [&](const int32_t b[4], int by) {
            // Left and top round down, right and bottom round up, so partly covered pixels are
            // included. With a margin of 2, an edge at 10.25 becomes 8 on the left and 13 on the
            // right. The 64-bit sum keeps the rounding up from overflowing.
            picture.left = int16_t(std::min<int>(picture.left, (b[0] >> 16) - by));
            picture.top = int16_t(std::min<int>(picture.top, (b[1] >> 16) - by));
            picture.right = int16_t(std::max<int>(picture.right, ((int64_t(b[2]) + 0xFFFF) >> 16) + by));
            picture.bottom = int16_t(std::max<int>(picture.bottom, ((int64_t(b[3]) + 0xFFFF) >> 16) + by));
        };
        if (g.hasCurrent) add(g.current, grow);
        if (g.hasPrevious) add(g.previous, grow);
        Rect window{};
        area->picture_rect_to_window_rect(&picture, &window);
        return Neutral::CNRect(window);
    }

    void DrawOverlay(const PenGesture& g, IOverlayContext& ctx, EditArea& area) override {
        if (g.state == PenGesture::kIdle || g.path == nullptr) return;
        const uint32_t colour = ShapeToolPreferences::get().path_color() | 0xFF000000u;
        // The preview takes the stroke's width at the current zoom when the preference bit for
        // stroking new paths is set, but never less than one pixel: width 4 at zoom 0.5 draws 2,
        // width 1 at zoom 0.25 draws 1.
        int width = 1;
        if (ShapeToolPreferences::get().shape_flags() & 0x2)
            width = std::max(1, int(g.path->stroke_width / 65536.0 * area.areaGetScaleFactor()));
        ctx.SetPen(colour, width);
        switch (g.state) {
        case PenGesture::kNewShape: PenDrawWing(ctx, area, colour, g.down, g.drag); break;
        case PenGesture::kClosing:
            PenDrawCurve(ctx, area, g.curves[0]);
            if (g.secondCurveValid) PenDrawCurve(ctx, area, g.curves[1]);
            // One line from the incoming wing's end to the out wing's end shows both wings of the
            // first anchor.
            PenDrawWing(ctx, area, colour, g.curves[0][2], g.curves[1][1]);
            break;
        case PenGesture::kAdjustingWing: {
            int n = 0;
            control_point* r = PenPoints(g.path, n);
            if (r != nullptr && n > 0) PenDrawWing(ctx, area, colour, r[n - 1].point, r[n - 1].wing);
            break;
        }
        case PenGesture::kAppending: {
            int n = 0;
            control_point* r = PenPoints(g.path, n);
            if (r == nullptr || n == 0) break;
            // The anchor being placed is not in the array until the release, so the curve's far
            // end is taken from the press point.
            const Utility::CFixedPoint2 curve[4] = {r[n - 1].point, r[n - 1].wing, r[n - 1].handle, g.down};
            PenDrawCurve(ctx, area, curve);
            PenDrawWing(ctx, area, colour, curve[2], g.drag);
            break;
        }
        default: break;
        }
    }

    bool Replay(const Utility::CFixedPoint2& press, const Utility::CFixedPoint2& release) override {
        return script_pen_tool(press, release);
    }
    void AddPoint(EditArea* area, const Utility::CFixedPoint2& p) override { (void)control_point_add(area, p); }
    void RemovePoint(EditArea* area, const Utility::CFixedPoint2& p) override { (void)control_point_sub(area, p); }
    int PenCursor(const Utility::CFixedPoint2& p) override { return set_shapes_cursor(p, 0); }

private:
    // Prepares closing when the press is on the first anchor of a path with at least two. The last
    // record's handle starts opposite the first anchor's out wing, so a plain click joins
    // smoothly. Both segments that meet at the first anchor are cached for the overlay; the open
    // flag is left for the release to clear.
    static bool CloseShape(PenGesture& g, EditArea* area) {
        int n = 0;
        control_point* r = PenPoints(g.path, n);
        if (r == nullptr || n < 2 || !shape_pt_in_hotspot(area, g.down, r[0].point)) return false;
        r[0].flags |= 0x00A00000u;
        r[n - 1].flags |= 0x00800000u;
        r[n - 1].handle = PenMirror(r[0].point, r[0].wing);
        r[n] = r[0];
        const Utility::CFixedPoint2 one[4] = {r[n - 1].point, r[n - 1].wing, r[n - 1].handle, r[0].point};
        const Utility::CFixedPoint2 two[4] = {r[0].point, r[0].wing, r[0].handle, r[1].point};
        std::copy(one, one + 4, g.curves[0]);
        std::copy(two, two + 4, g.curves[1]);
        PenUnion(g, one, 4);
        PenUnion(g, two, 4);
        return true;
    }
    static bool AdjustWing(PenGesture& g, EditArea* area) {
        int n = 0;
        control_point* r = PenPoints(g.path, n);
        if (r == nullptr || n < 2 || !shape_pt_in_hotspot(area, g.down, r[n - 1].point)) return false;
        // The wing starts at the press point, so a click without a drag leaves it practically
        // collapsed.
        r[n - 1].wing = g.down;
        return true;
    }
    static bool CacheControlPoint(PenGesture& g) {
        int n = 0;
        control_point* r = PenPoints(g.path, n);
        if (g.target == nullptr || r == nullptr || n == 0) return false;
        // Until the pointer moves, the new anchor has no visible incoming wing: the handle sits on
        // the press point, and the cached curve ends with that point twice.
        r[n - 1].handle = g.down;
        if (n == 1) r[n] = r[0];
        const Utility::CFixedPoint2 curve[4] = {r[n - 1].point, r[n - 1].wing, g.down, g.down};
        std::copy(curve, curve + 4, g.curves[0]);
        return true;
    }
};

} // namespace

Picture::shape* pen_new_shape(Picture::canvas* c) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (c == nullptr) return nullptr;
    Picture::cruiser* previous = c->selected_cruiser;
    // The layer is created first and its undo entry opened afterwards. On success that entry is
    // still open, and the caller finishes it with done_with_undo once the anchors are in.
    Ops::CreateRawShape operation(c, nullptr, kShapePath, 0, kShapePathOpen);
    Ops::OrvellaLayersDataSource()->PerformOperation(operation);
    Picture::shape* s = operation;
    if (s == nullptr) {
        (void)stop_alert(249);
        return nullptr;
    }
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    if (!init_operations_undo(kPenNewShapeUndo, c)) {
        // Without its undo step the new layer does not stay.
        model.removeFromLayerView(s);
        // The layer is taken out of the view and unlinked before its wrapper and then the shape
        // itself are disposed, so no list still points at it when its memory goes.
        Utility::remqueue(&s->link);
        s->link.next = s->link.prev = nullptr;
        model.DisposeWrapperForCruiser(s);
        dispose_cruiser(s);
        (void)stop_alert(249);
        return nullptr;
    }
    (void)previous;
    PenApplyFillAndStroke(s, 0x1, 0x2);
    shape_bounds(s);
    add_undo_insert(s, nullptr, c);
    Registered<Picture::IMasks>::get().mask_list_reset();
    model.flo_reset(true);
    return s;
}

// Replays a whole gesture from its two points, with the same choice of closing, adjusting or
// appending as Press and Release. The recorded points were already snapped, so they are used as
// they come. Returns false without a document, when the layer cannot be created or when memory
// runs out.
bool script_pen_tool(const Utility::CFixedPoint2& press, const Utility::CFixedPoint2& release) {
    const playback_view view;
    EditArea* area = view.area();
    Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr;
    if (c == nullptr) return fail_without_document("pen_point");
    const bool recording = temp_suspend_broadcasting();
    Picture::shape* s = PenChooseShape(c, press);
    if (s != nullptr) {
        put_dig_point(press);
        if (init_operations_undo(kPenPointUndo, c)) add_shape_data_swap(s);
    } else {
        PenRemoveSelection(c, false);
        s = pen_new_shape(c);
        if (s == nullptr) {
            temp_resume_broadcasting(recording);
            return false;
        }
        put_dig_point(press);
    }
    PenClearForPress(c, s);
    // The shared end of the three successful cases. Recording resumes before rec_shape_dig, so the
    // replayed line is recorded again.
    auto finish = [&]() {
        PenSelectAndCommit(c, s);
        Picture::done_with_undo();
        temp_resume_broadcasting(recording);
        rec_shape_dig(press, release);
        Registered<Picture::ILayersModel>::get().update_menus();
        return true;
    };
    int n = 0;
    control_point* r = PenPoints(s, n);
    // A path just created has no anchors and goes straight to the append below.
    if (r != nullptr && n > 0) {
        const bool locked = lock_shape(s);
        if (n >= 2 && shape_pt_in_hotspot(area, press, r[0].point)) {
            r[0].flags |= 0x00A00000u;
            s->flags &= ~kShapePathOpen;
            r[n - 1].handle = PenMirror(r[0].point, r[0].wing);
            r[n - 1].flags = (r[n - 1].flags & 0xFF70FFFFu) | 0x00810000u;
            // A click without a drag keeps the first wing and the mirrored handle set above;
            // otherwise the release point does what the last drag step would have done.
            if (!(release == press)) {
                put_dig_point(release);
                if ((r[0].flags & kPenCornerBit) == 0) r[n - 1].handle = PenMirror(r[0].point, release);
                PenTurnFirstWing(r[0], release);
            }
            r[n] = r[0];
            unlock_shape(s, locked);
            PenApplyFillAndStroke(s, 0x4, 0x8);
            orient_shape(s, 1);
            return finish();
        }
        // A press on the last anchor adjusts its wing as the tool did: the
        // handle ends at the release. (With a single anchor the tool
        // appends, and so does the replay, below.)
        if (n >= 2 && shape_pt_in_hotspot(area, press, r[n - 1].point)) {
            if (!(release == press)) put_dig_point(release);
            r[n - 1].wing = release;
            r[n - 1].flags = 0x00300000u;
            r[n] = r[0];
            unlock_shape(s, locked);
            return finish();
        }
        // As in a live append, the old end is deselected and given a cubic segment, so the new
        // anchor becomes the single selected one.
        r[n - 1].flags = (r[n - 1].flags & 0xFF50FFFFu) | 0x00810000u;
        unlock_shape(s, locked);
    }
    s->flags |= kShapePathOpen;
    // Both handles start on the anchor, which is right for a plain click; a differing release
    // point replaces them below.
    if (!PenAppendAnchor(s, press, press)) {
        Picture::done_with_undo();
        temp_resume_broadcasting(recording);
        (void)stop_alert(11);
        return false;
    }
    r = PenPoints(s, n);
    // n now counts the new anchor, so n - 2 is the former end, whose handle is the new anchor's
    // incoming wing. For a press at (100, 100) and a release at (130, 100) it ends at (70, 100),
    // with the new wing at (130, 100).
    if (n > 1) r[n - 2].handle = press;
    if (!(release == press)) {
        put_dig_point(release);
        if (n > 1) r[n - 2].handle = PenMirror(press, release);
        r[n - 1].wing = r[n - 1].handle = release;
    }
    // Renewed after the handles are final, because record 0 is the former end when n is 2 and the
    // new anchor when n is 1.
    r[n] = r[0];
    if (n == 1) {
        Registered<Picture::IMasks>::get().mask_list_reset();
        Registered<Picture::ILayersModel>::get().flo_reset(true);
    }
    return finish();
}

namespace {

namespace Script = Zantiq::Orvella::Script;

// One recorded pen gesture in 16.16 picture coordinates: p1 is the press, p2 the release, and the
// two are equal for a click without a drag.
struct PenPointLine {
    int32_t p1x = 0, p1y = 0, p2x = 0, p2y = 0;
};

const Script::TokenDescriptor<PenPointLine> kPenPointLine{
    kPenPointToken,
    "pen_point",
    {FixedCoordinateField("p1x", &PenPointLine::p1x, kPenPointLabels[0]),
     FixedCoordinateField("p1y", &PenPointLine::p1y, kPenPointLabels[1]),
     FixedCoordinateField("p2x", &PenPointLine::p2x, kPenPointLabels[2]),
     FixedCoordinateField("p2y", &PenPointLine::p2y, kPenPointLabels[3])},
    false,
    nullptr,
    Script::LengthCheck::kExact};

} // namespace

bool proc_shape_dig(short request, session_channel* channel, token_header* header, char** text, bool) {
    // Writing and playback need the token's header.
    if ((request == kRequestWrite || request == kRequestReplay) && header == nullptr) return false;
    return Script::HandleToken(
        kPenPointLine,
        [](const PenPointLine& l) {
            return Tools::CShapesPenTool::ScriptPenTool(Utility::CFixedPoint2(l.p1x, l.p1y), Utility::CFixedPoint2(l.p2x, l.p2y));
        },
        request, channel, header, text);
}

void install_pen_paths() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Static because the tools keep only the pointer handed to them, which has to stay valid after
    // this function returns.
    static PenPathServices services;
    Tools::PenPaths::set(&services);
    attach_script_handler("proc_shape_dig", proc_shape_dig);
    install_point_edits();
    install_shape_gestures();
    install_shape_handles();
}

} // namespace Zantiq::Orvella::Shapes
