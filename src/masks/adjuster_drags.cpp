// The selection adjuster's drags: preview through the tool's bulk transform,
// and on the release the points moved, scaled, skewed or turned under one
// undo entry, re-rendered and recorded.
#include "masks/adjuster_drags.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "commands/menu_refresh.h"
#include "document/edit_area.h"
#include "document/overlay.h"
#include "masks/adjuster_pick.h"
#include "masks/adjuster_state.h"
#include "masks/incremental_selection_script.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_orient.h"
#include "masks/frisket_queue_ops.h"
#include "masks/frisket_render.h"
#include "masks/frisket_selection_script.h"
#include "picture/canvas.h"
#include "picture/masks_neighbour.h"
#include "picture/undo.h"
#include "platform/classic/fix_math.h"
#include "platform/classic/quickdraw.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"
#include "selection/whole_selection.h"
#include "tools/tool.h"
#include "tools/tool_selector.h"
#include "utility/queues.h"

namespace Zantiq::Orvella::Masks {

namespace {

// Each drag on the selection adjuster runs as a series of events that share one drag record: the
// press stores the start point and anchor, every event rebuilds the whole transform from that
// start, and phase 2 commits it. Until then only the tool's bulk transform and the overlay change,
// never the path points. The path drags prepare through common_press and finish through
// common_end, and a transform that is still the identity at release opens no undo entry. The move
// of the selection itself goes its own way through sel_trans. Coordinates are 16.16 fixed point,
// with bounds held as left, top, right, bottom.
constexpr uint32_t kDragCommand = Zantiq::Orvella::Document::kModCommand;
constexpr uint32_t kDragShift = Zantiq::Orvella::Document::kModShift;
// 1.0 in 16.16 fixed point, so whole pixel 3 is 196608.
constexpr int32_t kDragOne = 65536;
// The path adjuster's tool number.
constexpr int kAdjusterTool = 10;


// NaN is the one value unequal to itself and becomes 0. Anything else is cut toward zero and held
// to the 32-bit range, because converting an out-of-range double to an integer is undefined.
int32_t clamp32(double v) {
    if (!(v == v)) return 0;
    return int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
}

// Edges that coincide do not count as empty, so a straight horizontal or vertical path still has
// bounds. The inverted start values used when gathering bounds do count.
bool bounds_empty(const int32_t b[4]) { return b[0] > b[2] || b[1] > b[3]; }

// Visits every selected record of the main canvas; closed groups entered
// unless `closed_whole`.
template <class Visit>
void each_selected(Visit&& visit, bool closed_whole) {
    trav_ss(
        [&](frisket* f) {
            visit(f);
            return f;
        },
        closed_whole);
}

bool any_selected_rendered() {
    // Closed groups are asked as a whole here. Once one rendered record is found, the rest are
    // still visited but no longer tested.
    bool rendered = false;
    each_selected([&](frisket* f) { rendered = rendered || are_rendered(f); }, true);
    return rendered;
}

void readout(const Rect& r) { Selection::SelectionViews::get().update_selection_rect_info(r, true); }

// The four corners of the document bounds through the bulk transform, and
// their bounding rectangle in window pixels.
Rect transformed_window_rect() {
    // Works on the transform the tool holds at the moment of the call, so its result changes after
    // SetBulkTransform. The rectangle is in picture pixels, and preview maps it to the window.
    adjuster_drag& drag = adjuster_state().drag;
    const Rect& d = drag.doc_bounds;
    const int32_t corners[8] = {d.left * kDragOne, d.top * kDragOne,    d.right * kDragOne, d.top * kDragOne,
                                d.right * kDragOne, d.bottom * kDragOne, d.left * kDragOne,  d.bottom * kDragOne};
    int32_t out[8];
    CTool::BulkTransformPoints(corners, 4, out);
    Rect picture{SHRT_MAX, SHRT_MAX, SHRT_MIN, SHRT_MIN};
    for (int i = 0; i < 4; ++i) {
        // The shift floors to a pixel, and the limit of 32000 leaves room for the +1 below within
        // 16 bits.
        const int16_t x = int16_t(std::clamp(out[2 * i] >> 16, -32000, 32000));
        const int16_t y = int16_t(std::clamp(out[2 * i + 1] >> 16, -32000, 32000));
        picture.left = std::min(picture.left, x);
        picture.top = std::min(picture.top, y);
        // Right and bottom are exclusive, so the pixel a corner falls in must be counted: a corner
        // at x = 20.0 gives right = 21.
        picture.right = std::max(picture.right, int16_t(x + 1));
        picture.bottom = std::max(picture.bottom, int16_t(y + 1));
    }
    return picture;
}

// Sets the new transform with the overlay redrawn over the old and the new quad.
void preview(EditArea* area, const int32_t q[8]) {
    // Must be taken before the new transform is set, or the area of the old quad would be lost and
    // its outline left on screen.
    Rect before = transformed_window_rect();
    CTool::SetBulkTransform(q);
    Rect after = transformed_window_rect();
    readout(after);
    Rect both{};
    UnionRect(&before, &after, &both);
    Rect window{};
    area->picture_rect_to_window_rect(&both, &window);
    // A negative inset grows the rectangle, here by two window pixels on each side. It follows the
    // mapping so that the margin does not depend on the zoom.
    InsetRect(&window, -2, -2);
    area->invalidateOverlayRect(window);
}

void common_press(EditArea* area, const int32_t origin[2]) {
    adjuster_drag& drag = adjuster_state().drag;
    // Stays set for the whole drag; common_end clears it.
    Zantiq::Orvella::Document::g_bSkipAnimatingSelection = true;
    // The first preview measures its old quad through this transform, so what an earlier drag left
    // there has to be gone by then.
    CTool::SetBulkTransformIdentity();
    CTool::SetBulkTransformXFormOriginFixed(origin[0], origin[1]);
    set_frisket_hotspot_display(area, false);
    // Counts records with closed groups entered, the same walk that appends the rectangles below.
    // The count sizes the tool's point storage, and with nothing selected room for one record is
    // still asked for.
    drag.frisket_counter = 0;
    each_selected([&](frisket*) { ++drag.frisket_counter; }, false);
    (void)CTool::EnsureStorageForNPoints(8 * std::max(1, drag.frisket_counter) + 1);
    CTool::ClearReplacementToolPoints();
    // Starts inverted, so the first record replaces all four values. If no record adds to it, it
    // stays inverted and tests as empty.
    int32_t u[4] = {INT32_MAX, INT32_MAX, -INT32_MAX, -INT32_MAX};
    each_selected(
        [&](frisket* f) {
            // Brings the stored bounds up to date before they are read. A record without extent
            // adds neither a rectangle nor bounds.
            frisket_bounds(f);
            if (bounds_empty(f->bounds)) return;
            (void)CTool::AppendRectFixedAsLines(f->bounds);
            u[0] = std::min(u[0], f->bounds[0]);
            u[1] = std::min(u[1], f->bounds[1]);
            u[2] = std::max(u[2], f->bounds[2]);
            u[3] = std::max(u[3], f->bounds[3]);
        },
        false);
    // With nothing to drag the document bounds become a zero rectangle. Otherwise left and top are
    // floored and right and bottom rounded up: 10.25 to 20.25 becomes 10 to 21, while an edge at
    // exactly 20.0 stays 20.
    if (bounds_empty(u)) {
        drag.doc_bounds = Rect{0, 0, 0, 0};
        return;
    }
    // Whole picture pixels that cover the outlines' bounds.
    drag.doc_bounds = Rect{int16_t(std::clamp(u[1] >> 16, -32000, 32000)), int16_t(std::clamp(u[0] >> 16, -32000, 32000)),
                             int16_t(std::clamp((u[3] + 0xFFFF) >> 16, -32000, 32000)),
                             int16_t(std::clamp((u[2] + 0xFFFF) >> 16, -32000, 32000))};
}

void common_end(EditArea* area, Picture::canvas* c) {
    // Runs on every release of a path drag, also when nothing moved, since the press has already
    // hidden the handles and set the animation flag.
    Selection::update_rt_corner_info(false);
    menu_update();
    // The handles come back only while the paths are shown and the path adjuster is still the
    // current tool.
    if (c != nullptr && c->frisket_shown && Zantiq::Orvella::Tools::g_Tool().number() == kAdjusterTool)
        set_frisket_hotspot_display(area, true);
    Zantiq::Orvella::Document::g_bSkipAnimatingSelection = false;
}

// What move and rotate do after the points changed; scale and skew share it.
void finish_paths(Picture::canvas* c, bool undo_open) {
    // Expects the points to be final. Bounds come first, then the redraw, and the pixels are
    // rendered again only if a selected path is rendered.
    frisket_bounds_queue(&c->frisket_queue, true);
    invalidate_friskets();
    if (any_selected_rendered()) change_friskets(c);
    c->changes = true;
    // Closes the entry only if the caller's save opened one. The script recording follows once the
    // change is complete.
    if (undo_open) Picture::done_with_undo();
    rec_frisket_selection(true);
    Registered<Picture::IMasks>::get().fri_reset(true);
}

// Recomputes the bounds of the selected closed groups.
void closed_group_bounds() {
    // Closed groups are visited as single records here, and records that are not groups are passed
    // over. Move and rotate call this before they save their undo entry.
    each_selected(
        [](frisket* f) {
            if (f->group) frisket_bounds(f);
        },
        true);
}

// Applies a point rule to every selected record (closed groups entered).
void apply_to_selected(const frisket_point_proc& rule) {
    each_selected(
        [&](frisket* f) {
            // A record whose points are changed loses this flag; the move drag clears it in the
            // same way.
            f->flags &= uint16_t(~FRI_FROM_MASK);
            process_frisket(f, rule);
            // Has to follow the point rule, as the bounds are computed from the new points.
            frisket_bounds(f);
        },
        false);
}

// Applies a prepared scale or skew and re-renders.
void std_terminate(Picture::canvas* c, const frisket_point_proc& rule, bool orient, bool undo_open) {
    apply_to_selected(rule);
    // The first pass entered the closed groups and updated their members. This one visits the
    // groups themselves, whose bounds depend on those members.
    each_selected([](frisket* f) { frisket_bounds(f); }, true);
    // Skew asks for this step and scale does not.
    if (orient) each_selected([](frisket* f) { (void)orient_frisket(f, 0); }, false);
    finish_paths(c, undo_open);
}

} // namespace

// Reads the bounds stored on the records without recomputing them, so they must be current. With
// nothing selected the result stays inverted, which bounds_empty reports as empty.
void set_bounds(int32_t out[4]) {
    out[0] = out[1] = INT32_MAX;
    out[2] = out[3] = -INT32_MAX;
    each_selected(
        [&](frisket* f) {
            out[0] = std::min(out[0], f->bounds[0]);
            out[1] = std::min(out[1], f->bounds[1]);
            out[2] = std::max(out[2], f->bounds[2]);
            out[3] = std::max(out[3], f->bounds[3]);
        },
        false);
}

void scale_factors(const int32_t down[2], const int32_t cur[2], const int32_t anchor[2], int hot, bool proportional,
                   int32_t* fx_out, int32_t* fy_out) {
    // Each factor is the pointer's distance from the anchor divided by the press's distance. With
    // the anchor at 0, a press at 100 and the pointer at 150, it is 1.5, or 98304. Past the anchor
    // it turns negative and mirrors the paths.
    double dx = double(cur[0]) - down[0], dy = double(cur[1]) - down[1];
    // Handles 1 and 5 scale only horizontally, 3 and 7 only vertically. Clearing the other axis's
    // movement makes its factor exactly 1.0.
    if (hot == 1 || hot == 5) dy = 0;
    if (hot == 3 || hot == 7) dx = 0;
    // A press on the anchor's line has no lever on that axis: it stays 1.0.
    const double ax = double(down[0]) - anchor[0], ay = double(down[1]) - anchor[1];
    // 32767 times 65536 still fits in 32 bits, so the conversion below cannot overflow.
    const double limit = 32767.0;
    double fx = ax == 0 ? 1.0 : std::clamp((ax + dx) / ax, -limit, limit);
    double fy = ay == 0 ? 1.0 : std::clamp((ay + dy) / ay, -limit, limit);
    int32_t a = int32_t(std::trunc(fx * kDragOne)), d = int32_t(std::trunc(fy * kDragOne));
    // A side handle passes its size on to the other axis; at a corner the larger size wins. Each
    // axis keeps its own sign, so mirroring survives: 1.5 and -2.0 become 2.0 and -2.0.
    if (proportional) {
        auto sign = [](int32_t v) { return v < 0 ? -1 : 1; };
        if (hot == 3 || hot == 7)
            a = sign(a) * std::abs(d);
        else if (hot == 1 || hot == 5)
            d = sign(d) * std::abs(a);
        else if (std::abs(a) < std::abs(d))
            a = sign(a) * std::abs(d);
        else
            d = sign(d) * std::abs(a);
    }
    *fx_out = a;
    *fy_out = d;
}

void skew_matrix(const int32_t down[2], const int32_t cur[2], const int32_t anchor[2], bool x_apply, int32_t m[4]) {
    if (x_apply) {
        // The handle follows the pointer on both axes. With the anchor at (0,0), a press at
        // (100,0) and the pointer at (120,30), m[0] is 1.2 (78643) and m[2] is 0.3 (19660), which
        // takes (100,0) to about (120,30). A press level with the anchor has no lever and gives
        // the identity.
        const double lever = double(down[0]) - anchor[0];
        const int32_t fx = lever == 0 ? kDragOne : clamp32(kDragOne * ((double(cur[0]) - anchor[0]) / lever));
        const int32_t fy = lever == 0 ? 0 : clamp32(kDragOne * ((double(cur[1]) - down[1]) / lever));
        m[0] = fx, m[1] = 0, m[2] = fy, m[3] = kDragOne;
    } else {
        // The same rule with the axes exchanged: the vertical distance is the lever, and the
        // results go into m[1] and m[3].
        const double lever = double(down[1]) - anchor[1];
        const int32_t fx = lever == 0 ? 0 : clamp32(kDragOne * ((double(cur[0]) - down[0]) / lever));
        const int32_t fy = lever == 0 ? kDragOne : clamp32(kDragOne * ((double(cur[1]) - anchor[1]) / lever));
        m[0] = kDragOne, m[1] = fx, m[2] = 0, m[3] = fy;
    }
}

void rotation_matrix(const int32_t down[2], const int32_t cur[2], const int32_t anchor[2], int32_t m[4]) {
    // Gives the exact identity, free of trigonometric rounding, so a click without movement is
    // recognised as no change at release.
    if (cur[0] == down[0] && cur[1] == down[1]) {
        m[0] = kDragOne, m[1] = 0, m[2] = 0, m[3] = kDragOne;
        return;
    }
    // The platform's arctangent takes (x, y) and answers atan(y / x): given
    // (dy, dx) it measures from the vertical, so the turn below carries the
    // press direction onto the pointer's.
    auto phi = [&](const int32_t p[2]) {
        return FixATan2(int32_t(int64_t(p[1]) - anchor[1]), int32_t(int64_t(p[0]) - anchor[0]));
    };
    // For a press at (1,0) and the pointer at (0,1) about the origin, the angles are 90 and 0
    // degrees, so theta is -90. The matrix is then 0, -1, 1, 0 and takes (1,0) to (0,1).
    const Fixed theta = phi(cur) - phi(down);
    // FracCos and FracSin answer with 30 fraction bits; dropping 14 leaves the 16 used here.
    const int32_t c = FracCos(theta) >> 14, s = FracSin(theta) >> 14;
    m[0] = c, m[1] = s, m[2] = -s, m[3] = c;
}

void me_point(int32_t& x, int32_t& y, const int32_t anchor[2], int32_t fx, int32_t fy, bool constrained) {
    auto scale = [&](int32_t v, int32_t a, int32_t f) {
        // Only the distance from the anchor is scaled. The sum is made in 64 bits and then
        // limited, so a far point stops at the edge of the range instead of wrapping.
        int64_t r = int64_t(a) + int64_t(std::trunc(double(f) * (double(v) - a) / kDragOne));
        // Rounds to the nearest whole pixel: 10.4 becomes 10 and 10.5 becomes 11.
        if (constrained) r = (r + 0x8000) & ~int64_t(0xFFFF);
        return int32_t(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
    };
    // An axis with factor 1.0 is left exactly as it was, which also means it is not rounded when
    // constrained.
    if (fx != kDragOne) x = scale(x, anchor[0], fx);
    if (fy != kDragOne) y = scale(y, anchor[1], fy);
}

void sk_point(int32_t& x, int32_t& y, const int32_t anchor[2], int32_t skew_x, int32_t skew_y, bool x_apply) {
    // The distance is taken before either coordinate changes, as both results depend on it. The
    // skews are added to the old position, so a stretch of 1.2 must arrive here as 0.2.
    const double t = x_apply ? double(x) - anchor[0] : double(y) - anchor[1];
    const int64_t nx = int64_t(x) + int64_t(std::trunc(double(skew_x) * t / kDragOne));
    const int64_t ny = int64_t(y) + int64_t(std::trunc(double(skew_y) * t / kDragOne));
    x = int32_t(std::clamp<int64_t>(nx, INT32_MIN, INT32_MAX));
    y = int32_t(std::clamp<int64_t>(ny, INT32_MIN, INT32_MAX));
}

void re_point(int32_t& x, int32_t& y, const int32_t a[2], const int32_t m[4]) {
    // Both offsets are read before x and y are overwritten; using the new x to compute y would
    // distort the turn.
    const double dx = double(x) - a[0], dy = double(y) - a[1];
    const int64_t nx = int64_t(a[0]) + int64_t(std::trunc(m[0] * dx / kDragOne)) + int64_t(std::trunc(m[1] * dy / kDragOne));
    const int64_t ny = int64_t(std::trunc(m[2] * dx / kDragOne)) + int64_t(a[1]) + int64_t(std::trunc(m[3] * dy / kDragOne));
    x = int32_t(std::clamp<int64_t>(nx, INT32_MIN, INT32_MAX));
    y = int32_t(std::clamp<int64_t>(ny, INT32_MIN, INT32_MAX));
}

namespace {

void frisket_trans_drag(const DocEvent& event, int phase, adjuster_drag& drag, EditArea* area, Picture::canvas* c) {
    const int32_t at[2] = {event.picturePoint.h * kDragOne, event.picturePoint.v * kDragOne};
    if (phase == 0) {
        drag.down[0] = at[0], drag.down[1] = at[1];
        common_press(area, at);
    }
    int32_t q[8];
    // Only the origin set at the press is kept from this; the other six values are replaced below.
    CTool::GetBulkTransform(q);
    q[2] = kDragOne, q[3] = 0, q[4] = 0, q[5] = kDragOne;
    // Measured from the press and not from the last event, so nothing accumulates. The event's
    // picture point is in whole pixels, and so is the move.
    q[6] = at[0] - drag.down[0];
    q[7] = at[1] - drag.down[1];
    preview(area, q);
    if (phase != 2) return;
    // A click without movement, or a drag brought back to its start, leaves no undo entry and no
    // recorded step.
    if (!CTool::IsBulkTransformIdentity()) {
        closed_group_bounds();
        const bool open = save_frisket_only_undo(c, kUndoMovePaths);
        const int32_t dx = q[6], dy = q[7];
        each_selected(
            [&](frisket* f) {
                f->flags &= uint16_t(~FRI_FROM_MASK);
                translate_frisket(f, dx, dy);
                frisket_bounds(f);
            },
            false);
        finish_paths(c, open);
    }
    common_end(area, c);
}

void frisket_adjust_drag(const DocEvent& event, int phase, adjuster_drag& drag, EditArea* area, Picture::canvas* c) {
    const bool shift = (event.modifiers & kDragShift) != 0, command = (event.modifiers & kDragCommand) != 0;
    int32_t cur[2];
    window_to_picture_fixed(area, snapped_window_point(event), cur);
    // A modifier already held at the press is ignored until a phase 3 event finds it released.
    // After that, pressing it again takes effect.
    if (phase == 3) {
        if (!shift) drag.shift_ignore = false;
        if (!command) drag.ctrlcmd_ignore = false;
    }
    if (phase == 0) {
        drag.shift_ignore = shift;
        drag.ctrlcmd_ignore = command;
        drag.down[0] = cur[0], drag.down[1] = cur[1];
        int which = 4;
        // A press that hits no handle acts as handle 4, whose opposite is handle 0.
        if (!rt_frisket_hotspots(*area, event.picturePoint, &which)) which = 4;
        drag.hot_spot = which;
        int32_t b[4];
        set_bounds(b);
        static constexpr int kOpposite[8] = {4, 5, 6, 7, 0, 1, 2, 3};
        hot_spot_position(b, kOpposite[which], drag.opposite);
        // Added in 64 bits, since the sum of two 32-bit edges can overflow.
        drag.centre[0] = int32_t((int64_t(b[0]) + b[2]) / 2);
        drag.centre[1] = int32_t((int64_t(b[1]) + b[3]) / 2);
        common_press(area, drag.opposite);
    }
    // Chosen anew on every event, so pressing command during the drag switches to scaling about
    // the centre and releasing it switches back.
    const int32_t* anchor = command && !drag.ctrlcmd_ignore ? drag.centre : drag.opposite;
    int32_t fx = kDragOne, fy = kDragOne;
    scale_factors(drag.down, cur, anchor, drag.hot_spot, shift && !drag.shift_ignore, &fx, &fy);
    const int32_t q[8] = {anchor[0], anchor[1], fx, 0, 0, fy, 0, 0};
    preview(area, q);
    if (phase != 2) return;
    if (!CTool::IsBulkTransformIdentity()) {
        const bool open = save_frisket_only_undo(c, kUndoScalePaths);
        const int32_t mag_anchor[2] = {anchor[0], anchor[1]};
        // With a rectangular selection the scaled points are put on whole pixels.
        const bool constrained = Selection::rect_selection(c);
        int32_t std_bounds[4];
        set_bounds(std_bounds);
        // The readout shows where the bounds' corners go.
        int32_t p1[2] = {std_bounds[0], std_bounds[1]}, p3[2] = {std_bounds[2], std_bounds[3]};
        // The corners go through the same rule as the points, so the readout includes the rounding
        // that the preview does not show.
        me_point(p1[0], p1[1], mag_anchor, fx, fy, constrained);
        me_point(p3[0], p3[1], mag_anchor, fx, fy, constrained);
        readout(Rect{int16_t((p1[1] + 0x8000) >> 16), int16_t((p1[0] + 0x8000) >> 16), int16_t((p3[1] + 0x8000) >> 16),
                     int16_t((p3[0] + 0x8000) >> 16)});
        std_terminate(
            c, [&](int32_t& x, int32_t& y) { me_point(x, y, mag_anchor, fx, fy, constrained); }, false, open);
    }
    common_end(area, c);
}

void frisket_skew_drag(const DocEvent& event, int phase, adjuster_drag& drag, EditArea* area, Picture::canvas* c) {
    if (phase == 0) {
        window_to_picture_fixed(area, event.windowPoint.toPoint(), drag.down);
        int which = 1;
        // Only the odd-numbered handles skew; a press on an even one or on none acts as handle 1.
        if (!rt_frisket_hotspots(*area, event.picturePoint, &which) || which % 2 == 0) which = 1;
        drag.hot_spot = which;
        // Handles 1 and 5 use the horizontal distance as the lever, 3 and 7 the vertical.
        drag.x_apply = which != 3 && which != 7;
        int32_t b[4];
        set_bounds(b);
        static constexpr int kOpposite[8] = {4, 5, 6, 7, 0, 1, 2, 3};
        hot_spot_position(b, kOpposite[which], drag.anchor);
        Zantiq::Orvella::Tools::ToolEnvironment::get().SetCursor(drag.x_apply ? kCursorSkewSides
                                                                               : kCursorSkewTopBottom);
        common_press(area, drag.anchor);
    }
    int32_t cur[2];
    window_to_picture_fixed(area, snapped_window_point(event), cur);
    int32_t m[4];
    skew_matrix(drag.down, cur, drag.anchor, drag.x_apply, m);
    const int32_t q[8] = {drag.anchor[0], drag.anchor[1], m[0], m[1], m[2], m[3], 0, 0};
    preview(area, q);
    if (phase != 2) return;
    if (!CTool::IsBulkTransformIdentity()) {
        const bool open = save_frisket_only_undo(c, kUndoSkewPaths);
        const int32_t anchor[2] = {drag.anchor[0], drag.anchor[1]};
        const bool x_apply = drag.x_apply;
        // sk_point adds to the old coordinate, so 1.0 is taken off the factor on the lever's own
        // axis: 78643 becomes 13107, or 0.2. The other term is already an increment.
        const int32_t sx = x_apply ? m[0] - kDragOne : m[1], sy = x_apply ? m[2] : m[3] - kDragOne;
        std_terminate(c, [&](int32_t& x, int32_t& y) { sk_point(x, y, anchor, sx, sy, x_apply); }, true, open);
    }
    common_end(area, c);
}

void frisket_rot_drag(const DocEvent& event, int phase, adjuster_drag& drag, EditArea* area, Picture::canvas* c) {
    int32_t cur[2];
    window_to_picture_fixed(area, event.windowPoint.toPoint(), cur);
    if (phase == 0) {
        drag.down[0] = cur[0], drag.down[1] = cur[1];
        common_press(area, cur);
        const Rect& d = drag.doc_bounds;
        // The centre comes from the document bounds that common_press has just computed, so it
        // cannot be set earlier. Edges 10 and 21 give 15.5, or 1015808; the 64-bit sum keeps the
        // product from overflowing.
        drag.anchor[0] = int32_t((int64_t(d.left) + d.right) * kDragOne / 2);
        drag.anchor[1] = int32_t((int64_t(d.top) + d.bottom) * kDragOne / 2);
    }
    int32_t m[4];
    rotation_matrix(drag.down, cur, drag.anchor, m);
    const int32_t q[8] = {drag.anchor[0], drag.anchor[1], m[0], m[1], m[2], m[3], 0, 0};
    preview(area, q);
    if (phase != 2) return;
    if (!CTool::IsBulkTransformIdentity()) {
        closed_group_bounds();
        const bool open = save_frisket_only_undo(c, kUndoRotatePaths);
        const int32_t anchor[2] = {drag.anchor[0], drag.anchor[1]};
        // The points turn by the same matrix and about the same centre as the last preview.
        apply_to_selected([&](int32_t& x, int32_t& y) { re_point(x, y, anchor, m); });
        finish_paths(c, open);
    }
    common_end(area, c);
}

void sel_trans_drag(const DocEvent& event, int phase, adjuster_drag& drag, EditArea* area, Picture::canvas* c) {
    const int32_t at[2] = {event.picturePoint.h * kDragOne, event.picturePoint.v * kDragOne};
    if (phase == 0) {
        // The selection's own bounds serve as the preview quad, with no path outlines, so
        // common_press is not used and common_end is not needed.
        drag.doc_bounds = c->selection_bounds;
        drag.down[0] = at[0], drag.down[1] = at[1];
        CTool::SetBulkTransformIdentity();
        CTool::SetBulkTransformXFormOriginFixed(at[0], at[1]);
        CTool::ClearReplacementToolPoints();
    }
    const int32_t q[8] = {drag.down[0], drag.down[1], kDragOne, 0, 0, kDragOne, at[0] - drag.down[0], at[1] - drag.down[1]};
    preview(area, q);
    if (phase != 2 || CTool::IsBulkTransformIdentity()) return;
    sel_trans(c, short((q[6] + 0x8000) >> 16), short((q[7] + 0x8000) >> 16));
}

// A drag's body: the event and its phase, the drag record, the edit area
// under the event and the main canvas.
using drag_body = void (*)(const DocEvent& event, int phase, adjuster_drag& drag, EditArea* area, Picture::canvas* c);

// Runs a drag's body; a drag with no edit area under it or no main canvas
// is ignored.
template <drag_body Body> void run_drag(const DocEvent& event, int phase) {
    // The record outlives the single event, which is how the press's values reach the later
    // phases. Body is a template argument, so each entry below gets its own copy of this check.
    adjuster_drag& drag = adjuster_state().drag;
    EditArea* area = adjuster_area_of(event);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (area == nullptr || c == nullptr) return;
    Body(event, phase, drag, area, c);
}

} // namespace

void frisket_trans_entry(const DocEvent& event, int phase, CTool&) {
    run_drag<frisket_trans_drag>(event, phase);
}
void frisket_adjust_entry(const DocEvent& event, int phase, CTool&) {
    run_drag<frisket_adjust_drag>(event, phase);
}
void frisket_skew_entry(const DocEvent& event, int phase, CTool&) {
    run_drag<frisket_skew_drag>(event, phase);
}
void frisket_rot_entry(const DocEvent& event, int phase, CTool&) {
    run_drag<frisket_rot_drag>(event, phase);
}
void sel_trans_entry(const DocEvent& event, int phase, CTool&) {
    run_drag<sel_trans_drag>(event, phase);
}

void sel_trans(Picture::canvas* c, short dx, short dy) {
    // A null canvas or a zero move returns before anything is touched.
    if (c == nullptr || (dx == 0 && dy == 0)) return;
    Rect r = c->selection_bounds;
    OffsetRect(&r, dx, dy);
    // A move that would carry the bounds wholly off the canvas is dropped. On a canvas 100 wide,
    // bounds 80 to 95 moved by 20 start at 100 and are refused; moved by 10 they become 90 to 105
    // and are trimmed to 100 below.
    if (r.top >= c->height || r.bottom < 0 || r.left >= c->width || r.right < 0) return;
    r.top = std::max<int16_t>(r.top, 0);
    r.left = std::max<int16_t>(r.left, 0);
    r.bottom = std::min<int16_t>(r.bottom, c->height);
    r.right = std::min<int16_t>(r.right, c->width);
    // Done while the bounds still describe the old place, before the selection moves.
    Selection::set_marquee_state(c, false);
    Registered<Picture::IMasks>::get().invalidate_marquee(c, nullptr);
    const bool open = save_selection_undo(c, nullptr, kUndoScalePaths);
    // On failure the bounds, the changed mark and the recording are left alone; the entry is
    // closed if one was opened and the marquee is turned on again.
    if (!Selection::translate_selection(c, dx, dy)) {
        if (open) Picture::done_with_undo();
        Selection::set_marquee_state(c, true);
        return;
    }
    c->selection_bounds = r;
    Selection::dirty_selection(c, &r);
    c->changes = true;
    Selection::set_marquee_state(c, true);
    if (open) Picture::done_with_undo();
    // Records the move as asked for, not the trimmed bounds.
    rec_translate_selection(dx, dy);
}

} // namespace Zantiq::Orvella::Masks
