// Reading single values out of the mask and picture blocks: at whole pixels, and between
// pixels by bilinear interpolation with the edge rule and weight precision of each reader.
#include "utility/fixed.h"
#include "utility/pixel_blocks.h"

#include <cstdint>

namespace Zantiq::Orvella::Utility {

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Positions outside 0..size-1 taken to the nearest edge.
inline int clampIndex(int i, int size) {
    return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

// Positions outside 0..size-1 wrapped around (the block tiles endlessly).
inline int wrapIndex(int i, int size) {
    if (unsigned(i) < unsigned(size)) return i;
    const int r = i % size;
    return r < 0 ? r + size : r;
}

// A fraction 0 <= f < 1 as a 15-bit weight, f x 32767 truncated; anything else (a position
// too large for the 16-bit floor, NaN) weighs 0.
inline int weight15(float f) {
    const int32_t w = TruncateToInt32(double(f) * 32767.0);
    return (w >= 0 && w <= 32767) ? w : 0;
}

// Channel fields of the two picture words: shift and width of each.
struct SampleField {
    int shift;
    unsigned mask;
};
constexpr SampleField kFields32[] = {{0, 0xFF}, {8, 0xFF}, {16, 0xFF}, {24, 0xFF}};
constexpr SampleField kFields16[] = {{0, 0x1F}, {5, 0x1F}, {10, 0x1F}, {15, 0x1}};

// The float bilinear rule on wrapped neighbours with 15-bit weights, vertically first,
// channel by channel; Row yields a block row.
template <class Word, class Block, size_t N>
Word interpolateWrapped(const Block& block, float x, float y, const SampleField (&fields)[N]) {
    const int w = block.width, h = block.height;
    if (w <= 0 || h <= 0) return Word(0);
    const short ix = truefloor(x), iy = truefloor(y);
    const int wx = weight15(x - float(ix)), wy = weight15(y - float(iy));
    const int x0 = wrapIndex(ix, w), y0 = wrapIndex(iy, h);
    const int x1 = x0 + 1 == w ? 0 : x0 + 1;
    const int y1 = y0 + 1 == h ? 0 : y0 + 1;
    const auto* top = block.Row(y0);
    const auto* bottom = block.Row(y1);
    const uint32_t p00 = top[x0], p10 = top[x1], p01 = bottom[x0], p11 = bottom[x1];
    uint32_t out = 0;
    for (const SampleField& f : fields) {
        const int c00 = int((p00 >> f.shift) & f.mask), c10 = int((p10 >> f.shift) & f.mask);
        const int c01 = int((p01 >> f.shift) & f.mask), c11 = int((p11 >> f.shift) & f.mask);
        const int left = c00 + (((c01 - c00) * wy + 16384) >> 15);
        const int right = c10 + (((c11 - c10) * wy + 16384) >> 15);
        const int v = left + (((right - left) * wx + 16384) >> 15);
        out |= uint32_t(v) << f.shift;
    }
    return Word(out);
}

// The four neighbour words of a 16.16 point with the edges repeated; positions outside
// the picture are first taken to its nearest edge pixel (weight 0 on that axis).
struct Neighbours {
    uint32_t p00, p10, p01, p11;
    uint32_t fx, fy; // fractions 0..65535
};

Neighbours neighboursRepeated(const CPicture& picture, const CFixedPoint2& point) {
    const int w = int16_t(picture.width), h = int16_t(picture.height);
    int ix = point.x >> 16, iy = point.y >> 16;
    uint32_t fx = uint32_t(point.x) & 0xFFFF, fy = uint32_t(point.y) & 0xFFFF;
    if (ix < 0 || ix >= w) {
        ix = clampIndex(ix, w);
        fx = 0;
    }
    if (iy < 0 || iy >= h) {
        iy = clampIndex(iy, h);
        fy = 0;
    }
    const CPixel* top = picture.Row(iy);
    Neighbours n;
    n.p00 = top[ix];
    n.p10 = ix == w - 1 ? n.p00 : uint32_t(top[ix + 1]);
    if (iy == h - 1) {
        n.p01 = n.p00;
        n.p11 = n.p10;
    } else {
        const CPixel* below = picture.Row(iy + 1);
        n.p01 = below[ix];
        n.p11 = ix == w - 1 ? n.p01 : uint32_t(below[ix + 1]);
    }
    n.fx = fx;
    n.fy = fy;
    return n;
}

inline bool emptyPicture(const CPicture& p) {
    return int16_t(p.width) <= 0 || int16_t(p.height) <= 0;
}

// Two bytes per lane pair: floor((a x (256 - f) + b x f) / 256), which equals
// a + floor((b - a) x f / 256), on the lanes 0x00FF00FF of a and b.
inline uint32_t lerpLanes(uint32_t a, uint32_t b, uint32_t f) {
    return ((a * (256 - f) + b * f) >> 8) & 0x00FF00FFu;
}

} // namespace

// --- CMask8 ---

unsigned char CMask8::GetMPixelDirect(short x, short y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return Row(y)[x];
}

unsigned char CMask8::GetMPixel(float x, float y) {
    if (!(x >= 0.0f && y >= 0.0f && x < float(width) && y < float(height))) return 0; // NaN too
    const int ix = truefloor(x), iy = truefloor(y);
    if (ix < 0 || iy < 0 || ix >= width || iy >= height) return 0; // beyond the 16-bit floor
    return Row(iy)[ix];
}

unsigned char CMask8::GetMPixelInterpolated(float x, float y) {
    const int w = int16_t(width), h = int16_t(height);
    if (!(x >= 0.0f && y >= 0.0f && double(x) < double(w) && double(y) < double(h))) return 0;
    const int ix = truefloor(x), iy = truefloor(y);
    if (ix < 0 || iy < 0 || ix >= w || iy >= h) return 0;
    const float fx = x - float(ix), fy = y - float(iy);
    const unsigned char* top = Row(iy);
    const int p00 = top[ix];
    const int p10 = ix == w - 1 ? p00 : top[ix + 1];
    int p01 = p00, p11 = p10;
    if (iy != h - 1) {
        const unsigned char* below = Row(iy + 1);
        p01 = below[ix];
        p11 = ix == w - 1 ? p01 : below[ix + 1];
    }
    const int wx = RoundToFixed(double(fx)), wy = RoundToFixed(double(fy));
    const int left = p00 + (((p01 - p00) * wy) >> 16);
    const int right = p10 + (((p11 - p10) * wy) >> 16);
    return (unsigned char)(left + (((right - left) * wx) >> 16));
}

// --- CPicture ---

CPixel CPicture::GetPixelDirect(short x, short y) {
    if (width <= 0 || height <= 0) return CPixel(0u);
    return Row(clampIndex(y, height))[clampIndex(x, width)];
}

CPixel CPicture::GetPixel(float x, float y) {
    return GetPixelDirect(truefloor(x), truefloor(y));
}

CPixel CPicture::GetPixelInterpolated(float x, float y) {
    return interpolateWrapped<CPixel>(*this, x, y, kFields32);
}

CPixel CPicture::GetPixelInterpolated(CFixedPoint2& point) {
    if (emptyPicture(*this)) return CPixel(0u);
    const Neighbours n = neighboursRepeated(*this, point);
    if (n.p00 == n.p10 && n.p00 == n.p01 && n.p00 == n.p11) return n.p00;
    const uint32_t fx = n.fx >> 8, fy = n.fy >> 8;
    constexpr uint32_t kLanes = 0x00FF00FFu;
    // Even bytes (blue, red) and odd bytes (green, mask), horizontally first.
    const uint32_t topE = lerpLanes(n.p00 & kLanes, n.p10 & kLanes, fx);
    const uint32_t bottomE = lerpLanes(n.p01 & kLanes, n.p11 & kLanes, fx);
    const uint32_t topO = lerpLanes((n.p00 >> 8) & kLanes, (n.p10 >> 8) & kLanes, fx);
    const uint32_t bottomO = lerpLanes((n.p01 >> 8) & kLanes, (n.p11 >> 8) & kLanes, fx);
    return lerpLanes(topE, bottomE, fy) | (lerpLanes(topO, bottomO, fy) << 8);
}

CPixel CPicture::QuickGetPixelInterpolated(CFixedPoint2& point) {
    if (emptyPicture(*this)) return CPixel(0u);
    const Neighbours n = neighboursRepeated(*this, point);
    if (n.p00 == n.p10 && n.p00 == n.p01 && n.p00 == n.p11) return n.p00;
    const uint32_t qx = n.fx >> 14, qy = n.fy >> 14;
    // Every byte divided by 4 first, so the four bytes of a word never carry into each other.
    constexpr uint32_t kQuarter = 0x3F3F3F3Fu;
    const uint32_t a = (n.p00 >> 2) & kQuarter, b = (n.p10 >> 2) & kQuarter;
    const uint32_t c = (n.p01 >> 2) & kQuarter, d = (n.p11 >> 2) & kQuarter;
    const uint32_t top = ((qx * b + (4 - qx) * a) >> 2) & kQuarter;
    const uint32_t bottom = ((qx * d + (4 - qx) * c) >> 2) & kQuarter;
    return qy * bottom + (4 - qy) * top;
}

// --- CPicture16 ---

Pixel16 CPicture16::GetPixelDirect(short x, short y) {
    if (width <= 0 || height <= 0) return 0;
    return Row(clampIndex(y, height))[clampIndex(x, width)];
}

Pixel16 CPicture16::GetPixel(float x, float y) {
    return GetPixelDirect(truefloor(x), truefloor(y));
}

Pixel16 CPicture16::GetPixelInterpolated(float x, float y) {
    return interpolateWrapped<Pixel16>(*this, x, y, kFields16);
}

} // namespace Zantiq::Orvella::Utility
