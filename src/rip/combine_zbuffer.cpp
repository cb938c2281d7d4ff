// The z-buffer composite method: brightness is depth, and the brighter of the layer's and the
// destination's pixel is in front.
#include "rip/combine_kernels.h"
#include "utility/blend_formulas.h"

namespace Zantiq::Orvella::RIP {

namespace blend_formula = Zantiq::Orvella::Utility::blend_formula;

namespace combine {
namespace {

// Depth of a pixel from its colour channels, whatever its top byte.
inline uint32_t depth(uint32_t p) {
    return blend_formula::zbuffer_depth(component(p, 0), component(p, 1), component(p, 2));
}

struct ZBufferFamily : MixFamily<ZBufferFamily> {
    static constexpr bool kTransparentKeeps = true;
    static constexpr bool kWideIntegerForm = true;
    // Only a layer pixel in front changes the destination; equal depths leave it. The mix is
    // made either way and selected, so that the data-dependent test costs no branch.
    template <V Variant> static inline void pixel(uint32_t& d, uint32_t s, uint32_t op) {
        uint32_t mixed = d;
        mix_into(mixed, s, scaled_weight<Variant>(s >> 24, d >> 24, op));
        d = depth(s) > depth(d) ? mixed : d;
    }

    // The pixel in front (T) lies over the other (B); the opacity scales the layer either way.
    static inline void alpha_pixel(uint32_t& d, uint32_t s, float o) {
        Premult S = premultiply_source(s, o);
        Premult D = premultiply(d);
        bool source_front = depth(s) > depth(d);
        const Premult& T = source_front ? S : D;
        const Premult& B = source_front ? D : S;
        Premult R;
        R.a = over_alpha(T.a, B.a);
        for (int i = 0; i < 3; ++i)
            R.c[i] = B.c[i] * (1.0f - T.a) + T.c[i];
        d = unpremultiply(R);
    }
};

} // namespace
} // namespace combine

using RIP::combine::ZBufferFamily;

RIP_FC_DEFINE_FAMILY(zb, ZBufferFamily)

} // namespace Zantiq::Orvella::RIP
