// The pen's and the shape tools' shared services: hot spots, the point under
// the pointer, the path overlay, deleting the last point, path picks and the
// curve move with its undo entry and token.
#include "shapes/pen_digitise.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/edit_area.h"
#include "document/neutral/neutral_pens.h"
#include "document/overlay.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "platform/classic/memory.h"
#include "platform/core/main_thread.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_tokens.h"
#include "tools/pen_services.h"
#include "utility/equation.h"

namespace Zantiq::Orvella::Shapes {

namespace {

// One in 16.16 fixed point. Segment parameters run from 0 to this value, so 0x8000 is the middle
// of a segment, and the same value is one whole unit of a picture coordinate.
constexpr int32_t kOne = 0x10000;

// Read when a marker is drawn, so a change shows only at the next overlay draw.
struct OverlaySettings {
    bool large_handles = false;
};
OverlaySettings& overlay_settings() {
    ORVELLA_ASSERT_MAIN_THREAD();
    static OverlaySettings settings;
    return settings;
}

// The array holds one record more than `count`: the record at index `count` repeats the first,
// which lets a closing segment read its end there. Code that changes record 0 or the count has to
// write that copy again.
control_point* Records(Picture::shape* s, int& count) { return shape_points(s, count); }

// The containing list's shape of a point array: a top-level shape of the
// canvas or the member of one, found with its owner.
Picture::shape* OwnerOf(Picture::cruiser_group* root, Picture::shape* member) {
    Picture::shape* owner = nullptr;
    walk_layers_deep(root, [&](Picture::cruiser* item) {
        if (item->kind != Picture::kCruiserShape) return true;
        for_shape_and_members(static_cast<Picture::shape*>(item), [&](Picture::shape* each) {
            if (each == member) owner = static_cast<Picture::shape*>(item);
        });
        // The walk goes on while its callback returns true, so it ends at the first top-level
        // shape that holds the member.
        return owner == nullptr;
    });
    return owner;
}

// ---- path picks

struct PathPickContext {
    Utility::CFixedPoint2 pick;
    path_point last;
    const control_point* last_record = nullptr;
    bool got_segment = false;
    Picture::shape* pp_shape = nullptr;
    EditArea* area = nullptr;
    int32_t hit_t = 0;
    const control_point* hit_record = nullptr;
};

void pp_start(void* context, Picture::shape* s, shape_procs*) {
    auto* c = static_cast<PathPickContext*>(context);
    c->pp_shape = s;
    // Clearing this at each contour keeps a line from being tested between the end of one contour
    // and the start of the next. The contour is kept as well, because a record index means nothing
    // without the array it belongs to.
    c->got_segment = false;
}

int16_t pp_fp(void* context, const path_point& p, control_point* record) {
    auto* c = static_cast<PathPickContext*>(context);
    c->last = p;
    c->last_record = record;
    c->got_segment = true;
    return 0;
}

// Tests the line from the previous flattened point to `n`, then `n` itself, and returns 1 to stop
// the walk at the first hit. The previous point is copied out before the context is overwritten,
// so the state is already right for the next call on every return path.
int16_t pp_np(void* context, const path_point& n, control_point* record) {
    auto* c = static_cast<PathPickContext*>(context);
    path_point last = c->last;
    // A new segment starts at parameter 0 of its own.
    if (c->last_record != record) last.t = 0;
    const bool had = c->got_segment;
    c->last = n;
    c->last_record = record;
    c->got_segment = true;
    if (had) {
        const int64_t dx = int64_t(n.x) - last.x, dy = int64_t(n.y) - last.y;
        // Only lines of two units or more along an axis are tested as lines; shorter ones rely on
        // the hot spot of their end point below. This also keeps `length` away from zero in the
        // divisions that follow.
        if (std::llabs(dx) > 0x1FFFF || std::llabs(dy) > 0x1FFFF) {
            // A cheap rejection against the line's box, widened by one unit on each side, before
            // the square root is taken.
            const int64_t lo_x = std::min<int64_t>(last.x, n.x) - kOne, hi_x = std::max<int64_t>(last.x, n.x) + kOne;
            const int64_t lo_y = std::min<int64_t>(last.y, n.y) - kOne, hi_y = std::max<int64_t>(last.y, n.y) + kOne;
            if (c->pick.x < lo_x || c->pick.x > hi_x || c->pick.y < lo_y || c->pick.y > hi_y) return 0;
            const double length = std::hypot(double(dx), double(dy));
            const double ux = -double(dx) / length, uy = -double(dy) / length; // unit(L - N)
            const double pnx = double(c->pick.x) - n.x, pny = double(c->pick.y) - n.y;
            const double plx = double(c->pick.x) - last.x, ply = double(c->pick.y) - last.y;
            // The unit vector points from `n` back to `last`. A pick beside the line therefore has
            // a positive distance along it measured from `n` and a negative one measured from
            // `last`; `across` is the perpendicular distance and may be one unit at most.
            const double along_n = ux * pnx + uy * pny, along_l = ux * plx + uy * ply;
            const double across = std::fabs(ux * pny - uy * pnx);
            if (along_n >= 0 && along_l <= 0 && across <= kOne) {
                // The parameter is interpolated by the fraction of the line covered from `last`.
                // With parameters 0x4000 and 0x8000 at the ends and a pick halfway, `along_l` is
                // minus half the length, the fraction is 0.5 and the result is 0x6000.
                c->hit_t = int32_t(last.t + (-along_l / length) * (double(n.t) - last.t));
                c->hit_record = record;
                return 1;
            }
        }
    }
    if (c->area == nullptr) return 0;
    if (shape_pt_in_hotspot(c->area, Utility::CFixedPoint2(n.x, n.y), c->pick)) {
        c->hit_t = n.t;
        c->hit_record = record;
        return 1;
    }
    return 0;
}

// The walk works on the caller's context through a bare pointer, so the context must outlive the
// call that uses `procs`. The points are asked for in picture space because the pick they are
// compared with is in picture space.
void PickProcs(shape_procs* procs, PathPickContext* context, int32_t tolerance) {
    std_shape_procs(procs, kWalkStop | kWalkFlatten | kWalkPictureSpace);
    procs->start = pp_start;
    procs->fp = pp_fp;
    procs->np = pp_np;
    procs->tolerance = tolerance;
    procs->context = context;
}

// Walks the layers and stops at the first pickable shape whose path is hit. `out` is written only
// on a hit, and names both the top-level shape and the contour inside it, which differ when a
// sub-shape was hit.
bool PickIn(Picture::cruiser_group* group, const Utility::CFixedPoint2& point, int32_t tolerance, path_pick* out, bool select) {
    PathPickContext context;
    context.pick = point;
    context.area = EditArea::GetCurrent();
    bool hit = false;
    walk_layers_deep(group, [&](Picture::cruiser* item) {
        if (!shape_is_pickable(item)) return true;
        auto* s = static_cast<Picture::shape*>(item);
        fixed_bounds b = stored_bounds(*s);
        if (b.Empty()) return true;
        // Shapes whose stored bounds, widened by one unit, miss the point are skipped without
        // flattening their curves. The sums are done in 64 bits because a bound near the 32-bit
        // limit would overflow when widened.
        if (int64_t(point.x) < int64_t(b.min_x) - kOne || int64_t(point.x) > int64_t(b.max_x) + kOne ||
            int64_t(point.y) < int64_t(b.min_y) - kOne || int64_t(point.y) > int64_t(b.max_y) + kOne)
            return true;
        shape_procs procs;
        PickProcs(&procs, &context, tolerance);
        context.hit_record = nullptr;
        const bool found = select ? process_shape_select(s, &procs) != 0 : process_shape(s, &procs) != 0;
        if (!found) return true;
        hit = true;
        if (out != nullptr) {
            out->layer = s;
            out->subpath = context.pp_shape;
            out->t = context.hit_t;
            int count = 0;
            // The index is the distance of the hit record from the start of its contour's array,
            // so that array must not move between the walk and this subtraction. Without a record
            // the index is -1, which callers have to test for.
            const control_point* base = Records(context.pp_shape, count);
            out->index = base != nullptr && context.hit_record != nullptr ? int16_t(context.hit_record - base) : -1;
        }
        return false;
    });
    return hit;
}

// ---- the overlay

uint32_t Opaque(uint32_t colour) { return colour | 0xFF000000u; }

void UsePathPen(IOverlayContext& context) {
    const auto* pen = Zantiq::Neutral::CNPen::ShapePathPen();
    context.SetPen(pen != nullptr ? Opaque(pen->Colour()) : 0xFF000000u, 1);
}

// A segment is spread over two records: `wing` of the first is the control point leaving its
// anchor, and `handle` of the same record is the control point arriving at the next anchor. A
// handle therefore belongs visually to the anchor after the one that stores it.
void draw_a_curve(IOverlayContext& context, EditArea& area, const control_point& r, const control_point& next) {
    bez_segment segment;
    const Utility::CFixedPoint2 points[4] = {r.point, r.wing, r.handle, next.point};
    for (int k = 0; k < 4; ++k) {
        int in[2] = {points[k].x, points[k].y}, out[2];
        // The points are converted before the curve is flattened, so the tolerance of half a unit
        // below is half a window pixel at any zoom.
        area.picture_fixed_to_window_fixed(in, out);
        segment.x[k] = out[0];
        segment.y[k] = out[1];
    }
    path_xy flat[kBezPointsMost];
    const int n = bezeval(segment, kOne / 2, flat);
    int xy[2 * kBezPointsMost];
    for (int k = 0; k < n; ++k) {
        xy[2 * k] = flat[k].x >> 16;
        xy[2 * k + 1] = flat[k].y >> 16;
    }
    UsePathPen(context);
    context.SetBrush(0);
    context.DrawPoly(xy, n, false);
}

// Kind 1 is a wing's round marker, kind 3 the filled square of a selected anchor, and any other
// kind an outlined square.
void draw_hotspot(IOverlayContext& context, EditArea& area, const Utility::CFixedPoint2& point, int kind) {
    const bool large = overlay_settings().large_handles;
    Utility::CFixedPoint2 p = point;
    if (!large) {
        // Small markers are moved by half a window pixel, expressed in picture units, before the
        // conversion to whole pixels.
        const int half = area.one_pixel() / 2;
        p = Utility::CFixedPoint2(p.x + half, p.y + half);
    }
    const Point at = picture_fixed_to_window(area, p);
    // The box runs from `offset` pixels before the point to `size - offset` after it. For a point
    // at 100, a small marker spans 98 to 101, a large wing 98 to 103 and a large anchor 97 to 103.
    const int size = large ? (kind == 1 ? 5 : 6) : 3;
    const int offset = large && kind != 1 ? 3 : 2;
    const int left = at.h - offset, top = at.v - offset;
    if (kind == 3) {
        const auto* brush = Zantiq::Neutral::CNBrush::ShapeControlPointSelectedBrush();
        context.SetBrush(brush != nullptr ? brush->Colour() : 0xFF000000u);
        context.FillRect(Rect{int16_t(top), int16_t(left), int16_t(top + size), int16_t(left + size)});
        return;
    }
    if (kind == 1) {
        const auto* pen = Zantiq::Neutral::CNPen::ShapeWingPen();
        context.SetPen(pen != nullptr ? Opaque(pen->Colour()) : 0xFF000000u, 1);
        // An oval outline in the marker's box.
        int xy[16];
        const double cx = left + size / 2.0, cy = top + size / 2.0, radius = size / 2.0;
        // Eight points 45 degrees apart on a circle around the box's centre, rounded to whole
        // pixels, stand in for the oval.
        for (int k = 0; k < 8; ++k) {
            xy[2 * k] = int(std::lround(cx + radius * std::cos(k * M_PI / 4)));
            xy[2 * k + 1] = int(std::lround(cy + radius * std::sin(k * M_PI / 4)));
        }
        context.SetBrush(0);
        context.DrawPoly(xy, 8, true);
        return;
    }
    UsePathPen(context);
    context.SetBrush(0);
    const int xy[8] = {left, top, left + size, top, left + size, top + size, left, top + size};
    context.DrawPoly(xy, 4, true);
}

void DrawLine(IOverlayContext& context, EditArea& area, const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b) {
    const Point pa = picture_fixed_to_window(area, a), pb = picture_fixed_to_window(area, b);
    UsePathPen(context);
    context.DrawLine(pa.h, pa.v, pb.h, pb.v);
}

// Draws the arriving wing, kept in the previous record and shown by that record's flag, then the
// leaving wing from `r` itself. The anchor comes last so that it lies over the ends of both lines.
void draw_slope(IOverlayContext& context, EditArea& area, const control_point& r, const control_point* previous) {
    if (previous != nullptr && (previous->flags & kPointWingsShown) != 0) {
        DrawLine(context, area, previous->handle, r.point);
        const Point a = picture_fixed_to_window(area, previous->handle), b = picture_fixed_to_window(area, r.point);
        // A wing that falls on the same window pixel as its anchor gets no marker, which would
        // only cover the anchor's own.
        if (a.h != b.h || a.v != b.v) draw_hotspot(context, area, previous->handle, 1);
    }
    if ((r.flags & kPointWingsShown) != 0 && r.SegmentKind() != 0) {
        DrawLine(context, area, r.point, r.wing);
        const Point a = picture_fixed_to_window(area, r.wing), b = picture_fixed_to_window(area, r.point);
        if (a.h != b.h || a.v != b.v) draw_hotspot(context, area, r.wing, 1);
    }
    draw_hotspot(context, area, r.point, (r.flags & kPointSelected) != 0 ? 3 : 2);
}

// One contour of a shape: its own anchors and open flag, the owner's fill,
// stroke and selection.
void DrawContour(IOverlayContext& context, EditArea& area, Picture::shape* sub, bool path_line, bool selected) {
    int n = 0;
    control_point* r = Records(sub, n);
    if (r == nullptr || n == 0) return;
    const bool open = (sub->flags & kShapePathOpen) != 0;
    // Draws the segments between neighbouring anchors; the last anchor is left for after the loop
    // because what follows it depends on the open flag. In a closed contour the first anchor's
    // arriving wing is stored in the last record, while in an open one it has none.
    for (int i = 0; i + 1 < n; ++i) {
        if (path_line) draw_a_curve(context, area, r[i], r[i + 1]);
        if (selected) draw_slope(context, area, r[i], i > 0 ? &r[i - 1] : (open ? nullptr : &r[n - 1]));
    }
    // The end of this segment is the closing copy at index `n`, so a closed contour needs no wrap
    // to index 0.
    if (path_line && !open) draw_a_curve(context, area, r[n - 1], r[n]);
    if (selected) draw_slope(context, area, r[n - 1], n >= 2 ? &r[n - 2] : nullptr);
}

void bezier_shapes_update_proc(IOverlayContext& context, EditArea& area, Picture::shape* s) {
    const bool selected = s->selected;
    const bool has_fill = (s->flags & Picture::kCruiserHasFill) != 0;
    const bool stroked = (s->flags & Picture::kCruiserHasStroke) != 0 && s->stroke_width != 0;
    // A shape that would otherwise be invisible still gets its path drawn. A stroke flag with a
    // width of zero counts as no stroke, so an unfilled shape of that sort shows its line even
    // when it is not selected.
    const bool path_line = selected || (!has_fill && !stroked);
    for_shape_and_members(s, [&](Picture::shape* each) { DrawContour(context, area, each, path_line, selected); });
}

// ---- curve move helpers

int64_t Mul(int64_t a, int64_t b) { return (a * b) / kOne; }

void MovePoint(Utility::CFixedPoint2& p, const Utility::CFixedVector2& d) { p = Utility::CFixedPoint2(p.x + d.x, p.y + d.y); }

} // namespace

bool shape_pt_in_hotspot(EditArea* area, const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b) {
    if (area == nullptr) return false;
    // The hot spot is a square measured in window pixels, so it keeps its size on screen at any
    // zoom. The limit itself is outside: an offset of exactly five pixels misses.
    const int64_t limit = 5 * int64_t(area->one_pixel());
    return std::llabs(int64_t(a.x) - b.x) < limit && std::llabs(int64_t(a.y) - b.y) < limit;
}

// One shared record serves as both input and output of a search: `vpi_pt` goes in, the other
// fields come out. Each search overwrites it, so read the result before anything else searches.
point_hit_state& point_hit() {
    ORVELLA_ASSERT_MAIN_THREAD();
    static point_hit_state state;
    return state;
}

namespace {

// Tests all anchors of a contour before any of its wings, so an anchor wins where a wing lies over
// it. The code stored is 1 for an anchor, 2 for the leaving wing and 3 for the handle; the index
// is that of the record, so code 3 belongs to the anchor after it.
bool VpiShape(EditArea* area, Picture::shape* s) {
    point_hit_state& st = point_hit();
    int n = 0;
    control_point* r = Records(s, n);
    if (r != nullptr && n > 0) {
        for (int i = 0; i < n; ++i) {
            if (shape_pt_in_hotspot(area, r[i].point, st.vpi_pt)) {
                st = point_hit_state{st.vpi_pt, true, s, int16_t(i), 1};
                return true;
            }
        }
        for (int i = 0; i < n; ++i) {
            // Only wings that are drawn can be hit, which matches the conditions for the leaving
            // wing in draw_slope.
            if (r[i].SegmentKind() == 0 || (r[i].flags & kPointWingsShown) == 0) continue;
            const int16_t code = shape_pt_in_hotspot(area, r[i].wing, st.vpi_pt)     ? 2
                                 : shape_pt_in_hotspot(area, r[i].handle, st.vpi_pt) ? 3
                                                                                     : 0;
            if (code != 0) {
                st = point_hit_state{st.vpi_pt, true, s, int16_t(i), code};
                return true;
            }
        }
    }
    // The children form a ring that ends at the shape's own link; a null link is taken as no
    // children. The contour's own points are tried before those of its sub-shapes.
    for (Utility::queue* q = s->children.next; q != nullptr && q != &s->children; q = q->next) {
        Picture::cruiser* c = Picture::cruiser::FromLink(q);
        if (c != nullptr && c->kind == Picture::kCruiserShape && VpiShape(area, static_cast<Picture::shape*>(c))) return true;
    }
    return false;
}

} // namespace

// Returns 0 on a hit and 1 to go on, the reverse of a success flag. It reads the point from the
// shared hit state, so vpi_search has to set that first.
int vpi_proc(Picture::cruiser* layer) {
    EditArea* area = EditArea::GetCurrent();
    if (area == nullptr || !shape_is_pickable(layer)) return 1;
    auto* s = static_cast<Picture::shape*>(layer);
    int n = 0;
    if (Records(s, n) == nullptr || n == 0) return 1;
    return VpiShape(area, s) ? 0 : 1;
}

// With `deep` the walk goes through nested layers; without it only the group's direct children are
// tried. A miss clears just `vpi_found` and leaves the shape, index and code of an earlier hit in
// place, so callers must check the result before reading them.
bool vpi_search(Picture::cruiser_group* group, const Utility::CFixedPoint2& point, bool deep) {
    point_hit_state& st = point_hit();
    st.vpi_pt = point;
    st.vpi_found = false;
    if (group == nullptr || group->children.next == nullptr) return false;
    if (deep) {
        walk_layers_deep(group, [](Picture::cruiser* item) { return vpi_proc(item) != 0; });
    } else {
        for (Utility::queue* q = group->children.next; q != &group->children; q = q->next)
            if (vpi_proc(Picture::cruiser::FromLink(q)) == 0) break;
    }
    return st.vpi_found;
}

void put_dig_point(const Utility::CFixedPoint2& point) {
    // The exact origin is never reported to the readout.
    if (point.x == 0 && point.y == 0) return;
    // Adding half a unit before the shift rounds to the nearest whole unit: 2.5 becomes 3 and -2.5
    // becomes -2. The sum is made in 64 bits so that it cannot overflow.
    ShapePointReadout::get().digitised_point(int16_t((int64_t(point.x) + 0x8000) >> 16),
                                             int16_t((int64_t(point.y) + 0x8000) >> 16));
}

int set_shapes_cursor(const Utility::CFixedPoint2& point, int16_t subtool) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    const bool sub1 = subtool == 1;
    if (c == nullptr) return sub1 ? kPenNewPathCursor : kPenCursor;
    point_selection_state& sel = point_selection();
    // The count is reset before the scan, as it is in delete_last_shapes_point too, because it is
    // the scan's result that is read below.
    sel.cps_count = 0;
    (void)control_point_scan(c);
    Picture::shape* end_shape = nullptr;
    int current_end = -1, other_end = -1;
    // Drawing can only go on from a single selected point at either end of an open contour. With
    // four points and index 3 selected, `current_end` is 3 and `other_end` is 0; any other
    // selection leaves `end_shape` null.
    if (sel.cps_count == 1 && (sel.cps_shape[0]->flags & kShapePathOpen) != 0) {
        Picture::shape* s = sel.cps_shape[0];
        if (sel.cps_index[0] == 0) {
            end_shape = s, current_end = 0, other_end = s->point_count - 1;
        } else if (sel.cps_index[0] == s->point_count - 1) {
            end_shape = s, current_end = s->point_count - 1, other_end = 0;
        }
    }
    if (!vpi_search(c, point, false)) return sub1 ? kPenNewPathCursor : kPenCursor;
    const point_hit_state& hit = point_hit();
    Picture::shape* s = hit.vpi_shape;
    const bool end_anchor = hit.vpi_point_code == 1 && (s->flags & kShapePathOpen) != 0 &&
                            (hit.vpi_cp_index == 0 || hit.vpi_cp_index == s->point_count - 1);
    if (!end_anchor) return sub1 ? kPenNewPathCursor : kPenCursor;
    if (end_shape == s) {
        if (sub1) return kPenContinueCursor;
        // Only the end opposite the selected one closes the path. The second test matters for a
        // contour of one point, where both ends are index 0 and there is nothing to close.
        if (hit.vpi_cp_index == other_end && other_end != current_end) return kPenCloseCursor;
        return kPenEndCursor;
    }
    return sub1 ? kPenNewPathCursor : kPenEndCursor;
}

void shapes_update(IOverlayContext& context, EditArea& area) {
    Picture::canvas* c = area.GetCanvas();
    if (c == nullptr) return;
    walk_layers_deep(c, [&](Picture::cruiser* item) {
        if (item->kind == Picture::kCruiserShape) bezier_shapes_update_proc(context, area, static_cast<Picture::shape*>(item));
        return true;
    });
}

void set_large_shape_handles(bool large) { overlay_settings().large_handles = large; }
bool large_shape_handles() { return overlay_settings().large_handles; }

Point picture_fixed_to_window(EditArea& area, const Utility::CFixedPoint2& p) {
    int in[2] = {p.x, p.y};
    Point out{0, 0};
    area.picture_fixed_to_window_point(in, &out);
    return out;
}

void draw_overlay_curve(IOverlayContext& context, EditArea& area, const control_point& from, const control_point& to) {
    draw_a_curve(context, area, from, to);
}

void draw_overlay_slope(IOverlayContext& context, EditArea& area, const control_point& r, const control_point* previous) {
    draw_slope(context, area, r, previous);
}

// The result is true when there is no rectangle to give and false when one was computed; `out` is
// left untouched in the first case.
bool bezier_shape_rect(EditArea* area, Picture::shape* s, Rect* out) {
    int n = 0;
    if (area == nullptr || s == nullptr || Records(s, n) == nullptr || n == 0) return true;
    // The bounds are brought up to date first, because stored_bounds below only reads what is
    // stored. The wings are added to the outline since they can reach well outside it.
    shape_bounds(s);
    fixed_bounds b = shape_wing_rect(s);
    const fixed_bounds outline = stored_bounds(*s);
    if (!outline.Empty()) b.Add(outline);
    if (b.Empty()) return true;
    const Utility::CFixedPoint2 corners[4] = {{b.min_x, b.min_y}, {b.min_x, b.max_y}, {b.max_x, b.max_y}, {b.max_x, b.min_y}};
    int left = INT16_MAX, top = INT16_MAX, right = INT16_MIN, bottom = INT16_MIN;
    // All four corners are converted and their extremes taken, so the box stays right even if the
    // view flips or turns the picture.
    for (const Utility::CFixedPoint2& corner : corners) {
        const Point p = picture_fixed_to_window(*area, corner);
        left = std::min<int>(left, p.h), right = std::max<int>(right, p.h);
        top = std::min<int>(top, p.v), bottom = std::max<int>(bottom, p.v);
    }
    // The margin of four pixels leaves room for the markers, which reach three pixels from their
    // point at the large size.
    if (out != nullptr) *out = Rect{int16_t(top - 4), int16_t(left - 4), int16_t(bottom + 4), int16_t(right + 4)};
    return false;
}

Picture::shape* points_owner(Picture::cruiser_group* root, Picture::shape* member) { return OwnerOf(root, member); }

// Removes the selected end point of an open contour, from either end. It does nothing unless
// exactly one point is selected and it is an end; all of these checks come before the undo entry
// is opened, so a refusal leaves no entry behind.
bool delete_last_shapes_point(EditArea*) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    point_selection_state& sel = point_selection();
    sel.cps_count = 0;
    if (!control_point_scan(c) || sel.cps_count != 1) return false;
    Picture::shape* s = sel.cps_shape[0];
    const int index = sel.cps_index[0];
    int n = 0;
    if ((s->flags & kShapePathOpen) == 0 || Records(s, n) == nullptr) return false;
    // A contour's only point counts as the first, not the last, so the code for the last point can
    // rely on a record before it.
    const bool last = index == n - 1 && index != 0;
    const bool first = index == 0;
    if (!last && !first) return false;
    Picture::shape* owner = OwnerOf(c, s);
    if (owner == nullptr) return false;
    // A member's only anchor would leave an empty contour inside its owner.
    if (n == 1 && owner != s) return false;

    // The old area is invalidated before anything changes and the new one after the bounds are
    // recomputed; with just one of them, part of the old or new drawing could stay stale.
    inval_shape_with_wings(owner);
    if (!init_operations_undo(kDeleteBackToken, c)) return false;
    // Taking the only point removes the whole shape, so the layer itself goes into the undo entry
    // instead of its point data. The function returns here because the shape is no longer in the
    // layer list.
    if (n == 1) {
        Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
        model.removeFromLayerView(s);
        add_undo_delete(s, nullptr);
        model.DisposeWrapperForCruiser(s);
        Picture::done_with_undo();
        redo_floating_picture_after_delete();
        rec_delete_back();
        return true;
    }
    add_shape_data_swap(s);
    {
        const bool locked = lock_shape(s);
        // The records are fetched again under the lock, since the undo step above may have moved
        // the array.
        control_point* r = Records(s, n);
        if (last) {
            // The new last point loses its segment kind, because its segment led to the point
            // being removed. It is then selected, so repeating the command takes the points off
            // one after another.
            r[n - 2].flags &= ~kPointSegmentMask;
            r[n - 2].flags |= kPointSelected;
        } else {
            std::memmove(&r[0], &r[1], size_t(n - 1) * sizeof(control_point));
            r[0].flags |= kPointSelected;
        }
        // The closing copy is written at the new count: going from four points to three puts a
        // copy of record 0 at index 3. The handle is shrunk only afterwards, to four records, once
        // the lock is released.
        --s->point_count;
        r[s->point_count] = r[0];
        unlock_shape(s, locked);
    }
    SetHandleSize(s->points, Size((s->point_count + 1) * sizeof(control_point)));
    shape_bounds(owner);
    Picture::done_with_undo();
    inval_shape_with_wings(owner);
    c->changes = true;
    rec_delete_back();
    return true;
}

// Makes the first selected layer that the walk meets the floating picture, or none when nothing is
// selected, then resets the masks and refreshes the menus to match.
void redo_floating_picture_after_delete() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    Picture::cruiser* next = nullptr;
    walk_layers_deep(c, [&](Picture::cruiser* item) {
        if (item->selected) next = item;
        return next == nullptr;
    });
    model.set_floating_picture(c, next, true, true);
    Registered<Picture::IMasks>::get().mask_list_reset();
    model.flo_reset(true);
    model.update_menus();
}

void inval_shapes(Picture::cruiser_group* group) {
    if (group == nullptr || group->children.next == nullptr) return;
    for (Utility::queue* q = group->children.next; q != &group->children; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (item->kind == Picture::kCruiserShape) {
            inval_shape_with_wings(static_cast<Picture::shape*>(item));
        } else if (item->kind == Picture::kCruiserGroup) {
            // A selected group is invalidated as one block by its bounds; an unselected one is
            // entered so that each shape inside is invalidated along with its wings.
            if (item->selected) {
                if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) c->Invalidate(item->bounds);
            } else {
                inval_shapes(static_cast<Picture::cruiser_group*>(item));
            }
        }
    }
}

void casb_shape(Picture::shape* s) {
    for_shape_and_members(s, [](Picture::shape* each) {
        int n = 0;
        control_point* r = Records(each, n);
        if (r == nullptr) return;
        // The loop includes index `n`, so the closing copy loses its flags together with the first
        // record it repeats.
        for (int i = 0; i <= n; ++i) r[i].flags &= ~(kPointSelected | kPointWingsShown);
    });
}

void clear_all_selected_bits(Picture::cruiser_group* group) {
    walk_layers_deep(group, [](Picture::cruiser* item) {
        if (item->kind == Picture::kCruiserShape) casb_shape(static_cast<Picture::shape*>(item));
        return true;
    });
}

bool rt_pick_path(Picture::cruiser_group* group, const Utility::CFixedPoint2& point, int32_t tolerance, path_pick* out) {
    return PickIn(group, point, tolerance, out, false);
}

bool rt_pick_path_select(Picture::cruiser_group* group, const Utility::CFixedPoint2& point, int32_t tolerance, path_pick* out) {
    return PickIn(group, point, tolerance, out, true);
}

// Tests one given shape directly, without the pickable and bounds checks of PickIn, and tells only
// whether it was hit.
bool rt_pick_p_shape_select(Picture::shape* s, const Utility::CFixedPoint2& point, int32_t tolerance) {
    PathPickContext context;
    context.pick = point;
    context.area = EditArea::GetCurrent();
    shape_procs procs;
    PickProcs(&procs, &context, tolerance);
    return process_shape_select(s, &procs) != 0;
}

// Moves the point at `t` by `delta` when the control point at `a` is retracted. The other one may
// only slide along its line through `b`, so there are two unknowns: the parameter the dragged
// point ends up with, and the factor that scales the wing. The first is found from a cubic, the
// second from the remaining equation.
bool move_curve_fixed_wing(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& c, const Utility::CFixedPoint2& b, int32_t t,
                           const Utility::CFixedVector2& delta, Utility::CFixedPoint2* c_out) {
    const int64_t hx = int64_t(b.x) - c.x, hy = int64_t(b.y) - c.y;
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    const int64_t dyhx = Mul(dy, hx), dxhy = Mul(dx, hy);
    // The wing has no length or lies parallel to the chord, so the two directions cannot together
    // reach an arbitrary target.
    if (dyhx == dxhy) return false;
    // `k` is the part of `delta` along the chord once the wing's direction is cancelled by a cross
    // product. Along the chord the curve follows 3t² - 2t³, so the cubic looks for the parameter
    // where that value has grown by `k`. With no drag at t = 0.5 the equation is 2x³ - 3x² + 0.5 =
    // 0, whose only root between 0 and 1 is 0.5 again.
    const double k = double(Mul(hx, delta.y) - Mul(hy, delta.x)) / double(dyhx - dxhy);
    const double td = double(t) / kOne;
    double roots[3] = {}, im2 = 0, im3 = 0;
    const int kinds = Utility::solve_cubic(2.0, -3.0, 0.0, 3 * td * td - 2 * td * td * td + k,
                                           &roots[0], &roots[1], &roots[2], &im2, &im3);
    const int real = kinds == 3 ? 3 : kinds == 2 ? 3 : 1;
    bool found = false;
    double best = 0;
    for (int i = 0; i < real; ++i) {
        if (i == 1 && kinds == 1) break;
        const double x = roots[i];
        // Roots at or beyond the ends are dropped, and of the rest the one nearest the old
        // parameter is taken, so the curve changes as little as possible.
        if (!(x > 0 && x < 1)) continue;
        if (!found || std::fabs(x - td) < std::fabs(best - td)) best = x, found = true;
    }
    if (!found) return false;
    const int64_t t2 = int64_t(std::trunc(best * kOne + 0.5));
    const int64_t w = Mul(Mul(t2 - kOne, t2), t2);
    // This is a divisor below. It truncates to zero when the new parameter is close to an end: for
    // t2 = 200 the first product is -199 and the second 0.
    if (w == 0) return false;
    const int64_t tt = t;
    const double cross_d = double(Mul(dx, delta.y) - Mul(dy, delta.x));
    const double cross_h = double(dxhy - dyhx);
    // Solves the cross product with the chord for the wing's scale. A drag of zero leaves the
    // parameter as it was and gives 1, which returns the control point to where it started.
    const double s = (cross_d / cross_h + 3.0 * double(Mul(Mul(tt - kOne, tt), tt)) / kOne) / (3.0 * double(w) / kOne);
    *c_out = Utility::CFixedPoint2(int32_t(b.x - std::trunc(s * double(hx))), int32_t(b.y - std::trunc(s * double(hy))));
    return true;
}

// Finds new control points that carry the point at `t` along by `delta` while both anchors stay
// put. The outputs count only when the result is true; a failure can leave one of them already
// written.
bool move_curve(const Utility::CFixedPoint2& p0, const Utility::CFixedPoint2& c1, const Utility::CFixedPoint2& c2, const Utility::CFixedPoint2& p3,
                int32_t t, const Utility::CFixedVector2& delta, Utility::CFixedPoint2* c1_out, Utility::CFixedPoint2* c2_out) {
    // A retracted wing has no direction to scale, so it stays on its anchor and the other wing
    // does all the work.
    if (c1 == p0) {
        *c1_out = p0;
        return move_curve_fixed_wing(p0, c2, p3, t, delta, c2_out);
    }
    // The same case seen from the other end: the curve is handed over reversed, so the parameter
    // is reversed too, and 0x4000 becomes 0xC000.
    if (c2 == p3) {
        *c2_out = p3;
        return move_curve_fixed_wing(p3, c1, p0, kOne - t, delta, c1_out);
    }
    const double h1x = double(c1.x) - p0.x, h1y = double(c1.y) - p0.y;
    const double h2x = double(p3.x) - c2.x, h2y = double(p3.y) - c2.y;
    const double l1 = std::hypot(h1x, h1y), l2 = std::hypot(h2x, h2y);
    // Unit components as 2.30 fractions, products truncated, the sum shifted to 16.16.
    const int64_t u1x = int64_t(h1x / l1 * (1 << 30)), u1y = int64_t(h1y / l1 * (1 << 30));
    const int64_t u2x = int64_t(h2x / l2 * (1 << 30)), u2y = int64_t(h2y / l2 * (1 << 30));
    const int64_t cosine = ((u1x * u2x) >> 30) + ((u1y * u2y) >> 30);
    // Shifting a 2.30 fraction right by 14 leaves 16 fraction bits, so it can be compared with
    // nine tenths in 16.16.
    const int64_t cos16 = cosine >> 14;
    const int64_t nine_tenths = (9 * kOne) / 10;
    // With wings within about 26 degrees of parallel the equations below are close to having no
    // single solution and would give wild lengths. Here each wing simply grows or shrinks by the
    // drag distance.
    if (cos16 > nine_tenths || cos16 < -nine_tenths) {
        const double d = std::hypot(double(delta.x), double(delta.y));
        const double dot1 = (delta.x * double(u1x) + delta.y * double(u1y)) / double(1 << 30);
        const double dot2 = (delta.x * double(u2x) + delta.y * double(u2y)) / double(1 << 30);
        // The first wing grows when the drag goes at least one unit along it, and the second does
        // the opposite. If both point the same way, are 10 units long and the drag is 3 units
        // along them, the lengths become 13 and 7.
        const double len1 = dot1 < kOne ? l1 - d : l1 + d;
        const double len2 = dot2 < kOne ? l2 + d : l2 - d;
        *c1_out = Utility::CFixedPoint2(int32_t(p0.x + std::trunc(double(u1x) / (1 << 30) * len1)),
                               int32_t(p0.y + std::trunc(double(u1y) / (1 << 30) * len1)));
        *c2_out = Utility::CFixedPoint2(int32_t(p3.x - std::trunc(double(u2x) / (1 << 30) * len2)),
                               int32_t(p3.y - std::trunc(double(u2y) / (1 << 30) * len2)));
        return true;
    }
    const int64_t tt = t, one_t = kOne - t;
    // The weights of the two wings at `t`. The second is negative because its vector runs from the
    // control point to the anchor. At t = 0x8000 they are 0x6000 and -0x6000, three eighths each.
    const int64_t b1 = Mul(Mul(3 * tt, one_t), one_t);
    const int64_t b2 = -Mul(Mul(3 * tt, tt), one_t);
    // s1 * (b1 h1) + s2 * (b2 h2) = delta + b1 h1 + b2 h2, by Cramer's rule.
    const int64_t ax = Mul(b1, int64_t(h1x)), ay = Mul(b1, int64_t(h1y));
    const int64_t bx = Mul(b2, int64_t(h2x)), by = Mul(b2, int64_t(h2y));
    const int64_t rx = delta.x + ax + bx, ry = delta.y + ay + by;
    const int64_t det = Mul(ax, by) - Mul(ay, bx);
    // Very short wings, or a parameter close to an end, can make the products truncate to zero
    // even though the wings are not parallel.
    if (det == 0) return false;
    const double s1 = double(Mul(rx, by) - Mul(ry, bx)) / double(det);
    const double s2 = double(Mul(ax, ry) - Mul(ay, rx)) / double(det);
    *c1_out = Utility::CFixedPoint2(int32_t(p0.x + std::trunc(s1 * h1x)), int32_t(p0.y + std::trunc(s1 * h1y)));
    *c2_out = Utility::CFixedPoint2(int32_t(p3.x - std::trunc(s2 * h2x)), int32_t(p3.y - std::trunc(s2 * h2y)));
    return true;
}

// Drags the segment under `from` so that the picked point moves towards `to`, as one undoable
// step. Everything that can refuse the move is tested before the undo entry is opened.
curve_move_result curve_move_between(const Utility::CFixedPoint2& from, const Utility::CFixedPoint2& to) {
    EditArea* area = EditArea::GetCurrent();
    Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr;
    if (c == nullptr) return curve_move_result::kNoEditArea;
    path_pick pick;
    // A parameter of exactly 0 or one is an anchor, not a curve, and is refused; an index of -1
    // means that the pick could not be tied to a record.
    if (!rt_pick_path(c, from, 2 * area->one_pixel(), &pick) || pick.t <= 0 || pick.t >= kOne || pick.index < 0)
        return curve_move_result::kNothingHit;
    Picture::shape* sub = pick.subpath;
    int n = 0;
    control_point* r = Records(sub, n);
    if (r == nullptr || pick.index >= n) return curve_move_result::kNothingHit;
    const bool open = (sub->flags & kShapePathOpen) != 0;
    const int i = pick.index;
    // The last point of an open contour starts no segment. In a closed one its segment ends at
    // record 0, which is the index used below instead of the copy at `n`, so that the real record
    // is changed.
    if (i == n - 1 && open) return curve_move_result::kNothingHit;
    const int next = i + 1 < n ? i + 1 : 0;

    inval_shape_with_wings(pick.layer);
    if (!init_operations_undo(kCurveMoveToken, c)) return curve_move_result::kNoUndo;
    add_shape_data_swap(sub);
    clear_all_selected_bits(c);
    const bool locked = lock_shape(sub);
    const Utility::CFixedVector2 delta(to.x - from.x, to.y - from.y);
    control_point& R = r[i];
    control_point& N = r[next];
    // Both control points are retracted, so the segment is straight and there is nothing to bend.
    // It is shifted whole, taking both anchors and their neighbouring wings along.
    if (R.wing == R.point && R.handle == N.point) {
        MovePoint(R.point, delta);
        MovePoint(R.wing, delta);
        // The incoming wing of R lives in the previous record.
        const int previous = i > 0 ? i - 1 : (open ? -1 : n - 1);
        if (previous >= 0 && previous != next) MovePoint(r[previous].handle, delta);
        MovePoint(N.point, delta);
        MovePoint(N.wing, delta);
        MovePoint(R.handle, delta);
    } else {
        R.flags |= kPointWingsShown;
        Utility::CFixedPoint2 c1, c2;
        // When no solution exists the control points stay as they were, and the call still ends
        // normally with kMoved.
        if (move_curve(R.point, R.wing, R.handle, N.point, pick.t, delta, &c1, &c2)) {
            R.wing = c1;
            R.handle = c2;
        }
    }
    // Either end of the segment may have been record 0, so the closing copy is renewed before the
    // bounds are computed.
    r[n] = r[0];
    unlock_shape(sub, locked);
    shape_bounds(pick.layer);
    Picture::done_with_undo();
    inval_shape_with_wings(pick.layer);
    rec_curve_move(from, to);
    c->changes = true;
    Registered<Picture::ILayersModel>::get().update_menus();
    return curve_move_result::kMoved;
}

} // namespace Zantiq::Orvella::Shapes

namespace Zantiq::Orvella::Shapes {

namespace {

// The pen's services as the tools reach them.
class ShapePenServices final : public Zantiq::Orvella::Tools::IPenServices {
public:
    // The `Shapes::` prefix is needed here and below: without it the name would find the member
    // itself, and the call would recurse.
    void put_dig_point(const Utility::CFixedPoint2& p) override { Shapes::put_dig_point(p); }
    bool shape_pt_in_hotspot(EditArea* area, const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b) override {
        return Shapes::shape_pt_in_hotspot(area, a, b);
    }
    Zantiq::Orvella::Tools::PenPointHit point_under(const Utility::CFixedPoint2& p, bool deep) override {
        // The result is taken from the shared hit state straight after the search, before another
        // search can overwrite it; a miss returns an empty hit instead of the stale fields.
        if (!vpi_search(Picture::canvas::GetCanvasMainBuffer(), p, deep)) return {};
        const point_hit_state& hit = point_hit();
        return {hit.vpi_shape, hit.vpi_cp_index, hit.vpi_point_code};
    }
    void clear_all_selected_bits() override { Shapes::clear_all_selected_bits(Picture::canvas::GetCanvasMainBuffer()); }
    bool delete_last_shapes_point(EditArea* area) override { return Shapes::delete_last_shapes_point(area); }
    int pen_cursor(const Utility::CFixedPoint2& p, int16_t subtool) override { return set_shapes_cursor(p, subtool); }
    void rec_shape_dig(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b) override { Shapes::rec_shape_dig(a, b); }
};

} // namespace

void install_point_editing() {
    // The service is registered by address, so it is static and outlives this call. Calling again
    // registers the same object.
    static ShapePenServices pen;
    Zantiq::Orvella::Tools::PenServices::set(&pen);
    attach_shape_point_scripts(true);
}

} // namespace Zantiq::Orvella::Shapes
