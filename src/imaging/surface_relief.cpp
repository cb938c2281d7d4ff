// The mean slope, the shading and the box filter of Apply Surface Texture.
#include "imaging/surface_relief.h"

#include <algorithm>
#include <cmath>

#include "imaging/spot_lighting.h"
#include "picture/emap.h"

namespace Zantiq::Orvella::Imaging {

namespace {

// Measures the slope of a height field and shades pixel rows from it. The sum is carried from row
// to row through `total`, then becomes the mean slope, then the scale that shade_relief_row
// applies to the height differences. Differences wrap to 16 bits, in the measuring and the shading
// alike: from 30000 to -30000 is 5536. The softening radii and the box filter work on heights and
// share no state with the rest.
float ReliefDifference(int16_t to, int16_t from) { return float(int16_t(to - from)); }

} // namespace

float relief_slope_sum(const int16_t* here, const int16_t* above, int width, float total) {
    for (int k = 0; k < width; ++k) {
        const float dx = ReliefDifference(here[k + 1], here[k]);
        const float dy = ReliefDifference(above[k], here[k]);
        total += std::sqrt(dx * dx + dy * dy);
    }
    return total;
}

float relief_mean_slope(float total, int width, int height) {
    const float mean = total / float(width * height);
    // Keeps the division in relief_slope_scale finite; on a flat field the huge scale then
    // multiplies differences of 0.
    return mean == 0.0f ? 1e-10f : mean;
}

float relief_slope_scale(int amount, float meanSlope) {
    const float quotient = 0.25f / meanSlope;
    // Amount 50 with a mean slope of 2 gives 0.125 x 0.5 = 0.0625.
    return float(double(amount) / 100.0 * double(quotient));
}

void shade_relief_row(const int16_t* here, const int16_t* above, int width, float scale, const Picture::CEmap& lighting,
                      uint32_t* row) {
    // The normals of a stretch of the row, then the stretch shaded in one call.
    constexpr int kStretch = 256;
    int16_t normals[2 * kStretch];
    for (int start = 0; start < width; start += kStretch) {
        const int count = std::min(kStretch, width - start);
        for (int k = 0; k < count; ++k) {
            const int at = start + k;
            const float x = ReliefDifference(here[at + 1], here[at]) * scale;
            const float y = ReliefDifference(above[at], here[at]) * scale;
            const float length = x * x + 1.0f + y * y;
            // Normals are stored with 4096 as length 1: x 1 and y 0 give 2895 and 0.
            const float f = lighting_rsqrt(length) * 4096.0f;
            // Conversion truncates toward zero as std::trunc does (|x f| < 4097),
            // without its library call where there is no SSE4.1.
            normals[2 * k] = short(int(x * f));
            normals[2 * k + 1] = short(int(y * f));
        }
        lighting.shade_row(normals, count, row + start);
    }
}

ReliefSoftening relief_softening(int32_t softness) {
    ReliefSoftening s;
    s.u = int(std::floor(float(softness) * (1.0f / 65536.0f)));
    if (s.u >= 3) {
        // At 10 pixels u is 10 and both x and r are 7, so the margin is 24; at 2 pixels x stays 0
        // and r is 2.
        s.x = 71 * s.u / 100;
        s.r = s.x;
    } else {
        s.r = s.u;
    }
    return s;
}

void relief_box_span(const int32_t* in, int count, int radius, int32_t* out) {
    const int width = 2 * radius + 1;
    if (count < width) return;
    int32_t sum = 0;
    for (int i = 0; i < width; ++i) sum += in[i];
    for (int i = radius;; ++i) {
        out[i] = sum / width;
        // Stops before the window would read past the end of `in`.
        if (i + radius + 1 >= count) break;
        // Reads in[i - radius] after out[i - radius] may have been written, so for a radius above
        // 0 `in` and `out` must not overlap.
        sum += in[i + radius + 1] - in[i - radius];
    }
}

} // namespace Zantiq::Orvella::Imaging
