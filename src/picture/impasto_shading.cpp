#include "picture/impasto_shading.h"

#include <algorithm>
#include <cmath>

namespace {

thread_local short tMethod = 0;

inline uint32_t WithHeight(uint32_t word, int64_t height) {
    const int64_t h = std::clamp<int64_t>(height, 0, kDepthMax);
    return (word & 0xFF000000u) | uint32_t(h);
}

inline int64_t Height(uint32_t word) { return int64_t(word & 0x00FFFFFFu); }

inline int64_t Limited(uint32_t word, int ceiling) {
    const int64_t h = Height(word);
    return ceiling > 0 ? std::min<int64_t>(h, ceiling) : h;
}

// x to the power of a whole exponent of at least 1.
inline float PowWhole(float x, int exponent) {
    float result = 1.0f;
    for (float base = x; exponent > 0; exponent >>= 1, base *= base)
        if (exponent & 1) result *= base;
    return result;
}

} // namespace

namespace Umbral {

void depth_combine_setup(short method) { tMethod = method; }

short depth_combine_method() { return tMethod; }

void call_depth_combine_proc(uint32_t* dst, const uint32_t* heights, const uint32_t* colour,
                             int ceiling, int count) {
    const short method = tMethod;
    for (int i = 0; i < count; ++i) {
        const int64_t h = Limited(heights[i], ceiling);
        const int64_t field = Height(dst[i]);
        switch (method) {
        case 1:
            dst[i] = WithHeight(dst[i], field - h);
            break;
        case 2:
            dst[i] = WithHeight(dst[i], std::max<int64_t>(field, int64_t(kDepthBase) + h));
            break;
        case 3: {
            const int64_t cover = colour ? 255 - int64_t(colour[i] >> 24) : 255;
            dst[i] = WithHeight(dst[i], field + h * cover / 255);
            break;
        }
        default:
            dst[i] = WithHeight(dst[i], field + h);
            break;
        }
    }
}

void depth_composite_add(uint32_t* dst, const uint32_t* heights, const uint32_t*, int ceiling,
                         int count) {
    // Two 24-bit heights sum within a word, never below 0: the clamp is a minimum, and the loop
    // runs in vector registers.
    const uint32_t limit = ceiling > 0 ? uint32_t(std::min<int64_t>(ceiling, kDepthMax)) : kDepthMax;
    for (int i = 0; i < count; ++i) {
        const uint32_t h = std::min(heights[i] & 0x00FFFFFFu, limit);
        dst[i] = (dst[i] & 0xFF000000u) | std::min((dst[i] & 0x00FFFFFFu) + h, kDepthMax);
    }
}

} // namespace Umbral

namespace CEmap {

uint32_t xrender_shade(const int16_t* normal, const display_light& p, const uint16_t* colour) {
    return xrender_shade_colour(xrender_shade_light(normal, p), p, colour);
}

shade_light xrender_shade_light(const int16_t* normal, const display_light& p) {
    const float unit = float(kNormalUnit);
    const float nx = float(normal[0]) / unit;
    const float ny = -float(normal[1]) / unit;
    const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));

    const float d0 = p.light_z;
    const float d = std::max(0.0f, nx * p.light_x + ny * p.light_y + nz * p.light_z);
    const float brightness = float(p.brightness) / 32768.0f;
    const float diffuse = std::max(0.0f, 1.0f + brightness * (d - d0) / d0);

    // Half vector between the light and a viewer straight above, and the
    // highlight of a flat surface; kept while the light stays the same.
    struct light_terms {
        float lx = 0, ly = 0, lz = -1;
        int shininess = 0;
        float hx = 0, hy = 0, hz = 0, flat = 0;
    };
    thread_local light_terms t;
    const int shininess = 1 + p.concentration / 4096;
    if (t.lx != p.light_x || t.ly != p.light_y || t.lz != p.light_z || t.shininess != shininess) {
        t.lx = p.light_x;
        t.ly = p.light_y;
        t.lz = p.light_z;
        t.shininess = shininess;
        const float hz = p.light_z + 1.0f;
        const float hl = std::sqrt(p.light_x * p.light_x + p.light_y * p.light_y + hz * hz);
        t.hx = p.light_x / hl;
        t.hy = p.light_y / hl;
        t.hz = hz / hl;
        t.flat = PowWhole(t.hz, shininess);
    }
    const float nh = std::max(0.0f, nx * t.hx + ny * t.hy + nz * t.hz);
    const float highlight =
        std::max(0.0f, PowWhole(nh, shininess) - t.flat) * p.specular * 4095.0f;
    return {diffuse, highlight};
}

} // namespace CEmap
