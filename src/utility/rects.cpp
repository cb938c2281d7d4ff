// Integer, fixed and float rectangles of the drawing core and the older
// layer's routines on the 16-bit platform Rect.
#include "utility/rects.h"

#include <algorithm>

#include "platform/classic/quickdraw.h"
#include "utility/fixed.h"

namespace Zantiq::Orvella::Utility {

namespace {

// Works out unions, intersections, moves, insets, scalings and conversions of rectangles held as
// four edges: whole pixels (CRect), 16.16 fixed point (CBounds), float (CBounds2D) and the
// platform's 16-bit Rect. The first three share the edge templates below. A box is accumulated by
// calling Nullify and then Add or, for CRect, AddPoint, since the sentinel's crossed edges lose to
// real ones. Moving, insetting and scaling these three return early on an empty rectangle, and
// integer edges move with wrapping sums.
constexpr int32_t kEmptyLow = INT32_MAX;  // left and top of the empty sentinel
constexpr int32_t kEmptyHigh = INT32_MIN; // right and bottom of the empty sentinel
// Finite on purpose of the arithmetic: sums and differences of these edges reach at most 2e37,
// which a float still holds.
constexpr float kEmptyLow2D = 1e37f;
constexpr float kEmptyHigh2D = -1e37f;

// Midpoint truncated toward zero, without overflow of the sum.
int32_t HalfSum(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t(a) + b) / 2); }

// Midpoint rounded down (arithmetic shift of the sum).
int32_t HalfSumDown(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t(a) + b) >> 1); }

// Truncated 16.16 product of an edge and a factor.
int32_t ScaleEdge(int64_t edge, int k) { return TruncateToInt32(double(edge) * k / 65536.0); }

// The edge arithmetic the integer, fixed and float rectangles share.
template <class R, class V> void EmptyRectEdges(R& r, V low, V high) {
    r.left = r.top = low;
    r.right = r.bottom = high;
}

// Only the sentinel is neutral here, as min(5, INT32_MAX) is 5. There is no emptiness test, so
// uniting 10..20 with a zero rectangle gives 0..20.
template <class R> void UniteRectEdges(R& r, const R& o) {
    r.left = std::min(r.left, o.left);
    r.top = std::min(r.top, o.top);
    r.right = std::max(r.right, o.right);
    r.bottom = std::max(r.bottom, o.bottom);
}

// Disjoint inputs leave crossed edges, not the sentinel: 0..10 with 20..30 gives left 20 and right
// 10. Test for emptiness before using the result in a union.
template <class R> void IntersectRectEdges(R& r, const R& o) {
    r.left = std::max(r.left, o.left);
    r.top = std::max(r.top, o.top);
    r.right = std::min(r.right, o.right);
    r.bottom = std::min(r.bottom, o.bottom);
}

// Moves a non-empty integer or fixed rectangle, wrapping as 32-bit sums do.
template <class R> void WrapTranslateRectEdges(R& r, int32_t dx, int32_t dy) {
    if (r.IsEmpty()) return;
    r.left = WrapAdd(r.left, dx);
    r.right = WrapAdd(r.right, dx);
    r.top = WrapAdd(r.top, dy);
    r.bottom = WrapAdd(r.bottom, dy);
}

// Positive amounts shrink and negative ones grow. Nothing stops the edges crossing: 0..10 inset by
// 6 becomes left 6, right 4.
template <class R> void WrapInsetRectEdges(R& r, int dx, int dy) {
    if (r.IsEmpty()) return;
    r.left = WrapAdd(r.left, dx);
    r.top = WrapAdd(r.top, dy);
    r.right = WrapSub(r.right, dx);
    r.bottom = WrapSub(r.bottom, dy);
}

} // namespace

// ---- CRect ----

void CRect::TPut(const TRect& r) {
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
}

// Keeps the low 16 bits of an edge, so coordinates must lie in -32768..32767 to survive; 40000
// comes out as -25536.
void CRect::TGet(TRect& r) const {
    r.top = static_cast<int16_t>(top);
    r.left = static_cast<int16_t>(left);
    r.bottom = static_cast<int16_t>(bottom);
    r.right = static_cast<int16_t>(right);
}

// Shared edges still count as inside. The empty sentinel passes all four tests against whatever
// rectangle it is compared with.
bool CRect::Inside(const CRect& o) const {
    return left >= o.left && right <= o.right && top >= o.top && bottom <= o.bottom;
}

// Strict comparisons make touching rectangles lie outside each other: 0..10 and 10..20 share no
// pixel.
bool CRect::Outside(const CRect& o) const {
    return !(o.left < right && o.top < bottom && left < o.right && top < o.bottom);
}

// Right and bottom are exclusive, which is why AddPoint puts those edges one past the point.
bool CRect::PtInside(const CPoint& p) const {
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
}

void CRect::Nullify() { EmptyRectEdges(*this, kEmptyLow, kEmptyHigh); }

void CRect::Add(const CRect& r) { UniteRectEdges(*this, r); }

void CRect::Intersect(const CRect& r) { IntersectRectEdges(*this, r); }

// Starting from the sentinel, the point (5, 7) gives left 5, right 6, top 7, bottom 8: a box of
// one pixel. Both tests of an axis must run, because the first point has to replace all four
// edges.
void CRect::AddPoint(const CPoint& p) {
    left = std::min(left, p.x);
    if (p.x >= right) right = WrapAdd(p.x, 1);
    top = std::min(top, p.y);
    if (p.y >= bottom) bottom = WrapAdd(p.y, 1);
}

void CRect::Translate(const CVector& v) { WrapTranslateRectEdges(*this, v.x, v.y); }

CRect& CRect::operator+=(const CVector& v) {
    Translate(v);
    return *this;
}

CRect& CRect::operator-=(const CVector& v) {
    // WrapNeg stands in for unary minus because negating INT32_MIN overflows a signed int.
    Translate(CVector{WrapNeg(v.x), WrapNeg(v.y)});
    return *this;
}

void CRect::Inset(int dx, int dy) { WrapInsetRectEdges(*this, dx, dy); }

void CRect::TopLeft(CPoint& p) const { p = CPoint{left, top}; }
void CRect::TopRight(CPoint& p) const { p = CPoint{right, top}; }
void CRect::BottomRight(CPoint& p) const { p = CPoint{right, bottom}; }
void CRect::BottomLeft(CPoint& p) const { p = CPoint{left, bottom}; }

void CRect::GetPoints(CPoint& tl, CPoint& tr, CPoint& br, CPoint& bl) const {
    TopLeft(tl);
    TopRight(tr);
    BottomRight(br);
    BottomLeft(bl);
}

// The corner setters move two edges and leave the opposite corner fixed, so they resize rather
// than translate, and they do not keep left below right.
void CRect::SetTopLeft(const CPoint& p) { left = p.x, top = p.y; }
void CRect::SetTopRight(const CPoint& p) { right = p.x, top = p.y; }
void CRect::SetBottomRight(const CPoint& p) { right = p.x, bottom = p.y; }
void CRect::SetBottomLeft(const CPoint& p) { left = p.x, bottom = p.y; }

// Halves round toward zero, so edges -3 and 0 give -1. The sentinel's edges sum to -1, which puts
// its centre at (0, 0).
void CRect::Center(CPoint& p) const { p = CPoint{HalfSum(left, right), HalfSum(top, bottom)}; }

// ---- CBounds ----

void CBounds::Nullify() { EmptyRectEdges(*this, kEmptyLow, kEmptyHigh); }

void CBounds::Add(const CBounds& b) { UniteRectEdges(*this, b); }

void CBounds::Intersect(const CBounds& b) { IntersectRectEdges(*this, b); }

void CBounds::Translate(const CFixedVector2& v) { WrapTranslateRectEdges(*this, v.x, v.y); }

// The amounts are added to raw 16.16 edges, so one pixel is 65536, not 1.
void CBounds::Inset(int dx, int dy) { WrapInsetRectEdges(*this, dx, dy); }

void CBounds::TopLeft(CFixedPoint2& p) const { p = CFixedPoint2(left, top); }
void CBounds::TopRight(CFixedPoint2& p) const { p = CFixedPoint2(right, top); }
void CBounds::BottomRight(CFixedPoint2& p) const { p = CFixedPoint2(right, bottom); }
void CBounds::BottomLeft(CFixedPoint2& p) const { p = CFixedPoint2(left, bottom); }
void CBounds::SetTopLeft(const CFixedPoint2& p) { left = p.x, top = p.y; }
void CBounds::SetTopRight(const CFixedPoint2& p) { right = p.x, top = p.y; }
void CBounds::SetBottomRight(const CFixedPoint2& p) { right = p.x, bottom = p.y; }
void CBounds::SetBottomLeft(const CFixedPoint2& p) { left = p.x, bottom = p.y; }

void CBounds::Center(CFixedPoint2& p) const {
    p = CFixedPoint2(HalfSum(left, right), HalfSum(top, bottom));
}

// Rounds outwards so that partly covered pixels are kept: a left edge of 0x18000 (1.5) becomes 1
// and a right edge of 0x18000 becomes 2, while whole edges stay put. The sentinel comes out as
// 32767 and -32768, still crossed.
void CBounds::ConvertToRect(CRect& r) const {
    // Floor is the high half; ceiling adds just under one first. Only bits
    // 16..31 of the sum reach the 16-bit result, so a 64-bit sum is exact.
    auto floorPx = [](int32_t v) -> int32_t { return static_cast<int16_t>(v >> 16); };
    auto ceilPx = [](int32_t v) -> int32_t {
        return static_cast<int16_t>((int64_t(v) + 0xFFFF) >> 16);
    };
    r.left = floorPx(left);
    r.top = floorPx(top);
    r.right = ceilPx(right);
    r.bottom = ceilPx(bottom);
}

void CBounds::ConvertFromRect(const CRect& r) {
    // An empty input becomes the sentinel whatever its edges were, so that a later Add ignores it.
    if (r.IsEmpty()) {
        Nullify();
        return;
    }
    // The 16.16 form has room for pixel edges from -32768 to 32767 only.
    left = WrapToFixed(r.left);
    top = WrapToFixed(r.top);
    right = WrapToFixed(r.right);
    bottom = WrapToFixed(r.bottom);
}

// The factor k is 16.16 as well, so 0x8000 halves the edges. They scale about the origin, which
// moves the rectangle as well as resizing it.
void CBounds::Scale(int k) {
    if (IsEmpty()) return;
    if (k == 0xC0000) {
        // 12.0 exactly, as integer multiplies.
        left = WrapMul(left, 12);
        top = WrapMul(top, 12);
        right = WrapMul(right, 12);
        bottom = WrapMul(bottom, 12);
        return;
    }
    // The product is truncated toward zero: with k = 0x8000 an edge of 3 becomes 1 and an edge of
    // -3 becomes -1.
    left = ScaleEdge(left, k);
    top = ScaleEdge(top, k);
    right = ScaleEdge(right, k);
    bottom = ScaleEdge(bottom, k);
}

void CBounds::ScaleAboutCenter(int k) {
    if (IsEmpty()) return;
    // Both centres are taken before an edge changes, as the edges below are scaled relative to
    // them. With k = 0x20000, edges 10 and 20 have centre 15 and become 5 and 25.
    const int32_t cx = HalfSumDown(left, right);
    const int32_t cy = HalfSumDown(top, bottom);
    // The offset is formed in 64 bits because it can exceed int32_t: edges INT32_MIN and INT32_MAX
    // have centre -1, and INT32_MAX + 1 does not fit.
    left = WrapAdd(ScaleEdge(int64_t(left) - cx, k), cx);
    right = WrapAdd(ScaleEdge(int64_t(right) - cx, k), cx);
    top = WrapAdd(ScaleEdge(int64_t(top) - cy, k), cy);
    bottom = WrapAdd(ScaleEdge(int64_t(bottom) - cy, k), cy);
}

// Without the emptiness test the sentinel's wrapped difference, INT32_MIN - INT32_MAX, would
// report a width of 1.
int CBounds::Width() const { return IsEmpty() ? 0 : WrapSub(right, left); }
int CBounds::Height() const { return IsEmpty() ? 0 : WrapSub(bottom, top); }

// ---- CBounds2D ----

void CBounds2D::Nullify() { EmptyRectEdges(*this, kEmptyLow2D, kEmptyHigh2D); }

void CBounds2D::Add(const CBounds2D& b) { UniteRectEdges(*this, b); }

void CBounds2D::Intersect(const CBounds2D& b) { IntersectRectEdges(*this, b); }

void CBounds2D::Translate(const CFixedVector2& v) {
    if (IsEmpty()) return;
    // The vector is 16.16 while the edges are float pixels, so 0x18000 moves by 1.5. Dividing by a
    // power of two adds no rounding of its own.
    const float dx = float(v.x) * (1.0f / 65536.0f);
    const float dy = float(v.y) * (1.0f / 65536.0f);
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

// Amounts are in float pixels here, unlike the fixed units CBounds::Inset takes.
void CBounds2D::Inset(float dx, float dy) {
    if (IsEmpty()) return;
    left += dx;
    top += dy;
    right -= dx;
    bottom -= dy;
}

void CBounds2D::TopLeft(CPoint2D& p) const { p = CPoint2D{left, top}; }
void CBounds2D::TopRight(CPoint2D& p) const { p = CPoint2D{right, top}; }
void CBounds2D::BottomRight(CPoint2D& p) const { p = CPoint2D{right, bottom}; }
void CBounds2D::BottomLeft(CPoint2D& p) const { p = CPoint2D{left, bottom}; }
void CBounds2D::SetTopLeft(const CPoint2D& p) { left = p.x, top = p.y; }
void CBounds2D::SetTopRight(const CPoint2D& p) { right = p.x, top = p.y; }
void CBounds2D::SetBottomRight(const CPoint2D& p) { right = p.x, bottom = p.y; }
void CBounds2D::SetBottomLeft(const CPoint2D& p) { left = p.x, bottom = p.y; }

void CBounds2D::Center(CPoint2D& p) const {
    p = CPoint2D{(left + right) * 0.5f, (top + bottom) * 0.5f};
}

void CBounds2D::ConvertToRect(CRect& r) const {
    r.left = truefloor(left);
    r.top = truefloor(top);
    r.right = trueceiling(right);
    r.bottom = trueceiling(bottom);
}

void CBounds2D::ConvertFromRect(const CRect& r) {
    if (r.IsEmpty()) {
        Nullify();
        return;
    }
    // A float holds whole numbers exactly up to 2^24; beyond that an edge may round, as 16777217
    // does to 16777216.
    left = float(r.left);
    top = float(r.top);
    right = float(r.right);
    bottom = float(r.bottom);
}

void CBounds2D::Scale(float s) {
    if (IsEmpty()) return;
    left *= s;
    top *= s;
    right *= s;
    bottom *= s;
}

void CBounds2D::ScaleAboutCenter(float s) {
    if (IsEmpty()) return;
    // Computed from the old edges, since the lines below overwrite them. A negative factor swaps
    // the sides: 0..10 with s = -1 gives left 10, right 0.
    const float cx = (left + right) * 0.5f;
    const float cy = (top + bottom) * 0.5f;
    left = (left - cx) * s + cx;
    right = (right - cx) * s + cx;
    top = (top - cy) * s + cy;
    bottom = (bottom - cy) * s + cy;
}

float CBounds2D::Width() const { return IsEmpty() ? 0.0f : right - left; }
float CBounds2D::Height() const { return IsEmpty() ? 0.0f : bottom - top; }

// ---- 16-bit platform rectangles ----

bool rects_overlap(const ::Rect* a, const ::Rect* b) {
    // Exact opposite of RectOutsideRect. Touching edges do not overlap, but a zero-width rectangle
    // strictly within another does pass.
    return a->top < b->bottom && b->top < a->bottom && a->left < b->right && b->left < a->right;
}

bool RectOutsideRect(::Rect* a, ::Rect* b) {
    return b->left >= a->right || a->left >= b->right || b->top >= a->bottom ||
           a->top >= b->bottom;
}

void offset_rect(::Rect* r, short dh, short dv) { OffsetRect(r, dh, dv); }

void inset_rect(::Rect* r, short dh, short dv) { InsetRect(r, dh, dv); }

// The destination is also one of the two sources, which QuickDraw's UnionRect allows.
void merge_rect(const ::Rect* src, ::Rect* dst) { UnionRect(dst, src, dst); }

::Rect united_rect(const ::Rect& a, const ::Rect& b) {
    // An empty rectangle contributes nothing, so the other is returned unchanged, even if it is
    // empty too.
    if (a.right <= a.left || a.bottom <= a.top) return b;
    if (b.right <= b.left || b.bottom <= b.top) return a;
    ::Rect united;
    UnionRect(&a, &b, &united);
    return united;
}

// Disjoint rectangles leave dst with crossed edges rather than the zero rectangle that QuickDraw's
// SectRect would store.
void intersect_rect(const ::Rect* src, ::Rect* dst) {
    const ::Rect s = *src;
    dst->top = std::max(dst->top, s.top);
    dst->left = std::max(dst->left, s.left);
    dst->bottom = std::min(dst->bottom, s.bottom);
    dst->right = std::min(dst->right, s.right);
}

// Clips r and shifts the partner's matching edges by the same number of pixels, so the two keep
// corresponding one to one, without scaling. If r->top is 5, the clip's top 8 and partner->top
// 100, they become 8 and 103. When r lies wholly outside the clip, its edges end up crossed.
void parallel_clip_rect(::Rect* r, ::Rect* partner, const ::Rect* clip) {
    // Copied so that clip may be the same object as partner, whose edges change before the clip
    // edge is read again.
    const ::Rect c = *clip;
    if (r->top < c.top) {
        // Must come before r->top is overwritten, because the shift is the distance r's edge is
        // about to move.
        partner->top = static_cast<int16_t>(partner->top + (c.top - r->top));
        r->top = c.top;
    }
    if (r->left < c.left) {
        partner->left = static_cast<int16_t>(partner->left + (c.left - r->left));
        r->left = c.left;
    }
    if (r->bottom > c.bottom) {
        partner->bottom = static_cast<int16_t>(partner->bottom + (c.bottom - r->bottom));
        r->bottom = c.bottom;
    }
    if (r->right > c.right) {
        partner->right = static_cast<int16_t>(partner->right + (c.right - r->right));
        r->right = c.right;
    }
}

} // namespace Zantiq::Orvella::Utility
