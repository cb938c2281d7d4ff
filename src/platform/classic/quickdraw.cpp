// Classic QuickDraw rectangle and point routines implemented on our own.
#include "platform/classic/quickdraw.h"

#include <algorithm>
#include <cstring>

void SetRect(Rect* r, short left, short top, short right, short bottom) {
    r->top = top;
    r->left = left;
    r->bottom = bottom;
    r->right = right;
}

void OffsetRect(Rect* r, short dh, short dv) {
    r->left = static_cast<int16_t>(r->left + dh);
    r->right = static_cast<int16_t>(r->right + dh);
    r->top = static_cast<int16_t>(r->top + dv);
    r->bottom = static_cast<int16_t>(r->bottom + dv);
}

void InsetRect(Rect* r, short dh, short dv) {
    r->left = static_cast<int16_t>(r->left + dh);
    r->right = static_cast<int16_t>(r->right - dh);
    r->top = static_cast<int16_t>(r->top + dv);
    r->bottom = static_cast<int16_t>(r->bottom - dv);
}

void UnionRect(const Rect* a, const Rect* b, Rect* out) { *out = UnitedRects(*a, *b); }

Boolean SectRect(const Rect* a, const Rect* b, Rect* out) {
    const Rect ra = *a, rb = *b;
    if (ra.top < rb.bottom && rb.top < ra.bottom && ra.left < rb.right && rb.left < ra.right) {
        const Rect s{std::max(ra.top, rb.top), std::max(ra.left, rb.left),
                     std::min(ra.bottom, rb.bottom), std::min(ra.right, rb.right)};
        if (s.left < s.right && s.top < s.bottom) {
            *out = s;
            return true;
        }
    }
    *out = Rect{0, 0, 0, 0};
    return false;
}

Boolean EmptyRect(const Rect* r) { return RectIsEmpty(*r); }

Boolean PtInRect(Point p, const Rect* r) {
    return r->top <= p.v && p.v < r->bottom && r->left <= p.h && p.h < r->right;
}

Boolean EqualRect(const Rect* a, const Rect* b) { return std::memcmp(a, b, sizeof(Rect)) == 0; }

void Pt2Rect(Point a, Point b, Rect* out) {
    *out = Rect{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
}

void SetPt(Point& p, short h, short v) {
    p.h = h;
    p.v = v;
}

Boolean EqualPt(Point a, Point b) { return a.v == b.v && a.h == b.h; }
