// One drag of a text layer's rectangle handles in picture coordinates: scaling
// by a corner or side with the opposite handle fixed, turning about the
// rectangle's centre, or skewing by a side. The drag keeps its own state.
#pragma once

#include <cstdint>

#include "utility/points.h"

namespace Zantiq::Orvella::Text {

class CText;

class CTextHandleDrag {
public:
    enum class Kind { Adjust, Rotate, Skew };

    // Handles of the layer rectangle: 0 bottom-left, then anticlockwise on
    // screen through 1 the left middle, 2 top-left ... 7 the bottom middle.
    // False (and no drag) when the kind does not take the handle.
    bool Press(CText& text, Kind kind, int handle, const Utility::Vector2D& picture, uint32_t modifiers);
    // True when the text changed.
    bool Move(const Utility::Vector2D& picture, uint32_t modifiers);
    // True when a skew changed the text (its release redraws).
    bool Release();

    // The cursor the tool shows for the drag, 0 for none.
    int cursor = 0;

private:
    bool MoveAdjust(const Utility::Vector2D& p);
    bool MoveRotate(const Utility::Vector2D& p, uint32_t modifiers);
    bool MoveSkew(const Utility::Vector2D& p);

    CText* text_ = nullptr;
    Kind kind_ = Kind::Adjust;
    int handle_ = -1;
    bool shift_ = false;
    bool scale_x_ = false, scale_y_ = false;
    float wide_ = 0.0f, high_ = 0.0f;
    Utility::Vector2D last_;
    Utility::Vector2D start_;
    Utility::Vector2D anchor_;
    Utility::Vector2D start_center_;
    float start_size_ = 0.0f, start_ratio_ = 0.0f, start_slant_ = 0.0f, start_angle_ = 0.0f;
    float start_final_angle_ = 0.0f, last_final_angle_ = 0.0f;
    bool changed_ = false;
};

} // namespace Zantiq::Orvella::Text
