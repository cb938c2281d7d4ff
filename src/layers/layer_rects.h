// Rectangle helpers of the layers model: emptiness and the union that treats
// an empty rectangle as nothing.
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/classic/quickdraw.h"

namespace Zantiq::Orvella::Layers {

inline bool rect_is_empty(const Rect& r) { return RectIsEmpty(r); }

// The bounding union; an empty side gives the other.
inline Rect unite_rects(const Rect& a, const Rect& b) {
    return UnitedNonEmptyRects(a, b);
}

// The bounding union of two rectangles as they are (UnionRect).
inline Rect join_rects(const Rect& a, const Rect& b) {
    return UnitedRects(a, b);
}

} // namespace Zantiq::Orvella::Layers
