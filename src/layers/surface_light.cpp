// Depth combine and surface light of the composited rows (the model is in
// surface_light.h).
#include "layers/surface_light.h"

namespace Zantiq::Orvella::Layers {

void add_picture_depth(uint32_t* row, const uint32_t* heights, int count) {
    Umbral::depth_composite_add(row, heights, nullptr, 0, count);
}

void merge_layer_depth(short method, uint32_t* row, const uint32_t* heights,
                       const uint32_t* colours, int count) {
    // The combine call takes no method of its own, so the set-up must come right before it for
    // each layer.
    Umbral::depth_combine_setup(method);
    Umbral::call_depth_combine_proc(row, heights, colours, Picture::kLayerDepthCeiling, count);
}

void light_span(const Picture::CEmap& lighting, uint32_t* pixels, const uint32_t* depth,
                const uint32_t* above, bool has_left, int count) {
    const float scale = Picture::impasto_depth_scale(lighting);
    // A run of one gradient keeps its light (surfaces repeat their slopes).
    int lastGx = 0, lastGy = 0;
    // The light of level ground is worked out first to match the zero gradients above, so a flat
    // stretch at the start needs no new normal.
    int16_t flat[2];
    Picture::impasto_gradient_normal(0, 0, scale, flat);
    Picture::CEmap::shade_light light = Picture::impasto_light(lighting, flat);
    for (int i = 0; i < count; ++i) {
        const int h = int(depth[i] & 0x00FFFFFF);
        // `depth[-1]` is read only with `has_left`. With 120 on the left, 100 here and 90 above,
        // gx is 20 and gy is 10. The masks drop the top byte, which isn't height.
        const int gx = (i > 0 || has_left) ? int(depth[i - 1] & 0x00FFFFFF) - h : 0;
        const int gy = h - int(above[i] & 0x00FFFFFF);
        if (gx != lastGx || gy != lastGy) {
            int16_t normal[2];
            Picture::impasto_gradient_normal(gx, gy, scale, normal);
            light = Picture::impasto_light(lighting, normal);
            lastGx = gx;
            lastGy = gy;
        }
        const uint32_t p = pixels[i];
        // Widens 8 bits to 12: 255 becomes 4080.
        const uint16_t colour[3] = {uint16_t(((p >> 16) & 0xFF) * 16), uint16_t(((p >> 8) & 0xFF) * 16),
                                    uint16_t((p & 0xFF) * 16)};
        const uint32_t shaded = Picture::CEmap::shade_colour(light, colour);
        // The old top byte is put back by an OR, which relies on `shaded` having none of its own.
        pixels[i] = (p & 0xFF000000u) | shaded;
    }
}

} // namespace Zantiq::Orvella::Layers
