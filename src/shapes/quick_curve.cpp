// Quick curves: freehand samples thinned, smoothed, cleaned and fitted with
// cubic Bezier segments into a shape layer, the script lines that record and
// replay it, and the commands on the open paths it makes.
#include "shapes/quick_curve.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/command_table.h"
#include "commands/menu_refresh.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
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
#include "script/script_in.h"
#include "script/script_out.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "shapes/packed_shapes.h"
#include "shapes/pen_digitise.h"
#include "shapes/pen_paths.h"
#include "shapes/point_editing.h"
#include "shapes/point_selection.h"
#include "shapes/shape_attributes.h"
#include "shapes/shape_create.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_scissors.h"
#include "shapes/shape_tokens.h"
#include "tools/quick_curve_tool.h"
#include "utility/fixed.h"
#include "utility/queues.h"

namespace Zantiq::Orvella::Shapes {

namespace Script = Zantiq::Orvella::Script;

namespace {

namespace Ops = Zantiq::Orvella::LayerOps;

constexpr uint32_t kCurveSegment = 0x00010000;
constexpr uint32_t kStraightSegment = 0x00110000;
// Fitter::Segment compares this with a sum of `turn` values. Each turn is the sine of the angle
// between two directions, not the angle itself, so the limit is not a strict quarter turn.
constexpr float kMostTurn = 1.5707964f;
// About 0.18 degrees: two steps whose directions differ by less count as one straight line.
constexpr double kSlopeEps = M_PI / 1000.0;
// The same tolerance across the jump of atan2 at plus or minus pi: directions of 179.95 and
// -179.95 degrees differ by 359.9 on paper but by 0.1 in fact.
constexpr double kTwoPiEps = 2.0 * M_PI - M_PI / 1000.0;
constexpr short kUnpackAlert = 549;

// One pointer sample in window 16.16.
struct qc_sample {
    int32_t x = 0, y = 0;
    uint32_t time = 0;
    int32_t pressure = 0x10000;
};

// The drag under way. Main thread only, one drag at a time.
struct qc_state {
    EditArea* area = nullptr;
    // A ring of the last four kept samples. `fifoptr` is the slot written next, so the newest
    // sample is at (fifoptr + 3) & 3, the one before it at + 2 and the one before that at + 1.
    qc_sample fifo[4];
    int fifoptr = 0;
    int32_t last_h = 0, last_v = 0; // the last kept sample, whole window pixels
    uint32_t lasttime = 0;
    // Counts the samples kept, the first click included; `curve_points` counts the entries
    // quick_curve_collect has added after the first one.
    int npoints = 0;
    int curve_points = 0;
    // Two values for each point, x then y. `pressures` and `marks` run parallel with one value
    // each, and the size of `pressures` is taken as the point count.
    std::vector<int32_t> xy; // the collected points, picture 16.16
    std::vector<int32_t> pressures;
    // A nonzero mark on a point asks for a straight segment from the point before it.
    std::vector<uint8_t> marks;
    // The open path the drag continues, from its single selected end anchor.
    Picture::shape* cont = nullptr;
    // Set when the selected anchor is the first one: the path's edges must then be turned round
    // before new points can be added at its end.
    bool reverse = false;
    // Where that anchor was when the continuation was looked up; the new curve must begin near it
    // to be joined.
    Utility::CFixedPoint2 loc;
};

// The one state of the live drag. Replay uses a qc_state of its own, so playing a script line
// leaves a drag's points alone.
qc_state& qc() {
    static qc_state s;
    return s;
}

// The pointer is good only while the handle keeps its size. Take it again after SetHandleSize,
// which may move the block.
control_point* QcRecords(Picture::shape* s) { return reinterpret_cast<control_point*>(*s->points); }
bool QcIsOpen(const Picture::shape* s) { return (s->flags & kShapePathOpen) != 0; }

int32_t ToFixed(double v) { return int32_t(v * 65536.0 + 0.5); }
Utility::CFixedPoint2 FixedPoint(double x, double y) { return Utility::CFixedPoint2(ToFixed(x), ToFixed(y)); }

void AddEntry(qc_state& st, const qc_sample& s, uint8_t mark) {
    // Once the limit is reached further points are dropped without notice, and without an area
    // there is no way to convert them. Both tests come before the first push, so the three vectors
    // keep matching lengths.
    if (int(st.pressures.size()) >= kQuickCurveMostPoints || st.area == nullptr) return;
    int in[2] = {s.x, s.y}, out[2] = {0, 0};
    st.area->window_fixed_to_picture_fixed(in, out);
    st.xy.push_back(out[0]);
    st.xy.push_back(out[1]);
    st.pressures.push_back(s.pressure);
    st.marks.push_back(mark);
    put_sel_point(Utility::CFixedPoint2(out[0], out[1]));
}

// The open path whose single selected point is its first or last anchor.
void FindContinuation(qc_state& st, Picture::canvas* c) {
    // Cleared before the tests, so every early return below means "no continuation".
    st.cont = nullptr;
    st.reverse = false;
    point_selection_state& ps = point_selection();
    ps.cps_count = 0;
    // The count stops at 5, which is enough here: any value but 1 is refused.
    if (c == nullptr || !control_point_scan(c) || ps.cps_count != 1) return;
    Picture::shape* s = ps.cps_shape[0];
    const int index = ps.cps_index[0];
    if (s == nullptr || !QcIsOpen(s) || s->points == nullptr) return;
    // An anchor in the middle of the path cannot be continued.
    if (index != 0 && index != s->point_count - 1) return;
    st.cont = s;
    st.reverse = index == 0;
    st.loc = QcRecords(s)[index].point;
}

// A shape layer made and not yet kept: out of the layer list again.
void DiscardShape(Picture::shape* s) {
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    model.removeFromLayerView(s);
    // A null `next` means the layer is in no list, so a shape that was never inserted can be
    // discarded too. The link is cleared before disposal so that nothing reaches the old
    // neighbours through it.
    if (s->link.next != nullptr) Utility::remqueue(&s->link);
    s->link.next = s->link.prev = nullptr;
    model.DisposeWrapperForCruiser(s);
    dispose_cruiser(s);
}

// The fitted records as a new shape layer; null when it cannot be made.
Picture::shape* MakePathShape(Picture::canvas* c, const std::vector<control_point>& records, bool closed) {
    // The records end with a copy of the first one, which is not an anchor. Four records, for
    // instance, make a path of three anchors.
    const int n = int(records.size()) - 1;
    if (n < 1 || n >= INT16_MAX) return nullptr;
    Ops::CreateRawShape operation(c, nullptr, kShapePath, uint64_t(n), closed ? int16_t(0) : int16_t(kShapePathOpen));
    Ops::OrvellaLayersDataSource()->PerformOperation(operation);
    Picture::shape* s = operation;
    if (s == nullptr) return nullptr;
    // The block must hold the closing copy as well as the n anchors, otherwise the copy below
    // would run past its end.
    if (s->points == nullptr || GetHandleSize(s->points) < Size(records.size() * sizeof(control_point))) {
        DiscardShape(s);
        return nullptr;
    }
    std::memcpy(static_cast<void*>(QcRecords(s)), records.data(), records.size() * sizeof(control_point));
    s->point_count = int16_t(n);
    if (closed) {
        s->flags &= ~kShapePathOpen;
        (void)orient_shape(s, 1);
    } else {
        s->flags |= kShapePathOpen;
    }
    // Copied again because record n must match record 0 as it stands after the flags and
    // orientation have been settled.
    QcRecords(s)[n] = QcRecords(s)[0];
    shape_bounds(s);
    inval_shape_with_wings(s);
    Registered<Picture::IMasks>::get().mask_list_reset();
    Registered<Picture::ILayersModel>::get().flo_reset(true);
    return s;
}

void RemoveSelectionQuietly(Picture::canvas* c) {
    // The floater and the selection are dropped with broadcasting suspended, so these steps are
    // not broadcast beside the curve itself. The value returned here goes back to
    // temp_resume_broadcasting.
    const bool recording = temp_suspend_broadcasting();
    Registered<Picture::ILayersModel>::get().deselect_floater(c, false);
    Registered<Picture::ISelections>::get().do_selection_none(c);
    temp_resume_broadcasting(recording);
    // This also clears the bit on the anchor being continued; AttachQuickCurve selects the new end
    // afterwards.
    clear_all_selected_bits(c);
}

// The new shape joined to the continued path or kept as a layer of its own,
// as one undo step; the result.
Picture::shape* AttachQuickCurve(EditArea* area, Picture::shape* made, Picture::shape* cont, bool reverse, const Utility::CFixedPoint2& loc) {
    Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr;
    if (c == nullptr) return nullptr;
    const int64_t op = area->one_pixel();
    const auto near = [](const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b, int64_t limit) {
        // Each axis is tested by itself, so the reach is a square and not a circle. The 64-bit
        // difference cannot overflow for points at opposite ends of the 16.16 range.
        return std::llabs(int64_t(a.x) - b.x) < limit && std::llabs(int64_t(a.y) - b.y) < limit;
    };
    // A closed curve is not joined, nor one that starts five window pixels or more from the
    // remembered anchor; both become layers of their own.
    const bool join = QcIsOpen(made) && cont != nullptr && cont != made && made->point_count > 0 &&
                      near(QcRecords(made)[0].point, loc, 5 * op);
    Picture::shape* result = made;
    if (join) {
        (void)init_operations_undo(kQuickCurveJoinUndo, c);
        // The path's old data is saved before the edges are reversed and the handle grows, and the
        // selection before it is removed, as undo needs the state from before.
        add_shape_data_swap(cont);
        save_frisket_undo(c);
        RemoveSelectionQuietly(c);
        // Afterwards the chosen anchor is the last one, so the copy below can treat both ends
        // alike.
        if (reverse) reverse_edges(cont);
        // The old end and the new start become one anchor, hence the minus one. With cc = 3 and nc
        // = 4 the total is 6, and the handle needs 7 records for the closing copy.
        const int cc = cont->point_count, nc = made->point_count, total = cc + nc - 1;
        const Size wanted = Size(total + 1) * Size(sizeof(control_point));
        SetHandleSize(cont->points, wanted);
        // The count is kept in 16 bits, and the handle's size is read back to learn whether it
        // really grew.
        if (total >= INT16_MAX || GetHandleSize(cont->points) < wanted) {
            // The path stays as it was; the new piece becomes a layer.
            SetHandleSize(cont->points, Size(cc + 1) * Size(sizeof(control_point)));
            add_undo_insert(made, nullptr, c);
        } else {
            // The new records begin on top of the old last anchor, which marks an end and has no
            // segment of its own to lose. With cc = 3 and nc = 4 they fill records 2 to 5, and
            // record 6 then repeats record 0.
            std::memcpy(static_cast<void*>(QcRecords(cont) + cc - 1), QcRecords(made), size_t(nc) * sizeof(control_point));
            cont->point_count = int16_t(total);
            QcRecords(cont)[total] = QcRecords(cont)[0];
            shape_bounds(cont);
            // The new shape's area is redrawn while the shape still exists; the next call disposes
            // of it.
            inval_shape_with_wings(made);
            DiscardShape(made);
            inval_shape_with_wings(cont);
            result = cont;
        }
    } else {
        (void)init_operations_undo(kQuickCurveNewUndo, c);
        // With nothing to join, undo has one inserted layer to take away, and the old selection is
        // saved before it goes.
        add_undo_insert(made, nullptr, c);
        save_frisket_undo(c);
        RemoveSelectionQuietly(c);
    }
    // Read from `result` only now, since the join may have resized the handle and `made` may be
    // gone.
    control_point* r = QcRecords(result);
    int n = result->point_count;
    // The new end is left selected, so FindContinuation picks it up and the next drag can carry on
    // from there.
    r[n - 1].flags |= kPointSelected;
    // A continued path whose new end comes within four window pixels of its start on both axes is
    // closed. The last anchor is dropped and its record overwritten with the copy of the first:
    // with six anchors, five remain and record 5 repeats record 0. The selected bit goes with the
    // dropped anchor.
    if (result == cont && n > 2 && near(r[n - 1].point, r[0].point, 4 * op)) {
        --n;
        result->point_count = int16_t(n);
        r[n] = r[0];
        result->flags &= ~kShapePathOpen;
        SetHandleSize(result->points, Size(n + 1) * Size(sizeof(control_point)));
    }
    // A new layer has no paint attributes yet; a continued path keeps those it had.
    if (result == made) {
        PenApplyFillAndStroke(result, 0x1, 0x2);
        shape_bounds(result);
    }
    c->changes = true;
    // Reached both by a curve drawn closed and by a path closed just above. The bounds are worked
    // out again after the attributes are applied.
    if (!QcIsOpen(result)) {
        PenApplyFillAndStroke(result, 0x4, 0x8);
        shape_bounds(result);
    }
    // Ends the undo step begun in either branch, so every change it has to cover must come before
    // this call.
    Picture::done_with_undo();
    inval_shape_with_wings(result);
    return result;
}

// The collected points dropped and the overlay line they drew taken away.
void DropCollected(qc_state& st) {
    // The overlay is redrawn first because it needs the area, which is cleared next. A null area
    // is what tells quick_curve_collect that no drag is under way.
    if (st.area != nullptr) st.area->invalidateOverlay(true);
    st.area = nullptr;
    st.xy.clear();
    st.pressures.clear();
    st.marks.clear();
    st.npoints = 0;
}

void EndGesture(qc_state& st) {
    DropCollected(st);
    // Runs after the path was attached or the points were deselected, so that the layer selection
    // follows the final point bits.
    control_point_shape_selection_scan();
    menu_update();
}

// A click or a gesture too short for a path deselects: the floating layer,
// the selection (one undo step) and the selected control points.
void TooFewPoints(Picture::canvas* c) {
    if (c == nullptr) return;
    if (c->selected_cruiser != nullptr) Registered<Picture::ILayersModel>::get().deselect_floater(c, true);
    Picture::ISelections& selections = Registered<Picture::ISelections>::get();
    if (selections.is_selection(c)) {
        // `saved` remembers whether an undo record was really opened. The selection is removed in
        // either case, but the step is closed only if there is one.
        const bool saved = !c->undo_suspended && save_selection_undo(c, nullptr, kQuickCurveDeselectUndo);
        selections.do_selection_none(c);
        if (saved) Picture::done_with_undo();
    }
    clear_all_selected_bits(c);
}

// ---- fitting

struct Fitter {
    // The points with directions and turns already worked out by fit_quick_curve; the fitter only
    // reads them.
    std::vector<save_point>& p;
    int n;
    // Gets one record for each segment, in path order, because every split handles its earlier
    // half first.
    std::vector<control_point>& out;

    // Fits points i to j, splitting until each piece passes. An end of 0 stands for the start of a
    // closed path reached from behind: with n = 10, Segment(7, 0) works with J = 10 and has 8 and
    // 9 as inner points. `j` indexes the array, `J` serves the arithmetic.
    void Segment(int i, int j) {
        const int J = j == 0 ? n : j;
        const save_point& a = p[size_t(i)];
        const save_point& b = p[size_t(j)];
        // The mark of the end point matters only when the piece is a single step; on a longer
        // piece it is ignored and the curve runs through to the end.
        if (J - i == 1 && b.line_mark) {
            // A straight segment has its two control points on its two ends.
            control_point r{};
            r.flags = kStraightSegment;
            r.point = r.wing = FixedPoint(a.x, a.y);
            r.handle = FixedPoint(b.x, b.y);
            out.push_back(r);
            return;
        }
        for (int k = i + 1; k < J; ++k)
            if (p[size_t(k)].line_mark) {
                // Isolates the single step that ends at the marked point. With i = 3, J = 9 and a
                // mark at 6 the split is at 5; the second call then finds 6 right behind its start
                // and splits there, leaving 5 to 6 as one step.
                const int s = k == i + 1 ? k : k - 1;
                Segment(i, s);
                Segment(s, j);
                return;
            }
        // Only inner points count, and absolute values are added so that bends to the left and
        // right do not cancel. Turns of 0.5, 0.6 and 0.5 make 1.6, just over the limit, and the
        // piece is split.
        float total = 0;
        for (int k = i + 1; k < J; ++k) total += std::fabs(float(p[size_t(k)].turn));
        if (total > kMostTurn || !Cubic(i, j, J)) {
            // The halves are never empty: a single step has no inner turn and is accepted by
            // Cubic, so J - i is at least 2 here. That is also why the recursion ends.
            const int m = (i + J) / 2;
            Segment(i, m);
            Segment(m, j);
        }
    }

    static float Cross(float ux, float uy, float wx, float wy) { return ux * wy - uy * wx; }

    // Looks for the two control arm lengths, a at the start and b at the end, whose directions are
    // already fixed. Each inner point is tried in turn as the middle of the curve, at parameter
    // one half, and the lengths with the smallest miss win. Returns false, adding no record, when
    // the winner overshoots.
    bool Cubic(int i, int j, int J) {
        const save_point& pi = p[size_t(i)];
        const save_point& pj = p[size_t(j)];
        const float dx = float(pj.x - pi.x), dy = float(pj.y - pi.y);
        const float L = std::sqrt(dx * dx + dy * dy);
        const float t0x = float(pi.out_dir[0]), t0y = float(pi.out_dir[1]);
        const float t1x = float(pj.in_dir[0]), t1y = float(pj.in_dir[1]);
        // A third of the chord is the fallback when there is no inner point or none gives usable
        // lengths.
        float a = L / 3, b = L / 3, best = 1e6f;
        for (int k = i + 1; k < J; ++k) {
            const save_point& q = p[size_t(k)];
            const float tkx = float(q.in_dir[0]), tky = float(q.in_dir[1]);
            const float qx = float(q.x), qy = float(q.y);
            // The distance from the start, along its direction, to the tangent line through q,
            // times 4/3. Starting at (0, 0) and heading along y, with q at height 3 and a tangent
            // along x, the distance is 3 and the arm 4. If the end arm is 4 too, the curve's
            // middle has height 0.375 * 8 = 3, which is q's.
            float ak = 4.0f / 3.0f * Cross(qx - float(pi.x), qy - float(pi.y), tkx, tky);
            // A zero product means parallel directions that never meet; the undivided value stays
            // a candidate and has to pass the error test like the rest.
            if (const float den = Cross(t0x, t0y, tkx, tky); den != 0) ak /= den;
            float bk = 4.0f / 3.0f * Cross(float(pj.x) - qx, float(pj.y) - qy, tkx, tky);
            if (const float den = Cross(t1x, t1y, tkx, tky); den != 0) bk /= den;
            // The direction of the candidate curve at its middle, then brought to unit length for
            // measuring the error.
            float mx = dx - (ak * t0x + bk * t1x) / 2, my = dy - (ak * t0y + bk * t1y) / 2;
            if (const float ml = std::sqrt(mx * mx + my * my); ml != 0) {
                mx /= ml;
                my /= ml;
            }
            // The candidate curve's point at parameter one half: the middle of the chord plus 3/8
            // of the difference of the two arms.
            const float hx = float(pi.x + pj.x) / 2 + 0.375f * (ak * t0x - bk * t1x);
            const float hy = float(pi.y + pj.y) / 2 + 0.375f * (ak * t0y - bk * t1y);
            const float ex = qx - hx, ey = qy - hy;
            // The miss across the curve's direction plus the miss along it.
            const float error = std::fabs(my * ex - mx * ey) + std::fabs(my * ey + mx * ex);
            // A negative length would send the arm backwards, so such candidates are passed over.
            // Among equal errors the first one stays.
            if (error < best && ak >= 0 && bk >= 0) {
                a = ak;
                b = bk;
                best = error;
            }
        }
        const float ux = L != 0 ? dx / L : dx, uy = L != 0 ? dy / L : dy;
        // An arm may not reach further along the chord than the chord is long. With L = 10, an arm
        // of 24 at 60 degrees reaches 12 and is refused, and Segment then splits the piece. The
        // fallback of L / 3 always fits.
        if ((ux * t0x + uy * t0y) * a > L || (ux * t1x + uy * t1y) * b > L) return false;
        control_point r{};
        r.flags = kCurveSegment;
        // `point`, `wing` and `handle` are the first three control points of the cubic; the fourth
        // is the point of the record that follows.
        r.point = FixedPoint(pi.x, pi.y);
        r.wing = FixedPoint(pi.x + double(a * t0x), pi.y + double(a * t0y));
        r.handle = FixedPoint(pj.x - double(b * t1x), pj.y - double(b * t1y));
        out.push_back(r);
        return true;
    }
};

// Points that coincide, or directions that cancel each other, give the zero vector instead of a
// division by zero.
void Unit(double dx, double dy, double out[2]) {
    const float fx = float(dx), fy = float(dy);
    const float l = std::sqrt(fx * fx + fy * fy);
    out[0] = l != 0 ? double(fx / l) : 0.0;
    out[1] = l != 0 ? double(fy / l) : 0.0;
}

// Strict on both sides: a flat step between two equal values does not count as monotonic.
bool Monotonic(double a, double b, double c) { return (a < b && b < c) || (a > b && b > c); }

} // namespace

// ---- the drag

void quick_curve_down_start(const DocEvent& event) {
    ORVELLA_ASSERT_MAIN_THREAD();
    qc_state& st = qc();
    DropCollected(st);
    st.area = event.IsValid() ? event.GetArea() : nullptr;
    st.curve_points = 0;
    st.cont = nullptr;
    // Without an area the drag never begins; the later calls see the null area and return.
    if (st.area == nullptr) return;
    Picture::canvas* c = st.area->GetCanvas();
    // A floating selection over an image layer goes into that layer first.
    if (c != nullptr && c->selected_cruiser != nullptr && c->selected_cruiser->kind == Picture::kCruiserImage)
        (void)Registered<Picture::ISelections>::get().drop_floater_on_layer(c, c->selected_cruiser, false);
    qc_sample first;
    // The shift is done unsigned because the pointer can be at a negative window position during a
    // drag.
    first.x = int32_t(uint32_t(event.windowPoint.h) << 16);
    first.y = int32_t(uint32_t(event.windowPoint.v) << 16);
    first.time = event.when;
    st.fifo[0] = first;
    st.fifoptr = 1;
    st.lasttime = event.when;
    st.last_h = event.windowPoint.h;
    st.last_v = event.windowPoint.v;
    // The first sample sits in the ring and is not yet a collected point; it is entered when a
    // second one is kept, so a plain click leaves the list empty.
    st.npoints = 1;
    FindContinuation(st, c);
}

void quick_curve_collect(const DocEvent& event, bool mixed) {
    ORVELLA_ASSERT_MAIN_THREAD();
    qc_state& st = qc();
    // Events of another window are ignored while the drag belongs to this one.
    if (st.area == nullptr || !event.IsValid() || event.GetArea() != st.area) return;
    const int32_t h = event.windowPoint.h, v = event.windowPoint.v;
    const int64_t dx = int64_t(h) - st.last_h, dy = int64_t(v) - st.last_v;
    const int64_t d2 = dx * dx + dy * dy;
    // Unsigned subtraction gives the right interval even when the event clock has wrapped.
    const uint32_t elapsed = event.when - st.lasttime;
    // Quick samples must lie further apart than slow ones. A move of (3, 1) has a squared length
    // of 10 and is kept at once; (1, 1) has 2 and needs an interval of at least 3, unless `mixed`
    // is set; (1, 0) is too short in every case.
    const bool accept = elapsed >= 3 ? d2 >= 2 : (d2 >= 10 || (mixed && d2 >= 2));
    if (!accept) return;
    st.last_h = h;
    st.last_v = v;
    st.lasttime = event.when;
    qc_sample& s = st.fifo[st.fifoptr];
    s.x = int32_t(uint32_t(h) << 16);
    s.y = int32_t(uint32_t(v) << 16);
    s.time = event.when;
    s.pressure = 0x10000;
    ++st.npoints;
    st.fifoptr = (st.fifoptr + 1) & 3;
    // The second sample went to slot 1 and left fifoptr at 2, so (2 + 2) & 3 = 0 is the first
    // sample, entered unsmoothed.
    if (st.npoints == 2) {
        AddEntry(st, st.fifo[(st.fifoptr + 2) & 3], 0);
        return;
    }
    // From the third sample on, the middle one of the last three is entered, so the list runs one
    // sample behind the pointer. After the third sample fifoptr is 3, which gives slots 2, 1 and
    // 0.
    const qc_sample& newest = st.fifo[(st.fifoptr + 3) & 3];
    const qc_sample& mid = st.fifo[(st.fifoptr + 2) & 3];
    const qc_sample& old = st.fifo[(st.fifoptr + 1) & 3];
    const int64_t vx = int64_t(newest.x) - old.x, vy = int64_t(newest.y) - old.y;
    // The difference of two 16.16 values can exceed 32 bits, so it is clamped before the
    // narrowing.
    const int L = Utility::FixedVectorLength(int(std::clamp<int64_t>(vx, INT32_MIN, INT32_MAX)),
                                    int(std::clamp<int64_t>(vy, INT32_MIN, INT32_MAX)));
    const double ux = L != 0 ? std::trunc(double(vx) / L * 65536.0) : 0.0;
    const double uy = L != 0 ? std::trunc(double(vy) / L * 65536.0) : 0.0;
    // How far the middle sample lies from the line between its neighbours, in 16.16 window pixels.
    // When the neighbours coincide the direction is zero and so is the distance.
    const double off = std::fabs(std::trunc(ux / 65536.0 * double(int64_t(mid.y) - old.y)) -
                                 std::trunc(uy / 65536.0 * double(int64_t(mid.x) - old.x)));
    qc_sample smoothed = mid;
    // Jitter under five pixels is averaged with weights 1, 2, 1: x values of 0, 4 and 12 give 20 /
    // 4 = 5. A larger deviation is taken as a real corner and keeps its place, as does any sample
    // with `mixed` set.
    if (off < double(0x50000) && !mixed) {
        smoothed.x = int32_t((int64_t(old.x) + 2 * int64_t(mid.x) + newest.x) >> 2);
        smoothed.y = int32_t((int64_t(old.y) + 2 * int64_t(mid.y) + newest.y) >> 2);
    }
    smoothed.pressure = int32_t((int64_t(old.pressure) + 2 * int64_t(mid.pressure) + newest.pressure) >> 2);
    // With `mixed` set, the first three points entered here are marked for straight segments.
    AddEntry(st, smoothed, uint8_t(mixed && st.curve_points < 3 ? 1 : 0));
    ++st.curve_points;
}

// Lends out the collected points themselves. The pointer holds only until the next point is added
// or the list is dropped.
int quick_curve_entry(const int32_t** xy) {
    const qc_state& st = qc();
    *xy = st.xy.empty() ? nullptr : st.xy.data();
    return int(st.pressures.size());
}

void quick_curve_down_cancel() {
    ORVELLA_ASSERT_MAIN_THREAD();
    DropCollected(qc());
}

Picture::shape* quick_curve_down_finalize(const DocEvent&, bool mixed) {
    ORVELLA_ASSERT_MAIN_THREAD();
    qc_state& st = qc();
    EditArea* area = st.area;
    Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr;
    if (c == nullptr) {
        quick_curve_down_cancel();
        return nullptr;
    }
    // The newest sample is still waiting in the ring, as collecting runs one behind; it becomes
    // the end of the path. A click alone has npoints of 1 and adds nothing.
    if (st.npoints > 1) AddEntry(st, st.fifo[(st.fifoptr + 3) & 3], 1);
    int n = int(st.pressures.size());
    // Each kept sample has given one entry by now, so an unmixed drag needs at least four of them.
    if (n < (mixed ? 3 : 4)) {
        TooFewPoints(c);
        EndGesture(st);
        return nullptr;
    }
    // The vectors keep their old length; from here on only the first n entries count.
    n = remove_coincident_points(st.xy.data(), st.pressures.data(), st.marks.data(), n);
    std::vector<save_point> records(size_t(n) + 1);
    for (int k = 0; k < n; ++k) {
        records[size_t(k)].x = st.xy[size_t(2 * k)] / 65536.0;
        records[size_t(k)].y = st.xy[size_t(2 * k + 1)] / 65536.0;
        records[size_t(k)].pressure = st.pressures[size_t(k)] / 65536.0;
        records[size_t(k)].line_mark = st.marks[size_t(k)];
    }
    const double near = 4.0 * area->one_pixel() / 65536.0;
    bool closed = false;
    // The end came back to within four window pixels of the start. The last point would repeat the
    // first, so it is dropped: of 12 points 11 remain, and the closing segment runs from point 10
    // to point 0.
    if (!mixed && n > 2 && std::fabs(records[0].x - records[size_t(n - 1)].x) < near &&
        std::fabs(records[0].y - records[size_t(n - 1)].y) < near) {
        const save_point first = records[0];
        save_point& last = records[size_t(n - 1)];
        last.x = first.x;
        last.y = first.y;
        last.pressure = first.pressure;
        last.line_mark = first.line_mark;
        --n;
        closed = true;
    }
    const std::vector<control_point> fitted = fit_quick_curve(records, n, closed);
    Picture::shape* made = fitted.size() >= 2 ? MakePathShape(c, fitted, closed) : nullptr;
    Picture::shape* result = nullptr;
    if (made != nullptr) {
        // What cannot be recorded is not made: a script would lose it.
        const std::vector<uint8_t> packed = pack_shapes_bytes(made, 1);
        if (packed.empty()) {
            DiscardShape(made);
            (void)stop_alert(kOutOfMemoryAlert);
        } else {
            // Recorded before the join, so the line holds the new curve alone. PlayData looks up
            // the continuation itself and attaches through the same routine.
            rec_quick_curve_data(packed);
            result = AttachQuickCurve(area, made, st.cont, st.reverse, st.loc);
        }
    }
    EndGesture(st);
    return result;
}

// ---- cleaning and fitting

int remove_coincident_points(int32_t* xy, int32_t* pressures, uint8_t* marks, int n) {
    // Takes point i out of all three arrays. Its mark passes to the point after it, so a straight
    // stretch survives; i + 1 must therefore exist, which both loops below see to.
    const auto remove = [&](int i) {
        if (marks[i]) marks[i + 1] = 1;
        std::memmove(xy + 2 * i, xy + 2 * (i + 1), size_t(2 * (n - i - 1)) * sizeof(int32_t));
        std::memmove(pressures + i, pressures + i + 1, size_t(n - i - 1) * sizeof(int32_t));
        std::memmove(marks + i, marks + i + 1, size_t(n - i - 1));
        --n;
    };
    for (int i = 0; i < n;) {
        // 0x1000 is a sixteenth of a picture pixel. The earlier point of a pair goes and the later
        // one stays, so the end of the path is kept; `i` stands still to compare the next pair.
        if (i < n - 1 && std::llabs(int64_t(xy[2 * i + 2]) - xy[2 * i]) <= 0x1000 &&
            std::llabs(int64_t(xy[2 * i + 3]) - xy[2 * i + 1]) <= 0x1000)
            remove(i);
        else
            ++i;
    }
    if (n > 2) {
        // Drops the middle one of three points in line. The same `i` is then tried again with its
        // new neighbours, so a long straight run shrinks to its two ends.
        for (int i = 0; i < n - 2;) {
            const auto px = [&](int k) { return xy[2 * k] / 65536.0; };
            const auto py = [&](int k) { return xy[2 * k + 1] / 65536.0; };
            const double a1 = std::atan2(py(i + 1) - py(i), px(i + 1) - px(i));
            const double a2 = std::atan2(py(i + 2) - py(i + 1), px(i + 2) - px(i + 1));
            const double d = std::fabs(a1 - a2);
            if (d < kSlopeEps || d > kTwoPiEps)
                remove(i + 1);
            else
                ++i;
        }
    }
    return n;
}

// Works in stages that build on each other: directions of the steps, tangents at the points, turn
// and straightness, smoothing, then a walk that picks knots and fits between them. The direction,
// turn and straightness fields of `p` are overwritten.
std::vector<control_point> fit_quick_curve(std::vector<save_point>& p, int n, bool closed) {
    std::vector<control_point> out;
    if (n < 2 || size_t(n) > p.size()) return out;
    // Wraps in both directions, so -1 is the last point and n the first.
    const auto at = [&](int k) -> save_point& { return p[size_t((k % n + n) % n)]; };
    // An open path has no step into its first point; a closed one starts at 0 to include the step
    // from the last point to the first.
    for (int k = closed ? 0 : 1; k < n; ++k) {
        double u[2];
        Unit(at(k).x - at(k - 1).x, at(k).y - at(k - 1).y, u);
        std::copy(u, u + 2, at(k).in_dir);
        std::copy(u, u + 2, at(k - 1).out_dir);
    }
    // The mean of the two directions becomes the single tangent of the point, so the curves on
    // both sides meet without a kink. The ends of an open path keep the direction of their one
    // step.
    for (int k = closed ? 0 : 1; k < (closed ? n : n - 1); ++k) {
        save_point& s = at(k);
        double m[2];
        Unit(float(s.in_dir[0] + s.out_dir[0]) / 2.0f, float(s.in_dir[1] + s.out_dir[1]) / 2.0f, m);
        std::copy(m, m + 2, s.in_dir);
        std::copy(m, m + 2, s.out_dir);
    }
    for (int k = 0; k < (closed ? n : n - 1); ++k) {
        const double* a = at(k).out_dir;
        const double* b = at(k + 1).in_dir;
        // The sine of the angle to the next tangent, with its sign telling the side of the bend.
        at(k).turn = float(a[0] * b[1] - b[0] * a[1]);
        const float c = float(a[0] * b[0] + a[1] * b[1]);
        // The 32nd power of the cosine falls off fast: 10 degrees still give about 0.61, 30
        // degrees about 0.01. A turn beyond a right angle counts as 0.
        at(k).straightness = c < 0 ? 0.0 : double(std::pow(c, 32.0f));
    }
    {
        // Copies of the values as they were, so that smoothing one point does not feed into the
        // next.
        std::vector<double> s(static_cast<size_t>(n)), t(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            s[size_t(k)] = at(k).straightness;
            t[size_t(k)] = at(k).turn;
        }
        const auto smooth = [&](int k) {
            const auto w = [&](const std::vector<double>& v) {
                return double(float((v[size_t((k + n - 1) % n)] + 2 * v[size_t(k)] + v[size_t((k + 1) % n)]) / 4));
            };
            at(k).straightness = w(s);
            at(k).turn = w(t);
        };
        if (closed)
            for (int k = 0; k < n; ++k) smooth(k);
        else if (n > 4)
            for (int k = 2; k <= n - 3; ++k) smooth(k);
    }
    Fitter fit{p, n, out};
    int E = 0;
    for (int l = 1; l < n; ++l) {
        const bool last = l == n - 1;
        const float cx = float(at(l).x - at(E).x), cy = float(at(l).y - at(E).y);
        // Knots lie at least 20 picture pixels from the previous one, which keeps segments from
        // becoming tiny. The last point is exempt, as the path has to be finished.
        if (!last && std::sqrt(cx * cx + cy * cy) < 20.0f) continue;
        bool knot = false;
        if (closed || (l >= 2 && l < n - 2)) {
            const save_point &a = at(l - 1), &s = at(l), &b = at(l + 1);
            // A knot at an inflection: the path is straightest here among its neighbours and the
            // bend changes side.
            knot = s.straightness > a.straightness && s.straightness > b.straightness &&
                   (s.turn * a.turn < 0 || s.turn * b.turn < 0);
        }
        if (!knot && l > 0 && l < n - 1) {
            const save_point &a = at(l - 1), &s = at(l), &b = at(l + 1);
            // A knot at an extreme: one coordinate turns back while the other goes on. For (0, 0),
            // (5, 3), (10, 1) x keeps rising and y turns, so the middle point is one. If both turn
            // back, this test does not make it a knot.
            knot = Monotonic(a.x, s.x, b.x) != Monotonic(a.y, s.y, b.y);
        }
        if (last) {
            if (closed) {
                fit.Segment(E, 0);
            } else {
                fit.Segment(E, n - 1);
                // An open path's last anchor has no segment leaving it, so it gets a record of its
                // own with both control points on the point.
                control_point end{};
                end.point = end.wing = end.handle = FixedPoint(at(n - 1).x, at(n - 1).y);
                out.push_back(end);
            }
            break;
        }
        if (knot) {
            fit.Segment(E, l);
            E = l;
        }
    }
    // The closing copy MakePathShape counts on. One open curve thus gives three records: its
    // segment, the end anchor and this copy.
    if (!out.empty()) out.push_back(out.front());
    return out;
}

// ---- commands on open paths

namespace {

void CloseCurve(Picture::cruiser* item) {
    auto* s = dynamic_cast<Picture::shape*>(item);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // Also called for selected shapes that are closed already or have a single point; they are
    // left alone, with no undo step and no script line.
    if (s == nullptr || c == nullptr || !QcIsOpen(s) || s->points == nullptr || s->point_count < 2) return;
    (void)init_operations_undo(kQuickCurveCloseUndo, c);
    add_shape_data_swap(s);
    control_point* r = QcRecords(s);
    const int n = s->point_count;
    // The last anchor gets a segment back to the first. With its control points on the two ends it
    // is drawn as a straight line, though its flags say curve.
    r[n - 1].flags = (r[n - 1].flags & ~kPointSegmentMask) | kCurveSegment;
    r[n - 1].wing = r[n - 1].point;
    r[n - 1].handle = r[0].point;
    s->flags &= ~kShapePathOpen;
    // Record n exists already, since the block holds one record more than there are anchors.
    r[n] = r[0];
    PenApplyFillAndStroke(s, 0x4, 0x8);
    shape_bounds(s);
    Picture::done_with_undo();
    c->changes = true;
    token_put_header(nullptr, kQuickCurveCloseToken, kTokenHeaderBytes);
    inval_shape_with_wings(s);
}

// The single selected anchor moved to the index `choose` gives.
template <int (*Choose)(int index, int count)> void MovePointSelection() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    point_selection_state& ps = point_selection();
    // The scan adds to the count it finds, so it has to start from zero.
    ps.cps_count = 0;
    if (c == nullptr || !control_point_scan(c) || ps.cps_count != 1) return;
    Picture::shape* s = ps.cps_shape[0];
    const int index = ps.cps_index[0];
    if (s == nullptr || s->points == nullptr || index < 0 || index >= s->point_count) return;
    control_point* r = QcRecords(s);
    // Cleared before the new bit is set, because both may be the same anchor: moving on from the
    // last of five gives index 4 again, and it must end up selected.
    r[index].flags &= ~kPointSelected;
    r[Choose(index, s->point_count)].flags |= kPointSelected;
    inval_shape_with_wings(s);
}

int FirstAnchor(int, int) { return 0; }
int LastAnchor(int, int n) { return n - 1; }
// Stops at the last anchor instead of wrapping round, on closed paths too.
int NextAnchor(int i, int n) { return std::min(i + 1, n - 1); }
int PreviousAnchor(int i, int) { return std::max(i - 1, 0); }

void CloseShapeCommand(const CMDParams&) { quick_curve_close(); }

struct DataLine {
    int32_t size = 0;
};

constexpr uint32_t kDataHead = 12;
// The session calls take their length as a short, so longer data travels in pieces below 32767
// bytes.
constexpr int32_t kQuickCurvePiece = 32000;

const Script::TokenDescriptor<DataLine> kDataLine = [] {
    Script::TokenDescriptor<DataLine> d{kQuickCurveDataToken,
                                        "quick_curve_data",
                                        {
                                            {"size", &DataLine::size, {0, kQuickCurveMostBytes},
                                             {0, kQuickCurveMostBytes}, "%d"},
                                        }};
    // A byte count outside its range is refused, never cut to it.
    d.fields[0].refuses_outside = true;
    // The token's length varies with the bytes that follow the count, so no exact length can be
    // asked for; ReadData checks it against the count.
    d.length_check = Script::LengthCheck::kAtLeast;
    return d;
}();

// The session's tokens have even lengths: an odd count of bytes is followed
// by one zero byte that the count leaves out.
uint32_t DataPad(size_t size) { return uint32_t(size & 1); }

void PutData(session_channel* channel, const std::string& bytes) {
    const uint32_t pad = DataPad(bytes.size());
    // The count holds the true number of bytes, the token length the padded one: 5 bytes give a
    // count of 5 and a length of 12 + 5 + 1 = 18.
    Script::PutToken(kDataLine, channel, DataLine{int32_t(bytes.size())}, kDataHead + uint32_t(bytes.size()) + pad);
    // 70000 bytes, for example, go out as 32000, 32000 and 6000.
    for (size_t at = 0; at < bytes.size(); at += size_t(kQuickCurvePiece)) {
        const size_t piece = std::min(bytes.size() - at, size_t(kQuickCurvePiece));
        token_put_to(channel, bytes.data() + at, short(piece), 0);
    }
    if (pad != 0) token_put_to(channel, "", 1, 0);
}

// The bytes of a stored token; false when it is short or its count
// disagrees with its length. Read piece by piece, so a count larger than
// the data holds no memory.
bool ReadData(session_channel* channel, const token_header* header, std::string& bytes) {
    DataLine line;
    if (channel == nullptr || header == nullptr || !Script::ReadToken(kDataLine, channel, header, line)) return false;
    // The range is tested first, so the length is computed only from a count that cannot be
    // negative or overflow.
    if (line.size < 0 || line.size > kQuickCurveMostBytes ||
        header->length != kDataHead + uint32_t(line.size) + DataPad(size_t(line.size)))
        return false;
    char piece[kQuickCurvePiece];
    for (int32_t left = line.size; left > 0;) {
        const int32_t n = std::min(left, kQuickCurvePiece);
        if (session_get_bytes(channel, piece, short(n), 0) != 0) return false;
        bytes.append(piece, size_t(n));
        left -= n;
    }
    // The pad byte is read as well, so the whole token has been consumed.
    return DataPad(size_t(line.size)) == 0 || session_get_bytes(channel, piece, 1, 0) == 0;
}

bool ParseData(session_channel* channel, char** text) {
    DataLine line;
    if (!Script::ParseLine(kDataLine, text, line)) return false;
    std::string bytes;
    // The hex lines must yield exactly the announced number of bytes; fewer or more refuse the
    // line.
    if (line.size > 0 && (!parse_hex_lines(bytes, size_t(line.size)) || bytes.size() != size_t(line.size)))
        return false;
    // Without a channel the text is only checked.
    if (channel) PutData(channel, bytes);
    return true;
}

// Disposes of every layer still in the queue, so a layer that is to be kept must be unlinked
// first.
void QcDisposeQueue(Utility::queue* list) {
    while (!emptyqueue(list)) {
        Picture::cruiser* item = Picture::cruiser::FromLink(list->next);
        Utility::remqueue(&item->link);
        item->link.next = item->link.prev = nullptr;
        dispose_cruiser(item);
    }
}

bool PlayData(const std::string& bytes) {
    // The line is recorded again before anything can fail, so a replay that is itself being
    // recorded passes it on.
    rec_quick_curve_data(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    const playback_view view;
    EditArea* area = view.area();
    Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr;
    if (c == nullptr) return fail_without_document("quick_curve_data");
    Utility::queue made;
    initqueue(&made);
    std::string reason;
    const bool read = unpack_shapes_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &made,
                                          nullptr, nullptr, reason);
    Picture::shape* first = read && !emptyqueue(&made) ? dynamic_cast<Picture::shape*>(Picture::cruiser::FromLink(made.next)) : nullptr;
    // Only the first layer is used, and it must be a shape with at least one anchor. Otherwise
    // everything unpacked is disposed of.
    if (first == nullptr || first->points == nullptr || first->point_count < 1) {
        QcDisposeQueue(&made);
        (void)stop_alert(kUnpackAlert);
        return false;
    }
    Utility::remqueue(&first->link);
    QcDisposeQueue(&made);
    qc_state st;
    // Must come before the attachment, which clears the selected bits this lookup depends on.
    FindContinuation(st, c);
    first->in_group = false;
    first->selected = false;
    // Inserted behind the last layer of the canvas. AttachQuickCurve expects the shape to be in
    // the layer list, as it is after a drag.
    insqueue(c->children.prev, &first->link);
    Registered<Picture::ILayersModel>::get().RunCreateRawLayer(c, first);
    Picture::shape* result = AttachQuickCurve(area, first, st.cont, st.reverse, st.loc);
    if (result != nullptr) inval_shape_with_wings(result);
    control_point_shape_selection_scan();
    Registered<Picture::IMasks>::get().mask_list_reset();
    Registered<Picture::ILayersModel>::get().flo_reset(true);
    menu_update();
    return true;
}

bool PlayClose() {
    if (Picture::canvas::GetCanvasMainBuffer() != nullptr) quick_curve_close();
    return true;
}

// The tools' road to the drag and to the scissors.
class QuickCurveServices final : public Zantiq::Orvella::Tools::IQuickCurves {
public:
    void Start(const DocEvent& event) override { quick_curve_down_start(event); }
    // The tools pass `mixed` as false here and in Finish, so in their drags only the final point
    // carries a mark.
    void Collect(const DocEvent& event) override { quick_curve_collect(event, false); }
    void Finish(const DocEvent& event) override { (void)quick_curve_down_finalize(event, false); }
    void Cancel() override { quick_curve_down_cancel(); }
    int EntryPoints(const int32_t** xy) override { return quick_curve_entry(xy); }
    bool ScissorsDown(EditArea* area, const Utility::CFixedPoint2& point) override { return scissors_down(area, point); }
    bool ScissorsUp() override { return scissors_up(); }
};

} // namespace

void quick_curve_close() {
    if (Picture::canvas::GetCanvasMainBuffer() == nullptr) return;
    for_all_selected_shapes(&CloseCurve);
    menu_update();
}

void quick_curve_start_point() { MovePointSelection<FirstAnchor>(); }
void quick_curve_end_point() { MovePointSelection<LastAnchor>(); }
void quick_curve_next_point() { MovePointSelection<NextAnchor>(); }
void quick_curve_prev_point() { MovePointSelection<PreviousAnchor>(); }

void rec_quick_curve_data(const std::vector<uint8_t>& packed) {
    PutData(nullptr, std::string(packed.begin(), packed.end()));
}

bool proc_quick_curve_data(short request, session_channel* channel, token_header* header, char** text, bool) {
    if (request == kRequestFields) return Script::DescribeLines(text, kDataLine);
    if (request == kRequestParse) return ParseData(channel, text);
    // Requests of other kinds need nothing from this handler and count as handled.
    if (request != kRequestWrite && request != kRequestReplay) return true;
    std::string bytes;
    if (!ReadData(channel, header, bytes)) return false;
    if (request == kRequestReplay) return PlayData(bytes);
    // Writes the count line and then the bytes in hex, the same form ParseData reads.
    script_output(Script::TextLine(kDataLine, DataLine{int32_t(bytes.size())}).c_str());
    if (!bytes.empty()) output_hex_lines(bytes);
    return true;
}

bool proc_quick_curve_close(short request, session_channel* channel, token_header* header, char** text, bool) {
    static const auto line = Script::BareLine(kQuickCurveCloseToken, "quick_curve_close", Script::LengthCheck::kReplayExact);
    return Script::HandleBareToken(line, PlayClose, request, channel, header, text);
}

void install_quick_curve() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Static, so the address handed to the registry stays good after this function returns.
    static QuickCurveServices services;
    Zantiq::Orvella::Tools::QuickCurves::set(&services);
    attach_command("MenuShapes|Close_Shape", &CloseShapeCommand, nullptr);
    attach_script_handler("proc_quick_curve_data", proc_quick_curve_data);
    attach_script_handler("proc_quick_curve_close", proc_quick_curve_close);
}

} // namespace Zantiq::Orvella::Shapes
