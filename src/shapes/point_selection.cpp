// Control point selection over a document's shapes: searches, marquee picks,
// scans and the flag operations, each walk holding the shape's lock.
#include "shapes/point_selection.h"

#include <algorithm>

#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "shapes/pen_digitise.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_tokens.h"
#include "tools/tool.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::Shapes {

namespace {

// A shape's point records for the length of a walk, its lock held.
class LockedPoints {
public:
    // The lock is taken in the initializer list, before the body asks for the record pointer, so
    // the pointer is fetched under the lock. What lock_shape returned is kept and handed back to
    // unlock_shape by the destructor, which also covers the early returns inside the walks below.
    explicit LockedPoints(Picture::shape* s) : s_(s), locked_(lock_shape(s)) { records_ = shape_points(s, count_); }
    ~LockedPoints() { unlock_shape(s_, locked_); }
    LockedPoints(const LockedPoints&) = delete;
    LockedPoints& operator=(const LockedPoints&) = delete;
    control_point* records() const { return records_; }
    // Zero when there are no records, so a loop over count() never touches a null pointer.
    int count() const { return records_ != nullptr ? count_ : 0; }
    // The closing record becomes a copy of record 0 again.
    void renew() {
        // The array holds count_ + 1 records. Code that reads r[i + 1] for the last anchor lands
        // on this closing record, so a walk that may have changed record 0 has to call this before
        // the lock is released.
        if (records_ != nullptr && count_ > 0) records_[count_] = records_[0];
    }

private:
    Picture::shape* s_;
    bool locked_;
    control_point* records_ = nullptr;
    int count_ = 0;
};

// Edges count as inside: a point exactly on min_x or max_y is in bounds.
bool InBounds(const Utility::CFixedPoint2& p, const fixed_bounds& r) {
    return p.x >= r.min_x && p.x <= r.max_x && p.y >= r.min_y && p.y <= r.max_y;
}
bool WhollyInside(const fixed_bounds& b, const fixed_bounds& r) {
    return b.min_x >= r.min_x && b.max_x <= r.max_x && b.min_y >= r.min_y && b.max_y <= r.max_y;
}
// The comparisons are strict, so boxes that merely share an edge are not outside each other. This
// agrees with InBounds, which accepts points on the edge.
bool WhollyOutside(const fixed_bounds& b, const fixed_bounds& r) {
    return b.max_x < r.min_x || b.min_x > r.max_x || b.max_y < r.min_y || b.min_y > r.max_y;
}

// The product is formed in 64 bits and scaled back to 16.16: 1.5 times 2.0 is 0x18000 * 0x20000 /
// 0x10000 = 0x30000, which is 3.0. The division truncates toward zero, where a right shift would
// round negative products down.
int32_t FixedProduct(int32_t a, int32_t b) { return int32_t((int64_t(a) * b) / 0x10000); }

// Whether the segment leaving anchor i touches the rectangle: its box lies
// inside, or the first flattened piece that overlaps it has an end inside or
// passes over the chosen corner.
bool SegmentTouches(const control_point& from, const control_point& to, const fixed_bounds& r) {
    fixed_bounds box;
    bezier_bounds(from, to, &box);
    // The two box tests settle the clear cases cheaply; the curve is flattened only when its box
    // straddles the rectangle.
    if (WhollyInside(box, r)) return true;
    if (WhollyOutside(box, r)) return false;
    bez_segment segment;
    // Both inner control points of the cubic come from the record the segment leaves: its wing,
    // then its handle. The next record supplies nothing but the end point.
    segment.x[0] = from.point.x, segment.y[0] = from.point.y;
    segment.x[1] = from.wing.x, segment.y[1] = from.wing.y;
    segment.x[2] = from.handle.x, segment.y[2] = from.handle.y;
    segment.x[3] = to.point.x, segment.y[3] = to.point.y;
    path_xy flat[kBezPointsMost];
    const int n = bezeval(segment, 0x4000, flat);
    // n points make n - 1 straight pieces, hence the k + 1 < n bound; with fewer than two points
    // the loop does not run and the answer is false.
    for (int k = 0; k + 1 < n; ++k) {
        const Utility::CFixedPoint2 e0(flat[k].x, flat[k].y), e1(flat[k + 1].x, flat[k + 1].y);
        fixed_bounds piece;
        piece.Add(e0);
        piece.Add(e1);
        if (WhollyOutside(piece, r)) continue;
        if (InBounds(e0, r) || InBounds(e1, r)) return true;
        // The corner is picked per axis. When the rectangle starts left of the piece its right
        // side is used, otherwise its left; in the same way its bottom is used when it starts
        // above the piece, otherwise its top.
        const bool right = r.min_x < piece.min_x;
        const bool bottom = r.min_y < piece.min_y;
        const Utility::CFixedPoint2 corner(right ? r.max_x : r.min_x, bottom ? r.max_y : r.min_y);
        // A is the end with the smaller x; with equal x the later one.
        const Utility::CFixedPoint2 a = e0.x < e1.x ? e0 : e1;
        const Utility::CFixedPoint2 b = e0.x < e1.x ? e1 : e0;
        // The sign tells on which side of the line a-b the corner lies. For a rectangle from 0 to
        // 10 and a piece from (-2, 5) to (5, -2) the corner is (0, 0) and the cross product is 7 *
        // -5 - (-7 * 2) = -21, so the piece cuts across that corner and counts as touching.
        const int64_t cross =
            int64_t(FixedProduct(b.x - a.x, corner.y - a.y)) - FixedProduct(b.y - a.y, corner.x - a.x);
        return bottom ? cross >= 0 : cross < 0;
    }
    return false;
}

// Sets a flag, or clears it when it is set and the pick toggles.
void PickFlag(control_point& record, uint32_t flag, bool toggle) {
    if ((record.flags & flag) != 0 && toggle)
        record.flags &= ~flag;
    else
        record.flags |= flag;
    // Set even when the flag was just cleared, so that a shape losing its selection is still found
    // by compute_affected_shape_inval and gets redrawn.
    record.flags |= kPointAffected;
}

// Whether some anchor of the shape alone carries one of the flags.
bool OwnAnchorHas(Picture::shape* s, uint32_t flags) {
    // The closing record is left out, since count() covers the anchors alone. Returning from
    // inside the loop still unlocks, through the destructor.
    LockedPoints points(s);
    for (int i = 0; i < points.count(); ++i)
        if ((points.records()[i].flags & flags) != 0) return true;
    return false;
}

bool AnyInShapeOrMembers(Picture::shape* s, uint32_t flags) {
    bool found = false;
    // for_shape_and_members offers no way to stop early, so the test on found skips the remaining
    // searches instead.
    for_shape_and_members(s, [&](Picture::shape* each) { found = found || OwnAnchorHas(each, flags); });
    return found;
}

// Every shape of the tree, groups descended.
template <class F>
void ForEachShape(Picture::cruiser_group* group, F&& f) {
    // Returning true keeps the walk going. Hidden and locked shapes are passed to f as well;
    // callers that must leave them alone test shape_is_pickable themselves.
    walk_layers_deep(group, [&](Picture::cruiser* item) {
        if (item->kind == Picture::kCruiserShape) f(static_cast<Picture::shape*>(item));
        return true;
    });
}

// Whole pixels holding 16.16 bounds: minima truncated, maxima rounded up.
Rect WholePixels(const fixed_bounds& b, int grow) {
    auto clamp16 = [](int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); };
    // The fields run top, left, bottom, right. With a grow of 4, a span from 10.5 to 20.25 becomes
    // 6 to 25: 10 - 4 and 21 + 4. The sums are made in 64 bits and clamped, so bounds near the
    // 16-bit limits saturate instead of wrapping round.
    return Rect{clamp16((int64_t(b.min_y) >> 16) - grow), clamp16((int64_t(b.min_x) >> 16) - grow),
                clamp16(((int64_t(b.max_y) + 0xFFFF) >> 16) + grow), clamp16(((int64_t(b.max_x) + 0xFFFF) >> 16) + grow)};
}

void AddTo(bool& first, fixed_bounds& into, const fixed_bounds& b) {
    // Empty bounds leave first as it was. A first that is still true after a walk therefore means
    // nothing was collected and the contents of into must not be used.
    if (b.Empty()) return;
    if (first)
        into = b;
    else
        into.Add(b);
    first = false;
}

void InvalidateCanvasBounds(bool first, const fixed_bounds& b) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // With first still true the bounds may be left over from an earlier walk, so nothing is
    // invalidated.
    if (first || c == nullptr || b.Empty()) return;
    c->Invalidate(WholePixels(b, 4));
}

// The rectangle of every shape of the main canvas that holds a selected anchor.
void InvalidateSelectedShapes() {
    point_selection_state& st = point_selection();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    // Raising the flag is enough of a reset; AddTo overwrites the old bounds with the first extent
    // it receives.
    st.cssi_first = true;
    ForEachShape(c, [&](Picture::shape* s) {
        if (shape_contains_selected_curves(s)) AddTo(st.cssi_first, st.cssi_bounds, shape_screen_extent(s));
    });
    InvalidateCanvasBounds(st.cssi_first, st.cssi_bounds);
}

// Flags in clear are removed before those in set are added. With closing_too the closing record
// has just its flags edited in place, keeping the rest of its contents; without it, the whole
// record is copied from record 0 afterwards.
void SetPointFlags(Picture::shape* s, uint32_t set, uint32_t clear, bool closing_too) {
    for_shape_and_members(s, [&](Picture::shape* each) {
        LockedPoints points(each);
        // The extra record is counted only when there are anchors, as an empty shape has no
        // closing record to edit.
        const int n = points.count() + (closing_too && points.count() > 0 ? 1 : 0);
        for (int i = 0; i < n; ++i) points.records()[i].flags = (points.records()[i].flags & ~clear) | set;
        if (!closing_too) points.renew();
    });
}

} // namespace

point_selection_state& point_selection() {
    // One instance is shared by the searches, picks and scans in this namespace, without a lock of
    // its own, which is why access is tied to the main thread.
    ORVELLA_ASSERT_MAIN_THREAD();
    static point_selection_state state;
    return state;
}

bool shape_is_pickable(const Picture::cruiser* item) {
    // The item's own flags decide; those of a group around it are not consulted. Null is accepted
    // and answers false.
    return item != nullptr && item->kind == Picture::kCruiserShape && (item->flags & (Picture::kCruiserHidden | Picture::kCruiserLocked)) == 0;
}

// Searches around st.scp_point, which the caller must have set. A hit leaves the shape or member
// in scp_a and the anchor in scp_index; a miss leaves both at their earlier values, so they mean
// something only after a true result.
bool scp_shape(EditArea* area, Picture::shape* s) {
    point_selection_state& st = point_selection();
    bool found = false;
    for_shape_and_members(s, [&](Picture::shape* each) {
        if (found) return;
        LockedPoints points(each);
        for (int i = 0; i < points.count(); ++i) {
            if (shape_pt_in_hotspot(area, points.records()[i].point, st.scp_point)) {
                st.scp_a = each;
                st.scp_index = int16_t(i);
                found = true;
                return;
            }
        }
    });
    return found;
}

bool search_control_points(EditArea* area, Picture::cruiser_group* group) {
    bool found = false;
    walk_layers_deep(group, [&](Picture::cruiser* item) {
        if (shape_is_pickable(item) && scp_shape(area, static_cast<Picture::shape*>(item))) found = true;
        // Returning false ends the walk, so scp_a and scp_index keep describing the first hit.
        return !found;
    });
    return found;
}

// Works from cheap to costly: anchors first, then the stored bounds, then the path itself. It
// overwrites the shared scp_point, and after a hit on an anchor scp_a and scp_index are set, while
// a hit on the path leaves them alone.
bool pt_hit_shape(const Utility::CFixedPoint2& point, Picture::shape* s, EditArea* area) {
    if (s == nullptr || area == nullptr || !shape_is_pickable(s)) return false;
    point_selection().scp_point = point;
    if (scp_shape(area, s)) return true;
    fixed_bounds b = stored_bounds(*s);
    if (b.Empty()) return false;
    // Widened by 1.0 in 16.16 on each side, so that a click just beside a path lying on the edge
    // of its bounds is not rejected early.
    b.min_x -= 0x10000, b.min_y -= 0x10000, b.max_x += 0x10000, b.max_y += 0x10000;
    if (!InBounds(point, b)) return false;
    return rt_pick_p_shape_select(s, point, 2 * area->one_pixel());
}

Picture::shape* rt_pick_inside_shape(Picture::cruiser_group* group, const Utility::CFixedPoint2& point) {
    if (group == nullptr || group->children.next == nullptr) return nullptr;
    Utility::queue* head = &group->children;
    // Siblings are tried from the last to the first and groups are descended on the way, so among
    // overlapping shapes the latest in the list wins. The list is circular and ends back at head.
    for (Utility::queue* link = head->prev; link != head; link = link->prev) {
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        if (item->kind == Picture::kCruiserGroup) {
            // A group without a hit does not end the search; the loop goes on to the sibling
            // before it.
            if (Picture::shape* s = rt_pick_inside_shape(static_cast<Picture::cruiser_group*>(item), point)) return s;
        } else if (shape_is_pickable(item) && (item->flags & Picture::kCruiserHasFill) != 0 &&
                   shape_contains_point(static_cast<Picture::shape*>(item), point)) {
            return static_cast<Picture::shape*>(item);
        }
    }
    return nullptr;
}

bool using_direct_select_tool(uint32_t modifiers) {
    const short tool = short(Zantiq::Orvella::Tools::g_Tool().number());
    // These two tools select directly whatever the modifiers; the ones listed below do so only
    // while the command key is held.
    if (tool == 16 || tool == 34) return true;
    if ((modifiers & Zantiq::Orvella::Tools::kCommandKey) == 0) return false;
    constexpr short kShapeTools[] = {6, 11, 12, 13, 14, 17, 18, 19, 20};
    return std::find(std::begin(kShapeTools), std::end(kShapeTools), tool) != std::end(kShapeTools);
}

void select_all_control_points() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    ForEachShape(c, [](Picture::shape* s) {
        s->selected = true;
        // The selection replaces the wings-shown state, and the closing record is included so that
        // it matches record 0.
        SetPointFlags(s, kPointSelected, kPointWingsShown, true);
    });
    // Must come after the flags are set, because the rectangle is built from shapes that hold
    // selected anchors.
    InvalidateSelectedShapes();
}

void deselect_all_control_points() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    // Must come before the bits are cleared: afterwards no shape would hold a selected anchor and
    // nothing would be redrawn.
    InvalidateSelectedShapes();
    clear_all_selected_bits(c);
}

void select_all_control_points_in(Picture::cruiser* item) {
    if (item == nullptr) return;
    if (item->kind == Picture::kCruiserGroup) {
        walk_layers_deep(static_cast<Picture::cruiser_group*>(item), [](Picture::cruiser* member) {
            // The walk already reaches the contents of nested groups, so recursion is needed for
            // shapes alone.
            if (member->kind == Picture::kCruiserShape) select_all_control_points_in(member);
            return true;
        });
    } else if (item->kind == Picture::kCruiserShape) {
        SetPointFlags(static_cast<Picture::shape*>(item), kPointSelected, kPointWingsShown, false);
        inval_shape_with_wings(static_cast<Picture::shape*>(item));
    }
}

void deselect_all_control_points_in(Picture::cruiser* item) {
    if (item == nullptr) return;
    if (item->kind == Picture::kCruiserGroup) {
        walk_layers_deep(static_cast<Picture::cruiser_group*>(item), [](Picture::cruiser* member) {
            if (member->kind == Picture::kCruiserShape) deselect_all_control_points_in(member);
            return true;
        });
    } else if (item->kind == Picture::kCruiserShape) {
        SetPointFlags(static_cast<Picture::shape*>(item), 0, kPointSelected | kPointWingsShown, false);
        inval_shape_with_wings(static_cast<Picture::shape*>(item));
    }
}

// Adds to casi_first and casi_bounds without resetting them. The caller either raises casi_first
// to start afresh or loads an earlier extent to build upon.
void compute_affected_shape_inval(Picture::cruiser_group* group) {
    point_selection_state& st = point_selection();
    ForEachShape(group, [&](Picture::shape* s) {
        if (shape_contains_affected_curves(s)) AddTo(st.casi_first, st.casi_bounds, shape_screen_extent(s));
    });
}

void pick_inval() {
    point_selection_state& st = point_selection();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    st.casi_first = true;
    compute_affected_shape_inval(c);
    InvalidateCanvasBounds(st.casi_first, st.casi_bounds);
}

// Taken before an edit and passed to pick_inval_with after it, so that the redraw covers both
// where the shapes were and where they are now. Without a canvas the default extent is returned.
affected_extent affected_shape_extent() {
    point_selection_state& st = point_selection();
    affected_extent out;
    if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) {
        st.casi_first = true;
        compute_affected_shape_inval(c);
        out.first = st.casi_first;
        out.bounds = st.casi_bounds;
    }
    return out;
}

void pick_inval_with(const affected_extent& before) {
    point_selection_state& st = point_selection();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    // Seeding with the earlier extent makes the walk below extend it. If before.first is true,
    // nothing was affected then and its bounds are ignored.
    st.casi_first = before.first;
    st.casi_bounds = before.bounds;
    compute_affected_shape_inval(c);
    InvalidateCanvasBounds(st.casi_first, st.casi_bounds);
}

// Brings the layers' selected state in line with their points: a shape is selected when it or a
// member has an anchor that is selected or shows its wings, a group when some shape inside it
// qualifies. The layers model is told only if something changed.
void control_point_shape_selection_scan() {
    point_selection_state& st = point_selection();
    st.cpss_change = false;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c != nullptr) {
        Picture::cruiser* first_selected = nullptr;
        walk_layers_deep(c, [&](Picture::cruiser* item) {
            bool wanted = false;
            if (item->kind == Picture::kCruiserGroup)
                wanted = any_selected_cpts_in_group(static_cast<Picture::cruiser_group*>(item));
            else if (item->kind == Picture::kCruiserShape)
                wanted = any_selected_cpts_in(static_cast<Picture::shape*>(item));
            if (wanted != item->selected) {
                item->selected = wanted;
                st.cpss_change = true;
            }
            // Remembered in walk order, as the replacement should the current layer turn out to be
            // deselected.
            if (wanted && first_selected == nullptr) first_selected = item;
            return true;
        });
        if (st.cpss_change) {
            Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
            // The current layer stays when it is still selected; otherwise
            // the first selected layer (or none) becomes current.
            Picture::cruiser* current = c->selected_cruiser;
            // Relies on the walk having already updated selected on the layers. A null
            // first_selected is passed on when no layer qualifies.
            if (current == nullptr || !current->selected) model.set_floating_picture(c, first_selected, true, true);
            model.update_menus();
            Registered<Picture::IMasks>::get().mask_list_reset();
            model.flo_reset(true);
        }
    }
    // Runs on each call, even when nothing changed or there is no canvas.
    rec_control_point_scan();
}

void pick_control_points_within_shape(Picture::shape* s, const fixed_bounds& rect) {
    const bool toggle = point_selection().pick_shift;
    for_shape_and_members(s, [&](Picture::shape* each) {
        LockedPoints points(each);
        control_point* r = points.records();
        for (int i = 0; i < points.count(); ++i) {
            // Anchor and segment are tested separately, so one record can have both flags picked.
            // With the toggle on, each flag flips on its own, depending on whether it was already
            // set.
            if (InBounds(r[i].point, rect)) PickFlag(r[i], kPointSelected, toggle);
            // A kind of 0 means no segment leaves the anchor, as at the end of an open path. For
            // the last anchor of a closed path r[i + 1] is the closing record, which stands for
            // record 0.
            if (r[i].SegmentKind() != 0 && SegmentTouches(r[i], r[i + 1], rect))
                PickFlag(r[i], kPointWingsShown, toggle);
        }
        points.renew();
    });
}

void pick_control_points_within(Picture::cruiser_group* group, const fixed_bounds& rect) {
    ForEachShape(group, [&](Picture::shape* s) {
        // The stored bounds weed out distant shapes before their points are locked and their
        // curves flattened.
        if (shape_is_pickable(s) && !WhollyOutside(stored_bounds(*s), rect)) pick_control_points_within_shape(s, rect);
    });
}

// Uses the same tests as pick_control_points_within_shape but changes no flags, so the closing
// record needs no renewal.
bool are_picked_cps_within_shape(Picture::shape* s, const fixed_bounds& rect) {
    bool touched = false;
    for_shape_and_members(s, [&](Picture::shape* each) {
        if (touched) return;
        LockedPoints points(each);
        const control_point* r = points.records();
        for (int i = 0; i < points.count() && !touched; ++i)
            touched = InBounds(r[i].point, rect) || (r[i].SegmentKind() != 0 && SegmentTouches(r[i], r[i + 1], rect));
    });
    return touched;
}

void pick_shapes_within(Picture::cruiser_group* group, const fixed_bounds& rect) {
    ForEachShape(group, [&](Picture::shape* s) {
        if (shape_is_pickable(s) && !WhollyOutside(stored_bounds(*s), rect) && are_picked_cps_within_shape(s, rect))
            selshape(s);
    });
}

void selshape(Picture::shape* s) {
    const bool toggle = point_selection().pick_shift;
    for_shape_and_members(s, [&](Picture::shape* each) {
        LockedPoints points(each);
        // The toggle works anchor by anchor: on a shape with anchors 0 and 1 selected out of four,
        // it leaves 2 and 3 selected instead.
        for (int i = 0; i < points.count(); ++i) PickFlag(points.records()[i], kPointSelected, toggle);
        points.renew();
    });
}

// A shape without anchors, and without members that have some, answers true, since nothing
// contradicts it.
bool all_points_selected(Picture::shape* s) {
    bool all = true;
    for_shape_and_members(s, [&](Picture::shape* each) {
        LockedPoints points(each);
        for (int i = 0; i < points.count() && all; ++i) all = (points.records()[i].flags & kPointSelected) != 0;
    });
    return all;
}

// Neither this nor control_point_shape_scan sets cps_count back to zero; the scan continues from
// the value it finds, so the caller has to start it at 0.
bool control_point_scan(Picture::cruiser_group* group) {
    if (Picture::canvas::GetCanvasMainBuffer() == nullptr || group == nullptr) {
        error("ShapeSel: Big Problem!");
        return false;
    }
    ForEachShape(group, [](Picture::shape* s) { control_point_shape_scan(s); });
    return true;
}

void control_point_shape_scan(Picture::shape* s) {
    point_selection_state& st = point_selection();
    for_shape_and_members(s, [&](Picture::shape* each) {
        LockedPoints points(each);
        // Counting stops at 5, which stands for more than four. With seven selected anchors the
        // first four fill slots 0 to 3, the fifth raises the count to 5 without being stored, and
        // the rest are not visited.
        for (int i = 0; i < points.count() && st.cps_count <= 4; ++i) {
            if ((points.records()[i].flags & kPointSelected) == 0) continue;
            if (st.cps_count <= 3) {
                st.cps_shape[st.cps_count] = each;
                st.cps_index[st.cps_count] = int16_t(i);
            }
            ++st.cps_count;
        }
    });
}

// Marks an anchor when the segment leaving it has a selected end. On a closed path of four anchors
// with 0 selected, 0 and 3 are marked, as the segment from 3 runs back to 0; on an open path just
// 0 is.
void set_affected_curves_shape(Picture::shape* s) {
    for_shape_and_members(s, [&](Picture::shape* each) {
        LockedPoints points(each);
        control_point* r = points.records();
        const int n = points.count();
        for (int i = 0; i < n; ++i) {
            // Clearing while walking is harmless, because the test below reads the selected flag
            // and never the affected one.
            r[i].flags &= ~kPointAffected;
            int next = i + 1;
            // The last anchor wraps to 0 only if a segment leaves it; -1 stands for no following
            // anchor, and the test below then looks at the anchor's own flag alone.
            if (i == n - 1) next = r[i].SegmentKind() != 0 ? 0 : -1;
            const bool touched =
                (r[i].flags & kPointSelected) != 0 || (next >= 0 && (r[next].flags & kPointSelected) != 0);
            if (touched) r[i].flags |= kPointAffected;
        }
        points.renew();
    });
}

void set_affected_curves(Picture::cruiser_group* group) { ForEachShape(group, [](Picture::shape* s) { set_affected_curves_shape(s); }); }

void clear_all_affected_bits(Picture::cruiser_group* group) {
    ForEachShape(group, [](Picture::shape* s) { SetPointFlags(s, 0, kPointAffected, true); });
}

// Shown wings count as selection here, so a shape picked by a segment alone still keeps its layer
// selected. shape_contains_selected_curves asks for selected anchors only.
bool any_selected_cpts_in(Picture::shape* s) { return AnyInShapeOrMembers(s, kPointSelected | kPointWingsShown); }

bool any_selected_cpts_in_group(Picture::cruiser_group* group) {
    bool found = false;
    walk_layers_deep(group, [&](Picture::cruiser* item) {
        if (item->kind == Picture::kCruiserShape && any_selected_cpts_in(static_cast<Picture::shape*>(item))) found = true;
        return !found;
    });
    return found;
}

bool shape_contains_selected_curves(Picture::shape* s) { return AnyInShapeOrMembers(s, kPointSelected); }

// Members are not searched, in contrast to shape_contains_selected_curves.
bool shape_contains_affected_curves(Picture::shape* s) { return OwnAnchorHas(s, kPointAffected); }

// Shapes and members without a selected anchor are skipped entirely. For the others per_shape is
// called with true before the points and with false after them; either callback may be null.
void for_all_selected_cpts(Picture::cruiser_group* group, per_selected_point per_point, per_selected_shape per_shape,
                           void* context) {
    ForEachShape(group, [&](Picture::shape* top) {
        for_shape_and_members(top, [&](Picture::shape* each) {
            if (!OwnAnchorHas(each, kPointSelected)) return;
            if (per_shape != nullptr) per_shape(context, each, true);
            int count = 0;
            // Fetched after the opening per_shape call, so that callback may still prepare the
            // shape. No lock is held here during the callbacks, and pointer and count are read
            // once, so per_point must not add or remove anchors.
            if (control_point* r = shape_points(each, count)) {
                for (int i = 0; i < count; ++i)
                    if ((r[i].flags & kPointSelected) != 0 && per_point != nullptr) per_point(context, each, int16_t(i));
            }
            if (per_shape != nullptr) per_shape(context, each, false);
        });
    });
}

void put_sel_point(const Utility::CFixedPoint2& point) {
    point_selection_state& st = point_selection();
    // An unchanged point is not sent to the readout again.
    if (point == st.sel_dig_point) return;
    st.sel_dig_point = point;
    // Rounds to the nearest whole pixel with halves going up: 10.5 becomes 11 and -10.5 becomes
    // -10. The 64-bit sum keeps the added half from overflowing near the top of the 16.16 range.
    ShapePointReadout::get().selected_point(int16_t((int64_t(point.x) + 0x8000) >> 16),
                                            int16_t((int64_t(point.y) + 0x8000) >> 16));
}

} // namespace Zantiq::Orvella::Shapes
