// The impasto layer of the display: how paint heights from the pictures'
// depth planes are merged into one height field, and how a colour is shaded
// from the surface normal of that field under the canvas's lighting.
//
// The model
// ---------
// Heights are the low 24 bits of a word; the top byte is left alone. The view
// starts every height field at kDepthBase (the fill of the height buffer), so
// paint can be carved below the flat level as well as raised above it.
//
// Every depth plane is flat at kDepthFlat: its new and cleared tiles hold it,
// and the brush's depth kernels raise and carve from it.
//
// Combining: a picture's own heights are added to the field
// (depth_composite_add). A layer's heights are merged by the method the layer
// chose (depth_combine_setup, then call_depth_combine_proc), each layer height
// h taken from the flat level (a height below it counts as flat) and limited
// to the ceiling the caller passes:
//   0 add         field += h
//   1 carve       field -= h
//   2 highest     field = max(field, kDepthBase + h)
//   3 with paint  field += h x coverage of the layer's colour at that pixel
// Every result is clamped to 0 .. 0xFFFFFF. Unknown methods add.
//
// Shading: the rasteriser hands in a normal (nx, ny) scaled so that a unit
// normal is kNormalUnit long, nx pointing right and ny up. impasto_light turns
// it into the 4.12 normal of the canvas's lighting (picture/emap.h), whose
// environment map and surface values give the colour; a canvas without a
// lighting of its own shades with default_emap().
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "picture/emap.h"

namespace Zantiq::Orvella::Picture {

// The level of a flat surface in a depth plane (0x8000, the middle of 0..65535).
constexpr uint32_t kDepthFlat = 0x8000;
// Heights of the view start from this level.
constexpr uint32_t kDepthBase = 0x080000;
constexpr uint32_t kDepthMax = 0xFFFFFF;
// Length of a unit normal in the rasteriser's normal units (127 x 16).
constexpr int kNormalUnit = 2032;
// A layer's heights are limited to this before they are merged.
constexpr int kLayerDepthCeiling = 0x78000;

// How far the lighting's amount stretches height differences.
inline float impasto_depth_scale(const CEmap& lighting) { return lighting.depth_scale(); }

// The shading of a normal in the rasteriser's units under the lighting.
inline CEmap::shade_light impasto_light(const CEmap& lighting, const int16_t* normal) {
    int16_t n412[2];
    for (int k = 0; k < 2; ++k) {
        const int v = int(normal[k]) * 4096;
        n412[k] = int16_t(std::clamp((v + (v >= 0 ? kNormalUnit / 2 : -kNormalUnit / 2)) / kNormalUnit, -4096, 4096));
    }
    return lighting.light_of(n412);
}

// The normal of a height gradient: gx is the height of the pixel on the left
// less this one's, gy this one's less the pixel above (0 where there is no
// neighbour), stretched by the depth scale; in the shader's normal units.
inline void impasto_gradient_normal(int gx, int gy, float depth_scale, int16_t* normal) {
    const float sx = float(gx) * depth_scale, sy = float(gy) * depth_scale;
    const double k = 127.0 / std::sqrt(double(sx) * sx + 1.0 + double(sy) * sy);
    normal[0] = int16_t(std::clamp(int(double(sx) * k) * 16, -2047, 2047));
    normal[1] = int16_t(std::clamp(int(double(sy) * k) * 16, -2047, 2047));
}

} // namespace Zantiq::Orvella::Picture

namespace Umbral {

// Chooses the calling thread's layer height method (see the model above).
void depth_combine_setup(short method);
short depth_combine_method();
// Merges a layer's height span into the field span by the chosen method;
// colour (may be null) is the layer's colour span for method 3, where a null
// span counts as fully covered. ceiling limits each layer height.
void call_depth_combine_proc(uint32_t* dst, const uint32_t* heights, const uint32_t* colour,
                             int ceiling, int count);
// Adds a height span to the field span: ceiling 0, a picture's heights as
// they stand; else a layer's, from the flat level and limited to the ceiling.
void depth_composite_add(uint32_t* dst, const uint32_t* heights, const uint32_t* colour,
                         int ceiling, int count);

} // namespace Umbral

