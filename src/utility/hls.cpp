// The picture modules' double-precision HLS pair and their 32-bit and 16-bit pixel mixes.
// The replace-chroma and pseudocolour composite methods convert through this pair.
#include "utility/hls.h"

#include <algorithm>

namespace Zantiq::Orvella::Utility {

namespace {

constexpr double kByteScale = 0.00392156862745098; // 1 / 255

// Rounds halves away from zero in single precision, as a 16-bit result.
inline int16_t round_half_away(float v) {
    return int16_t(int(v < 0.0f ? v - 0.5f : v + 0.5f));
}

// Byte of a unit value: scaled in double, narrowed to float, rounded, taken modulo 256.
inline uint32_t unit_byte(double v, double scale) {
    return uint32_t(round_half_away(float(v * scale))) & 0xFF;
}

} // namespace

CPixel RGBToHSV(CPixel pixel) {
    double r = double(pixel.red()) * kByteScale;
    double g = double(pixel.green()) * kByteScale;
    double b = double(pixel.blue()) * kByteScale;
    // Green counts as the larger of red and green when they are equal.
    double lo = r > g ? g : r;
    double hi = r > g ? r : g;
    if (lo > b)
        lo = b;
    else
        hi = std::max(b, hi);
    double sum = hi + lo;
    double l = 0.5 * sum;
    double diff = hi - lo;
    double h = 0.0, s = 0.0;
    if (diff != 0.0) {
        s = std::min(1.0, diff / (l > 0.5 ? 2.0 - sum : sum));
        if (r == hi)
            h = (g - b + 2.0 * diff) / (6.0 * diff);
        else if (g == hi)
            h = (4.0 * diff - r + b) / (6.0 * diff);
        else
            h = (r - g) / (6.0 * diff);
    }
    return (unit_byte(h, 256.0) << 24) | (unit_byte(s, 255.0) << 16) | (unit_byte(l, 255.0) << 8) |
           pixel.mask();
}

CPixel hsv2rgb(CPixel hls) {
    double h = double(hls.value >> 24) * 0.00390625;
    double s = double((hls.value >> 16) & 0xFF) * kByteScale;
    double l = double((hls.value >> 8) & 0xFF) * kByteScale;
    double m2 = l <= 0.5 ? (s + 1.0) * l : (s + l) - s * l;
    double m1 = (l + l) - m2;
    double d = m2 - m1;
    double M1 = std::min(1.0, m1), M2 = std::min(1.0, m2);
    double d6 = 6.0 * d;
    double r, g, b;
    if (h < 0.1666666667) {
        r = std::min(1.0, d6 * h + M1), g = M1, b = M2;
    } else if (h < 0.3333333333) {
        r = M2, g = M1, b = std::min(1.0, M1 - d6 * h + 2.0 * d);
    } else if (h < 0.5) {
        r = M2, g = d6 * (h - 0.3333333333) + M1, b = M1;
    } else if (h < 0.6666666667) {
        r = std::min(1.0, M1 - d6 * h + 4.0 * d), g = M2, b = M1;
    } else if (h < 0.8333333333) {
        r = M1, g = M2, b = std::min(1.0, M1 + d6 * h - 4.0 * d);
    } else {
        r = M1, g = std::min(1.0, M1 + d6 - d6 * h), b = M2;
    }
    return ((hls.value & 0xFF) << 24) | (unit_byte(r, 255.0) << 16) | (unit_byte(g, 255.0) << 8) |
           unit_byte(b, 255.0);
}

CPixel mix_colors(CPixel a, CPixel b, unsigned short weight) {
    int k = weight >> 1;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int ca = int((a.value >> shift) & 0xFF), cb = int((b.value >> shift) & 0xFF);
        out |= uint32_t(ca + (((cb - ca) * k + 16384) >> 15)) << shift;
    }
    return out;
}

Pixel16 mix_colors16(Pixel16 a, Pixel16 b, unsigned short weight) {
    int k = weight >> 1;
    unsigned out = 0;
    for (int shift = 0; shift <= 10; shift += 5) {
        int ca = (a >> shift) & 0x1F, cb = (b >> shift) & 0x1F;
        out |= unsigned(ca + (((cb - ca) * k + 16384) >> 15)) << shift;
    }
    return Pixel16(out);
}

} // namespace Zantiq::Orvella::Utility
