// The mean slope, the shading and the box filter of Apply Surface Texture.
#include "imaging/surface_relief.h"

#include <cmath>

#include "imaging/spot_lighting.h"
#include "picture/emap.h"

namespace Zantiq::Orvella::Imaging {

namespace {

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
    return mean == 0.0f ? 1e-10f : mean;
}

float relief_slope_scale(int amount, float meanSlope) {
    const float quotient = 0.25f / meanSlope;
    return float(double(amount) / 100.0 * double(quotient));
}

void shade_relief_row(const int16_t* here, const int16_t* above, int width, float scale, const Picture::CEmap& lighting,
                      uint32_t* row) {
    for (int k = 0; k < width; ++k) {
        const float x = ReliefDifference(here[k + 1], here[k]) * scale;
        const float y = ReliefDifference(above[k], here[k]) * scale;
        const float length = x * x + 1.0f + y * y;
        const float f = lighting_rsqrt(length) * 4096.0f;
        const short normal[2] = {short(std::trunc(x * f)), short(std::trunc(y * f))};
        const uint32_t p = row[k];
        const short rgb[3] = {short(((p >> 16) & 0xFFu) * 16u), short(((p >> 8) & 0xFFu) * 16u),
                              short((p & 0xFFu) * 16u)};
        row[k] = (lighting.xrender_shade(normal, nullptr, rgb) & 0x00FFFFFFu) | (p & 0xFF000000u);
    }
}

ReliefSoftening relief_softening(int32_t softness) {
    ReliefSoftening s;
    s.u = int(std::floor(float(softness) * (1.0f / 65536.0f)));
    if (s.u >= 3) {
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
        if (i + radius + 1 >= count) break;
        sum += in[i + radius + 1] - in[i - radius];
    }
}

} // namespace Zantiq::Orvella::Imaging
