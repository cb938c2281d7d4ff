// The selection of control points of a document's shapes: the anchor under a
// point, the shape a point hits, marquee picks, counts of selected points,
// the segments a gesture touches and the layers selected because of their
// points. The selection itself lives in each point's flag word and each
// layer's `selected` flag; this keeps only scratch state between calls.
#pragma once

#include <cstdint>

#include "platform/core/registered.h"
#include "shapes/shape_walk.h"

namespace Zantiq::Orvella::Document {
class EditArea;
}

namespace Zantiq::Orvella::Shapes {

using EditArea = Zantiq::Orvella::Document::EditArea;

// Flag bits of a control point kept by the selection.
constexpr uint32_t kPointSelected = 0x00200000;
constexpr uint32_t kPointAffected = 0x00400000;   // its segment must be redrawn
constexpr uint32_t kPointWingsShown = 0x00800000; // the wings of its segment show and can be picked

// The scratch state of the searches and scans, one for the program.
struct point_selection_state {
    Utility::CFixedPoint2 scp_point;          // the point the anchor search looks for
    Picture::shape* scp_a = nullptr;          // the shape (or member) and anchor found
    int16_t scp_index = 0;
    int16_t cps_count = 0;           // selected points counted, stops at 5
    Picture::shape* cps_shape[4] = {};
    int16_t cps_index[4] = {};
    bool pick_shift = false;         // picks toggle instead of adding
    bool cpss_change = false;        // the last selection scan changed a layer
    bool cssi_first = true;
    fixed_bounds cssi_bounds;
    bool casi_first = true;
    fixed_bounds casi_bounds;
    Utility::CFixedPoint2 sel_dig_point;      // the last point shown by put_sel_point
};
point_selection_state& point_selection();

// Whether a layer takes part in point tests: a shape neither hidden nor locked.
bool shape_is_pickable(const Picture::cruiser* item);

// ---- hit tests and searches
// Anchors of the shape, then of its members, against scp_point within the
// anchor hot spot; the first hit is stored in scp_a and scp_index.
bool scp_shape(EditArea* area, Picture::shape* s);
// The first pickable shape of the group tree (first to last) with an anchor
// under scp_point.
bool search_control_points(EditArea* area, Picture::cruiser_group* group);
// An anchor of the shape under the point, or its path within two window
// pixels (inside its bounds grown by one picture pixel).
bool pt_hit_shape(const Utility::CFixedPoint2& point, Picture::shape* s, EditArea* area);
// The last filled, pickable shape of the tree whose fill holds the point.
Picture::shape* rt_pick_inside_shape(Picture::cruiser_group* group, const Utility::CFixedPoint2& point);
// The direct selection tools, or the command key with a shape tool.
bool using_direct_select_tool(uint32_t modifiers);

// ---- whole-document selection (the main canvas)
void select_all_control_points();
void deselect_all_control_points();
// Of one layer (a shape, or every shape of a group); layers' own selection
// is not touched.
void select_all_control_points_in(Picture::cruiser* item);
void deselect_all_control_points_in(Picture::cruiser* item);

// ---- what a gesture touches
// Adds the bounds and wings of every shape of the tree with an affected
// segment to casi_bounds (the caller sets casi_first first).
void compute_affected_shape_inval(Picture::cruiser_group* group);
// Redraws the affected shapes of the main canvas.
void pick_inval();
// The affected extent as it stands now (casi_first, casi_bounds), to redraw
// together with the extent after a change: a moved point's old place too.
struct affected_extent {
    bool first = true;
    fixed_bounds bounds;
};
affected_extent affected_shape_extent();
void pick_inval_with(const affected_extent& before);

// ---- the selection scan and its script line
// Selects the groups and shapes that hold selected points and deselects the
// rest, then records the scan.
void control_point_shape_selection_scan();

// ---- marquee picks (rectangles are 16.16 bounds)
void pick_control_points_within(Picture::cruiser_group* group, const fixed_bounds& rect);
void pick_control_points_within_shape(Picture::shape* s, const fixed_bounds& rect);
void pick_shapes_within(Picture::cruiser_group* group, const fixed_bounds& rect);
bool are_picked_cps_within_shape(Picture::shape* s, const fixed_bounds& rect);
void selshape(Picture::shape* s);
bool all_points_selected(Picture::shape* s);

// ---- point scans and flag operations
// Counts selected anchors into cps_count (stops at 5), keeping the first
// four; the caller sets cps_count to 0 first. False (and an alert) when
// there is no main canvas.
bool control_point_scan(Picture::cruiser_group* group);
void control_point_shape_scan(Picture::shape* s);
// Marks the segments that leave or reach a selected anchor as affected.
void set_affected_curves(Picture::cruiser_group* group);
void set_affected_curves_shape(Picture::shape* s);
void clear_all_affected_bits(Picture::cruiser_group* group);
bool any_selected_cpts_in(Picture::shape* s);
bool any_selected_cpts_in_group(Picture::cruiser_group* group);
bool shape_contains_selected_curves(Picture::shape* s);
bool shape_contains_affected_curves(Picture::shape* s);
using per_selected_point = void (*)(void* context, Picture::shape* s, int16_t index);
using per_selected_shape = void (*)(void* context, Picture::shape* s, bool starting);
void for_all_selected_cpts(Picture::cruiser_group* group, per_selected_point per_point, per_selected_shape per_shape,
                           void* context);

// Shows a picture point, rounded to whole pixels, as the pointer's position
// in the info and navigator panels (nothing when it has not changed).
void put_sel_point(const Utility::CFixedPoint2& point);

// Where the program shows the point being edited; headless nothing.
class IShapePointReadout {
public:
    virtual ~IShapePointReadout() = default;
    // A selected point moved (info panel and navigator, then category 362).
    virtual void selected_point(int16_t /*h*/, int16_t /*v*/) {}
    // The pen's digitised point (the navigator).
    virtual void digitised_point(int16_t /*h*/, int16_t /*v*/) {}
};
using ShapePointReadout = Registered<IShapePointReadout>;

// Calls the procedure on every layer of the group's list in order (first to
// last), descending into groups before their following siblings; stops when
// it answers false and then answers false itself.
template <class F>
bool walk_layers_deep(Picture::cruiser_group* group, F&& f) {
    if (group == nullptr) return true;
    Utility::queue* head = &group->children;
    if (head->next == nullptr) return true;
    for (Utility::queue* link = head->next; link != head;) {
        Utility::queue* following = link->next;
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        if (!f(item)) return false;
        if (item->kind == Picture::kCruiserGroup && !walk_layers_deep(static_cast<Picture::cruiser_group*>(item), f)) return false;
        link = following;
    }
    return true;
}

// Calls the procedure on the shape and then on each of its members at any
// depth (members of members included).
template <class F>
void for_shape_and_members(Picture::shape* s, F&& f) {
    f(s);
    for (Utility::queue* q = s->children.next; q != nullptr && q != &s->children; q = q->next) {
        Picture::cruiser* c = Picture::cruiser::FromLink(q);
        if (c != nullptr && c->kind == Picture::kCruiserShape) for_shape_and_members(static_cast<Picture::shape*>(c), f);
    }
}

} // namespace Zantiq::Orvella::Shapes
