// The shape pointer's gestures: anchor drags, moves of the selected points,
// curve drags and point marquees, with their undo steps, tokens and overlay.
#include "shapes/shape_gestures.h"

#include <algorithm>
#include <cstdlib>

#include "document/edit_area.h"
#include "document/grid.h"
#include "document/guides.h"
#include "document/overlay.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "platform/core/main_thread.h"
#include "shapes/pen_digitise.h"
#include "shapes/point_editing.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_tokens.h"
#include "tools/direct_selection_tool.h"

namespace shapes {

namespace Neutral = Zantiq::Neutral;

namespace {

namespace Tools = Zantiq::Orvella::Tools;
using Zantiq::Orvella::Document::DocEvent;

enum : uint8_t { kGestureNone = 0, kVertex = 2, kGesturePoints = 3, kGestureCurve = 4, kGestureMarquee = 5 };
constexpr short kGestureVertexUndo = 191;
constexpr uint32_t kGestureLateTicks = 29;
constexpr int kGestureSlackPixels = 6;

CFixedPoint2 GesturePictureOf(EditArea* area, Point window, bool snap) {
    int out[2] = {0, 0};
    if (area == nullptr) return CFixedPoint2(0, 0);
    canvas* c = area->GetCanvas();
    if (snap && c != nullptr) {
        if (is_grid_enabled() && grid_snapping) {
            c->SnapToGrid(&window, out, nullptr);
            return CFixedPoint2(out[0], out[1]);
        }
        if (c->guides != nullptr && c->guides->flag1 && c->guides->flag2) snap_to_guides(c, &window);
    }
    area->window_point_to_picture_fixed(&window, out);
    return CFixedPoint2(out[0], out[1]);
}

fixed_bounds GestureExtent(shape* s) {
    fixed_bounds b = stored_bounds(*s);
    const fixed_bounds wings = shape_wing_rect(s);
    if (!wings.Empty()) b.Add(wings);
    return b;
}

class PointerGestures final : public Tools::IShapeGestures {
public:
    uint8_t PointerDown(const DocEvent& event) override {
        ORVELLA_ASSERT_MAIN_THREAD();
        area_ = event.GetArea();
        canvas_ = area_ != nullptr ? area_->GetCanvas() : nullptr;
        if (canvas_ == nullptr) return kGestureNone;
        const bool shift = (event.modifiers & Tools::kShiftKey) != 0;
        const Point window = event.windowPoint.toPoint();
        const CFixedPoint2 point = GesturePictureOf(area_, window, false);
        startWindow_ = lastWindow_ = window;
        startTicks_ = event.when;
        moved_ = false;

        // An unselected anchor is dragged on its own.
        if (!shift && vpi_search(canvas_, point, true)) {
            const point_hit_state& hit = point_hit();
            int n = 0;
            control_point* r = shape_points(hit.vpi_shape, n);
            if (hit.vpi_point_code == 1 && r != nullptr && hit.vpi_cp_index < n &&
                (r[hit.vpi_cp_index].flags & kPointSelected) == 0 && init_operations_undo(kGestureVertexUndo, canvas_)) {
                shape_ = hit.vpi_shape;
                index_ = hit.vpi_cp_index;
                add_shape_data_swap(shape_);
                clear_all_selected_bits(canvas_);
                lockOwned_ = lock_shape(shape_);
                r[index_].flags |= kPointSelected | kPointWingsShown;
                const int previous = Previous(shape_, index_, n);
                if (previous >= 0) r[previous].flags |= kPointWingsShown;
                r[n] = r[0];
                dragTotal_ = CFixedVector2(0, 0);
                // Where the shape stands before the drag is redrawn at its end too.
                pressArea_ = shape_wing_area(shape_);
                vertexOutlineDue_ = true;
                control_point_shape_selection_scan();
                pick_inval();
                return kVertex;
            }
        }

        // Anchors select; shift toggles.
        point_selection_state& sel = point_selection();
        sel.scp_point = point;
        if (search_control_points(area_, canvas_) && sel.scp_a != nullptr) {
            sel.pick_shift = shift;
            int n = 0;
            control_point* r = shape_points(sel.scp_a, n);
            if (r == nullptr || sel.scp_index >= n) return kGestureNone;
            control_point& hit = r[sel.scp_index];
            const bool was = (hit.flags & kPointSelected) != 0;
            if (!was && !shift) deselect_all_control_points();
            clear_all_affected_bits(canvas_);
            if (was && shift)
                hit.flags &= ~kPointSelected;
            else
                hit.flags |= kPointSelected;
            hit.flags |= kPointAffected;
            r[n] = r[0];
            control_point_shape_selection_scan();
            pick_inval();
            Neighbour<ILayersModel>::get().update_menus();
            if ((hit.flags & kPointSelected) == 0) return kGestureNone;
            return StartPointsDrag(point) ? kGesturePoints : kGestureNone;
        }

        // A segment is dragged by its wings.
        path_pick pick;
        if (rt_pick_path(canvas_, point, 2 * area_->one_pixel(), &pick) && pick.t > 0 && pick.t < 0x10000 &&
            pick.index >= 0) {
            curveStart_ = curveEnd_ = point;
            return kGestureCurve;
        }

        // Empty canvas: deselect (unless shift) and start a marquee.
        sel.pick_shift = shift;
        if (!shift) deselect_all_control_points();
        clear_all_affected_bits(canvas_);
        control_point_shape_selection_scan();
        marqueeAnchor_ = marqueeCorner_ = point;
        marqueeDragged_ = false;
        put_sel_point(point);
        return kGestureMarquee;
    }

    void PointerMove(const DocEvent& event, uint8_t state) override {
        if (canvas_ == nullptr) return;
        const Point window = event.windowPoint.toPoint();
        switch (state) {
        case kVertex: {
            if (!Passes(event) || (window.h == lastWindow_.h && window.v == lastWindow_.v)) return;
            lastWindow_ = window;
            const CFixedPoint2 to = GesturePictureOf(area_, window, true);
            put_dig_point(to);
            int n = 0;
            control_point* r = shape_points(shape_, n);
            if (r == nullptr || index_ >= n) return;
            const CFixedVector2 d(to.x - r[index_].point.x, to.y - r[index_].point.y);
            r[index_].point = to;
            r[index_].wing = CFixedPoint2(r[index_].wing.x + d.x, r[index_].wing.y + d.y);
            const int previous = Previous(shape_, index_, n);
            if (previous >= 0) r[previous].handle = CFixedPoint2(r[previous].handle.x + d.x, r[previous].handle.y + d.y);
            r[n] = r[0];
            dragTotal_ = CFixedVector2(dragTotal_.x + d.x, dragTotal_.y + d.y);
            moved_ = true;
            break;
        }
        case kGesturePoints: {
            if (!Passes(event)) return;
            const CFixedPoint2 to = GesturePictureOf(area_, window, false);
            if (to == transformLast_) return;
            const CFixedVector2 d(to.x - transformLast_.x, to.y - transformLast_.y);
            transformTotal_ = CFixedVector2(transformTotal_.x + d.x, transformTotal_.y + d.y);
            transformLast_ = to;
            move_selected_control_points(canvas_, d);
            break;
        }
        case kGestureCurve: curveEnd_ = GesturePictureOf(area_, window, false); break;
        case kGestureMarquee: {
            const CFixedPoint2 to = GesturePictureOf(area_, window, false);
            if (to == marqueeCorner_) return;
            marqueeCorner_ = to;
            put_sel_point(to);
            if (!(to == marqueeAnchor_)) marqueeDragged_ = true;
            break;
        }
        default: break;
        }
    }

    void PointerUp(const DocEvent& event, uint8_t state) override {
        if (canvas_ == nullptr) return;
        ILayersModel& model = Neighbour<ILayersModel>::get();
        switch (state) {
        case kVertex: {
            int n = 0;
            control_point* r = shape_points(shape_, n);
            if (r != nullptr) r[n] = r[0];
            unlock_shape(shape_, lockOwned_);
            rec_control_point_move(dragTotal_);
            shape_bounds(shape_);
            canvas_->Invalidate(pressArea_);
            inval_shape_with_wings(shape_);
            done_with_undo();
            canvas_->changes = true;
            break;
        }
        case kGesturePoints:
            if (transformTotal_.x != 0 || transformTotal_.y != 0) {
                rec_control_point_move(transformTotal_);
                (void)update_cp_bounds(canvas_, 0);
                pick_inval_with(pressExtent_);
                done_with_undo();
                canvas_->changes = true;
            } else if (undo_stack_entry* entry = newest_undo_entry(canvas_)) {
                // Nothing moved: the step opened at the press goes again.
                done_with_undo();
                dispose_undo_stack_entry(entry);
            }
            break;
        case kGestureCurve:
            curveEnd_ = GesturePictureOf(area_, event.windowPoint.toPoint(), false);
            if (!(curveEnd_ == curveStart_)) (void)curve_move_between(curveStart_, curveEnd_);
            break;
        case kGestureMarquee: {
            fixed_bounds rect;
            rect.min_x = std::min(marqueeAnchor_.x, marqueeCorner_.x);
            rect.min_y = std::min(marqueeAnchor_.y, marqueeCorner_.y);
            rect.max_x = std::max(marqueeAnchor_.x, marqueeCorner_.x);
            rect.max_y = std::max(marqueeAnchor_.y, marqueeCorner_.y);
            const int64_t least = 3 * int64_t(area_->one_pixel());
            if (marqueeDragged_ &&
                (int64_t(rect.max_x) - rect.min_x >= least || int64_t(rect.max_y) - rect.min_y >= least))
                pick_control_points_within(canvas_, rect);
            control_point_shape_selection_scan();
            pick_inval();
            marqueeDragged_ = false;
            break;
        }
        default: break;
        }
        model.update_menus();
        shape_ = nullptr;
    }

    Neutral::CNRect OverlayRect(EditArea* area, uint8_t state) override {
        if (area == nullptr || area->GetCanvas() == nullptr) return Neutral::CNRect::ZeroRect;
        // An anchor's drag changes only the two segments beside it: after the
        // whole outline is shown once, each step repaints those (the tool
        // adds the rectangle of the step before).
        if (state == kVertex && !vertexOutlineDue_ && shape_ != nullptr) {
            const Neutral::CNRect near = VertexRect(area);
            if (near.width > 0 && near.height > 0) return near;
        }
        if (state == kVertex) vertexOutlineDue_ = false;
        fixed_bounds b;
        bool any = false;
        walk_layers_deep(area->GetCanvas(), [&](cruiser* item) {
            if (item->kind != kCruiserShape) return true;
            const fixed_bounds e = GestureExtent(static_cast<shape*>(item));
            if (e.Empty()) return true;
            if (!any) b = e; else b.Add(e);
            any = true;
            return true;
        });
        if (state == kGestureMarquee) {
            fixed_bounds m;
            m.min_x = std::min(marqueeAnchor_.x, marqueeCorner_.x);
            m.min_y = std::min(marqueeAnchor_.y, marqueeCorner_.y);
            m.max_x = std::max(marqueeAnchor_.x, marqueeCorner_.x);
            m.max_y = std::max(marqueeAnchor_.y, marqueeCorner_.y);
            if (!any) b = m; else b.Add(m);
            any = true;
        }
        if (!any) return Neutral::CNRect::ZeroRect;
        Rect picture{int16_t(std::clamp(b.min_y >> 16, -32000, 32000) - 4), int16_t(std::clamp(b.min_x >> 16, -32000, 32000) - 4),
                     int16_t(std::clamp((b.max_y >> 16) + 1, -32000, 32000) + 4),
                     int16_t(std::clamp((b.max_x >> 16) + 1, -32000, 32000) + 4)};
        Rect window{};
        area->picture_rect_to_window_rect(&picture, &window);
        return Neutral::CNRect(window);
    }

    void DrawOverlay(Zantiq::Orvella::Document::IOverlayContext& ctx, EditArea* area, uint8_t state) override {
        if (area == nullptr) return;
        if (state == kVertex || state == kGesturePoints) shapes_update(ctx, *area);
        if (state != kGestureMarquee || !marqueeDragged_) return;
        int a[2] = {marqueeAnchor_.x, marqueeAnchor_.y}, b[2] = {marqueeCorner_.x, marqueeCorner_.y};
        Point pa{0, 0}, pb{0, 0};
        area->picture_fixed_to_window_point(a, &pa);
        area->picture_fixed_to_window_point(b, &pb);
        const int xy[8] = {pa.h, pa.v, pb.h, pa.v, pb.h, pb.v, pa.h, pb.v};
        ctx.SetPen(0xFF000000u, 1);
        ctx.SetBrush(0);
        ctx.DrawPoly(xy, 4, true);
    }

    uint8_t ObjectDown(const DocEvent& event) override {
        // The object tool picks whole shapes: the pointer's rules, its
        // marquee and its points drag serve it until it has its own.
        const uint8_t state = PointerDown(event);
        objectState_ = state;
        return state == kGestureNone ? uint8_t(kGestureNone) : uint8_t(6);
    }
    void ObjectMove(const DocEvent& event, uint8_t) override { PointerMove(event, objectState_); }
    void ObjectUp(const DocEvent& event, uint8_t) override {
        PointerUp(event, objectState_);
        objectState_ = kGestureNone;
    }

private:
    // The window rectangle of the dragged anchor's two segments, their wings
    // and the anchor marks; empty when the shape has no such records.
    Neutral::CNRect VertexRect(EditArea* area) const {
        int n = 0;
        control_point* r = shape_points(shape_, n);
        if (r == nullptr || index_ >= n) return Neutral::CNRect::ZeroRect;
        fixed_bounds b;
        bool any = false;
        auto add = [&](const CFixedPoint2& p) {
            fixed_bounds one;
            one.min_x = one.max_x = p.x;
            one.min_y = one.max_y = p.y;
            if (!any) b = one; else b.Add(one);
            any = true;
        };
        for (int i : {Previous(shape_, index_, n), index_}) {
            if (i < 0) continue;
            add(r[i].point);
            add(r[i].wing);
            add(r[i].handle);
        }
        add(r[index_ + 1 < n ? index_ + 1 : 0].point);
        Rect picture{int16_t(std::clamp(b.min_y >> 16, -32000, 32000) - 1), int16_t(std::clamp(b.min_x >> 16, -32000, 32000) - 1),
                     int16_t(std::clamp((b.max_y >> 16) + 2, -32000, 32000)),
                     int16_t(std::clamp((b.max_x >> 16) + 2, -32000, 32000))};
        Rect window{};
        area->picture_rect_to_window_rect(&picture, &window);
        // Room for the anchor and wing marks at any zoom.
        constexpr int kMarks = 8;
        return Neutral::CNRect(Rect{int16_t(window.top - kMarks), int16_t(window.left - kMarks),
                                    int16_t(window.bottom + kMarks), int16_t(window.right + kMarks)});
    }

    static int Previous(shape* s, int index, int n) {
        if (index > 0) return index - 1;
        return (s->flags & kShapePathOpen) != 0 || n < 2 ? -1 : n - 1;
    }

    // Moves count once the pointer has gone 7 pixels or half a second passed.
    bool Passes(const DocEvent& event) {
        if (moved_) return true;
        const Point w = event.windowPoint.toPoint();
        const bool late = event.when - startTicks_ > kGestureLateTicks;
        const bool far = std::abs(w.h - startWindow_.h) > kGestureSlackPixels || std::abs(w.v - startWindow_.v) > kGestureSlackPixels;
        if (late || far) moved_ = true;
        return moved_;
    }

    bool StartPointsDrag(const CFixedPoint2& point) {
        transformLast_ = point;
        transformTotal_ = CFixedVector2(0, 0);
        set_affected_curves(canvas_);
        pressExtent_ = affected_shape_extent();
        if (!init_operations_undo(kControlPointMoveToken, canvas_)) return false;
        add_affected_shape_data_swaps(canvas_);
        return true;
    }

    EditArea* area_ = nullptr;
    canvas* canvas_ = nullptr;
    shape* shape_ = nullptr;
    int index_ = 0;
    bool lockOwned_ = false;
    bool moved_ = false;
    bool vertexOutlineDue_ = false;
    uint8_t objectState_ = kGestureNone;
    Point startWindow_{0, 0}, lastWindow_{0, 0};
    uint32_t startTicks_ = 0;
    CFixedVector2 dragTotal_{0, 0};
    CFixedPoint2 transformLast_{0, 0};
    CFixedVector2 transformTotal_{0, 0};
    CFixedPoint2 curveStart_{0, 0}, curveEnd_{0, 0};
    CFixedPoint2 marqueeAnchor_{0, 0}, marqueeCorner_{0, 0};
    bool marqueeDragged_ = false;
    Rect pressArea_{0, 0, 0, 0};   // the dragged anchor's shape at the press
    affected_extent pressExtent_; // the affected shapes at the press
};

} // namespace

void install_shape_gestures() {
    ORVELLA_ASSERT_MAIN_THREAD();
    static PointerGestures gestures;
    Tools::ShapeGestures::set(&gestures);
}

} // namespace shapes
