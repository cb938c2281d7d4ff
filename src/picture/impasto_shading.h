// The impasto layer of the display: how paint heights from the pictures'
// depth planes are merged into one height field, and how a colour is shaded
// from the surface normal of that field under one directional light.
//
// The model
// ---------
// Heights are the low 24 bits of a word; the top byte is left alone. The view
// starts every height field at kDepthBase (the fill of the height buffer), so
// paint can be carved below the flat level as well as raised above it.
//
// Combining: a picture's own heights are added to the field
// (depth_composite_add). A layer's heights are merged by the method the layer
// chose (depth_combine_setup, then call_depth_combine_proc), each layer height
// first limited to the ceiling the caller passes:
//   0 add         field += h
//   1 carve       field -= h
//   2 highest     field = max(field, kDepthBase + h)
//   3 with paint  field += h x coverage of the layer's colour at that pixel
// Every result is clamped to 0 .. 0xFFFFFF. Unknown methods add.
//
// Shading: the rasteriser hands in a normal (nx, ny) scaled so that a unit
// normal is kNormalUnit long, with nx following the fall of the surface to
// the right and ny its rise downwards, and the view colour widened to 12 bits
// per channel. The surface normal in window space (x right, y down, z toward
// the viewer) is then (nx, -ny, nz) / kNormalUnit with nz completing the unit
// length. One directional light comes from the upper left and above (the
// shader's fixed direction), with the half vector toward a viewer straight
// above. With d = max(0, N.L) and d0 = L.z (the value of a flat surface), and
// s = max(0, N.H)^shininess - H.z^shininess (zero on a flat surface):
//   colour' = exposure x colour x (1 + brightness x (d - d0) / d0)
//             + exposure x specular x s x 4095
// so a flat surface shows its colour unchanged, slopes facing the upper left
// brighten and catch a highlight, slopes facing away darken. The lighting
// record's three settings give brightness (x / 32768, 1.0 at 32768), the
// shininess exponent (1 + x / 4096) and the exposure (x / 32768).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Heights of the view start from this level.
constexpr uint32_t kDepthBase = 0x080000;
constexpr uint32_t kDepthMax = 0xFFFFFF;
// Length of a unit normal in the rasteriser's normal units (127 x 16).
constexpr int kNormalUnit = 2032;
// A layer's heights are limited to this before they are merged.
constexpr int kLayerDepthCeiling = 0x78000;

// The lighting record of a document's impasto display.
struct emap_impasto {
    uint16_t depth = 100;            // the user's depth setting
    float depth_factor = 1.0f;       // multiplies the setting; the two / 100 scale heights
    uint16_t brightness = 32768;     // the three lighting settings copied per shading pass
    uint16_t concentration = 16384;
    uint16_t exposure = 32768;
};

// The display light: the three settings of the lighting record copied in
// by each shading pass, and the shader's fixed values.
struct display_light {
    uint16_t brightness = 32768;
    uint16_t concentration = 16384;
    uint16_t exposure = 32768;
    // Unit vector toward the light: from the upper left, about 40 degrees up.
    float light_x = -0.5432f;
    float light_y = -0.5432f;
    float light_z = 0.6402f;
    // Strength of the highlight.
    float specular = 0.35f;
};

// How far the lighting's depth settings stretch height differences.
inline float impasto_depth_scale(const emap_impasto& lighting) {
    return float(double(lighting.depth) * double(lighting.depth_factor) / 100.0);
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

namespace Umbral {

// Chooses the calling thread's layer height method (see the model above).
void depth_combine_setup(short method);
short depth_combine_method();
// Merges a layer's height span into the field span by the chosen method;
// colour (may be null) is the layer's colour span for method 3, where a null
// span counts as fully covered. ceiling limits each layer height.
void call_depth_combine_proc(uint32_t* dst, const uint32_t* heights, const uint32_t* colour,
                             int ceiling, int count);
// Adds a picture's height span to the field span (ceiling 0: no limit).
void depth_composite_add(uint32_t* dst, const uint32_t* heights, const uint32_t* colour,
                         int ceiling, int count);

} // namespace Umbral

namespace CEmap {

// The shaded pixel of a 12-bit colour (red, green, blue, 0..4095 each) under
// the normal (nx, ny, each -2047..2047); the top byte of the result is 0.
uint32_t xrender_shade(const int16_t* normal, const display_light& parameters,
                       const uint16_t* colour);

// The same in two steps, so that a caller can keep the first for a normal
// that repeats: the light the normal catches (the diffuse factor and the
// highlight, which do not depend on the colour), then the colour under it.
struct shade_light {
    float diffuse = 0.0f;
    float highlight = 0.0f;
};
shade_light xrender_shade_light(const int16_t* normal, const display_light& parameters);
inline uint32_t xrender_shade_colour(const shade_light& light, const display_light& parameters,
                                     const uint16_t* colour) {
    const float exposure = float(parameters.exposure) / 32768.0f;
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        const float value = exposure * (float(colour[k]) * light.diffuse + light.highlight);
        const int c12 = std::clamp(int(value + 0.5f), 0, 4095);
        out |= uint32_t(c12 >> 4) << (16 - 8 * k);
    }
    return out;
}

} // namespace CEmap
