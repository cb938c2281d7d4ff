// The shape pointer's gestures: anchor and wing drags, moves of the selected
// points, segment drags, point and shape marquees and the object tool's
// picks, with their undo steps, tokens and overlay.
#include "shapes/shape_gestures.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "document/edit_area.h"
#include "document/guides.h"
#include "document/overlay.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "platform/core/main_thread.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "shapes/pen_digitise.h"
#include "shapes/point_editing.h"
#include "shapes/selection_path.h"
#include "shapes/shape_handles.h"
#include "shapes/selection_path_scripts.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_overlay.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_script_fields.h"
#include "shapes/shape_tokens.h"
#include "shapes/shape_wing_change.h"
#include "tools/direct_selection_tool.h"
#include "utility/fixed.h"

namespace Zantiq::Orvella::Shapes {

namespace Neutral = Zantiq::Neutral;

namespace {

namespace Tools = Zantiq::Orvella::Tools;
using Zantiq::Orvella::Document::DocEvent;

// PointerDown and ObjectDown answer one of these, and the caller hands it back as `state` to the
// move, release and overlay calls. kGestureNone means the press is finished and has no drag to
// follow.
enum : uint8_t {
    kGestureNone = 0,
    kVertex = 2,
    kGesturePoints = 3,
    kGestureCurve = 4,
    kGestureMarquee = 5,
    kGestureObject = 6,
    kGestureObjectMarquee = 7,
    kCornerClick = 9,
};
// What the vertex pick hit.
enum : int16_t { kHitAnchor = 1, kHitOutWing = 2, kHitInWing = 3 };
// The first is the undo number PickVertex opens an anchor or wing drag with. The next two are
// compared with a strict "greater than", so a press turns into a drag at 30 ticks or at 7 pixels.
constexpr short kGestureVertexUndo = 191;
constexpr uint32_t kGestureLateTicks = 29;
constexpr int kGestureSlackPixels = 6;
constexpr int kDragCursor = 143;
// Every mark's rectangle already reaches 10 pixels round it, and the tool
// adds its own margin: the overlay is not grown further, so a drag step
// repaints little more than the segments it changed.
constexpr float kOverlayMargin = 0;

// Converts a window point to 16.16 picture coordinates. `window` is a copy because the converters
// take its address. Anchor, wing and corner drags ask for snapping; presses, point moves, segment
// drags and marquees do not. Without an area the answer is the origin.
Utility::CFixedPoint2 GesturePictureOf(EditArea* area, Point window, bool snap) {
    int out[2] = {0, 0};
    if (area == nullptr) return Utility::CFixedPoint2(0, 0);
    if (snap && area->GetCanvas() != nullptr)
        snap_window_to_picture_fixed(*area, &window, out);
    else
        area->window_point_to_picture_fixed(&window, out);
    return Utility::CFixedPoint2(out[0], out[1]);
}

// The sums here and in the two helpers below go through uint32_t, so a coordinate at the end of
// the 16.16 range wraps instead of running into undefined signed overflow.
Utility::CFixedPoint2 GestureMoved(const Utility::CFixedPoint2& p, const Utility::CFixedVector2& d) {
    return Utility::CFixedPoint2(int32_t(uint32_t(p.x) + uint32_t(d.x)), int32_t(uint32_t(p.y) + uint32_t(d.y)));
}

// Because both helpers wrap the same way, GestureMoved(from, GestureBetween(from, to)) gives back
// exactly `to`, even when the difference itself did not fit.
Utility::CFixedVector2 GestureBetween(const Utility::CFixedPoint2& from, const Utility::CFixedPoint2& to) {
    return Utility::CFixedVector2(int32_t(uint32_t(to.x) - uint32_t(from.x)), int32_t(uint32_t(to.y) - uint32_t(from.y)));
}

// Adds up the steps of a drag. Steps of 2 and then 3 give 5, the same as the distance from the
// first position to the last, so a drag that comes back to its start totals zero.
Utility::CFixedVector2 GestureSum(const Utility::CFixedVector2& a, const Utility::CFixedVector2& b) {
    return Utility::CFixedVector2(int32_t(uint32_t(a.x) + uint32_t(b.x)), int32_t(uint32_t(a.y) + uint32_t(b.y)));
}

void GestureMenus() {
    Registered<Picture::ILayersModel>::get().update_menus();
}

void SetGestureCursor(int number) { Tools::ToolEnvironment::get().SetCursor(number); }

// The records a gesture works on, by index into one shape's point array;
// -1 stands for none.
struct GestureRecords {
    // A record holds an anchor (`point`), its outgoing wing (`wing`) and, in `handle`, the
    // incoming wing of the next anchor. The curve from record i to i + 1 therefore runs point,
    // wing, handle, next point, and an anchor's incoming wing has to be looked up in the record
    // before it.
    Picture::shape* s = nullptr;
    // Points into the shape's own array, which has n + 1 records: r[n] is a closing copy of r[0].
    // Writes through it change the shape directly.
    control_point* r = nullptr;
    int n = 0;
    bool open = false;

    // Fills the fields even when it answers false, so callers load into a local and copy it to
    // rec_ after their checks have passed.
    bool Load(Picture::shape* which) {
        s = which;
        r = shape_points(which, n);
        open = which != nullptr && (which->flags & kShapePathOpen) != 0;
        return r != nullptr && n > 0;
    }
    // With three anchors on a closed path this goes 0, 1, 2, 0; on an open path 2 gives -1.
    // Passing -1 gives -1 again, so lookups can be chained without a test in between.
    int Next(int i) const { return i < 0 ? -1 : i + 1 < n ? i + 1 : (open ? -1 : 0); }
    // The mirror of Next: anchor 0 leads to n - 1 on a closed path and to -1 on an open one. A
    // path of a single anchor has no previous, although Next wraps it to itself.
    int Previous(int i) const { return i < 0 ? -1 : i > 0 ? i - 1 : (open || n < 2 ? -1 : n - 1); }
    // Whether a segment leaves the anchor.
    bool Outgoing(int i) const { return i >= 0 && (!open || i < n - 1); }
    // Turns -1 into null so that an optional neighbour takes a single test. The upper end is not
    // checked: an index must come from Next, Previous or a pick already compared with n.
    control_point* At(int i) const { return i >= 0 && r != nullptr ? &r[i] : nullptr; }
    // To be called after an edit that may have touched anchor 0. Otherwise the closing copy keeps
    // the old values, and the segment from the last anchor back to the first is drawn to the old
    // place.
    void Close() const {
        if (r != nullptr) r[n] = r[0];
    }
};

// One object carries a gesture from press to release. A press goes through Begin, which resets the
// working state, then through one pick routine that opens an undo step; moves edit the shape's
// records in place; the release writes the script line, closes the undo step and calls End. The
// object does not remember which gesture is running, so the caller must pass back the state the
// press answered.
class PointerGestures final : public Tools::IShapeGestures {
public:
    // Tries the finest target first: anchor or wing, then anchors under the selection rules, then
    // a segment, then a whole shape, then a marquee. The order matters because the targets
    // overlap: an anchor also lies on its segment, and a segment on the edge of its shape.
    uint8_t PointerDown(const DocEvent& event) override {
        ORVELLA_ASSERT_MAIN_THREAD();
        if (!Begin(event)) return kGestureNone;
        const bool shift = (event.modifiers & Tools::kShiftKey) != 0;
        const Utility::CFixedPoint2 point = downPoint_;

        // An anchor or a shown wing under the pointer is dragged on its own;
        // a selected anchor, or any anchor with shift, goes on to the
        // selection rules below.
        if (ShapesVertex(point, shift, (event.modifiers & Tools::kControlKey) != 0)) return kVertex;

        // Anchors select; shift toggles; a selected anchor moves all
        // selected points.
        point_selection_state& sel = point_selection();
        // search_control_points takes no point argument, so the position has to be put here before
        // the search; the anchor it finds is read back from scp_a and scp_index.
        sel.scp_point = point;
        movePoints_ = false;
        if (search_control_points(area_, canvas_) && sel.scp_a != nullptr) {
            sel.pick_shift = shift;
            int n = 0;
            control_point* r = shape_points(sel.scp_a, n);
            if (r == nullptr || sel.scp_index >= n) return kGestureNone;
            control_point& hit = r[sel.scp_index];
            // Read before the deselection below, which would clear it. A plain press on an
            // unselected anchor leaves it as the sole selection; on a selected one it keeps the
            // whole selection, so the group can be dragged; with shift the anchor is toggled.
            const bool was = (hit.flags & kPointSelected) != 0;
            if (!was && !shift) deselect_all_control_points();
            clear_all_affected_bits(canvas_);
            if (was && shift)
                hit.flags &= ~kPointSelected;
            else
                hit.flags |= kPointSelected;
            // Marked affected even when shift has just deselected it, since its shape has to be
            // redrawn in that case too.
            hit.flags |= kPointAffected;
            // The hit may be anchor 0, so its flags are carried over to the closing record.
            r[n] = r[0];
            movePoints_ = (hit.flags & kPointSelected) != 0;
            PickDone();
            // Shift took the anchor out of the selection. PickDone has already redrawn and
            // recorded that, so no drag follows.
            if (!movePoints_) return kGestureNone;
            // The drag goes ahead only if its undo step could be opened; otherwise the press ends
            // as a plain selection.
            return ControlPointTransDown(point) ? kGesturePoints : kGestureNone;
        }

        // A segment is dragged.
        if (ShapesCurve(point)) return kGestureCurve;

        // A shape's path or fill picks the whole shape.
        if (const uint8_t state = GetShape(point, shift); state != kGestureMarquee) return state;

        // Empty canvas: a point marquee.
        ShapesRectSelectDown(point);
        return kGestureMarquee;
    }

    // canvas_ stands for a press that found a document; without one there is nothing to move. The
    // state picks the routine, and states that belong to the object tool fall through to the
    // default.
    void PointerMove(const DocEvent& event, uint8_t state) override {
        if (canvas_ == nullptr) return;
        switch (state) {
        case kVertex: ShapesVertexMove(event); break;
        case kGesturePoints:
            if (movePoints_) ControlPointTransMove(event);
            break;
        case kGestureCurve: ShapesCurveMove(event); break;
        case kGestureMarquee: ShapesRectSelectMove(event); break;
        default: break;
        }
    }

    // End runs after the state's own finish, because those routines still need rec_ and its lock.
    void PointerUp(const DocEvent&, uint8_t state) override {
        if (canvas_ == nullptr) return;
        switch (state) {
        case kVertex: ShapesVertexUp(); break;
        case kGesturePoints:
            if (movePoints_) ControlPointTransUp();
            break;
        case kGestureCurve: ShapesCurveUp(); break;
        // The press cleared the selection without scanning or recording it, so PickDone has to run
        // here even when the rectangle was too small to pick anything.
        case kGestureMarquee:
            ShapesRectSelectUp(false);
            PickDone();
            break;
        default: break;
        }
        End();
    }

    // The object tool's press works on whole shapes: an anchor, a path within two window pixels,
    // or a fill under the pointer leads to the same shape selection. Nothing there starts a
    // marquee.
    uint8_t ObjectDown(const DocEvent& event) override {
        ORVELLA_ASSERT_MAIN_THREAD();
        if (!Begin(event)) return kGestureNone;
        const bool shift = (event.modifiers & Tools::kShiftKey) != 0;
        const Utility::CFixedPoint2 point = downPoint_;
        point_selection_state& sel = point_selection();
        sel.scp_point = point;
        Picture::shape* picked = nullptr;
        path_pick pick;
        if (search_control_points(area_, canvas_) && sel.scp_a != nullptr)
            picked = sel.scp_a;
        else if (rt_pick_path_select(canvas_, point, 2 * area_->one_pixel(), &pick) && pick.subpath != nullptr)
            picked = pick.subpath;
        else
            picked = rt_pick_inside_shape(canvas_, point);
        // kGestureObject is answered even when the shape ends up not movable; ObjectMove and
        // ObjectUp look at movePoints_ to tell the two cases apart.
        if (picked != nullptr) {
            ShapeSelectionDown(picked, shift);
            return kGestureObject;
        }
        sel.pick_shift = shift;
        if (!shift) deselect_all_control_points();
        clear_all_affected_bits(canvas_);
        ShapesRectSelectDown(point);
        return kGestureObjectMarquee;
    }

    void ObjectMove(const DocEvent& event, uint8_t state) override {
        if (canvas_ == nullptr) return;
        if (state == kGestureObjectMarquee)
            ShapesRectSelectMove(event);
        else if (state == kGestureObject && movePoints_)
            ControlPointTransMove(event);
    }

    void ObjectUp(const DocEvent&, uint8_t state) override {
        if (canvas_ == nullptr) return;
        if (state == kGestureObjectMarquee) {
            ShapesRectSelectUp(true);
            // The press deselected: the layers follow their points.
            PickDone();
        } else if (state == kGestureObject) {
            if (movePoints_) ControlPointTransUp();
            GestureMenus();
        }
        End();
    }

    // Measures what DrawOverlay would paint for the same state, in window coordinates. It is not a
    // pure query: the first call of an anchor or corner drag uses up vertexOutlineDue_ and answers
    // the extent of the whole outline, and later calls answer the changed pieces.
    Neutral::CNRect OverlayRect(EditArea* area, uint8_t state) override {
        if (area == nullptr || area->GetCanvas() == nullptr) return Neutral::CNRect::ZeroRect;
        // The whole outline once when an anchor's drag starts (the press
        // changed which points show); then the pieces each step changes.
        if ((state == kVertex || state == kCornerClick) && vertexOutlineDue_) {
            vertexOutlineDue_ = false;
            return WholeExtent(area);
        }
        Neutral::CNRect r = Neutral::CNRect::ZeroRect;
        // Without a context Overlay measures instead of drawing. Both modes share one walk, so
        // what is repainted follows what is painted.
        Overlay(area, state, nullptr, &r);
        if (r.width <= 0 || r.height <= 0) return Neutral::CNRect::ZeroRect;
        return kOverlayMargin > 0 ? r.expand(kOverlayMargin, kOverlayMargin) : r;
    }

    void DrawOverlay(Zantiq::Orvella::Document::IOverlayContext& ctx, EditArea* area, uint8_t state) override {
        if (area == nullptr || area->GetCanvas() == nullptr) return;
        Overlay(area, state, &ctx, nullptr);
    }

private:
    // ---- shared steps

    bool Begin(const DocEvent& event) {
        // Shared by the three presses. Nothing of the last gesture's picked records may survive
        // into this one, so the indices go back to -1 and rec_ is emptied before a pick fills
        // them.
        area_ = event.GetArea();
        canvas_ = area_ != nullptr ? area_->GetCanvas() : nullptr;
        if (canvas_ == nullptr) return false;
        const Point window = event.windowPoint.toPoint();
        // The press is not snapped, so picking happens where the pointer really is; snapping is
        // left to the moves.
        downPoint_ = GesturePictureOf(area_, window, false);
        startWindow_ = lastWindow_ = currentWindow_ = window;
        startTicks_ = event.when;
        moved_ = false;
        vertexOutlineDue_ = false;
        rec_ = GestureRecords{};
        hit_ = next_ = other_ = wingAnchor_ = inWingHolder_ = curvePrev_ = curveAfter_ = -1;
        return true;
    }

    // Safe to reach after FinishPointEdit or ShapesCurveUp: they clear lockOwned_ when they
    // unlock, so the shape is not unlocked twice. A gesture that ends with the lock still held
    // gives it back here.
    void End() {
        if (rec_.s != nullptr && lockOwned_) unlock_shape(rec_.s, lockOwned_);
        lockOwned_ = false;
        rec_ = GestureRecords{};
        GestureMenus();
    }

    // After a pick: menus, the selection scan, the redraw of the affected
    // shapes and the selection's script line.
    void PickDone() {
        GestureMenus();
        control_point_shape_selection_scan();
        pick_inval();
        rec_full_selection_path();
    }

    // Moves count once the pointer has gone 7 pixels on an axis or half a
    // second passed.
    bool Passes(const DocEvent& event) {
        // Once a move has passed, later ones pass too, so dragging back near the start does not
        // freeze the drag. From a press at h = 100, a quick move to 106 is held back and one to
        // 107 goes through.
        if (moved_) return true;
        const Point w = event.windowPoint.toPoint();
        const bool late = event.when - startTicks_ > kGestureLateTicks;
        const bool far = std::abs(w.h - startWindow_.h) > kGestureSlackPixels ||
                         std::abs(w.v - startWindow_.v) > kGestureSlackPixels;
        if (late || far) moved_ = true;
        return moved_;
    }

    // ---- vertex and wing drags

    // The anchor or shown wing under the point, its records filled in and its
    // undo step (`undo`) opened; with `refuse` a selected anchor, or any
    // anchor pressed with shift, is left to the selection rules.
    bool PickVertex(const Utility::CFixedPoint2& point, bool refuse, bool shift, short undo) {
        // The checks come before the undo step, and the members are set after it. A press that is
        // refused, or whose step cannot be opened, thus leaves no step behind and no half-filled
        // gesture.
        if (!vpi_search(canvas_, point, true)) return false;
        const point_hit_state& hit = point_hit();
        GestureRecords records;
        if (!records.Load(hit.vpi_shape) || hit.vpi_cp_index < 0 || hit.vpi_cp_index >= records.n) return false;
        const int i = hit.vpi_cp_index;
        const int16_t code = hit.vpi_point_code;
        if (code != kHitAnchor && code != kHitOutWing && code != kHitInWing) return false;
        if (code == kHitAnchor && refuse && ((records.r[i].flags & kPointSelected) != 0 || shift)) return false;
        // A hit on an incoming wing names the record that stores it, while the wing belongs to the
        // next anchor. Without a next anchor there is nothing for it to turn round.
        if (code == kHitInWing && records.Next(i) < 0) return false;
        if (!init_operations_undo(undo, canvas_)) return false;
        code_ = code;
        rec_ = records;
        lockOwned_ = lock_shape(rec_.s);
        hit_ = i;
        next_ = rec_.Next(i);
        if (code_ == kHitInWing) {
            // The record after next: anchor 0 past the end (the path itself
            // when it has no more than two anchors).
            other_ = next_ + 1 < rec_.n ? next_ + 1 : 0;
        } else {
            other_ = rec_.Previous(i);
        }
        // Sorts out which record owns what. On a closed path of four anchors, the out wing of
        // record 1 gives wingAnchor_ 1, inWingHolder_ 0 and other_ 0; the incoming wing stored in
        // record 1 gives wingAnchor_ 2, inWingHolder_ 1 and other_ 3.
        if (code_ == kHitOutWing) {
            wingAnchor_ = hit_;
            inWingHolder_ = other_;
        } else if (code_ == kHitInWing) {
            wingAnchor_ = next_;
            inWingHolder_ = hit_;
        } else {
            wingAnchor_ = hit_;
            inWingHolder_ = rec_.Previous(hit_);
        }
        // Taken before anything moves: FinishPointEdit needs the old area to erase the shape where
        // it was. The shape's data likewise joins the undo step before its flags or coordinates
        // change.
        shapeWindowRect_ = shape_wing_area(rec_.s);
        add_shape_data_swap(rec_.s);
        clear_all_selected_bits(canvas_);
        return true;
    }

    bool ShapesVertex(const Utility::CFixedPoint2& point, bool shift, bool control) {
        if (!PickVertex(point, true, shift, kGestureVertexUndo)) return false;
        ShapesVertexDown(shift, control);
        control_point_shape_selection_scan();
        pick_inval();
        return true;
    }

    void ShapesVertexDown(bool shift, bool control) {
        dragTotal_ = Utility::CFixedVector2(0, 0);
        mirrorOutWing_ = false;
        vertexOutlineDue_ = true;
        SetGestureCursor(kDragCursor);
        // Control on a wing toggles the anchor's corner flag, which decides whether the opposite
        // wing follows. Without shift that wing keeps its own length; with shift it becomes the
        // exact mirror. Shift has no effect on an anchor here, because PickVertex refuses an
        // anchor pressed with shift.
        cornerToggle_ = control;
        keepLength_ = !shift;
        MarkPicked(code_ != kHitAnchor && cornerToggle_);
        if (code_ == kHitAnchor) rec_full_selection_path();
        rec_.Close();
    }

    // The picked anchor selected with its wings shown (and the record holding
    // its incoming wing showing wings), its corner toggled when asked, and
    // whether its out wing is to be mirrored at the end: the last anchor of
    // an open path has none of its own.
    void MarkPicked(bool toggleCorner) {
        mirrorOutWing_ = false;
        control_point& a = rec_.r[wingAnchor_];
        a.flags |= kPointSelected | kPointWingsShown;
        control_point* holder = rec_.At(inWingHolder_);
        if (holder != nullptr) holder->flags |= kPointWingsShown;
        // A toggle, not a set: a smooth anchor becomes a corner and a corner becomes smooth.
        // Callers have to ask for it once per press.
        if (toggleCorner) a.flags ^= kPointCorner;
        if (code_ == kHitAnchor) {
            if (holder != nullptr && !rec_.Outgoing(hit_)) {
                mirrorOutWing_ = true;
                // The offset from the incoming wing to the anchor, which is also where the
                // mirrored out wing lies. With the anchor at 10 and the wing at 7 it is 3, placing
                // the out wing at 13. An anchor drag shifts both by the same steps, so the value
                // from the press stays valid.
                inWingOffset_ = GestureBetween(holder->handle, a.point);
            }
        } else {
            // While this wing is dragged, ShapesVertexMove finds no outgoing segment on the anchor
            // and leaves its out wing alone; MirrorOutWing sets it at the release.
            mirrorOutWing_ = code_ == kHitInWing && rec_.open && !rec_.Outgoing(wingAnchor_);
        }
    }

    // The end of an anchor or wing drag: a mirrored out wing is rebuilt.
    void MirrorOutWing() {
        if (!mirrorOutWing_) return;
        control_point& a = rec_.r[wingAnchor_];
        if (code_ == kHitAnchor) {
            a.wing = GestureMoved(a.point, inWingOffset_);
        } else if (const control_point* holder = rec_.At(inWingHolder_)) {
            // Twice the anchor minus the incoming wing: anchor 10 and wing 7 give 13. The doubling
            // is done in 64 bits, as a coordinate past half the range would overflow in 32.
            a.wing = Utility::CFixedPoint2(int32_t(2 * int64_t(a.point.x) - holder->handle.x),
                                  int32_t(2 * int64_t(a.point.y) - holder->handle.y));
        }
    }

    void ShapesVertexMove(const DocEvent& event) {
        const Point window = event.windowPoint.toPoint();
        const Utility::CFixedPoint2 to = GesturePictureOf(area_, window, true);
        // The position is passed on before the tests below, so it is current even while the drag
        // is still held back.
        put_dig_point(to);
        if (window.h == lastWindow_.h && window.v == lastWindow_.v) return;
        if (!Passes(event)) return;
        lastWindow_ = window;
        if (rec_.r == nullptr) return;
        if (code_ == kHitAnchor) {
            control_point& a = rec_.r[hit_];
            // Measured from the anchor and not from the last pointer position, so the anchor lands
            // exactly on the snapped point even if the press was slightly off it. It must be taken
            // before a.point is overwritten, since both wings are shifted by it.
            const Utility::CFixedVector2 d = GestureBetween(a.point, to);
            a.point = to;
            a.wing = GestureMoved(a.wing, d);
            // The anchor's incoming wing lives in the previous record and has to travel along, or
            // the segment before would change its shape at this end.
            if (control_point* previous = rec_.At(rec_.Previous(hit_))) previous->handle = GestureMoved(previous->handle, d);
            dragTotal_ = GestureSum(dragTotal_, d);
        } else {
            control_point& a = rec_.r[wingAnchor_];
            // Tested on the flag as MarkPicked left it, so a control press has already switched
            // the behaviour. A corner's wings move independently; a smooth anchor also has its
            // other wing adjusted.
            if ((a.flags & kPointCorner) == 0) {
                Utility::CFixedPoint2* opposite = nullptr;
                if (code_ == kHitOutWing) {
                    if (control_point* holder = rec_.At(inWingHolder_)) opposite = &holder->handle;
                } else if (rec_.Outgoing(next_)) {
                    opposite = &rec_.r[next_].wing;
                }
                oppositeWingExists_ = opposite != nullptr;
                if (opposite != nullptr) *opposite = OppositeWing(a.point, *opposite, to);
            }
            Utility::CFixedPoint2& dragged = code_ == kHitOutWing ? rec_.r[hit_].wing : rec_.r[hit_].handle;
            // The step is added up before the wing is overwritten, because it is the distance from
            // the wing's old place.
            dragTotal_ = GestureSum(dragTotal_, GestureBetween(dragged, to));
            dragged = to;
        }
        rec_.Close();
    }

    // The opposite wing of a smooth anchor kept in line with the dragged
    // wing at `to`: its own length kept, or the exact mirror.
    Utility::CFixedPoint2 OppositeWing(const Utility::CFixedPoint2& anchor, const Utility::CFixedPoint2& opposite, const Utility::CFixedPoint2& to) const {
        return opposite_wing(anchor, opposite, to, keepLength_);
    }

    // dragTotal_ is the net move, which the script line stores; a press that never became a drag
    // records a zero total. The path for a wing line is found while rec_ still describes the
    // shape, before End empties it.
    void ShapesVertexUp() {
        if (rec_.r == nullptr) return;
        if (code_ == kHitAnchor) {
            rec_control_point_move(dragTotal_);
        } else if (const std::optional<std::string> path = control_point_path(canvas_, rec_.s, int16_t(hit_), code_)) {
            rec_wing_change(*path, cornerToggle_, keepLength_, dragTotal_);
        }
        MirrorOutWing();
        FinishPointEdit();
    }

    // The end of every anchor, wing or corner edit: the shape redrawn where
    // it was and where it is, its lock released, its undo step closed.
    void FinishPointEdit() {
        // The old area is invalidated first, from the rectangle kept at the press. The bounds are
        // then brought up to date before the shape is invalidated again with its wings, so the
        // second redraw covers the new place.
        rec_.Close();
        canvas_->Invalidate(shapeWindowRect_);
        unlock_shape(rec_.s, lockOwned_);
        lockOwned_ = false;
        shape_bounds(rec_.s);
        inval_shape_with_wings(rec_.s);
        Picture::done_with_undo();
        canvas_->changes = true;
    }

    // ---- the corner click

public:
    // Starts a corner conversion, answering false when no anchor or wing lies under the pointer.
    // Unlike PointerDown it takes selected anchors as well and pays no attention to modifiers.
    bool CornerDown(const DocEvent& event) override {
        ORVELLA_ASSERT_MAIN_THREAD();
        if (!Begin(event)) return false;
        cornerStart_ = cornerPoint_ = downPoint_;
        cornerMoved_ = false;
        if (!StartCorner(downPoint_)) return false;
        vertexOutlineDue_ = true;
        if (code_ != kHitAnchor) SetGestureCursor(kDragCursor);
        return true;
    }

    // There is no slack test here: the first move already pulls the wings. CornerPull sets them
    // from the pointer's position and not from a step, so intermediate moves do not add up.
    void CornerMove(const DocEvent& event) override {
        if (canvas_ == nullptr || rec_.r == nullptr) return;
        const Point window = event.windowPoint.toPoint();
        cornerPoint_ = GesturePictureOf(area_, window, true);
        lastWindow_ = window;
        cornerMoved_ = true;
        CornerPull(cornerPoint_);
        rec_.Close();
    }

    void CornerUp(const DocEvent&) override {
        if (canvas_ == nullptr) return;
        if (rec_.r != nullptr) {
            // A click that never moved converts as its line plays it back:
            // pulled to where it was pressed (an anchor's wings fold onto it).
            if (!cornerMoved_) {
                cornerPoint_ = cornerStart_;
                CornerPull(cornerPoint_);
            }
            MirrorOutWing();
            FinishPointEdit();
            rec_corner_click(cornerStart_, cornerPoint_);
        }
        End();
    }

    // The played corner click: the point under `start` converted as a click
    // there dragged to `end` converts it; recorded again.
    bool PlayCornerClick(EditArea* area, const Utility::CFixedPoint2& start, const Utility::CFixedPoint2& end) {
        // Runs press, pull and release in one go without an event, so it sets up area, canvas and
        // records itself instead of calling Begin. It answers true even when nothing lies under
        // `start`; false means that there was no canvas.
        area_ = area;
        canvas_ = area != nullptr ? area->GetCanvas() : nullptr;
        if (canvas_ == nullptr) return false;
        rec_ = GestureRecords{};
        if (StartCorner(start)) {
            CornerPull(end);
            MirrorOutWing();
            FinishPointEdit();
            rec_corner_click(start, end);
        }
        End();
        // The area may be a view that lasts just for the playback, so it is not kept. Without a
        // canvas, a stray move or release that comes later does nothing.
        area_ = nullptr;
        canvas_ = nullptr;
        return true;
    }

private:
    bool StartCorner(const Utility::CFixedPoint2& point) {
        if (!PickVertex(point, false, false, kCornerClickToken)) return false;
        // Three window pixels in picture units: with one_pixel() at 0x10000 the distance is
        // 0x30000. It depends on the zoom, so it is worked out at the press.
        snapDistance_ = 3 * int64_t(area_->one_pixel());
        // A wing's anchor always turns; an anchor's click pulls its wings.
        MarkPicked(code_ != kHitAnchor);
        rec_.Close();
        return true;
    }

    // The picked point's wings pulled to `to`: an anchor's out wing goes
    // there and its incoming wing opposite (both onto the anchor within
    // three pixels of it); a wing goes there, its smooth anchor's other wing
    // mirrored.
    void CornerPull(const Utility::CFixedPoint2& to) {
        // With the anchor at (10, 10) and `to` at (14, 12), the out wing goes to (14, 12) and the
        // incoming one to (6, 8).
        control_point& a = rec_.r[wingAnchor_];
        if (code_ == kHitAnchor) {
            Utility::CFixedVector2 d = GestureBetween(a.point, to);
            Utility::CFixedPoint2 out = to;
            // Both axes must be closer than the distance, and exactly three pixels is already too
            // far. With d at zero the incoming wing below lands on the anchor as well, which
            // leaves an anchor without wings.
            if (std::abs(int64_t(d.x)) < snapDistance_ && std::abs(int64_t(d.y)) < snapDistance_) {
                d = Utility::CFixedVector2(0, 0);
                out = a.point;
            }
            a.wing = out;
            if (control_point* holder = rec_.At(inWingHolder_))
                holder->handle = Utility::CFixedPoint2(int32_t(uint32_t(a.point.x) - uint32_t(d.x)),
                                              int32_t(uint32_t(a.point.y) - uint32_t(d.y)));
            return;
        }
        // StartCorner has toggled the flag before this runs. Pulling a wing of a smooth anchor
        // therefore frees it and leaves the other wing in place, while pulling a wing of a corner
        // makes the anchor smooth and mirrors the other wing at equal length.
        if ((a.flags & kPointCorner) == 0) {
            const Utility::CFixedPoint2 mirrored(int32_t(2 * int64_t(a.point.x) - to.x), int32_t(2 * int64_t(a.point.y) - to.y));
            if (code_ == kHitOutWing) {
                if (control_point* holder = rec_.At(inWingHolder_)) holder->handle = mirrored;
            } else if (rec_.Outgoing(wingAnchor_)) {
                a.wing = mirrored;
            }
        }
        (code_ == kHitOutWing ? rec_.r[hit_].wing : rec_.r[hit_].handle) = to;
    }

    // ---- the points drag

    bool ControlPointTransDown(const Utility::CFixedPoint2& point) {
        // set_affected_curves comes first because both the extent and the undo data below are
        // taken from the affected shapes. The extent is kept so that the release can redraw the
        // place the points left.
        transformLast_ = point;
        transformTotal_ = Utility::CFixedVector2(0, 0);
        set_affected_curves(canvas_);
        pressExtent_ = affected_shape_extent();
        if (!init_operations_undo(kControlPointMoveToken, canvas_)) return false;
        add_affected_shape_data_swaps(canvas_);
        return true;
    }

    void ControlPointTransMove(const DocEvent& event) {
        if (!Passes(event)) return;
        currentWindow_ = event.windowPoint.toPoint();
        const Utility::CFixedPoint2 to = GesturePictureOf(area_, currentWindow_, false);
        if (to == transformLast_) return;
        // A step from the last position, since the points themselves have already moved. The first
        // step that passes covers the slack as well: a press at 100 that passes at 107 moves the
        // points by 7, so they do not lag behind the pointer.
        const Utility::CFixedVector2 d = GestureBetween(transformLast_, to);
        transformTotal_ = GestureSum(transformTotal_, d);
        transformLast_ = to;
        move_selected_control_points(canvas_, d);
    }

    void ControlPointTransUp() {
        // The steps telescope, so a zero total means that the points are back where they were,
        // also after a drag out and back. Such a gesture leaves neither a script line nor an undo
        // step.
        if (transformTotal_.x != 0 || transformTotal_.y != 0) {
            rec_control_point_move(transformTotal_);
            (void)update_cp_bounds(canvas_, 0);
            pick_inval_with(pressExtent_);
            Picture::done_with_undo();
            // The entry is looked up while the step is still open, then the step is closed, and
            // after that the entry is thrown away.
            canvas_->changes = true;
        } else if (Picture::undo_stack_entry* entry = newest_undo_entry(canvas_)) {
            // Nothing moved: the step opened at the press goes again.
            Picture::done_with_undo();
            dispose_undo_stack_entry(entry);
        }
        GestureMenus();
    }

    // ---- the segment drag

    bool ShapesCurve(const Utility::CFixedPoint2& point) {
        path_pick pick;
        // A hit with t at 0 or 0x10000 lies on an anchor and is not a segment drag. The reach is
        // two window pixels, whatever the zoom.
        if (!rt_pick_path(canvas_, point, 2 * area_->one_pixel(), &pick) || pick.t <= 0 || pick.t >= 0x10000 ||
            pick.index < 0 || pick.subpath == nullptr)
            return false;
        GestureRecords records;
        if (!records.Load(pick.subpath) || pick.index >= records.n) return false;
        const int next = records.Next(pick.index);
        if (next < 0) return false;
        rec_ = records;
        hit_ = pick.index;
        next_ = next;
        hitT_ = pick.t;
        curveStart_ = curveCurrent_ = point;
        curveDelta_ = Utility::CFixedVector2(0, 0);
        layer_ = pick.layer;
        shapeWindowRect_ = shape_wing_area(pick.layer != nullptr ? pick.layer : rec_.s);
        if (!init_operations_undo(kCurveMoveToken, canvas_)) {
            // Without an undo step there is no edit. Emptying rec_ keeps End and the overlay from
            // taking the shape as being worked on.
            rec_ = GestureRecords{};
            return false;
        }
        lockOwned_ = lock_shape(rec_.s);
        add_shape_data_swap(rec_.s);
        clear_all_selected_bits(canvas_);
        control_point& h = rec_.r[hit_];
        const control_point& nx = rec_.r[next_];
        // Both wings lie on their own anchors, so the segment is a straight line. Such a segment
        // is carried along whole, whereas a curved one keeps its anchors and is bent.
        straight_ = h.wing == h.point && h.handle == nx.point;
        if (straight_) {
            curvePrev_ = rec_.Previous(hit_);
            // On a closed path of two anchors, the previous of one end is the other end. -1 stops
            // the segment's own end from being treated as a neighbour; curveAfter_ is handled the
            // same way below.
            if (curvePrev_ == next_) curvePrev_ = -1;
            if (const control_point* p = rec_.At(curvePrev_)) savedPrevInWing_ = p->handle;
            curveAfter_ = rec_.Next(next_);
            if (curveAfter_ == hit_) curveAfter_ = -1;
            savedNextOutWing_ = nx.wing;
        } else {
            curvePrev_ = curveAfter_ = -1;
            h.flags |= kPointWingsShown;
        }
        // The press values stay untouched through the drag. ShapesCurveMove works out its
        // positions from them and the whole delta, so rounding in the curve arithmetic does not
        // build up from move to move.
        savedPoint_ = h.point;
        savedOutWing_ = h.wing;
        savedInWing_ = h.handle;
        savedNextPoint_ = nx.point;
        rec_.Close();
        SetGestureCursor(kDragCursor);
        control_point_shape_selection_scan();
        pick_inval();
        return true;
    }

    void ShapesCurveMove(const DocEvent& event) {
        const Point window = event.windowPoint.toPoint();
        if (window.h == lastWindow_.h && window.v == lastWindow_.v) return;
        lastWindow_ = window;
        curveCurrent_ = GesturePictureOf(area_, window, false);
        curveDelta_ = GestureBetween(curveStart_, curveCurrent_);
        if ((curveDelta_.x == 0 && curveDelta_.y == 0) || rec_.r == nullptr) return;
        control_point& h = rec_.r[hit_];
        control_point& nx = rec_.r[next_];
        // Both ends shift by the same delta, and their wings are put back onto them, which keeps
        // the segment straight. The outer wings of the two anchors go along, so the neighbouring
        // segments keep their tangents there.
        if (straight_) {
            h.point = GestureMoved(savedPoint_, curveDelta_);
            h.wing = h.point;
            nx.point = GestureMoved(savedNextPoint_, curveDelta_);
            h.handle = nx.point;
            if (control_point* p = rec_.At(curvePrev_)) p->handle = GestureMoved(savedPrevInWing_, curveDelta_);
            nx.wing = GestureMoved(savedNextOutWing_, curveDelta_);
        } else {
            Utility::CFixedPoint2 c1, c2;
            // The anchors stay put. move_curve finds two new wings from the grabbed parameter and
            // the delta; when it answers false, the wings keep their last values.
            if (move_curve(savedPoint_, savedOutWing_, savedInWing_, savedNextPoint_, hitT_, curveDelta_, &c1, &c2)) {
                h.wing = c1;
                h.handle = c2;
            }
        }
        rec_.Close();
    }

    void ShapesCurveUp() {
        if (rec_.r == nullptr) return;
        canvas_->Invalidate(shapeWindowRect_);
        rec_.Close();
        unlock_shape(rec_.s, lockOwned_);
        lockOwned_ = false;
        shape_bounds(rec_.s);
        // For a member of a larger shape, the bounds of the member are refreshed before those of
        // the shape that holds it.
        if (layer_ != nullptr && layer_ != rec_.s) shape_bounds(layer_);
        inval_shape_with_wings(layer_ != nullptr ? layer_ : rec_.s);
        Picture::done_with_undo();
        rec_curve_move(curveStart_, curveCurrent_);
        canvas_->changes = true;
    }

    // ---- whole shapes

    uint8_t GetShape(const Utility::CFixedPoint2& point, bool shift) {
        path_pick pick;
        Picture::shape* picked = nullptr;
        bool inside = false;
        if (rt_pick_path_select(canvas_, point, 2 * area_->one_pixel(), &pick) && pick.subpath != nullptr) {
            picked = pick.subpath;
        } else {
            picked = rt_pick_inside_shape(canvas_, point);
            inside = picked != nullptr;
        }
        point_selection().pick_shift = shift;
        // A press inside the fill of a fully selected shape keeps the selection, so several
        // selected shapes can be dragged together. A press on the path, or on a shape not fully
        // selected, starts a new selection.
        if (!shift && !(inside && all_points_selected(picked))) deselect_all_control_points();
        clear_all_affected_bits(canvas_);
        // Tells PointerDown that nothing was hit; the marquee itself is started there, not here.
        if (picked == nullptr) return kGestureMarquee;
        movePoints_ = false;
        selshape(picked);
        // Asked again after selshape, because a shift press may have changed the shape's
        // selection. Only a fully selected shape is dragged.
        movePoints_ = all_points_selected(picked);
        PickDone();
        if (movePoints_ && ControlPointTransDown(point)) return kGesturePoints;
        return kGestureNone;
    }

    void ShapeSelectionDown(Picture::shape* picked, bool shift) {
        movePoints_ = false;
        point_selection().pick_shift = shift;
        // Unlike GetShape, a fully selected shape keeps the selection whether its path or its fill
        // was pressed.
        if (!shift && !all_points_selected(picked)) deselect_all_control_points();
        clear_all_affected_bits(canvas_);
        selshape(picked);
        movePoints_ = all_points_selected(picked);
        control_point_shape_selection_scan();
        pick_inval();
        rec_full_selection_path();
        // ObjectDown answers kGestureObject either way, so clearing the flag is what stops the
        // later moves and the release from editing without an undo step.
        if (movePoints_ && !ControlPointTransDown(downPoint_)) movePoints_ = false;
    }

    // ---- marquees

    void ShapesRectSelectDown(const Utility::CFixedPoint2& point) {
        marqueeAnchor_ = marqueeCorner_ = point;
        marqueeDragged_ = false;
        put_sel_point(point);
    }

    void ShapesRectSelectMove(const DocEvent& event) {
        const Utility::CFixedPoint2 to = GesturePictureOf(area_, event.windowPoint.toPoint(), false);
        if (to == marqueeCorner_) return;
        marqueeCorner_ = to;
        put_sel_point(to);
        // Stays set when the pointer returns to its start; the size test at the release deals with
        // that case.
        if (!(to == marqueeAnchor_)) marqueeDragged_ = true;
    }

    // Sorts the two corners, so a drag up or to the left gives the same rectangle as one down and
    // to the right.
    fixed_bounds MarqueeBounds() const {
        fixed_bounds rect;
        rect.min_x = std::min(marqueeAnchor_.x, marqueeCorner_.x);
        rect.min_y = std::min(marqueeAnchor_.y, marqueeCorner_.y);
        rect.max_x = std::max(marqueeAnchor_.x, marqueeCorner_.x);
        rect.max_y = std::max(marqueeAnchor_.y, marqueeCorner_.y);
        return rect;
    }

    void ShapesRectSelectUp(bool wholeShapes) {
        const fixed_bounds rect = MarqueeBounds();
        const int64_t least = 3 * int64_t(area_->one_pixel());
        // One axis is enough: a rectangle three window pixels wide and flat still picks, one of
        // two by two does not. The differences are taken in 64 bits because corners at opposite
        // ends of the range would overflow.
        const bool wide = int64_t(rect.max_x) - rect.min_x >= least || int64_t(rect.max_y) - rect.min_y >= least;
        const bool pick = marqueeDragged_ && wide;
        marqueeDragged_ = false;
        // A rectangle too small to be meant picks nothing.
        if (!pick) return;
        if (wholeShapes)
            pick_shapes_within(canvas_, rect);
        else
            pick_control_points_within(canvas_, rect);
    }

    // ---- the overlay: what each state draws and the window rectangle it
    // covers (one of `ctx` and `rect` is given)

    void Overlay(EditArea* area, uint8_t state, Zantiq::Orvella::Document::IOverlayContext* ctx,
                 Neutral::CNRect* rect) {
        // Draws or measures the segment between two records, depending on which of `ctx` and
        // `rect` is set. A missing record makes it do nothing, so callers may pass -1.
        auto curve = [&](int from, int to) {
            const control_point* a = rec_.At(from);
            const control_point* b = rec_.At(to);
            if (a == nullptr || b == nullptr) return;
            // The closing record stands for anchor 0 after the last anchor.
            if (to == 0 && from == rec_.n - 1) b = &rec_.r[rec_.n];
            if (ctx != nullptr) draw_overlay_curve(*ctx, *area, *a, *b);
            if (rect != nullptr) *rect = rect->unionRect(InvalidateCurve(*area, *a, *b));
        };
        // Handles the wings of anchor `p`; `q` is the record that stores its incoming wing, or -1
        // to leave that wing out.
        auto slope = [&](int p, int q) {
            const control_point* a = rec_.At(p);
            if (a == nullptr) return;
            if (ctx != nullptr) draw_overlay_slope(*ctx, *area, *a, rec_.At(q));
            if (rect != nullptr) *rect = rect->unionRect(InvalidateSlope(*area, *a, rec_.At(q)));
        };
        switch (state) {
        case kVertex:
        case kCornerClick: {
            if (rec_.r == nullptr) return;
            // Dragging a wing changes the segment on its own side. The segment on the other side
            // changes too when the anchor is smooth, so it is included just in that case.
            const bool smooth = (rec_.r[wingAnchor_ >= 0 ? wingAnchor_ : hit_].flags & kPointCorner) == 0;
            if (code_ == kHitAnchor) {
                slope(hit_, other_);
                if (other_ >= 0) curve(other_, hit_);
                if (rec_.Outgoing(hit_)) curve(hit_, next_);
            } else if (code_ == kHitOutWing) {
                if (smooth && other_ >= 0) curve(other_, hit_);
                if (next_ >= 0) curve(hit_, next_);
                slope(wingAnchor_, inWingHolder_);
            } else {
                // When measuring, this side is counted even if the anchor has no outgoing segment;
                // when drawing, such a segment is left out.
                if (smooth && other_ >= 0 && next_ >= 0 && (rect != nullptr || rec_.Outgoing(next_)))
                    curve(next_, other_);
                if (next_ >= 0) curve(hit_, next_);
                slope(wingAnchor_, inWingHolder_);
            }
            return;
        }
        case kGesturePoints:
        case kGestureObject:
            if (ctx != nullptr) draw_affected_curves(*ctx, *area, area->GetCanvas());
            if (rect != nullptr) *rect = InvalidateAffectedCurves(*area, area->GetCanvas());
            return;
        case kGestureCurve:
            if (rec_.r == nullptr || (curveDelta_.x == 0 && curveDelta_.y == 0)) return;
            // A straight segment moves both anchors, so the neighbouring segments are redrawn as
            // well. A curved one changes nothing beyond its own two ends.
            if (straight_) {
                if (curvePrev_ >= 0) curve(curvePrev_, hit_);
                curve(hit_, next_);
                if (curveAfter_ >= 0) curve(next_, curveAfter_);
                if (curvePrev_ >= 0) {
                    slope(curvePrev_, -1);
                    slope(hit_, curvePrev_);
                }
                slope(next_, hit_);
                if (curveAfter_ >= 0) slope(curveAfter_, next_);
            } else {
                curve(hit_, next_);
                slope(hit_, -1);
                slope(next_, hit_);
            }
            return;
        case kGestureMarquee:
        case kGestureObjectMarquee:
            if (ctx != nullptr) draw_overlay_marquee(*ctx, *area, marqueeAnchor_, marqueeCorner_);
            if (rect != nullptr) *rect = InvalidateMarquee(*area, marqueeAnchor_, marqueeCorner_);
            return;
        default: return;
        }
    }

    // The window rectangle of every shape with its wings, grown by 4 pixels.
    static Neutral::CNRect WholeExtent(EditArea* area) {
        fixed_bounds b;
        bool any = false;
        // The callback answers true on every path so that the walk goes on past other layers and
        // empty shapes.
        walk_layers_deep(area->GetCanvas(), [&](Picture::cruiser* item) {
            if (item->kind != Picture::kCruiserShape) return true;
            const fixed_bounds e = shape_screen_extent(static_cast<Picture::shape*>(item));
            if (e.Empty()) return true;
            // The first extent replaces `b` instead of being added to it, so the default value of
            // `b` does not enter the result.
            if (!any) b = e; else b.Add(e);
            any = true;
            return true;
        });
        if (!any) return Neutral::CNRect::ZeroRect;
        // The shift rounds down, so the far edges get one pixel more: a range of 10.5 to 20.5
        // becomes 6 to 25 with the margin of 4. Clamping at 32000 leaves room for that margin in
        // 16 bits. The fields run top, left, bottom, right.
        Rect picture{int16_t(std::clamp(b.min_y >> 16, -32000, 32000) - 4), int16_t(std::clamp(b.min_x >> 16, -32000, 32000) - 4),
                     int16_t(std::clamp((b.max_y >> 16) + 1, -32000, 32000) + 4),
                     int16_t(std::clamp((b.max_x >> 16) + 1, -32000, 32000) + 4)};
        Rect window{};
        area->picture_rect_to_window_rect(&picture, &window);
        return Neutral::CNRect(window);
    }

    EditArea* area_ = nullptr;
    Picture::canvas* canvas_ = nullptr;
    GestureRecords rec_;  // the shape (or member) being edited
    Picture::shape* layer_ = nullptr; // the top-level shape of a segment drag
    // Record indices into rec_, with -1 for none: the record hit, the one after it, the far end of
    // the neighbouring segment, the anchor whose wings turn, and the record that stores that
    // anchor's incoming wing.
    int hit_ = -1, next_ = -1, other_ = -1, wingAnchor_ = -1, inWingHolder_ = -1;
    int curvePrev_ = -1, curveAfter_ = -1;
    int16_t code_ = 0;
    // What lock_shape answered; it is handed back to unlock_shape and then cleared, so that the
    // lock is released once.
    bool lockOwned_ = false;
    bool moved_ = false;
    bool vertexOutlineDue_ = false;
    // Whether the points drag has an undo step and may edit. The point and object gestures test it
    // on moves and on the release.
    bool movePoints_ = false;
    bool cornerToggle_ = false;
    bool keepLength_ = true;
    bool mirrorOutWing_ = false;
    bool oppositeWingExists_ = false;
    bool straight_ = false;
    Utility::CFixedPoint2 downPoint_{0, 0};
    Point startWindow_{0, 0}, lastWindow_{0, 0}, currentWindow_{0, 0};
    uint32_t startTicks_ = 0;
    Utility::CFixedVector2 inWingOffset_{0, 0};
    Utility::CFixedVector2 dragTotal_{0, 0};
    Utility::CFixedPoint2 transformLast_{0, 0};
    Utility::CFixedVector2 transformTotal_{0, 0};
    Utility::CFixedPoint2 curveStart_{0, 0}, curveCurrent_{0, 0};
    Utility::CFixedVector2 curveDelta_{0, 0};
    // The segment's four control points as they were at the press.
    Utility::CFixedPoint2 savedPoint_{0, 0}, savedOutWing_{0, 0}, savedInWing_{0, 0}, savedNextPoint_{0, 0};
    Utility::CFixedPoint2 savedPrevInWing_{0, 0}, savedNextOutWing_{0, 0};
    int32_t hitT_ = 0;
    Utility::CFixedPoint2 marqueeAnchor_{0, 0}, marqueeCorner_{0, 0};
    bool marqueeDragged_ = false;
    Utility::CFixedPoint2 cornerStart_{0, 0}, cornerPoint_{0, 0};
    bool cornerMoved_ = false;
    int64_t snapDistance_ = 0;
    Rect shapeWindowRect_{0, 0, 0, 0}; // the edited shape at the press
    affected_extent pressExtent_;      // the affected shapes at the press
};

// The same object serves the pointer and the script playback, so a played corner click takes over
// the working state of the gestures.
PointerGestures& gestures() {
    ORVELLA_ASSERT_MAIN_THREAD();
    static PointerGestures made;
    return made;
}

namespace Script = Zantiq::Orvella::Script;


// The press and release points of a corner click in 16.16 picture coordinates, as its script line
// stores them.
struct CornerClickLine {
    int32_t start_x = 0, start_y = 0, end_x = 0, end_y = 0;
};

const Script::TokenDescriptor<CornerClickLine> kCornerClickLine{
    kCornerClickToken,
    "corner_click",
    {FixedCoordinateField("start_x", &CornerClickLine::start_x, kHandleXLabel),
     FixedCoordinateField("start_y", &CornerClickLine::start_y, kHandleYLabel),
     FixedCoordinateField("end_x", &CornerClickLine::end_x, kHandleXLabel),
     FixedCoordinateField("end_y", &CornerClickLine::end_y, kHandleYLabel)},
    false,
    nullptr,
    Script::LengthCheck::kExact};

// Handed to HandleToken as the player of the line. `view` has to stay alive through the call,
// since the area it supplies is used until corner_click returns.
bool PlayCornerClick(const CornerClickLine& l) {
    // A document without a window is picked in the stand-in view.
    const playback_view view;
    return corner_click(view.area(), Utility::CFixedPoint2(l.start_x, l.start_y), Utility::CFixedPoint2(l.end_x, l.end_y));
}

} // namespace

bool corner_click(EditArea* area, const Utility::CFixedPoint2& start, const Utility::CFixedPoint2& end) {
    return gestures().PlayCornerClick(area, start, end);
}

bool proc_corner_click(short request, session_channel* channel, token_header* header, char** text, bool) {
    // Writing and replaying need a header, so they are turned down without one; other requests go
    // through to HandleToken even when it is null.
    if ((request == kRequestWrite || request == kRequestReplay) && header == nullptr) return false;
    return Script::HandleToken(kCornerClickLine, PlayCornerClick, request, channel, header, text);
}

// Has to run before the tools can reach the gestures or a script can play a corner click. The
// object handed over is a function-level static, so the pointer stays valid until the program
// ends.
void install_shape_gestures() {
    Tools::ShapeGestures::set(&gestures());
    attach_script_handler("proc_corner_click", proc_corner_click);
}

} // namespace Zantiq::Orvella::Shapes
