// Scaling, turning and skewing the selected shapes by their handles, the
// handles drawn where a turn or skew has moved them, and the three drags'
// script lines.
#include "shapes/shape_handles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <vector>

#include "commands/control_groups.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/guides.h"
#include "document/overlay.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "platform/classic/fix_math.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_script_fields.h"
#include "shapes/shape_tokens.h"
#include "tools/adjuster_tool.h"
#include "tools/tool.h"
#include "utility/rects.h"

namespace Zantiq::Orvella::Shapes {

namespace Neutral = Zantiq::Neutral;
namespace Tools = Zantiq::Orvella::Tools;
namespace Script = Zantiq::Orvella::Script;

namespace {

// 1.0 in 16.16, the format of the scale factors, the skew matrix and the picture coordinates.
constexpr int32_t kHandleOne = 0x10000;
// 1.0 in 2.30, the format of the turn's matrix entries; mixing it up with kHandleOne would be
// wrong by a factor of 16384.
constexpr int32_t kHandleFractOne = 0x40000000;
// Cursors of the drags.
constexpr int kRotateCursor = 217, kSkewSideCursor = 123, kSkewTopCursor = 122;
// Indexed by handle number: 0 is the bottom left corner, and the numbers run clockwise through the
// left side, top left, top, top right, right side and bottom right to 7, the bottom.
constexpr int kScaleCursors[8] = {120, 118, 117, 119, 116, 118, 121, 119};
// How far (window pixels) from a handle's centre a press still takes it.
constexpr int kHandleReach = 4;

// The transforms work in 64 bits and come back to a 32-bit coordinate through here, so a far-flung
// result is held at the limit instead of wrapping round to the other side.
int32_t HeldToPlane(int64_t v) { return clamp_to_plane(v); }

// One selected shape and its untouched copy; `bounds` are the copy's.
struct ref_node {
    // The live shape, which the drag does not own; its points are rewritten on each step.
    Picture::shape* s = nullptr;
    // Owned by the drag and given back in clear(). It stays unchanged, so each step starts from it
    // and rounding errors do not add up over a long drag.
    Picture::shape* copy = nullptr;
    fixed_bounds bounds;
};

// Shared by the three drags and by the script replays, so one operation runs at a time. A press
// fills it, moves read it and change `t`, and the release empties it.
struct handle_drag_state {
    std::vector<ref_node> refs;
    std::vector<Picture::cruiser_group*> groups;
    // Union of the non-empty bounds in `refs`, fixed from the press on; the anchors and the skew's
    // ratios are worked out from it.
    fixed_bounds ref_bounds;
    // The whole transform from the untouched copies to the current frame, not the step since the
    // last move. The release records it as it stands.
    handle_transform t;
    Picture::canvas* c = nullptr;
    // Picture point of the press, in 16.16; moves are measured from here.
    Utility::CFixedPoint2 start{0, 0};
    // Window point handled last, after snapping where the drag snaps; a move that gives the same
    // point again is skipped.
    Point last_window{0, 0};
    // Read at the press, so pressing or letting go of shift during the drag changes nothing.
    bool shift = false;
    // Set by the first rebuild; the release uses it to choose between recording the drag and
    // dropping its undo step.
    bool transformed = false;
    // True between a press that opened its undo step and the release; moves, the release and the
    // handle drawing do nothing without it.
    bool active = false;
    short handle = 0;
    Picture::shape* last = nullptr;

    // The copies must be disposed before `refs` is emptied, since the nodes hold plain pointers.
    // The canvas, the transform and the press data stay, so a caller that needs them reset does it
    // itself.
    void clear() {
        for (ref_node& n : refs) dispose_cruiser(n.copy);
        refs.clear();
        groups.clear();
        ref_bounds = fixed_bounds{};
        transformed = false;
        active = false;
        last = nullptr;
    }
};

// The state has no lock; the assertion holds its users to the main thread.
handle_drag_state& drag() {
    ORVELLA_ASSERT_MAIN_THREAD();
    static handle_drag_state state;
    return state;
}

// Walks a selected layer down to its shapes. A shape gets a node with a copy; a group is entered
// first and listed after its members, so nested groups stand before the group that holds them.
void add_ref_list(handle_drag_state& d, Picture::cruiser* layer) {
    if (layer == nullptr) return;
    if (layer->kind == Picture::kCruiserShape) {
        auto* s = static_cast<Picture::shape*>(layer);
        Picture::shape* copy = copyshape(s);
        if (copy == nullptr) return; // out of memory: this shape stays out of the drag
        ref_node node;
        node.s = s;
        node.copy = copy;
        // Taken from the live shape while it is still untouched, so it matches the copy.
        node.bounds = stored_bounds(*s);
        try {
            d.refs.push_back(node);
        } catch (const std::bad_alloc&) {
            // No node holds the copy yet, so clear() would not find it; it has to be disposed
            // here.
            dispose_cruiser(copy);
            return;
        }
        // A shape with empty bounds still takes part in the drag but does not stretch the common
        // box.
        if (!node.bounds.Empty()) d.ref_bounds.Add(node.bounds);
        return;
    }
    if (layer->kind != Picture::kCruiserGroup) return;
    auto* group = static_cast<Picture::cruiser_group*>(layer);
    // The children form a ring whose head is group->children itself, so the walk ends on coming
    // back to the head; a null link ends it too.
    for (Utility::queue* q = group->children.next; q != nullptr && q != &group->children;
         q = q->next)
        add_ref_list(d, Picture::cruiser::FromLink(q));
    add_undo_group_bounds(group);
    // If the list cannot grow, the group just misses its refit at the end; its bounds are already
    // in the undo step by then.
    try {
        d.groups.push_back(group);
    } catch (const std::bad_alloc&) {
    }
}

// Walks the same layers as add_ref_list and adds the undo data of each shape and its members. It
// has to run inside an open undo step and before the first point is changed.
void shape_data_swap_proc(Picture::cruiser* layer) {
    if (layer == nullptr) return;
    if (layer->kind == Picture::kCruiserShape) {
        for_shape_and_members(static_cast<Picture::shape*>(layer), [](Picture::shape* each) { add_shape_data_swap(each); });
    } else if (layer->kind == Picture::kCruiserGroup) {
        auto* group = static_cast<Picture::cruiser_group*>(layer);
        for (Utility::queue* q = group->children.next; q != nullptr && q != &group->children;
             q = q->next)
            shape_data_swap_proc(Picture::cruiser::FromLink(q));
    }
}

// Rebuilds the shape and its members from the copy, point by point.
void transform_shape_from_original(Picture::shape* s, Picture::shape* copy, const handle_transform& t) {
    int n = 0, m = 0;
    control_point* r = shape_points(s, n);
    const control_point* o = shape_points(copy, m);
    // The points are rebuilt only when both shapes have them in equal number; otherwise this
    // shape's points stay as they are, and its members are still tried below.
    if (r != nullptr && o != nullptr && n == m) {
        const bool locked = lock_shape(s);
        for (int i = 0; i < n; ++i) {
            // The whole record is copied first so that what is not a coordinate comes from the
            // original too; then the three positions are replaced by their transformed ones.
            r[i] = o[i];
            r[i].point = t.apply(o[i].point);
            r[i].wing = t.apply(o[i].wing);
            r[i].handle = t.apply(o[i].handle);
        }
        // The array has one more entry than `n`, a repeat of the first point that closes the
        // outline. It must follow the first point or the closing segment would end at the old
        // place.
        r[n] = r[0];
        unlock_shape(s, locked);
    }
    // Members are paired by their place in the two lists, which relies on the copy keeping the
    // original's order; the walk stops at the end of the shorter list.
    Utility::queue* a = s->children.next;
    Utility::queue* b = copy->children.next;
    for (; a != nullptr && b != nullptr && a != &s->children && b != &copy->children; a = a->next, b = b->next) {
        Picture::cruiser* x = Picture::cruiser::FromLink(a);
        Picture::cruiser* y = Picture::cruiser::FromLink(b);
        if (x->kind == Picture::kCruiserShape && y->kind == Picture::kCruiserShape)
            transform_shape_from_original(static_cast<Picture::shape*>(x), static_cast<Picture::shape*>(y), t);
    }
}

// Rebuilds every shape of the drag and redraws what changed.
void transform_all(handle_drag_state& d, EditArea* area) {
    d.transformed = true;
    Rect changed{0, 0, 0, 0};
    for (ref_node& n : d.refs) {
        // Kept before the rebuild because both the place the shape leaves and the one it arrives
        // at need redrawing.
        const Rect before = n.s->bounds;
        transform_shape_from_original(n.s, n.copy, d.t);
        shape_bounds(n.s);
        changed = Utility::united_rect(changed, Utility::united_rect(before, n.s->bounds));
        d.last = n.s;
    }
    // Margin in picture pixels around the changed area. When scaling in a window it is five times
    // one_pixel, rounded, and at least 1: a one_pixel of 0x10000 gives 5, and 0x8000 gives 2.5,
    // rounded to 3.
    int grow = 4;
    if (d.t.kind == handle_transform::kScale && area != nullptr)
        grow = std::max(1, int(std::lround(5.0 * area->one_pixel() / 65536.0)));
    // The sums are made in int and held to 16 bits before they go into the Rect: a bottom of 32766
    // grown by 4 becomes 32767 rather than wrapping to a negative number.
    const Rect r{int16_t(std::max(-32767, changed.top - grow)), int16_t(std::max(-32767, changed.left - grow)),
                 int16_t(std::min(32767, changed.bottom + grow)), int16_t(std::min(32767, changed.right + grow))};
    if (d.c != nullptr) d.c->Invalidate(r);
    update_floater_rect_info(r, true);
}

// The picture point of a window point; without an edit area (a document
// with no window) the event's picture point, in whole pixels.
Utility::CFixedPoint2 HandlePictureOf(EditArea* area, Point window, const HandleEvent& event) {
    // The shift is done unsigned so that negative points work as well: -1 becomes 0xFFFF0000,
    // which is -1.0 in 16.16.
    if (area == nullptr)
        return Utility::CFixedPoint2(int32_t(uint32_t(event.picturePoint.h) << 16), int32_t(uint32_t(event.picturePoint.v) << 16));
    int out[2] = {0, 0};
    area->window_point_to_picture_fixed(&window, out);
    return Utility::CFixedPoint2(out[0], out[1]);
}

// The event's window point, snapped to the guides when they show and snap.
Point HandleSnappedWindow(const HandleEvent& event, Picture::canvas* c) {
    // Snapping happens in window pixels, before the point is turned into a picture point.
    Point window = event.windowPoint.toPoint();
    snap_to_shown_guides(c, &window);
    return window;
}

void SetHandleCursor(int number) { Tools::ToolEnvironment::get().SetCursor(number); }

// The press of every drag: the undo step and the untouched copies of the
// selected shapes.
bool HandlePress(handle_drag_state& d, const HandleEvent& event, handle_transform::Kind kind, short undo) {
    // Gives back the copies of a drag that got no release before new ones are made.
    d.clear();
    EditArea* area = event.IsValid() ? event.GetArea() : nullptr;
    d.c = area != nullptr ? area->GetCanvas() : Picture::canvas::GetCanvasMainBuffer();
    if (d.c == nullptr) return false;
    d.last_window = event.windowPoint.toPoint();
    d.start = HandlePictureOf(area, d.last_window, event);
    d.shift = (event.modifiers & Tools::kShiftKey) != 0;
    d.t = handle_transform{};
    d.t.kind = kind;
    // The undo step must be open before the walks below, as both add to it. If it cannot be
    // opened, `active` stays false and the moves that follow are ignored.
    if (!init_operations_undo(undo, d.c)) return false;
    // The copies are made on a first walk over the selection and the undo data is added on a
    // second; no point has changed at either time.
    Layers::for_all_selected_floaters_on_canvas(d.c, [&](Picture::cruiser* item) { add_ref_list(d, item); });
    Layers::for_all_selected_floaters_on_canvas(d.c, [&](Picture::cruiser* item) { shape_data_swap_proc(item); });
    d.active = true;
    return true;
}

// The release of every drag: its script line when it did anything, the
// copies go, the groups fit their members again.
void HandleRelease(handle_drag_state& d) {
    if (!d.active) return;
    // The transform recorded is the one of the last rebuilt frame, so playing the line gives what
    // the drag left on the canvas.
    if (d.transformed) {
        const handle_transform& t = d.t;
        switch (t.kind) {
        case handle_transform::kScale: rec_adjust_shape_handles(t.x_apply, t.y_apply, t.x_factor, t.y_factor, t.anchor); break;
        case handle_transform::kRotate: rec_shape_rots(t.matrix, t.anchor); break;
        case handle_transform::kSkew: rec_shape_skews(t.matrix, t.anchor, t.offset); break;
        }
        d.c->changes = true;
        Picture::done_with_undo();
    } else if (Picture::undo_stack_entry* entry = newest_undo_entry(d.c)) {
        // Nothing moved: no undo step stays behind.
        Picture::done_with_undo();
        // The entry was fetched before done_with_undo() closed the step, and is taken off only
        // after that.
        dispose_undo_stack_entry(entry);
    }
    // Groups are refitted here and not while dragging; inner groups come first in the list, so an
    // outer one is computed from members that already fit.
    for (Picture::cruiser_group* g : d.groups)
        Registered<Picture::ILayersModel>::get().compute_group_rect(g);
    Picture::canvas* c = d.c;
    d.clear();
    Layers::for_all_selected_floaters_on_canvas(c, [](Picture::cruiser* item) { shape_inval_proc(item); });
    Registered<Picture::ILayersModel>::get().update_menus();
}

// Whether the move goes on: an unchanged window point is ignored.
bool HandleNewWindowPoint(handle_drag_state& d, Point window) {
    // Both coordinates must match for the move to be skipped.
    if (window.h == d.last_window.h && window.v == d.last_window.v) return false;
    d.last_window = window;
    return true;
}

// A move or the release of the running drag: the release ends it; a move to
// a new window point (snapped to the guides with `snap`) gives its picture
// point.
bool HandleStep(handle_drag_state& d, const HandleEvent& event, int phase, bool snap, Utility::CFixedPoint2* p) {
    // Writes `*p` only when it returns true; on false the caller leaves the shapes as they are.
    if (!d.active) return false;
    // The release event's own position is not used: the frame of the last move stands.
    if (phase == kHandleRelease) {
        HandleRelease(d);
        return false;
    }
    // The point is compared after snapping, so a pointer moving about while held on a guide causes
    // no rebuild.
    const Point window = snap ? HandleSnappedWindow(event, d.c) : event.windowPoint.toPoint();
    if (!HandleNewWindowPoint(d, window)) return false;
    *p = HandlePictureOf(event.IsValid() ? event.GetArea() : nullptr, window, event);
    return true;
}

// a / b x 65536, truncated toward zero and held to 32 bits.
int32_t HandleRatio(int64_t a, int64_t b) {
    // No distance to measure by, so the ratio is 1.0 and the axis keeps its size.
    if (b == 0) return kHandleOne;
    // The difference of two 32-bit coordinates times 65536 fits in 64 bits. For example, 15.0 over
    // 10.0 gives 98304, which is 1.5.
    const int64_t q = a * 65536 / b;
    // A press very near the anchor makes a tiny divisor and a huge quotient, which is held at the
    // limit rather than cut to its low bits.
    return int32_t(std::clamp<int64_t>(q, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The magnitude of the smallest 32-bit number does not fit in 32 bits and std::abs of it is
// undefined, so the largest one stands in for it.
int32_t HandleMagnitude(int32_t v) { return v == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : std::abs(v); }

} // namespace

Utility::CFixedPoint2 handle_transform::apply(const Utility::CFixedPoint2& p) const {
    // Widened first, since the distance between two 32-bit coordinates may need 33 bits.
    const int64_t dx = int64_t(p.x) - anchor.x, dy = int64_t(p.y) - anchor.y;
    switch (kind) {
    case kScale: {
        Utility::CFixedPoint2 out = p;
        // With the anchor at 10 and a factor of 1.5, a point at 14 goes to 10 + 1.5 x 4 = 16. An
        // axis that is not applied keeps its coordinate, whatever its factor says.
        if (x_apply) out.x = HeldToPlane(anchor.x + x_factor * dx / 65536);
        if (y_apply) out.y = HeldToPlane(anchor.y + y_factor * dy / 65536);
        return out;
    }
    case kRotate:
        // The entries are 2.30 and stored by column: matrix[0] and matrix[1] say where the x
        // direction goes. A quarter turn is {0, 1, -1, 0}, which takes a point one to the right of
        // the anchor to one further along y.
        return Utility::CFixedPoint2(HeldToPlane(anchor.x + matrix[0] * dx / kHandleFractOne + matrix[2] * dy / kHandleFractOne),
                            HeldToPlane(matrix[1] * dx / kHandleFractOne + anchor.y + matrix[3] * dy / kHandleFractOne));
    case kSkew:
        // Unlike the turn, the entries are 16.16 and stored by row: matrix[0] and matrix[1] make
        // the new x. The anchor point itself lands on `offset`, which need not be the anchor.
        return Utility::CFixedPoint2(HeldToPlane(matrix[0] * dx / 65536 + offset.x + matrix[1] * dy / 65536),
                            HeldToPlane(matrix[2] * dx / 65536 + offset.y + matrix[3] * dy / 65536));
    }
    return p;
}

// Compares the two products of the determinant, reading the entries as 16.16. Both are truncated
// first, so a nearly flat matrix counts too: 128 on the diagonal and 0 elsewhere gives 16384 /
// 65536 = 0 on both sides.
bool handle_transform::degenerate() const {
    return int64_t(matrix[3]) * matrix[0] / 65536 == int64_t(matrix[2]) * matrix[1] / 65536;
}

// True when at least one shape is selected and nothing of another kind. Groups are judged by their
// members at whatever depth, so an empty group counts neither way.
bool selection_is_shapes(Picture::canvas* c) {
    if (c == nullptr) return false;
    bool any = false, others = false;
    // A std::function rather than a plain lambda because the walk calls itself by name for nested
    // groups.
    std::function<void(Picture::cruiser*)> look = [&](Picture::cruiser* item) {
        if (item->kind == Picture::kCruiserShape) {
            any = true;
        } else if (item->kind == Picture::kCruiserGroup) {
            auto* g = static_cast<Picture::cruiser_group*>(item);
            for (Utility::queue* q = g->children.next; q != nullptr && q != &g->children;
                 q = q->next)
                look(Picture::cruiser::FromLink(q));
        } else {
            others = true;
        }
    };
    Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) { look(item); });
    return any && !others;
}

// Fills `*handle` only when it returns true.
bool shape_handle_at(EditArea* area, Point window, short* handle) {
    Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr;
    if (c == nullptr || !display_shape_marquee() || !selection_is_shapes(c)) return false;
    bool found = false;
    Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) {
        // Shapes that are themselves selected are tested; a selected group passes the check above,
        // but its members' handles are not looked at here. After the first hit the remaining
        // layers are skipped.
        if (found || item->kind != Picture::kCruiserShape || (item->flags & Picture::kCruiserHidden) != 0) return;
        Rect r = item->bounds;
        int corners[8];
        area->picture_rect_to_window_rect4(&r, corners);
        // The corners come as pairs of horizontal and vertical 16.16 window coordinates, while
        // Point takes the vertical one first, hence the swapped indexes.
        auto at = [&](int i, int dh, int dv) {
            return Point{int16_t((corners[2 * i + 1] >> 16) + dv), int16_t((corners[2 * i] >> 16) + dh)};
        };
        // Where the adjuster draws them: the top and left ones a pixel out.
        const Point tl = at(0, -1, -1), tr = at(1, 0, -1), bl = at(2, -1, 0), br = at(3, 0, 0);
        auto mid = [](Point a, Point b) { return Point{int16_t((a.v + b.v) / 2), int16_t((a.h + b.h) / 2)}; };
        // The order here defines the handle numbers; kScaleCursors, kAnchors, the skew's cases and
        // draw_transformed_handles follow it, so a change here must be made there too.
        const Point points[8] = {bl, mid(tl, bl), tl, mid(tl, tr), tr, mid(tr, br), br, mid(bl, br)};
        // Corners before sides.
        for (short k : {short(0), short(2), short(4), short(6), short(1), short(3), short(5), short(7)}) {
            // The target is a square of 9 by 9 pixels, the centre plus 4 on each side, with its
            // edges included.
            if (std::abs(points[k].h - window.h) <= kHandleReach && std::abs(points[k].v - window.v) <= kHandleReach) {
                *handle = k;
                found = true;
                return;
            }
        }
    });
    return found;
}

// The press fixes the anchor and the axes, moves set the two factors from how far the pointer is
// from the anchor compared with the press, and the release goes through HandleStep.
void shapes_adjust_down(const HandleEvent& event, int phase, short handle) {
    handle_drag_state& d = drag();
    EditArea* area = event.IsValid() ? event.GetArea() : nullptr;
    if (phase == kHandlePress) {
        if (!HandlePress(d, event, handle_transform::kScale, kHandlesScaleUndo)) return;
        d.handle = handle;
        // The drag is already active at this point, so leaving early here or below still lets the
        // release close the undo step.
        if (handle < 0 || handle > 7) return;
        const fixed_bounds& b = d.ref_bounds;
        if (b.Empty()) return;
        // Added in 64 bits, since the sum of two 32-bit edges can overflow before it is halved.
        const int32_t xm = int32_t((int64_t(b.min_x) + b.max_x) / 2), ym = int32_t((int64_t(b.min_y) + b.max_y) / 2);
        // The anchor is the handle opposite the pressed one. Handle 0, the bottom left, holds {2,
        // 0}, the top right corner, and scales both axes; handle 3, the top, holds the middle of
        // the bottom edge and scales y alone.
        static constexpr struct {
            int8_t x, y; // 0 the minimum, 1 the middle, 2 the maximum
            bool ax, ay;
        } kAnchors[8] = {{2, 0, true, true}, {2, 1, true, false}, {2, 2, true, true}, {1, 2, false, true},
                         {0, 2, true, true}, {0, 1, true, false}, {0, 0, true, true}, {1, 0, false, true}};
        const int32_t xs[3] = {b.min_x, xm, b.max_x}, ys[3] = {b.min_y, ym, b.max_y};
        d.t.anchor = Utility::CFixedPoint2(xs[kAnchors[handle].x], ys[kAnchors[handle].y]);
        d.t.x_apply = kAnchors[handle].ax;
        d.t.y_apply = kAnchors[handle].ay;
        SetHandleCursor(kScaleCursors[handle]);
        return;
    }
    Utility::CFixedPoint2 p(0, 0);
    if (!HandleStep(d, event, phase, true, &p)) return;
    handle_transform& t = d.t;
    // With the pointer or the press exactly on the anchor there is no usable ratio, so the
    // previous frame stays.
    if (p == t.anchor || d.start == t.anchor) return;
    // A press level with the anchor on one axis cannot scale that axis: it
    // keeps its size rather than divide by zero.
    t.x_factor = HandleRatio(int64_t(p.x) - t.anchor.x, int64_t(d.start.x) - t.anchor.x);
    // With the anchor at 10 and the press at 20, a pointer at 25 gives 15 / 10 = 1.5. One at 5
    // gives -5 / 10 = -0.5, which flips the shapes over the anchor.
    t.y_factor = HandleRatio(int64_t(p.y) - t.anchor.y, int64_t(d.start.y) - t.anchor.y);
    // Shift keeps the proportions, for corner handles alone. The factor of the longer side is
    // given to the other axis, which keeps its own sign so that a flip survives: in a 200 by 100
    // box, x 1.5 and y -0.7 become 1.5 and -1.5. For a square box y leads.
    if (t.x_apply && t.y_apply && d.shift) {
        const fixed_bounds& b = d.ref_bounds;
        if (int64_t(b.max_x) - b.min_x > int64_t(b.max_y) - b.min_y)
            t.y_factor = t.y_factor < 0 ? -HandleMagnitude(t.x_factor) : HandleMagnitude(t.x_factor);
        else
            t.x_factor = t.x_factor < 0 ? -HandleMagnitude(t.y_factor) : HandleMagnitude(t.y_factor);
    }
    transform_all(d, area);
}

// The shapes turn about the centre of their common bounds by the angle the pointer has swept since
// the press, taken afresh from the copies on each move. Unlike scaling and skewing, this drag does
// not snap to the guides.
void shapes_rot_down(const HandleEvent& event, int phase) {
    handle_drag_state& d = drag();
    EditArea* area = event.IsValid() ? event.GetArea() : nullptr;
    if (phase == kHandlePress) {
        if (!HandlePress(d, event, handle_transform::kRotate, kHandlesRotateUndo)) return;
        const fixed_bounds& b = d.ref_bounds;
        if (!b.Empty())
            d.t.anchor = Utility::CFixedPoint2(int32_t((int64_t(b.min_x) + b.max_x) / 2), int32_t((int64_t(b.min_y) + b.max_y) / 2));
        SetHandleCursor(kRotateCursor);
        return;
    }
    Utility::CFixedPoint2 p(0, 0);
    if (!HandleStep(d, event, phase, false, &p)) return;
    handle_transform& t = d.t;
    // On the anchor the pointer has no direction, so the last angle stays.
    if (p == t.anchor) return;
    // The angle at the press is subtracted so that the shapes do not jump when the turn starts
    // away from an axis. FixATan2 takes x before y and returns 16.16 radians, which is what
    // FracCos and FracSin expect.
    const Fixed angle = Fixed(int64_t(FixATan2(HeldToPlane(int64_t(p.x) - t.anchor.x), HeldToPlane(int64_t(p.y) - t.anchor.y))) -
                              FixATan2(HeldToPlane(int64_t(d.start.x) - t.anchor.x), HeldToPlane(int64_t(d.start.y) - t.anchor.y)));
    const Fract c = FracCos(angle), s = FracSin(angle);
    // Laid out by column, as the turn in apply() reads it; the minus sign belongs to the part y
    // adds to x.
    t.matrix[0] = c;
    t.matrix[1] = s;
    t.matrix[2] = -s;
    t.matrix[3] = c;
    transform_all(d, area);
}

// The dragged side follows the pointer and the opposite side stays put, worked out as a matrix
// about the top left corner of the common bounds plus the place where that corner lands.
void shapes_skew_down(const HandleEvent& event, int phase, short handle) {
    handle_drag_state& d = drag();
    EditArea* area = event.IsValid() ? event.GetArea() : nullptr;
    if (phase == kHandlePress) {
        // Checked before HandlePress, so a corner handle opens no undo step.
        if (handle != 1 && handle != 3 && handle != 5 && handle != 7) return;
        if (!HandlePress(d, event, handle_transform::kSkew, kHandlesSkewUndo)) return;
        d.handle = handle;
        // Starts as the identity in 16.16; with the anchor and the offset on the same corner it
        // leaves points where they are, so the handles can be drawn before the first move.
        d.t.matrix[0] = d.t.matrix[3] = kHandleOne;
        d.t.matrix[1] = d.t.matrix[2] = 0;
        const fixed_bounds& b = d.ref_bounds;
        if (!b.Empty()) d.t.anchor = d.t.offset = Utility::CFixedPoint2(b.min_x, b.min_y);
        SetHandleCursor(handle == 1 || handle == 5 ? kSkewSideCursor : kSkewTopCursor);
        return;
    }
    Utility::CFixedPoint2 p(0, 0);
    if (!HandleStep(d, event, phase, true, &p)) return;
    const fixed_bounds& b = d.ref_bounds;
    if (b.Empty()) return;
    const int64_t dx = int64_t(p.x) - d.start.x, dy = int64_t(p.y) - d.start.y;
    const int64_t w = int64_t(b.max_x) - b.min_x, h = int64_t(b.max_y) - b.min_y;
    // Worked on as a local copy so that a refused matrix leaves `d.t`, which also places the drawn
    // handles and is recorded at the release, matching the shapes.
    handle_transform t = d.t;
    const Utility::CFixedPoint2 corner(b.min_x, b.min_y);
    // A drag of the left or top side carries the top left corner along with the pointer.
    const Utility::CFixedPoint2 moved(HeldToPlane(b.min_x + dx), HeldToPlane(b.min_y + dy));
    switch (d.handle) {
    // Left side. With w = 100 and a drag of (20, 10), matrix[0] is 0.8, matrix[2] is -0.1 and the
    // corner moves by (20, 10). A point on the right edge gets 0.8 x 100 + 20 = 100 and -0.1 x 100
    // + 10 = 0, so that edge stays.
    case 1:
        if (w == 0) return;
        t.matrix[0] = HeldToPlane(kHandleOne - int64_t(HandleRatio(dx, w)));
        t.matrix[2] = HeldToPlane(-int64_t(HandleRatio(dy, w)));
        t.offset = moved;
        break;
    // Top side, the same with the axes exchanged. With h = 50 and dx = 10, matrix[1] is -0.2, and
    // a point on the bottom edge gets -0.2 x 50 + 10 = 0, no sideways shift.
    case 3:
        if (h == 0) return;
        t.matrix[1] = HeldToPlane(-int64_t(HandleRatio(dx, h)));
        t.matrix[3] = HeldToPlane(kHandleOne - int64_t(HandleRatio(dy, h)));
        t.offset = moved;
        break;
    // Right side. The corner does not move, so the left edge stays and the change grows with the
    // distance from it: w = 100 and dx = 20 give 1.2, taking the right edge from 100 to 120.
    case 5:
        if (w == 0) return;
        t.matrix[0] = HeldToPlane(kHandleOne + int64_t(HandleRatio(dx, w)));
        t.matrix[2] = HandleRatio(dy, w);
        t.offset = corner;
        break;
    // Bottom side. The top edge stays; h = 50 and dx = 10 give matrix[1] = 0.2, so the bottom edge
    // slides 10 sideways.
    case 7:
        if (h == 0) return;
        t.matrix[1] = HandleRatio(dx, h);
        t.matrix[3] = HeldToPlane(kHandleOne + int64_t(HandleRatio(dy, h)));
        t.offset = corner;
        break;
    default: return;
    }
    // A flattening matrix keeps the previous frame.
    if (t.degenerate()) return;
    d.t = t;
    transform_all(d, area);
}

Neutral::CNRect transformed_handles_rect(EditArea* area) {
    handle_drag_state& d = drag();
    if (area == nullptr || !d.active) return Neutral::CNRect::ZeroRect;
    Neutral::CNRect out = Neutral::CNRect::ZeroRect;
    bool first = true;
    for (const ref_node& n : d.refs) {
        if (n.bounds.Empty()) continue;
        // After a turn or a skew a different corner may be the outermost one, so the window box is
        // taken over the four of them.
        const Utility::CFixedPoint2 corners[4] = {{n.bounds.min_x, n.bounds.min_y}, {n.bounds.max_x, n.bounds.min_y},
                                         {n.bounds.min_x, n.bounds.max_y}, {n.bounds.max_x, n.bounds.max_y}};
        int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
        for (const Utility::CFixedPoint2& c : corners) {
            const Utility::CFixedPoint2 q = d.t.apply(c);
            int in[2] = {q.x, q.y};
            Point w{0, 0};
            area->picture_fixed_to_window_point(in, &w);
            left = std::min<int>(left, w.h), right = std::max<int>(right, w.h);
            top = std::min<int>(top, w.v), bottom = std::max<int>(bottom, w.v);
        }
        // Leaves 27 pixels round the corners. The 55 added to the size is 27 on both sides plus
        // the last pixel itself: corners from 100 to 200 give a box starting at 73 and 155 wide.
        const Neutral::CNRect box(float(left - 27), float(top - 27), float(right - left + 55), float(bottom - top + 55));
        // The first box is taken as it is, so that the zero rectangle `out` starts with is not
        // joined in.
        out = first ? box : out.unionRect(box);
        first = false;
    }
    return out;
}

// Draws from the bounds of the untouched copies sent through the current transform. The live
// bounds are upright boxes, whose corners would not follow a turned or skewed shape.
void draw_transformed_handles(IOverlayContext& context, EditArea& area) {
    handle_drag_state& d = drag();
    if (!d.active) return;
    context.SetPen(0xFF000000u, 1);
    context.SetBrush(0xFFFFFFFFu);
    for (const ref_node& n : d.refs) {
        if (n.bounds.Empty()) continue;
        const fixed_bounds& b = n.bounds;
        const int32_t xm = int32_t((int64_t(b.min_x) + b.max_x) / 2), ym = int32_t((int64_t(b.min_y) + b.max_y) / 2);
        const Utility::CFixedPoint2 points[8] = {{b.min_x, b.min_y}, {b.min_x, ym}, {b.min_x, b.max_y}, {xm, b.max_y},
                                        {b.max_x, b.max_y}, {b.max_x, ym}, {b.max_x, b.min_y}, {xm, b.min_y}};
        for (const Utility::CFixedPoint2& p : points) {
            const Utility::CFixedPoint2 q = d.t.apply(p);
            int in[2] = {q.x, q.y};
            Point w{0, 0};
            area.picture_fixed_to_window_point(in, &w);
            Tools::CBaseAdjusterTool::display_handle(context, w.h, w.v);
        }
    }
}

namespace {

// A played drag: the recorded transform over the selected layers.
bool HandleReplay(const handle_transform& t, short undo) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    // No transform_all runs in a replay, so this is called here for the old positions and again at
    // the end for the new ones.
    Layers::for_all_selected_floaters_on_canvas(c, [](Picture::cruiser* item) { shape_inval_proc(item); });
    handle_drag_state& d = drag();
    // A replay takes over the state the mouse drags use; a drag that was still running would lose
    // its copies and end here.
    d.clear();
    d.c = c;
    d.t = t;
    if (!init_operations_undo(undo, c)) return false;
    Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) { add_ref_list(d, item); });
    Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) { shape_data_swap_proc(item); });
    // Must be read before clear() empties the list.
    const bool any = !d.refs.empty();
    for (ref_node& n : d.refs) {
        transform_shape_from_original(n.s, n.copy, t);
        shape_bounds(n.s);
    }
    for (Picture::cruiser_group* g : d.groups)
        Registered<Picture::ILayersModel>::get().compute_group_rect(g);
    d.clear();
    d.c = nullptr;
    // Without a shape in the selection nothing was changed, so the step opened above is closed and
    // taken off again, as at the release of an unmoved drag.
    if (any) {
        Picture::done_with_undo();
        c->changes = true;
    } else if (Picture::undo_stack_entry* entry = newest_undo_entry(c)) {
        Picture::done_with_undo();
        dispose_undo_stack_entry(entry);
    }
    Layers::for_all_selected_floaters_on_canvas(c, [](Picture::cruiser* item) { shape_inval_proc(item); });
    Registered<Picture::ILayersModel>::get().update_menus();
    return any;
}

} // namespace

// Factors and anchor are in 16.16. False when no canvas, undo step or shape was there to work on;
// the callers then record no line.
bool do_adjust_handles_shapes(bool x_apply, bool y_apply, int32_t x_factor, int32_t y_factor,
                              const Utility::CFixedPoint2& anchor) {
    handle_transform t;
    t.kind = handle_transform::kScale;
    t.x_apply = x_apply;
    t.y_apply = y_apply;
    t.x_factor = x_factor;
    t.y_factor = y_factor;
    t.anchor = anchor;
    return HandleReplay(t, kHandlesScaleUndo);
}

// The entries are 2.30 in the order apply() reads them for a turn; they are used as given, without
// a check that they form a pure rotation.
bool do_shape_rots(const int32_t matrix[4], const Utility::CFixedPoint2& anchor) {
    handle_transform t;
    t.kind = handle_transform::kRotate;
    std::copy(matrix, matrix + 4, t.matrix);
    t.anchor = anchor;
    return HandleReplay(t, kHandlesRotateUndo);
}

bool do_shape_skews(const int32_t matrix[4], const Utility::CFixedPoint2& anchor, const Utility::CFixedPoint2& offset) {
    handle_transform t;
    t.kind = handle_transform::kSkew;
    std::copy(matrix, matrix + 4, t.matrix);
    t.anchor = anchor;
    t.offset = offset;
    // Tested before the replay starts, so a flattening matrix opens no undo step and leaves the
    // shapes alone.
    if (t.degenerate()) return false;
    return HandleReplay(t, kHandlesSkewUndo);
}

// ---- script lines

namespace {

// Where a recorded skew put its reference corner when the line does not say.
constexpr int32_t kOffsetUnset = std::numeric_limits<int32_t>::min();

struct AdjustLine {
    int16_t x_apply = 0, y_apply = 0;
    // The factors start at 1.0, so a line left at its defaults changes no size.
    int32_t x_factor = kHandleOne, y_factor = kHandleOne, anchor_x = 0, anchor_y = 0;
};

const Script::TokenDescriptor<AdjustLine> kAdjustLine{
    kAdjustShapeHandlesToken,
    "adjust_shape_handles",
    {{"x_apply", &AdjustLine::x_apply, {0, 1}, Script::kAnyValue, "%d", Script::ShortValue(kHandleFirstLabel, 0, 1)},
     {"y_apply", &AdjustLine::y_apply, {0, 1}, Script::kAnyValue, "%d", Script::ShortValue(kHandleFirstLabel, 0, 1)},
     FixedCoordinateField("x_factor", &AdjustLine::x_factor, kHandleFirstLabel), FixedCoordinateField("y_factor", &AdjustLine::y_factor, kHandleSecondLabel),
     FixedCoordinateField("anchor_x", &AdjustLine::anchor_x, kHandleXLabel), FixedCoordinateField("anchor_y", &AdjustLine::anchor_y, kHandleYLabel)},
    false,
    nullptr,
    Script::LengthCheck::kExact};

// The line is recorded again only when shapes were changed; a selection without shapes is no
// failure, and the result is true all the same.
bool PlayAdjust(const AdjustLine& l) {
    const bool x = l.x_apply != 0, y = l.y_apply != 0;
    const Utility::CFixedPoint2 anchor(l.anchor_x, l.anchor_y);
    if (do_adjust_handles_shapes(x, y, l.x_factor, l.y_factor, anchor))
        rec_adjust_shape_handles(x, y, l.x_factor, l.y_factor, anchor);
    return true;
}

// Used for both turns and skews, though the matrix entries are 2.30 in the one and 16.16 in the
// other. A turn has no use for the offset.
struct MatrixLine {
    int32_t xx = 0, xy = 0, yx = 0, yy = 0, anchor_x = 0, anchor_y = 0;
    int32_t offset_x = kOffsetUnset, offset_y = kOffsetUnset;
    // Set when a skew token is read: 0 for the whole form, otherwise an older one without the
    // offset.
    uint8_t form = 0;
};

// 2.30 fractions in the line as reals, to the nearest (a negative one too);
// a turn's entries lie within +-1.
int32_t FractFromLine(double v) { return int32_t(std::floor(std::clamp(v, -1.0, 1.0) * double(kHandleFractOne) + 0.5)); }
double FractToLine(int32_t v) { return double(v) / double(kHandleFractOne); }

// A matrix entry of a turn: a real from -1 to 1 in the line, 2.30 in the token.
Script::TokenField<MatrixLine> HandleFractField(const char* name, int32_t MatrixLine::*member, short label) {
    Script::TokenField<MatrixLine> f{name, member, {-1, 1}, {-kHandleFractOne, kHandleFractOne}, "%8.5f",
                                     Script::FixedValue(label, -1, 1)};
    // These convert between the two: 0.5 in the line is 0x20000000 in the token and back.
    f.from_line = FractFromLine;
    f.to_line = FractToLine;
    return f;
}

const Script::TokenDescriptor<MatrixLine> kRotateLine{
    kRotateShapesToken,
    "rotate_shapes",
    {HandleFractField("matrix_xx", &MatrixLine::xx, kHandleFirstLabel), HandleFractField("matrix_xy", &MatrixLine::xy, kHandleSecondLabel),
     HandleFractField("matrix_yx", &MatrixLine::yx, kHandleXLabel), HandleFractField("matrix_yy", &MatrixLine::yy, kHandleYLabel),
     FixedCoordinateField("anchor_x", &MatrixLine::anchor_x, kHandleXLabel), FixedCoordinateField("anchor_y", &MatrixLine::anchor_y, kHandleYLabel)},
    false,
    nullptr,
    Script::LengthCheck::kExact};

bool PlayRotate(const MatrixLine& l) {
    // xx, xy, yx, yy are matrix[0] to matrix[3]. In a turn the second is the sine that x adds to
    // y, while in a skew it is what y adds to x.
    const int32_t m[4] = {l.xx, l.xy, l.yx, l.yy};
    const Utility::CFixedPoint2 anchor(l.anchor_x, l.anchor_y);
    if (do_shape_rots(m, anchor)) rec_shape_rots(m, anchor);
    return true;
}

// A line without the offset puts the reference corner on the anchor, as
// older recordings (which lack it) meant.
void OffsetOnAnchor(MatrixLine& l) {
    // One missing half replaces both, so the corner cannot end up with one recorded and one
    // assumed coordinate.
    if (l.offset_x == kOffsetUnset || l.offset_y == kOffsetUnset) {
        l.offset_x = l.anchor_x;
        l.offset_y = l.anchor_y;
    }
}

// The skew's whole token holds where its reference corner lands: a left or
// top skew moves it with the pointer. Older tokens stop after the anchor.
const Script::TokenDescriptor<MatrixLine> kSkewLine = [] {
    // Built in a lambda because the optional fields and the older form are set on the descriptor
    // after it is made, and the finished one is constant.
    Script::TokenDescriptor<MatrixLine> d{
        kSkewShapesToken,
        "skew_shapes",
        {FixedCoordinateField("matrix_xx", &MatrixLine::xx, kHandleFirstLabel), FixedCoordinateField("matrix_xy", &MatrixLine::xy, kHandleSecondLabel),
         FixedCoordinateField("matrix_yx", &MatrixLine::yx, kHandleXLabel), FixedCoordinateField("matrix_yy", &MatrixLine::yy, kHandleYLabel),
         FixedCoordinateField("anchor_x", &MatrixLine::anchor_x, kHandleXLabel), FixedCoordinateField("anchor_y", &MatrixLine::anchor_y, kHandleYLabel),
         FixedCoordinateField("offset_x", &MatrixLine::offset_x, kHandleXLabel), FixedCoordinateField("offset_y", &MatrixLine::offset_y, kHandleYLabel)},
        false,
        nullptr,
        Script::LengthCheck::kNone};
    // Fields 6 and 7 are offset_x and offset_y by their place in the list above; changing that
    // order means changing these numbers and the ones below.
    d.fields[6].optional = d.fields[7].optional = true;
    d.older_forms = {{kMatrixTokenBytes, {0, 1, 2, 3, 4, 5}}};
    d.form = &MatrixLine::form;
    d.recorded = OffsetOnAnchor;
    return d;
}();

// Taken by value, since an older token gets its offset filled in before it is played.
bool PlaySkew(MatrixLine l) {
    if (l.form != 0) OffsetOnAnchor(l);
    const int32_t m[4] = {l.xx, l.xy, l.yx, l.yy};
    handle_transform t;
    t.kind = handle_transform::kSkew;
    std::copy(m, m + 4, t.matrix);
    // Tested here as well as in do_shape_skews, whose false could also mean that no shape was
    // selected. This way a flat matrix is reported and fails, while an empty selection still
    // counts as played.
    if (t.degenerate()) {
        error("skew_shapes: the matrix flattens the shapes; nothing was skewed.");
        return false;
    }
    const Utility::CFixedPoint2 anchor(l.anchor_x, l.anchor_y), offset(l.offset_x, l.offset_y);
    if (do_shape_skews(m, anchor, offset)) rec_shape_skews(m, anchor, offset);
    return true;
}

} // namespace

bool proc_adjust_shape_handles(short request, session_channel* channel, token_header* header, char** text, bool) {
    // Writing and replaying work from a stored token, so they need its header; other requests go
    // on without one.
    if ((request == kRequestWrite || request == kRequestReplay) && header == nullptr) return false;
    return Script::HandleToken(kAdjustLine, PlayAdjust, request, channel, header, text);
}

bool proc_shape_rots(short request, session_channel* channel, token_header* header, char** text, bool) {
    if ((request == kRequestWrite || request == kRequestReplay) && header == nullptr) return false;
    return Script::HandleToken(kRotateLine, PlayRotate, request, channel, header, text);
}

bool proc_shape_skews(short request, session_channel* channel, token_header* header, char** text, bool) {
    // The descriptor sets no length check of its own because two lengths are valid, so it is done
    // here before the token is read.
    if (request == kRequestWrite || request == kRequestReplay) {
        // A stored skew is of the older length or of the whole one.
        if (header == nullptr || (header->length != kMatrixTokenBytes && header->length != kSkewTokenBytes)) return false;
    }
    // The lambda passes the constant line on to PlaySkew, which works on its own copy.
    return Script::HandleToken(kSkewLine, [](const MatrixLine& l) { return PlaySkew(l); }, request, channel, header,
                               text);
}

// Handlers are attached by a string, so the compiler does not notice when a name and its function
// do not belong together.
void install_shape_handles() {
    attach_script_handler("proc_adjust_shape_handles", proc_adjust_shape_handles);
    attach_script_handler("proc_shape_rots", proc_shape_rots);
    attach_script_handler("proc_shape_skews", proc_shape_skews);
}

} // namespace Zantiq::Orvella::Shapes
