// Rectangle helpers of the layers model: emptiness and the union that treats
// an empty rectangle as nothing.
#pragma once

#include <algorithm>

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Layers {

inline bool rect_is_empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The bounding union; an empty side gives the other.
inline Rect unite_rects(const Rect& a, const Rect& b) {
    if (rect_is_empty(a)) return b;
    if (rect_is_empty(b)) return a;
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right)};
}

// The bounding union of two rectangles as they are (UnionRect).
inline Rect join_rects(const Rect& a, const Rect& b) {
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right)};
}

} // namespace Zantiq::Orvella::Layers
