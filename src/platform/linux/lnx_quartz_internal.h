// Inside of the Core Graphics stand-in: the object layouts, the pixel-format
// readers and writers shared by images and contexts, and the path rasteriser.
// Only the lnx_quartz*.cpp files and our image codecs and filters include it.
#pragma once

#include "platform/linux/lnx_quartz.h"

#include <functional>
#include <memory>
#include <vector>

struct KvoQuartzObject {
    int32_t refCount = 1;
};

struct CGColorSpace : KvoQuartzObject {
    bool generic = false;
};

struct CGDataProvider : KvoQuartzObject {
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    void* info = nullptr;
    CGDataProviderReleaseDataCallback release = nullptr;
    std::vector<unsigned char> owned; // bytes copied from a bitmap context
};

struct CGImage : KvoQuartzObject {
    size_t width = 0;
    size_t height = 0;
    size_t bytesPerRow = 0;
    size_t offset = 0; // of the top-left pixel inside the provider's bytes
    CGBitmapInfo bitmapInfo = 0;
    bool shouldInterpolate = false;
    CGColorSpaceRef space = nullptr;
    CGDataProviderRef provider = nullptr;
};

struct CGGradient : KvoQuartzObject {
    struct Stop {
        CGFloat location;
        CGFloat rgba[4];
    };
    std::vector<Stop> stops;
};

namespace kvo_quartz {

// Where red, green, blue and alpha sit in a 4-byte pixel, and how alpha is
// kept. alpha is -1 when the fourth byte (skip) is ignored.
struct PixelLayout {
    int red, green, blue, alpha, skip;
    bool premultiplied;
};

// The layout of the bitmap information; false for unsupported kinds.
bool LayoutFor(CGBitmapInfo info, PixelLayout& out);

// Premultiplied RGBA, 0..1.
struct Premul {
    float r, g, b, a;
};

inline Premul ReadPixel(const unsigned char* p, const PixelLayout& l) {
    constexpr float k = 1.0f / 255.0f;
    if (l.alpha < 0) return Premul{p[l.red] * k, p[l.green] * k, p[l.blue] * k, 1.0f};
    const float a = p[l.alpha] * k;
    if (l.premultiplied) return Premul{p[l.red] * k, p[l.green] * k, p[l.blue] * k, a};
    return Premul{p[l.red] * k * a, p[l.green] * k * a, p[l.blue] * k * a, a};
}

inline unsigned char ToByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return (unsigned char)(v * 255.0f + 0.5f);
}

inline void WritePixel(unsigned char* p, const PixelLayout& l, const Premul& c) {
    if (l.alpha < 0) {
        p[l.red] = ToByte(c.r);
        p[l.green] = ToByte(c.g);
        p[l.blue] = ToByte(c.b);
        p[l.skip] = 255;
        return;
    }
    p[l.alpha] = ToByte(c.a);
    if (l.premultiplied || c.a >= 1.0f) {
        p[l.red] = ToByte(c.r);
        p[l.green] = ToByte(c.g);
        p[l.blue] = ToByte(c.b);
    } else if (c.a <= 0.0f) {
        p[l.red] = p[l.green] = p[l.blue] = 0;
    } else {
        const float inv = 1.0f / c.a;
        p[l.red] = ToByte(c.r * inv);
        p[l.green] = ToByte(c.g * inv);
        p[l.blue] = ToByte(c.b * inv);
    }
}

// Source over destination, the source already scaled by its coverage.
inline Premul Over(const Premul& s, const Premul& d) {
    const float k = 1.0f - s.a;
    return Premul{s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k};
}

// A point in device pixels: x to the right, y down from the top-left corner.
struct DevicePoint {
    double x, y;
};
typedef std::vector<DevicePoint> Polygon;

// Calls span(y, x0, count, coverage) for the rows of the area covered by the
// polygons (non-zero inside, each polygon closed), inside 0..width-1 and
// 0..height-1; coverage holds count values 0..1 from column x0.
typedef std::function<void(int y, int x0, int count, const float* coverage)> SpanFunction;
void Rasterize(const std::vector<Polygon>& polygons, int width, int height, const SpanFunction& span);

// Makes the pages of a new block that is about to be written whole present before the writing,
// in one call per huge page instead of one fault per small page: the block's whole huge pages
// are asked to be huge while each comes quickly (a fill that first compacts memory takes
// milliseconds), the rest, and the rest of the block after a slow fill, as small pages. Where
// the system can do neither, the block's pages fault in as they are written.
void MakeBlockPresent(void* block, size_t bytes);

} // namespace kvo_quartz
