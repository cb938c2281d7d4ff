// One drag of a text curve's points by the shape-selection and point tools:
// moving a point, a control point or the whole curve, adding a point and
// dragging it on, and removing a point, each with its undo entry.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"
#include "shapekernel/shapekernel_forward.h"

namespace Zantiq::Orvella::Text {

class CText;

class CTextCurveDrag {
public:
    // A press of the move tool at a picture point; scale is picture units
    // per window pixel (the hit tolerance is in window pixels). Without a
    // point under it, command or control inside the text takes the whole
    // curve. True when the press was taken.
    bool MoveDown(CText& text, Point picture, Point window, float scale, uint32_t modifiers);
    // A press of the add tool: a new point on or after the path, selected
    // and dragged on. False when the press lies on a handle.
    bool AddDown(CText& text, Point picture, Point window, float scale);
    // A move of either drag: true when the curve changed.
    bool Move(Point picture, Point window, uint32_t modifiers);
    // Ends the drag; a point added, or a point or the curve moved, is
    // recorded for scripts.
    void Up();
    // A press of the remove tool: removes the point under it; true when one
    // was. A press on a point records the curve for scripts, removed or not.
    static bool RemoveDown(CText& text, Point picture, float scale);

    bool Active() const { return text_ != nullptr; }
    // The text being dragged, or null between drags.
    CText* Text() const { return text_; }

private:
    bool Take(CText& text, Point picture, Point window, float scale);

    CText* text_ = nullptr;
    ShapeKernel::DTEditHandle* handles_ = nullptr;
    int active_ = -1;
    bool moving_curve_ = false;
    bool adding_ = false;
    bool point_moved_ = false;
    bool last_constrain_ = false;
    bool undo_taken_ = false;
    Point press_window_{0, 0};
    Point last_window_{-32000, -32000};
};

} // namespace Zantiq::Orvella::Text
