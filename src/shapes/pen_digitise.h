// What the pen tool and the shape editing tools share while paths are drawn
// and edited: the anchor or wing under the pointer, the pen's cursor, the
// path overlay over the edit area, deleting the last point drawn, clearing
// point selections, picking a path segment and dragging a segment (the
// curve move) by changing only its wings.
#pragma once

#include <cstdint>

#include "shapes/point_selection.h"

namespace Zantiq::Orvella::Document {
class IOverlayContext;
}

namespace Zantiq::Orvella::Shapes {

using IOverlayContext = Zantiq::Orvella::Document::IOverlayContext;

// ---- the point under the pointer
// Both axes strictly within 5 window pixels; false without an edit area.
bool shape_pt_in_hotspot(EditArea* area, const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b);

// The result of the last vpi_proc walk: the shape (or member), the record
// and what was hit (1 the anchor, 2 its out wing, 3 the incoming wing of the
// next anchor, stored in this record).
struct point_hit_state {
    Utility::CFixedPoint2 vpi_pt;
    bool vpi_found = false;
    Picture::shape* vpi_shape = nullptr;
    int16_t vpi_cp_index = 0;
    int16_t vpi_point_code = 0;
};
point_hit_state& point_hit();
// The per-layer test of a layer walk after vpi_pt is set and vpi_found
// cleared: 0 stops the walk (a hit), 1 goes on.
int vpi_proc(Picture::cruiser* layer);
// vpi_proc over the layers of a group (descending into groups when `deep`).
bool vpi_search(Picture::cruiser_group* group, const Utility::CFixedPoint2& point, bool deep);

// Shows the pen's digitised point in the navigator ((0, 0) is not shown).
void put_dig_point(const Utility::CFixedPoint2& point);

// Cursor ids of the pen.
enum : int {
    kPenCursor = 141,
    kCurveMoveCursor = 143,
    kPenContinueCursor = 151,
    kPenCloseCursor = 152,
    kPenEndCursor = 153,
    kPenNewPathCursor = 212,
};
// The pen's cursor for the picture point under the pointer; `subtool` is the
// pen tool's sub-tool index.
int set_shapes_cursor(const Utility::CFixedPoint2& point, int16_t subtool);

// ---- the overlay
// Draws the paths, wings and hot spots of every shape of the area's canvas.
void shapes_update(IOverlayContext& context, EditArea& area);
// With large handles the markers are 6 x 6 (anchors) and 5 x 5 (wings).
void set_large_shape_handles(bool large);
bool large_shape_handles();
// The window point of a 16.16 picture point on the area.
Point picture_fixed_to_window(EditArea& area, const Utility::CFixedPoint2& p);
// One segment (from's anchor and out wing, from's second handle, to's
// anchor) with the shape path pen.
void draw_overlay_curve(IOverlayContext& context, EditArea& area, const control_point& from, const control_point& to);
// An anchor's marks: the incoming wing line (when `previous`, the record
// before, shows wings), its out wing line (when it shows wings and a segment
// leaves it) and the anchor's mark, filled when selected.
void draw_overlay_slope(IOverlayContext& context, EditArea& area, const control_point& r, const control_point* previous);
// True when there is nothing to show; else the window rectangle of the
// shape with its wings, grown by 4 pixels.
bool bezier_shape_rect(EditArea* area, Picture::shape* s, Rect* out);

// ---- deleting and clearing
// Deletes the single selected end anchor of an open path (the whole shape
// when it is its only anchor), with undo entry 192 and the "delete_back"
// token. False when no such point is selected.
bool delete_last_shapes_point(EditArea* area);
void redo_floating_picture_after_delete();
void inval_shapes(Picture::cruiser_group* group);
// Clears the selected and wings-shown bits of every point of the tree.
void clear_all_selected_bits(Picture::cruiser_group* group);
void casb_shape(Picture::shape* s);
// The top-level shape of the tree whose point array (its own or a member's)
// is `member`; null when the tree holds none.
Picture::shape* points_owner(Picture::cruiser_group* root, Picture::shape* member);

// ---- picking a path
struct path_pick {
    Picture::shape* layer = nullptr;   // the top-level shape
    int16_t index = -1;       // the segment (its starting record)
    int32_t t = 0;            // its parameter, 16.16
    Picture::shape* subpath = nullptr; // the shape or member holding the segment
};
bool rt_pick_path(Picture::cruiser_group* group, const Utility::CFixedPoint2& point, int32_t tolerance, path_pick* out);
bool rt_pick_path_select(Picture::cruiser_group* group, const Utility::CFixedPoint2& point, int32_t tolerance, path_pick* out);
// Whether the point lies on the shape's path (its members combined by its
// fill rule).
bool rt_pick_p_shape_select(Picture::shape* s, const Utility::CFixedPoint2& point, int32_t tolerance);

// ---- curve moves
// Moves the point at t of the segment (p0, c1, c2, p3) by delta by changing
// only the wings, each along its own line; false when it cannot be solved.
bool move_curve(const Utility::CFixedPoint2& p0, const Utility::CFixedPoint2& c1, const Utility::CFixedPoint2& c2, const Utility::CFixedPoint2& p3,
                int32_t t, const Utility::CFixedVector2& delta, Utility::CFixedPoint2* c1_out, Utility::CFixedPoint2* c2_out);
// The same for a segment whose wing at `fixed_anchor` is collapsed: only
// `control` slides, along the far anchor's wing line.
bool move_curve_fixed_wing(const Utility::CFixedPoint2& fixed_anchor, const Utility::CFixedPoint2& control,
                           const Utility::CFixedPoint2& far_anchor, int32_t t, const Utility::CFixedVector2& delta,
                           Utility::CFixedPoint2* control_out);

// The played (or dragged) curve move: the segment under `from` in the main
// canvas's area is pulled to `to`, with undo entry 193, and recorded again.
// Answers what happened; kNoEditArea when there is no edit area to pick in.
enum class curve_move_result { kMoved, kNothingHit, kNoEditArea, kNoUndo };
curve_move_result curve_move_between(const Utility::CFixedPoint2& from, const Utility::CFixedPoint2& to);

// Registers the point editing of shapes with the program: the script lines,
// the pen's services for the tools and the shape overlay.
void install_point_editing();

} // namespace Zantiq::Orvella::Shapes
