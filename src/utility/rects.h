// Rectangles of the drawing core: CRect with integer edges, CBounds with 16.16
// edges and CBounds2D with float edges, all with exclusive right and bottom
// edges and one "empty" sentinel so that a union can start from an emptied
// rectangle; plus the older layer's routines on the 16-bit platform Rect.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"
#include "utility/fixed_vector.h"
#include "utility/points.h"

namespace Zantiq::Orvella::Utility {

// The platform layer's 16-bit rectangle (top, left, bottom, right).
typedef ::Rect TRect;

// Integer rectangle; empty when right < left or bottom < top.
struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    CRect() = default;
    // Note the argument order differs from the field order.
    CRect(int top_, int left_, int bottom_, int right_)
        : left(left_), top(top_), right(right_), bottom(bottom_) {}

    bool IsEmpty() const { return right < left || bottom < top; }

    void TPut(const TRect& r);
    void TGet(TRect& r) const;

    bool Inside(const CRect& other) const;
    // Touching rectangles are outside each other.
    bool Outside(const CRect& other) const;
    bool PtInside(const CPoint& p) const;

    // Sets the empty sentinel.
    void Nullify();
    // Union, without a test for empty.
    void Add(const CRect& r);
    // Intersection; an inverted result marks it empty.
    void Intersect(const CRect& r);
    // Grows the rectangle to hold the pixel at p.
    void AddPoint(const CPoint& p);
    // Moves and shrinks; an empty rectangle is left unchanged.
    void Translate(const CVector& v);
    CRect& operator+=(const CVector& v);
    CRect& operator-=(const CVector& v);
    void Inset(int dx, int dy);

    void TopLeft(CPoint& p) const;
    void TopRight(CPoint& p) const;
    void BottomRight(CPoint& p) const;
    void BottomLeft(CPoint& p) const;
    void GetPoints(CPoint& tl, CPoint& tr, CPoint& br, CPoint& bl) const;
    void SetTopLeft(const CPoint& p);
    void SetTopRight(const CPoint& p);
    void SetBottomRight(const CPoint& p);
    void SetBottomLeft(const CPoint& p);
    // Midpoint, each coordinate truncated toward zero.
    void Center(CPoint& p) const;
};

// Rectangle with 16.16 edges; same conventions and sentinel as CRect.
struct CBounds {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    CBounds() = default;
    CBounds(int top_, int left_, int bottom_, int right_)
        : left(left_), top(top_), right(right_), bottom(bottom_) {}

    bool IsEmpty() const { return right < left || bottom < top; }
    void Nullify();
    void Add(const CBounds& b);
    void Intersect(const CBounds& b);
    void Translate(const CFixedVector2& v);
    void Inset(int dx, int dy);

    void TopLeft(CFixedPoint2& p) const;
    void TopRight(CFixedPoint2& p) const;
    void BottomRight(CFixedPoint2& p) const;
    void BottomLeft(CFixedPoint2& p) const;
    void SetTopLeft(const CFixedPoint2& p);
    void SetTopRight(const CFixedPoint2& p);
    void SetBottomRight(const CFixedPoint2& p);
    void SetBottomLeft(const CFixedPoint2& p);
    void Center(CFixedPoint2& p) const;

    // Whole pixels covering the bounds (floor of left and top, ceiling of right
    // and bottom), each cut to 16 bits.
    void ConvertToRect(CRect& r) const;
    void ConvertFromRect(const CRect& r);
    // Scales every edge by the 16.16 factor k; nothing for empty bounds.
    void Scale(int k);
    void ScaleAboutCenter(int k);
    // 0 for empty bounds.
    int Width() const;
    int Height() const;
};

// Rectangle with float edges; empty when left > right or top > bottom.
struct CBounds2D {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    CBounds2D() = default;
    CBounds2D(float top_, float left_, float bottom_, float right_)
        : left(left_), top(top_), right(right_), bottom(bottom_) {}

    bool IsEmpty() const { return left > right || top > bottom; }
    void Nullify();
    void Add(const CBounds2D& b);
    void Intersect(const CBounds2D& b);
    void Translate(const CFixedVector2& v);
    void Inset(float dx, float dy);

    void TopLeft(CPoint2D& p) const;
    void TopRight(CPoint2D& p) const;
    void BottomRight(CPoint2D& p) const;
    void BottomLeft(CPoint2D& p) const;
    void SetTopLeft(const CPoint2D& p);
    void SetTopRight(const CPoint2D& p);
    void SetBottomRight(const CPoint2D& p);
    void SetBottomLeft(const CPoint2D& p);
    void Center(CPoint2D& p) const;

    // Whole pixels covering the bounds, as 16-bit edges.
    void ConvertToRect(CRect& r) const;
    void ConvertFromRect(const CRect& r);
    void Scale(float s);
    void ScaleAboutCenter(float s);
    float Width() const;
    float Height() const;
};

// Routines of the older layer on the 16-bit platform Rect.
bool rects_overlap(const ::Rect* a, const ::Rect* b);
bool RectOutsideRect(::Rect* a, ::Rect* b);
void offset_rect(::Rect* r, short dh, short dv);
void inset_rect(::Rect* r, short dh, short dv);
// dst becomes the union of src and dst (no test for empty).
void merge_rect(const ::Rect* src, ::Rect* dst);
// The smallest rectangle covering a and b, where an empty one (no area)
// covers nothing: the other is returned as it is.
::Rect united_rect(const ::Rect& a, const ::Rect& b);
// dst becomes the intersection of src and dst (may be inverted).
void intersect_rect(const ::Rect* src, ::Rect* dst);
// Clips r to clip and moves the same edges of partner by the same amounts.
void parallel_clip_rect(::Rect* r, ::Rect* partner, const ::Rect* clip);

} // namespace Zantiq::Orvella::Utility
