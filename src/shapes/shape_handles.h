// The eight handles of the selected shapes under the layer adjuster: a drag
// scales them, with the command key a corner turns them about their centre
// and a side skews them. Each step rebuilds every shape from an untouched
// copy taken at the press, so steps never add up rounding; the release
// records the drag and its script line plays it back.
#pragma once

#include <cstdint>

#include "document/neutral/neutral_types.h"
#include "shapes/pen_digitise.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Document {
class DocEvent;
}

namespace Zantiq::Orvella::Shapes {

using HandleEvent = Zantiq::Orvella::Document::DocEvent;

// Script-list labels (string list 24) of the handle lines' factors and points,
// which the curve moves and corner clicks show too.
inline constexpr short kHandleFirstLabel = 345, kHandleSecondLabel = 346, kHandleXLabel = 347, kHandleYLabel = 348;

// What a handle drag does to one 16.16 point, every product truncated.
struct handle_transform {
    enum Kind : uint8_t { kScale, kRotate, kSkew } kind = kScale;
    // Scaling: the axes it acts on and their 16.16 factors (negative mirrors).
    bool x_apply = false, y_apply = false;
    int32_t x_factor = 0x10000, y_factor = 0x10000;
    // Turning: 2.30 fractions cos, sin, -sin, cos; skewing: 16.16 values.
    int32_t matrix[4] = {0x40000000, 0, 0, 0x40000000};
    Utility::CFixedPoint2 anchor{0, 0}; // the fixed point, or the skew's reference corner
    Utility::CFixedPoint2 offset{0, 0}; // where a skew puts its reference corner

    Utility::CFixedPoint2 apply(const Utility::CFixedPoint2& p) const;
    // A skew matrix that flattens the plane (it can be neither drawn nor undone).
    bool degenerate() const;
};

// Drag phases.
enum : int { kHandlePress = 0, kHandleDrag = 1, kHandleRelease = 2 };
// Undo codes (and script tokens) of the three drags.
enum : short { kHandlesScaleUndo = 203, kHandlesRotateUndo = 204, kHandlesSkewUndo = 205 };

// The handle (0 bottom left, then clockwise: 1 left, 2 top left, 3 top, 4 top
// right, 5 right, 6 bottom right, 7 bottom) of a selected shape layer at a
// window point, within 4 pixels of its centre as the adjuster draws it.
bool shape_handle_at(EditArea* area, Point window, short* handle);
// Whether the selected layers are shapes, or groups holding only shapes.
bool selection_is_shapes(Picture::canvas* c);

// The drags, each called with the press, every move and the release. Scaling
// follows any handle, turning none in particular, skewing only the sides
// (1, 3, 5, 7).
void shapes_adjust_down(const HandleEvent& event, int phase, short handle);
void shapes_rot_down(const HandleEvent& event, int phase);
void shapes_skew_down(const HandleEvent& event, int phase, short handle);

// The handles as the running turn or skew has moved them: the window box of
// the four corners of each shape (grown 27 up and left, 28 down and right),
// and the eight handles drawn there. Empty and nothing without a drag.
Zantiq::Neutral::CNRect transformed_handles_rect(EditArea* area);
void draw_transformed_handles(IOverlayContext& context, EditArea& area);

// Played drags over the selected layers of the main canvas, under one undo
// step each; false when nothing is selected or the step cannot be opened.
bool do_adjust_handles_shapes(bool x_apply, bool y_apply, int32_t x_factor, int32_t y_factor,
                              const Utility::CFixedPoint2& anchor);
bool do_shape_rots(const int32_t matrix[4], const Utility::CFixedPoint2& anchor);
bool do_shape_skews(const int32_t matrix[4], const Utility::CFixedPoint2& anchor, const Utility::CFixedPoint2& offset);

// The script lines adjust_shape_handles, rotate_shapes and skew_shapes.
bool proc_adjust_shape_handles(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_shape_rots(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_shape_skews(short request, session_channel* channel, token_header* header, char** text, bool);

// Attaches the three script lines.
void install_shape_handles();

} // namespace Zantiq::Orvella::Shapes
