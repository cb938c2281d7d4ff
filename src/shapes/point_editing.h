// Editing shapes' paths at the level of their control points: moving the
// selected points, adding an anchor where a path is clicked, removing a
// clicked anchor, deleting the selected anchors (keeping each path connected
// or cutting it apart), reversing a path, with their undo steps and script
// lines.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"
#include "shapes/point_selection.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Shapes {

// Moves every selected anchor (with both of its wings) of the group's shapes
// by delta; nothing is redrawn or recorded.
void move_selected_control_points(Picture::cruiser_group* group, const Utility::CFixedVector2& delta);
// Moves the selected points of the area's canvas, records the move and
// redraws what it touched. The caller has opened the undo step and saved the
// affected shapes (add_affected_shape_data_swaps).
void move_control_points(EditArea* area, const Utility::CFixedVector2& delta);
// The arrow keys' move: one undo step (code 196) around move_control_points.
// False when no point is selected or no step could be opened.
bool nudge_control_points(EditArea* area, const Utility::CFixedVector2& delta);
// Recomputes the bounds of the shapes with affected points (and of the groups
// holding them at depth 0); whether anything was recomputed.
bool update_cp_bounds(Picture::cruiser_group* group, int depth);
// Saves for undo every shape and member whose own points are affected.
void add_affected_shape_data_swaps(Picture::cruiser_group* group);

// A new empty shape record for the pieces a severing delete cuts off; tests
// hand in one that fails.
using shape_allocator = Picture::shape* (*)(int16_t kind);
// Deletes every selected anchor of the main canvas in one undo step (197),
// keeping each path connected or, with `sever`, cutting it into open pieces;
// a shape (and a group) left without anchors is deleted. Everything the
// delete needs is made first: when a piece cannot be made nothing changes
// (alert 11). False when nothing was deleted.
bool kill_control_points(bool sever);
bool kill_control_points_with(bool sever, shape_allocator allocate);
// Edit > Clear and Delete while a shape is current: the last point of a path
// being drawn, else the selected anchors (severing). False when nothing
// selected could be deleted.
bool clear_shape_points(EditArea* area);

// Splits segment `index` of the shape's path at t (16.16) with a new anchor
// at index + 1; false when the segment does not exist or memory runs out.
bool add_point(Picture::shape* s, int index, int32_t t);
// Adds an anchor on the path under the point (undo step 198, recorded);
// nothing when an anchor already lies there or no path is hit.
int control_point_add(EditArea* area, const Utility::CFixedPoint2& point);
// Removes the anchor under the point (undo step 199, recorded).
int control_point_sub(EditArea* area, const Utility::CFixedPoint2& point);
// Reverses the direction of an open path in place.
void reverse_edges(Picture::shape* s);

// The lines of a token that holds one 16.16 point (16 bytes), "NAME x %8.5f
// y %8.5f": read from text into the channel, written and listed here; on
// playback only the point is read into `v` (false for a token of another
// length) and the caller acts on it.
bool point_token_line(short request, session_channel* channel, token_header* header, char** text, short token,
                      const char* name, int32_t v[2]);

// While a script line plays on a document that has no window (the program
// without a display), a view of the whole picture at its own size stands in
// as the current edit area, so that the line's hit tests have their pixel
// tolerances; the document's view state comes back afterwards. Without a
// document nothing stands in.
class playback_view {
public:
    playback_view();
    ~playback_view();
    playback_view(const playback_view&) = delete;
    playback_view& operator=(const playback_view&) = delete;
    // The current edit area, the stand-in included; null without a document.
    EditArea* area() const;

private:
    EditArea* made_ = nullptr;
    Picture::canvas* canvas_ = nullptr;
    Rect window_rect_{0, 0, 0, 0};
    int32_t window_centre_[2] = {0, 0};
    int32_t picture_centre_[2] = {0, 0};
    int32_t zoom_ = 0;
    int32_t rotation_[4] = {0, 0, 0, 0};
};

// A line that needs a document window and has none: an error message, and
// the script stops as failed.
bool fail_without_document(const char* line);

// The script lines "control_point_move", "delete_control_points",
// "control_point_add" and "control_point_sub".
bool proc_control_point_move(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_delete_control_points(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_control_point_add(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_control_point_sub(short request, session_channel* channel, token_header* header, char** text, bool);

// Attaches the lines above to their vocabulary entries.
void install_point_edits();

} // namespace Zantiq::Orvella::Shapes
