// The selection adjuster's decisions before a drag: operation and cursor of
// a press, the hot spots, picking by outline or containment, drag-select.
#include "masks/adjuster_pick.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "commands/menu_refresh.h"
#include "document/edit_area.h"
#include "document/guides.h"
#include "masks/adjuster_state.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_orient.h"
#include "masks/path_list.h"
#include "picture/canvas.h"
#include "picture/masks_neighbour.h"
#include "platform/classic/quickdraw.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"
#include "selection/selection_to_path.h"
#include "tools/tool.h"
#include "utility/queues.h"

namespace Zantiq::Orvella::Masks {

using Zantiq::Orvella::Tools::CTool;

namespace {

// Turns a mouse position into what the adjuster should do next, and carries out the parts that
// only change which path records are selected. A press is tested against the hot spots first, then
// against outlines, then against filled areas, and the result is an operation code with a matching
// cursor. Drag-select and pick-then-move set the selected flags themselves, the latter handing a
// press without Shift on to the move operation. The Shift choice, the drag rectangle, the
// containment result and the hot spot visibility live in the shared adjuster state. Hot spots have
// to be hidden before selected flags change and shown again afterwards, because the area to
// repaint is computed from the flags.
constexpr uint32_t kPickCommand = Zantiq::Orvella::Document::kModCommand;
constexpr uint32_t kPickShift = Zantiq::Orvella::Document::kModShift;
constexpr uint32_t kPickOption = Zantiq::Orvella::Document::kModOption;

// Adds in 64 bits, since the sum of two large 16.16 coordinates can exceed 32 bits. The division
// truncates toward zero.
int32_t midpoint(int32_t a, int32_t b) { return int32_t((int64_t(a) + int64_t(b)) / 2); }

// Rounds halves up for values from zero upwards, so 2.5 gives 3. Both uses pass distances or
// positive fractions; for negative values truncation would round differently.
int32_t round_half_up(double v) { return int32_t(std::trunc(v + 0.5)); }

bool has_friskets(Picture::canvas* c) { return c != nullptr && !emptyqueue(&c->frisket_queue); }

// Whether a whole-pixel point lies in the canvas's pixel selection.
bool in_pixel_selection(Picture::canvas* c, DocPoint p) {
    if (c == nullptr || !Selection::is_selection(c)) return false;
    if (p.h < 0 || p.v < 0 || p.h >= c->width || p.v >= c->height) return false;
    // Mask value 255 counts as outside, so any other value, including a partly selected pixel,
    // counts as inside. A row that can't be fetched also means outside.
    uint8_t value = 255;
    return Selection::get_mask_row(c, p.v, p.h, 1, &value) && value != 255;
}

// An open group passes whatever its own flag says, because its members have to be looked at one by
// one.
bool examined(const frisket* f, bool all) { return all || (f->flags & FRI_SELECTED) || (f->group && f->open); }

// Measures the segments of one record (and its sub-paths) for the pick.
void measure_record(outline_pick& s, frisket* top, frisket* f) {
    if (!f->group && f->has_points()) {
        const frisket_point* p = f->point_array();
        // The geometry is done in doubles in whole-pixel units; only the limits of the search
        // square stay in 16.16.
        const double lx = s.point[0] / 65536.0, ly = s.point[1] / 65536.0;
        for (int i = 0; i < f->point_count; ++i) {
            // Segments wholly on one side of the search square are skipped.
            const int64_t d = s.distance;
            // The square is recomputed for each segment because every closer hit lowers
            // s.distance, which lets more of the later segments be skipped. The 64-bit sums keep a
            // point near the edge of the 16.16 range from wrapping.
            const int64_t left = int64_t(s.point[0]) - d, right = int64_t(s.point[0]) + d;
            const int64_t above = int64_t(s.point[1]) - d, below = int64_t(s.point[1]) + d;
            // On the last pass b is p[point_count], so the array must hold one element beyond the
            // count. It is treated as the closing copy of point 0.
            const frisket_point a = p[i], b = p[i + 1];
            if ((a.x < left && b.x < left) || (a.x > right && b.x > right) || (a.y < above && b.y < above) ||
                (a.y > below && b.y > below))
                continue;
            const double px = a.x / 65536.0, py = a.y / 65536.0, qx = b.x / 65536.0, qy = b.y / 65536.0;
            const double ux = qx - px, uy = qy - py, vx = lx - px, vy = ly - py;
            // The sign of this dot product tells whether the point projects before the segment's
            // start. A zero-length segment gives 0 and takes the first branch, so uu is never zero
            // in the division further down.
            const double uv = ux * vx + uy * vy;
            double dist = 0;
            int number = i;
            int32_t fraction = 0;
            if (uv <= 0) {
                dist = std::hypot(vx, vy);
            } else if (ux * (lx - qx) + uy * (ly - qy) >= 0) {
                dist = std::hypot(lx - qx, ly - qy);
                // When the nearest place is the end of the last segment, the number wraps to 0
                // instead of naming the closing element.
                number = i + 1 == f->point_count ? 0 : i + 1;
            } else {
                const double uu = ux * ux + uy * uy;
                // The cross product over the length gives the perpendicular distance, and uv / uu
                // the position along the segment. For a segment from (0,0) to (10,0) and the point
                // (4,1), uv is 40 and uu 100, so the distance is 1 and the fraction 0.4, stored as
                // 26214.
                dist = std::fabs(ux * vy - uy * vx) / std::sqrt(uu);
                fraction = round_half_up(65536.0 * uv / uu);
            }
            // The comparison is strict, so an outline exactly at the tolerance isn't a hit.
            // Lowering s.distance here is what makes the nearest segment of all the measured
            // records win.
            if (dist < s.distance / 65536.0) {
                s.distance = round_half_up(65536.0 * dist);
                s.point_number = number;
                s.edge_fraction = fraction;
                s.top = top;
                s.hit = f;
            }
        }
    }
    // Sub-paths keep the same top, so a hit on a hole or on a member of a closed group still leads
    // back to the record the user can select.
    for_each_frisket(&f->subpaths, [&](frisket* sub) { measure_record(s, top, sub); });
}

// Traversal callback for rt_pick_frisket. Its signature has no room for a context, so the point
// comes in and the hit goes out through the adjuster state. It returns 1 for a record it passes
// over and 0 once it has stored a hit.
short contains_proc(frisket* f, short, short) {
    AdjusterState& state = adjuster_state();
    if (f->group && f->open) return 1;
    const int32_t* b = f->bounds;
    const int32_t* point = state.contain_point;
    // The bounds, edges included, rule out most records before the costlier pt_in_frisket test.
    if (point[0] < b[0] || point[0] > b[2] || point[1] < b[1] || point[1] > b[3]) return 1;
    if (!pt_in_frisket(point, f)) return 1;
    state.contained = f;
    return 0;
}

// Repaints the window area that covers the hot spots of the current selection. An open group adds
// its whole bounds even when none of its members is selected, so the area may be larger than
// needed but still covers the members' spots.
void invalidate_hotspots(EditArea* area, Picture::canvas* c) {
    if (area == nullptr || c == nullptr) return;
    int32_t u[4] = {INT32_MAX, INT32_MAX, -INT32_MAX, -INT32_MAX};
    bool any = false;
    for_each_frisket(&c->frisket_queue, [&](frisket* f) {
        if (!(f->flags & FRI_SELECTED) && !(f->group && f->open)) return;
        u[0] = std::min(u[0], f->bounds[0]);
        u[1] = std::min(u[1], f->bounds[1]);
        u[2] = std::max(u[2], f->bounds[2]);
        u[3] = std::max(u[3], f->bounds[3]);
        any = true;
    });
    if (!any) return;
    // Drops the 16.16 fraction and adds 1 at the right and bottom, whose edges are exclusive: xmin
    // 10.5 becomes 10 and xmax 20.25 becomes 21. The clamp keeps the values within the 16-bit Rect
    // fields.
    Rect r{int16_t(std::clamp(u[1] >> 16, -32000, 32000)), int16_t(std::clamp(u[0] >> 16, -32000, 32000)),
           int16_t(std::clamp((u[3] >> 16) + 1, -32000, 32000)), int16_t(std::clamp((u[2] >> 16) + 1, -32000, 32000))};
    Rect w{};
    area->picture_rect_to_window_rect(&r, &w);
    // The margin is added after the conversion to window coordinates because the squares keep the
    // same window size at every zoom and reach beyond the bounds by the hot spot offset.
    const int margin = GetFrisketHotSpotOffset() + 1;
    w.left = int16_t(w.left - margin);
    w.top = int16_t(w.top - margin);
    w.right = int16_t(w.right + margin);
    w.bottom = int16_t(w.bottom + margin);
    if (w.right > w.left) area->invalidateOverlayRect(w);
}

// The hot spots of every selected record (closed groups as a whole).
template <class Visit> void for_selected_records(Utility::queue* q, Visit&& visit) {
    for_each_frisket(q, [&](frisket* f) {
        if (f->group && f->open) {
            for_selected_records(&f->subpaths, visit);
            return;
        }
        if (f->flags & FRI_SELECTED) visit(f);
    });
}

} // namespace

// The result can still be null when there is no current area, so callers test it.
EditArea* adjuster_area_of(const DocEvent& event) {
    if (EditArea* a = event.GetArea()) return a;
    return EditArea::GetCurrent();
}

void window_to_picture_fixed(EditArea* area, Point w, int32_t out[2]) {
    int fixed[2] = {0, 0};
    area->window_point_to_picture_fixed(&w, fixed);
    out[0] = fixed[0];
    out[1] = fixed[1];
}

// Numbers the spots from (xmin, ymin) down the xmin side and on around the box, so even numbers
// are corners, odd ones are side midpoints, and n + 4 is the opposite spot. With bounds 0, 0, 100,
// 60, spot 3 is (50, 60). The choice between rotating and skewing relies on this parity.
void hot_spot_position(const int32_t b[4], int n, int32_t out[2]) {
    const int32_t mx = midpoint(b[0], b[2]), my = midpoint(b[1], b[3]);
    static constexpr int kX[8] = {0, 0, 0, 1, 2, 2, 2, 1}; // 0 xmin, 1 mid, 2 xmax
    static constexpr int kY[8] = {0, 1, 2, 2, 2, 1, 0, 0}; // 0 ymin, 1 mid, 2 ymax
    const int i = std::clamp(n, 0, 7);
    out[0] = kX[i] == 0 ? b[0] : kX[i] == 1 ? mx : b[2];
    out[1] = kY[i] == 0 ? b[1] : kY[i] == 1 ? my : b[3];
}

// Indexed by the numbering of hot_spot_position; the two must change together.
int scale_cursor(int n) {
    static constexpr int kCursors[8] = {kCursorScaleHotSpot0, kCursorScaleSides,    kCursorScaleHotSpot2,
                                        kCursorScaleTopBottom, kCursorScaleHotSpot4, kCursorScaleSides,
                                        kCursorScaleHotSpot6, kCursorScaleTopBottom};
    return kCursors[std::clamp(n, 0, 7)];
}

// The hit square is half-open and seven units of c wide. With c at 1.0, a spot at 10.0 takes
// points from 7.0 up to but not including 14.0. The 64-bit sums avoid wrapping for spots near the
// range limits.
bool pt_in_hotspot(int32_t c, const int32_t p[2], const int32_t h[2]) {
    const int64_t c3 = 3 * int64_t(c), c4 = 4 * int64_t(c);
    return int64_t(h[0]) - c3 <= p[0] && p[0] < int64_t(h[0]) + c4 && int64_t(h[1]) - c3 <= p[1] &&
           p[1] < int64_t(h[1]) + c4;
}

bool pt_in_hotspot(const EditArea& area, const int32_t point[2], const int32_t hot_spot[2]) {
    return pt_in_hotspot(area.one_pixel(), point, hot_spot);
}

// Walks the queue backwards from its tail, so where spots of several records overlap, the later
// record wins. An open group is searched through its members and has no spots of its own.
// which_out is written only on a hit.
bool rt_frisket_hotspots_queue(int32_t one_pixel, const int32_t point[2], Utility::queue* q,
                               int* which_out, bool all) {
    if (q == nullptr || q->prev == nullptr) return false;
    for (Utility::queue* link = q->prev; link != q; link = link->prev) {
        frisket* f = frisket::of(link);
        if (!examined(f, all)) continue;
        if (f->group && f->open) {
            if (rt_frisket_hotspots_queue(one_pixel, point, &f->subpaths, which_out, all)) return true;
            continue;
        }
        // On a record so small that its squares overlap, the lowest spot number wins.
        for (int n = 0; n < 8; ++n) {
            int32_t h[2];
            hot_spot_position(f->bounds, n, h);
            if (pt_in_hotspot(one_pixel, point, h)) {
                if (which_out) *which_out = n;
                return true;
            }
        }
    }
    return false;
}

bool rt_frisket_hotspots(const EditArea& area, DocPoint pp, int* which_out) {
    Picture::canvas* c = area.GetCanvas();
    if (!has_friskets(c)) return false;
    const int32_t point[2] = {int32_t(pp.h * 65536), int32_t(pp.v * 65536)};
    return rt_frisket_hotspots_queue(area.one_pixel(), point, &c->frisket_queue, which_out, false);
}

// Each member of an open group is measured as its own top, so the pick returns the member and not
// the group. A closed group is measured as a whole under its own name.
void pick_a_frisket(outline_pick& pick, frisket* top) {
    if (top == nullptr) return;
    if (top->group && top->open) {
        for_each_frisket(&top->subpaths, [&](frisket* member) { pick_a_frisket(pick, member); });
        return;
    }
    measure_record(pick, top, top);
}

frisket* pick_outline(Picture::canvas* c, const int32_t point[2], int32_t tolerance) {
    if (!has_friskets(c)) return nullptr;
    outline_pick pick;
    pick.point[0] = point[0];
    pick.point[1] = point[1];
    // The tolerance is the starting value of the shrinking distance, so outlines at or beyond it
    // never register.
    pick.distance = tolerance;
    for_each_frisket(&c->frisket_queue, [&](frisket* f) { pick_a_frisket(pick, f); });
    // Holes and members of closed groups report their top-level record.
    return pick.top;
}

// Finds a record whose area contains the point, going through the shared state that contains_proc
// reads and writes. The stored pointer is cleared before the traversal, so a miss returns null,
// and again afterwards, so no pointer to a record lingers there.
frisket* rt_pick_frisket(Picture::canvas* c, DocPoint pp, bool* selected_out) {
    if (selected_out) *selected_out = false;
    if (!has_friskets(c)) return nullptr;
    AdjusterState& state = adjuster_state();
    state.contain_point[0] = int32_t(pp.h * 65536);
    state.contain_point[1] = int32_t(pp.v * 65536);
    state.contained = nullptr;
    fri_list_traverse_init();
    fri_list_traverse(c, &contains_proc, 1);
    (void)fri_list_traverse_term();
    frisket* hit = state.contained;
    state.contained = nullptr;
    if (hit != nullptr && selected_out) *selected_out = (hit->flags & FRI_SELECTED) != 0;
    return hit;
}

Point snapped_window_point(const DocEvent& event) {
    Point w = event.windowPoint.toPoint();
    Picture::canvas* c = event.GetCanvas();
    snap_to_shown_guides(c, &w);
    return w;
}

// Decides what a press would start, with a cursor of -1 when there is nothing to do. The order of
// the tests sets the priority: the pixel selection counts only on a canvas without path records,
// and a hot spot wins over any outline or area below it.
int frisket_pointer_down_selecttool(const DocEvent& event, bool hot_spots, int* cursor_out) {
    int cursor = -1;
    int operation = kAdjustNone;
    Picture::canvas* c = event.GetCanvas();
    EditArea* area = adjuster_area_of(event);
    const uint32_t mods = event.modifiers;
    const bool shift = (mods & kPickShift) != 0, option = (mods & kPickOption) != 0, command = (mods & kPickCommand) != 0;
    int which = 0;
    if (c == nullptr || area == nullptr) {
        // No document: nothing to start.
    } else if (!has_friskets(c)) {
        if (in_pixel_selection(c, event.picturePoint)) {
            if (command && option) {
                operation = kAdjustSelectionToPath;
                cursor = kCursorSelect;
            } else {
                operation = kAdjustMoveSelection;
                cursor = kCursorMove;
            }
        }
    } else if (hot_spots && rt_frisket_hotspots(*area, event.picturePoint, &which)) {
        if (!command) {
            operation = kAdjustScale;
            cursor = scale_cursor(which);
        } else {
            c->selection_visible = false; // no longer a plain rectangle
            // Even spots are corners and rotate; odd ones are sides and skew, with 1 and 5 on the
            // xmin and xmax sides.
            if (which % 2 == 0) {
                operation = kAdjustRotate;
                cursor = kCursorRotate;
            } else {
                operation = kAdjustSkew;
                cursor = which == 1 || which == 5 ? kCursorSkewSides : kCursorSkewTopBottom;
            }
        }
    } else {
        int32_t point[2];
        window_to_picture_fixed(area, snapped_window_point(event), point);
        // An outline within two units of one_pixel wins over a record that merely contains the
        // point. The outline test uses the guide-snapped position, the containment test the
        // event's own picture point.
        frisket* hit = pick_outline(c, point, 2 * area->one_pixel());
        if (hit == nullptr) hit = rt_pick_frisket(c, event.picturePoint, nullptr);
        if (hit == nullptr) {
            operation = kAdjustDragSelect;
            cursor = shift ? kCursorSelectAdd : kCursorSelect;
        } else if ((hit->flags & FRI_SELECTED) && !shift) {
            // Pressing an already selected record leaves the selection alone, so that several
            // selected records move or duplicate together.
            operation = option ? kAdjustDuplicateMove : kAdjustMovePaths;
            cursor = option ? kCursorDuplicate : kCursorMove;
        } else if (option && !shift) {
            operation = kAdjustPickDuplicateMove;
            cursor = kCursorDuplicate;
        } else {
            // Also reached with Shift and Option together: Shift takes priority and no duplicate
            // is made.
            operation = kAdjustPickThenMove;
            cursor = shift ? kCursorSelectAdd : kCursorSelect;
        }
    }
    if (cursor_out) *cursor_out = cursor;
    return operation;
}

bool frisket_hotspots_shown() { return adjuster_state().hotspots_shown; }

void set_frisket_hotspot_display(EditArea* area, bool show) {
    bool& shown = adjuster_state().hotspots_shown;
    // Nothing is repainted when the state doesn't change. Code that alters the selection therefore
    // has to hide first, which invalidates the old spots, and show afterwards, which invalidates
    // the new ones.
    if (shown == show) return;
    shown = show;
    if (area != nullptr) invalidate_hotspots(area, area->GetCanvas());
}

void draw_frisket_hotspots(EditArea& area, Zantiq::Orvella::Document::IOverlayContext& context) {
    Picture::canvas* c = area.GetCanvas();
    if (!adjuster_state().hotspots_shown || !has_friskets(c)) return;
    std::vector<Point> spots;
    for_selected_records(&c->frisket_queue, [&](frisket* f) {
        for (int n = 0; n < 8; ++n) {
            int32_t h[2];
            hot_spot_position(f->bounds, n, h);
            int fixed[2] = {h[0], h[1]};
            Point w{};
            area.picture_fixed_to_window_point(fixed, &w);
            spots.push_back(w);
        }
    });
    auto square = [](Point w, int back, int size) {
        // `back` is the distance from the spot to the left and top edges: 2 and 5 cover w - 2 to w
        // + 2.
        return Rect{int16_t(w.v - back), int16_t(w.h - back), int16_t(w.v - back + size), int16_t(w.h - back + size)};
    };
    auto outline = [&](const Rect& r) {
        // Rect's right and bottom are exclusive, so the polygon's corners step back by one to stay
        // on the last pixel inside.
        const int xy[8] = {r.left, r.top, r.right - 1, r.top, r.right - 1, r.bottom - 1, r.left, r.bottom - 1};
        context.DrawPoly(xy, 4, true);
    };
    context.SetPen(0, 0);
    context.SetBrush(0xFF808080u);
    // Each pass runs over all the spots before the next begins, so where spots lie close together
    // the white frames end up above the grey fills and black frames.
    for (Point w : spots) context.FillRect(square(w, 2, 5));
    context.SetBrush(0);
    context.SetPen(0xFF000000u, 1);
    for (Point w : spots) outline(square(w, 2, 5));
    context.SetPen(0xFFFFFFFFu, 1);
    for (Point w : spots) outline(square(w, GetFrisketHotSpotOffset(), GetFrisketHotSpotSize()));
    // Clears pen and brush so that these settings don't carry over into later drawing in the same
    // context.
    context.SetPen(0, 0);
    context.SetBrush(0);
}

void pickstart(EditArea* area, bool shift) {
    // Remembered for the whole drag: the release reads this value, so letting go of Shift midway
    // doesn't change the result.
    adjuster_state().pick_shift = shift;
    if (shift) return;
    // Must come before the deselection, since the area to repaint is taken from the records that
    // are still selected.
    set_frisket_hotspot_display(area, false);
    fri_deselect_all_friskets();
    menu_update();
    Registered<Picture::IMasks>::get().fri_reset(true);
}

// Drag-select: the press fixes one corner, moves stretch the rectangle, and the release selects
// the records it touches. Width and height keep their sign, so dragging left or up gives negative
// values that are put in order only where needed.
void frisket_dragsel_entry(const DocEvent& event, int phase, CTool&) {
    EditArea* area = adjuster_area_of(event);
    Picture::canvas* c = event.GetCanvas();
    if (area == nullptr || c == nullptr) return;
    adjuster_select_rect& drag_rect = adjuster_state().select;
    auto picture_point = [&] {
        Point w = snapped_window_point(event);
        Point p{};
        area->window_point_to_picture_point(&w, &p);
        return p;
    };
    auto rect_lines = [&] {
        CTool::ClearReplacementToolPoints();
        const int32_t q[4] = {int32_t(drag_rect.x * 65536), int32_t(drag_rect.y * 65536),
                              int32_t((drag_rect.x + drag_rect.w) * 65536), int32_t((drag_rect.y + drag_rect.h) * 65536)};
        (void)CTool::AppendRectFixedAsLines(q);
    };
    auto window_rect = [&](const adjuster_select_rect& d) {
        // Orders the corners for either drag direction and adds 1 so that the exclusive edges
        // still include the last pixel.
        Rect r{int16_t(std::min(d.y, d.y + d.h)), int16_t(std::min(d.x, d.x + d.w)),
               int16_t(std::max(d.y, d.y + d.h) + 1), int16_t(std::max(d.x, d.x + d.w) + 1)};
        Rect w{};
        area->picture_rect_to_window_rect(&r, &w);
        return w;
    };
    if (phase == 0) {
        drag_rect = {};
        // The transform stays at identity because each move appends the rectangle anew in picture
        // coordinates instead of shifting the earlier points.
        CTool::SetBulkTransformIdentity();
        CTool::SetBulkTransformXFormOriginFixed(event.picturePoint.h * 65536, event.picturePoint.v * 65536);
        (void)CTool::EnsureStorageForNPoints(8);
        pickstart(area, (event.modifiers & kPickShift) != 0);
        const Point p = picture_point();
        drag_rect.x = p.h;
        drag_rect.y = p.v;
        rect_lines();
    } else if (phase == 1) {
        const adjuster_select_rect before = drag_rect;
        const Point p = picture_point();
        drag_rect.w = p.h - drag_rect.x;
        drag_rect.h = p.v - drag_rect.y;
        rect_lines();
        Rect a = window_rect(before), b = window_rect(drag_rect);
        // Covers both the old and the new rectangle, so a shrinking drag also erases its former
        // outline.
        UnionRect(&a, &b, &a);
        area->invalidateOverlayRect(a);
    } else if (phase == 2) {
        // After a Shift press the spots may still be shown; hiding them before the flags change
        // gets the old ones repainted.
        set_frisket_hotspot_display(area, false);
        int32_t d[4] = {int32_t(drag_rect.x * 65536), int32_t(drag_rect.y * 65536), int32_t((drag_rect.x + drag_rect.w) * 65536),
                        int32_t((drag_rect.y + drag_rect.h) * 65536)};
        // A drag from (50, 40) to (20, 10) has width and height -30; after the swaps d runs from
        // 20, 10 to 50, 40.
        if (d[0] > d[2]) std::swap(d[0], d[2]);
        if (d[1] > d[3]) std::swap(d[1], d[3]);
        std::function<void(Utility::queue*)> pick = [&](Utility::queue* q) {
            for_each_frisket(q, [&](frisket* f) {
                if (f->group && f->open) {
                    pick(&f->subpaths);
                    return;
                }
                const int32_t* b = f->bounds;
                // Overlapping or merely touching bounds are enough; the record needn't lie inside
                // the rectangle, nor its outline cross it.
                if (b[2] < d[0] || b[0] > d[2] || b[3] < d[1] || b[1] > d[3]) return;
                // With Shift each touched record changes state. Without it the press has already
                // deselected everything, so setting the flag leaves just the touched records
                // selected.
                if (adjuster_state().pick_shift)
                    f->flags ^= FRI_SELECTED;
                else
                    f->flags |= FRI_SELECTED;
            });
        };
        Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
        if (main != nullptr) pick(&main->frisket_queue);
        set_frisket_hotspot_display(area, true);
        Registered<Picture::IMasks>::get().fri_reset(true);
    }
    menu_update();
}

// Updates the selection for the record under the press, then starts a move unless Shift is down.
// The record is looked up again here, outline first and then containment, rather than handed over
// from the earlier decision.
void frisket_pick_thenTrans(const DocEvent& event, CTool& tool) {
    EditArea* area = adjuster_area_of(event);
    Picture::canvas* c = event.GetCanvas();
    const bool shift = (event.modifiers & kPickShift) != 0;
    pickstart(area, shift);
    // Needed for the Shift case, where pickstart returns before hiding anything; otherwise it has
    // no effect.
    set_frisket_hotspot_display(area, false);
    if (has_friskets(c) && area != nullptr) {
        const int32_t point[2] = {int32_t(event.picturePoint.h * 65536), int32_t(event.picturePoint.v * 65536)};
        frisket* hit = pick_outline(c, point, 2 * area->one_pixel());
        if (hit == nullptr) hit = rt_pick_frisket(c, event.picturePoint, nullptr);
        if (hit != nullptr) {
            // An unselected record becomes selected in either case. A selected one is dropped only
            // with Shift, which makes Shift a toggle.
            if (!(hit->flags & FRI_SELECTED))
                hit->flags |= FRI_SELECTED;
            else if (adjuster_state().pick_shift)
                hit->flags &= uint16_t(~FRI_SELECTED);
        }
    }
    set_frisket_hotspot_display(area, true);
    menu_update();
    Registered<Picture::IMasks>::get().fri_reset(true);
    // Switches the running mouse-down to the move operation, so the same press drags the record
    // just picked. With Shift the press ends as a pure selection change.
    if (!shift) tool.ReplaceToolDuringMouseDown(event, kAdjustMovePaths);
}

void frisket_sel_to_path(const DocEvent& event, CTool& tool) {
    Picture::canvas* c = event.GetCanvas();
    if (c == nullptr) return;
    (void)Selection::selection_to_path(c);
    Selection::update_rt_corner_info(false);
    DocEvent plain = event;
    // With Shift left in, the pick would toggle and stop before the move. Clearing it in a copy of
    // the event makes the pick replace the selection and go on to the drag.
    plain.modifiers &= ~kPickShift;
    frisket_pick_thenTrans(plain, tool);
}

} // namespace Zantiq::Orvella::Masks
