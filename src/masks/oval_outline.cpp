// Ellipse outline points from the platform's fixed-point sine and cosine, in
// picture pixels or window coordinates.
#include "masks/oval_outline.h"

#include <cmath>
#include <cstring>
#include <new>

#include "document/edit_area.h"
#include "platform/classic/fix_math.h"

namespace Zantiq::Orvella::Masks {

namespace {

// 2π in 16.16, rounded up.
constexpr int32_t kTwoPi = 411776;

// Both factors are 16.16, so dividing by 65536 brings the product back to 16.16. Truncating toward
// zero keeps opposite points symmetric about the centre.
int32_t oval_scaled(int32_t unit, int32_t half_axis) {
    return int32_t(std::trunc(double(unit) * double(half_axis) / 65536.0));
}

} // namespace

std::vector<frisket_point> oval_points(const Rect& r, int count, int32_t one_pixel) {
    std::vector<frisket_point> out;
    if (count < 1) return out;
    // A width of 10 pixels with one_pixel at 65536 gives hw 4.5 pixels, so the points span left to
    // left + 9.
    const int64_t hw = ((int64_t(r.right) - r.left) * 65536 - one_pixel) >> 1;
    const int64_t hh = ((int64_t(r.bottom) - r.top) * 65536 - one_pixel) >> 1;
    const int64_t cx = int64_t(r.left) * 65536 + hw;
    const int64_t cy = int64_t(r.top) * 65536 + hh;
    // The division rounds down, and the first point is not repeated: for a count of 8 the step is
    // 51472 and the last angle 360304.
    const int32_t step = kTwoPi / count;
    try {
        out.reserve(size_t(count));
    } catch (const std::bad_alloc&) {
        return out;
    }
    for (int k = 0; k < count; ++k) {
        const int32_t angle = int32_t(int64_t(k) * step);
        // FracCos and FracSin answer in 2.30; the shift by 14 makes 1.0 equal 65536.
        const int32_t cosine = FracCos(angle) >> 14;
        const int32_t sine = FracSin(angle) >> 14;
        out.push_back({int32_t(oval_scaled(cosine, int32_t(hw)) + cx), int32_t(oval_scaled(sine, int32_t(hh)) + cy)});
    }
    return out;
}

int generate_oval_points(const Zantiq::Orvella::Document::EditArea* area, const Rect& r, int count, short space,
                         void* out) {
    if (area == nullptr || out == nullptr || count < 1) return 0;
    if (space != kOvalPicturePixels && space != kOvalWindowPoints && space != kOvalWindowFloats) return 0;
    const std::vector<frisket_point> points = oval_points(r, count, area->one_pixel());
    // The same buffer is seen both ways; the float form needs two floats of room per point.
    auto* as_points = static_cast<Point*>(out);
    auto* as_floats = static_cast<float*>(out);
    for (size_t k = 0; k < points.size(); ++k) {
        int fixed[2] = {points[k].x, points[k].y};
        Point p{0, 0};
        if (space == kOvalPicturePixels) {
            // Halves round up, 2.5 to 3 and -2.5 to -2; the 64-bit sum cannot overflow.
            p.v = int16_t((int64_t(fixed[1]) + 0x8000) >> 16);
            p.h = int16_t((int64_t(fixed[0]) + 0x8000) >> 16);
        } else {
            area->picture_fixed_to_window_point(fixed, &p);
        }
        if (space == kOvalWindowFloats) {
            as_floats[2 * k] = float(p.h);
            as_floats[2 * k + 1] = float(p.v);
        } else {
            as_points[k] = p;
        }
    }
    // Zero when oval_points could not reserve memory.
    return int(points.size());
}

} // namespace Zantiq::Orvella::Masks
