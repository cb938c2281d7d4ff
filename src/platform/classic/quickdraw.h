// The classic QuickDraw rectangle and point routines on the 16-bit Rect and
// Point, with their classic semantics (right and bottom edges exclusive).
#pragma once

#include <algorithm>

#include "platform/classic/mac_types.h"

// Note the argument order: left, top, right, bottom.
void SetRect(Rect* r, short left, short top, short right, short bottom);
void OffsetRect(Rect* r, short dh, short dv);
void InsetRect(Rect* r, short dh, short dv);
// Whether the rectangle holds no pixel: no rows or no columns.
inline bool RectIsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }
// Bounding rectangle of a and b (empty inputs are not treated specially); out
// may be a or b.
void UnionRect(const Rect* a, const Rect* b, Rect* out);
// The same union as a value.
inline Rect UnitedRects(const Rect& a, const Rect& b) {
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right)};
}
// The union in which an empty rectangle (no rows or no columns) counts as
// nothing: an empty side gives the other.
inline Rect UnitedNonEmptyRects(const Rect& a, const Rect& b) {
    if (RectIsEmpty(a)) return b;
    if (RectIsEmpty(b)) return a;
    return UnitedRects(a, b);
}
// Intersection of a and b; when it is empty, out is zeroed and the answer is
// false. out may be a or b.
Boolean SectRect(const Rect* a, const Rect* b, Rect* out);
Boolean EmptyRect(const Rect* r);
Boolean PtInRect(Point p, const Rect* r);
Boolean EqualRect(const Rect* a, const Rect* b);
// The rectangle with a and b as opposite corners.
void Pt2Rect(Point a, Point b, Rect* out);
void SetPt(Point& p, short h, short v);
Boolean EqualPt(Point a, Point b);
