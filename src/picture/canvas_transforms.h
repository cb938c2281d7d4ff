// The pair of affine maps between picture coordinates and window coordinates
// of a zoomed, rotated, scrolled document view, with conversions of points,
// vectors, rectangles and four-corner quadrilaterals in 16.16 fixed point,
// whole pixels and double precision.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"
#include "utility/offset_affine.h"

namespace Zantiq::Orvella::Picture {

// 32-bit point (v, h) and rectangle of raster coordinates.
struct long_point {
    int32_t v;
    int32_t h;
};
struct long_rect {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};

// Truncation toward zero into 32 bits; not-a-number gives 0 and values
// beyond the range saturate.
int32_t trunc_to_int32(double value);
// A 16.16 value to a whole pixel: (value + 15) >> 16 (only values within
// 15/65536 below a pixel round up to it).
int16_t fixed_to_pixel(int32_t value);

class CanvasTransforms {
public:
    CanvasTransforms();

    // picture anchor P and window anchor W (16.16 x, y), zoom s (16.16) and
    // rotation matrix M = [m0 m1; m2 m3] (16.16): window = W + s M (picture - P).
    void Init(int* picture_anchor, int* window_anchor, int zoom, int* matrix);

    void picture_fixed_to_window_fixed(int* in, int* out) const;
    void picture_fixed_to_window_fixed_vector(int* in, int* out) const;
    void picture_point_to_window_fixed(Point* in, int* out) const;
    void picture_fixed_to_window_point(int* in, Point* out) const;
    void picture_point_to_window_point(Point* in, Point* out) const;
    void picture_rect_to_window_rect4(Rect* in, int* corners) const;
    void picture_rect_to_window_rect(Rect* in, Rect* out) const;
    void picture_fixed_to_window_real64(int* in, double* out) const;
    void window_fixed_to_picture_fixed(int* in, int* out) const;
    void window_fixed_to_picture_fixed_vector(int* in, int* out) const;
    void window_fixed_to_picture_point(int* in, Point* out) const;
    void window_point_to_picture_fixed(Point* in, int* out) const;
    void window_point_to_picture_point(Point* in, Point* out) const;
    void window_rect_to_picture_rect4(const Rect* in, int* corners) const;
    void window_rect_to_picture_rect(const Rect* in, Rect* out) const;

    Zantiq::Orvella::Utility::COffsetAffine2D window_to_picture;
    Zantiq::Orvella::Utility::COffsetAffine2D picture_to_window;
};

// Quadrilateral helpers: corners sorted by y then x (stable); the bounding
// Rect of 16.16 corners with the whole-pixel rule and exclusive right and
// bottom; the bounding long_rect of plain corners (min and max).
void OrientRect4(int* source, int* dest);
void Rect4Bounds(int* corners, Rect* r);
void longrect4Bounds(int* corners, long_rect* r);

} // namespace Zantiq::Orvella::Picture
