// Window and picture coordinate maps of a document view. The rounding rules
// are part of what callers rely on: maps truncate toward zero, whole pixels
// take (value + 15) >> 16.
#include "picture/canvas_transforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Picture {

// Carries points, vectors and rectangles between picture and window through two affine maps that
// Init derives from the same anchors, zoom and matrix. The public conversions pick one of the maps
// and hand it to shared helpers, which work on a local copy, transform it in place and round at
// the end where whole pixels are wanted. Rectangles travel as four 16.16 corners and come back as
// the box around them, since a turned rectangle is no longer upright. Until Init is called with a
// view, the constructor's identity maps apply.
int32_t trunc_to_int32(double value) {
    // Not-a-number fails both comparisons below, and the cast is undefined for it as for values
    // outside 32 bits, so it is caught first.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// The sum is taken in 64 bits so that adding 15 near the top of the range can't overflow. The
// shift floors: 0x1FFF1 gives 2, 0x1FFF0 gives 1, and -16 gives -1.
int16_t fixed_to_pixel(int32_t value) {
    return int16_t((int64_t(value) + 15) >> 16);
}

CanvasTransforms::CanvasTransforms() {
    int zero[2] = {0, 0};
    int identity[4] = {0x10000, 0, 0, 0x10000};
    Init(zero, zero, 0x10000, identity);
}

namespace {

// One matrix term: computed in double, truncated, stored through a float.
int32_t Term(double value) { return trunc_to_int32(double(float(double(trunc_to_int32(value))))); }

// Corners come out as x, y pairs in the order top left, top right, bottom left, bottom right: bit
// 0 of i picks the side, bit 1 the row. They do not run around the outline.
void MapCorners(const Utility::COffsetAffine2D& map, const Rect* r, int* corners) {
    const int xs[2] = {int(r->left) << 16, int(r->right) << 16};
    const int ys[2] = {int(r->top) << 16, int(r->bottom) << 16};
    for (int i = 0; i < 4; ++i) {
        corners[2 * i] = xs[i & 1];
        corners[2 * i + 1] = ys[i >> 1];
        map.Transform(corners + 2 * i);
    }
}

// One map's forms: fixed to fixed, vectors, and whole pixels in or out.
void MapFixed(const Utility::COffsetAffine2D& map, const int* in, int* out) {
    // Transform works in place, so the copy keeps the input intact and lets in and out be the same
    // array.
    int p[2] = {in[0], in[1]};
    map.Transform(p);
    out[0] = p[0];
    out[1] = p[1];
}

void MapVector(const Utility::COffsetAffine2D& map, const int* in, int* out) {
    int v[2] = {in[0], in[1]};
    map.VecTransform(v);
    out[0] = v[0];
    out[1] = v[1];
}

// A Point holds v before h while the fixed pairs are x, y, so h goes first.
void MapPointToFixed(const Utility::COffsetAffine2D& map, const Point* in, int* out) {
    const int p[2] = {int(in->h) * 65536, int(in->v) * 65536};
    MapFixed(map, p, out);
}

void MapFixedToPoint(const Utility::COffsetAffine2D& map, const int* in, Point* out) {
    int p[2];
    MapFixed(map, in, p);
    out->h = fixed_to_pixel(p[0]);
    out->v = fixed_to_pixel(p[1]);
}

// Rounds once, after mapping in 16.16. The input is read completely before out is written, so both
// may be the same Point.
void MapPointToPoint(const Utility::COffsetAffine2D& map, const Point* in, Point* out) {
    int p[2];
    MapPointToFixed(map, in, p);
    out->h = fixed_to_pixel(p[0]);
    out->v = fixed_to_pixel(p[1]);
}

// The box gains a pixel on the right and bottom from Rect4Bounds: under the identity, {0, 0, 10,
// 10} comes back as {0, 0, 11, 11}.
void MapRect(const Utility::COffsetAffine2D& map, const Rect* in, Rect* out) {
    int corners[8];
    MapCorners(map, in, corners);
    Rect4Bounds(corners, out);
}

} // namespace

// The inverse swaps the two anchors, divides by the zoom and takes m[1] and m[2] in the other
// order. A rotation's inverse is its transpose, so the maps undo each other only for a pure
// rotation. At zoom 0x20000 with m[0] = 0x10000 the forward term is 131072 and the backward one
// 32768. Term's pass through a float keeps 24 significant bits, so larger terms lose their low
// ones.
void CanvasTransforms::Init(int* P, int* W, int s, int* m) {
    const double zoom = s;
    picture_to_window.Init(Term(m[0] * zoom / 65536.0), Term(m[2] * zoom / 65536.0),
                           Term(m[1] * zoom / 65536.0), Term(m[3] * zoom / 65536.0), W[0], W[1],
                           P[0], P[1]);
    // A zero zoom has no inverse: the terms of not-a-number come out 0.
    window_to_picture.Init(Term(m[0] / zoom * 65536.0), Term(m[1] / zoom * 65536.0),
                           Term(m[2] / zoom * 65536.0), Term(m[3] / zoom * 65536.0), P[0], P[1],
                           W[0], W[1]);
}

void CanvasTransforms::picture_fixed_to_window_fixed(int* in, int* out) const {
    MapFixed(picture_to_window, in, out);
}

void CanvasTransforms::picture_fixed_to_window_fixed_vector(int* in, int* out) const {
    MapVector(picture_to_window, in, out);
}

void CanvasTransforms::picture_point_to_window_fixed(Point* in, int* out) const {
    MapPointToFixed(picture_to_window, in, out);
}

void CanvasTransforms::picture_fixed_to_window_point(int* in, Point* out) const {
    MapFixedToPoint(picture_to_window, in, out);
}

void CanvasTransforms::picture_point_to_window_point(Point* in, Point* out) const {
    MapPointToPoint(picture_to_window, in, out);
}

void CanvasTransforms::picture_rect_to_window_rect4(Rect* in, int* corners) const {
    MapCorners(picture_to_window, in, corners);
}

void CanvasTransforms::picture_rect_to_window_rect(Rect* in, Rect* out) const {
    MapRect(picture_to_window, in, out);
}

// The result keeps its fraction but stays in 16.16 units: one pixel is 65536.0.
void CanvasTransforms::picture_fixed_to_window_real64(int* in, double* out) const {
    double p[2] = {double(in[0]), double(in[1])};
    picture_to_window.Transform(p);
    out[0] = p[0];
    out[1] = p[1];
}

void CanvasTransforms::window_fixed_to_picture_fixed(int* in, int* out) const {
    MapFixed(window_to_picture, in, out);
}

void CanvasTransforms::window_fixed_to_picture_fixed_vector(int* in, int* out) const {
    MapVector(window_to_picture, in, out);
}

void CanvasTransforms::window_fixed_to_picture_point(int* in, Point* out) const {
    MapFixedToPoint(window_to_picture, in, out);
}

void CanvasTransforms::window_point_to_picture_fixed(Point* in, int* out) const {
    MapPointToFixed(window_to_picture, in, out);
}

void CanvasTransforms::window_point_to_picture_point(Point* in, Point* out) const {
    MapPointToPoint(window_to_picture, in, out);
}

void CanvasTransforms::window_rect_to_picture_rect4(const Rect* in, int* corners) const {
    MapCorners(window_to_picture, in, corners);
}

void CanvasTransforms::window_rect_to_picture_rect(const Rect* in, Rect* out) const {
    MapRect(window_to_picture, in, out);
}

// Insertion sort over x, y pairs in a local copy, so source and dest may be the same array. (5,2)
// (1,2) (3,0) (4,4) becomes (3,0) (1,2) (5,2) (4,4).
void OrientRect4(int* source, int* dest) {
    int sorted[8];
    std::memcpy(sorted, source, sizeof sorted);
    for (int i = 1; i < 4; ++i) {
        const int x = sorted[2 * i], y = sorted[2 * i + 1];
        int j = i - 1;
        while (j >= 0 && (sorted[2 * j + 1] > y || (sorted[2 * j + 1] == y && sorted[2 * j] > x))) {
            sorted[2 * (j + 1)] = sorted[2 * j];
            sorted[2 * (j + 1) + 1] = sorted[2 * j + 1];
            --j;
        }
        sorted[2 * (j + 1)] = x;
        sorted[2 * (j + 1) + 1] = y;
    }
    std::memcpy(dest, sorted, sizeof sorted);
}

namespace {

struct CornerExtent {
    // Both bounds functions unpack these by position, so the order of the fields matters.
    int minX, maxX, minY, maxY;
};

CornerExtent ExtentOf(const int* corners) {
    CornerExtent e = {corners[0], corners[0], corners[1], corners[1]};
    for (int i = 1; i < 4; ++i) {
        e.minX = std::min(e.minX, corners[2 * i]);
        e.maxX = std::max(e.maxX, corners[2 * i]);
        e.minY = std::min(e.minY, corners[2 * i + 1]);
        e.maxY = std::max(e.maxY, corners[2 * i + 1]);
    }
    return e;
}

} // namespace

void Rect4Bounds(int* corners, Rect* r) {
    const auto [minX, maxX, minY, maxY] = ExtentOf(corners);
    r->left = fixed_to_pixel(minX);
    r->top = fixed_to_pixel(minY);
    r->right = int16_t(fixed_to_pixel(maxX) + 1);
    r->bottom = int16_t(fixed_to_pixel(maxY) + 1);
}

// Neither rounds nor adds a pixel: the result is in the corners' own units, and equal corners give
// an empty rectangle.
void longrect4Bounds(int* corners, long_rect* r) {
    const auto [minX, maxX, minY, maxY] = ExtentOf(corners);
    *r = long_rect{minY, minX, maxY, maxX};
}

} // namespace Zantiq::Orvella::Picture
