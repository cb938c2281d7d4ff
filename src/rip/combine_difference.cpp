// The difference composite method: the weight scales the layer's colour, and each channel
// becomes the absolute difference from the destination's.
#include "rip/combine_kernels.h"
#include "utility/blend_formulas.h"

namespace Zantiq::Orvella::RIP {

namespace blend_formula = Zantiq::Orvella::Utility::blend_formula;

namespace combine {
namespace {

// (x * op) / 65535 rounded; x and op at most 0xFFFF, so the sum stays within 32 bits.
constexpr uint32_t rounded_scale(uint32_t x, uint32_t op) {
    return (x * op + 32767u) / 65535u;
}

struct DifferenceFamily {
    static constexpr bool kReadsOpacity = true;
    static constexpr bool kTransparentKeeps = true;
    static constexpr bool kWideIntegerForm = true;

    // mask_flat, unmask_flat and unmask_norm take the common weights; the other six scale
    // by the opacity with a rounded division.
    template <V Variant> static constexpr uint32_t weight(uint32_t s, uint32_t d, uint32_t op) {
        if constexpr (Variant == V::mask_flat || Variant == V::unmask_flat ||
                      Variant == V::unmask_norm) {
            return scaled_weight<Variant>(s, d, op);
        } else {
            // f from the source's top byte, g from the destination's.
            constexpr bool source_mask = Variant == V::mask_norm || Variant == V::mask_inv;
            constexpr bool dest_norm = Variant == V::mask_norm || Variant == V::invmask_norm;
            uint32_t f = source_mask ? 0xFFFFu - 257u * s : 257u * s;
            uint32_t g = dest_norm ? 257u * d : 0xFFFFu - 257u * d;
            if constexpr (Variant == V::invmask_flat)
                return rounded_scale(f, op);
            else if constexpr (Variant == V::unmask_inv)
                return rounded_scale(g, op);
            else
                return rounded_scale((f * g) >> 16, op);
        }
    }

    template <V Variant> static inline void pixel(uint32_t& d, uint32_t s, uint32_t op) {
        uint32_t w = weight<Variant>(s >> 24, d >> 24, op);
        uint32_t out = d & kTop;
        for (int i = 0; i < 3; ++i) {
            int v = blend_formula::scale_channel<blend_formula::WeightScaling::nearest_65535>(
                int(component(s, i)), int(w));
            out |= blend_formula::difference(int(component(d, i)), v) << (16 - 8 * i);
        }
        d = out;
    }

    static inline void alpha_pixel(uint32_t& d, uint32_t s, float o) {
        Premult S = premultiply_source(s, o);
        Premult D = premultiply(d);
        Premult R;
        R.a = over_alpha(D.a, S.a);
        for (int i = 0; i < 3; ++i) {
            float a = S.c[i] * D.a, b = S.a * D.c[i];
            R.c[i] = (S.c[i] + D.c[i]) - ((a < b ? a : b) * 2.0f);
        }
        d = unpremultiply(R);
    }
};

} // namespace
} // namespace combine

using RIP::combine::DifferenceFamily;

RIP_FC_DEFINE_FAMILY(difference, DifferenceFamily)

} // namespace Zantiq::Orvella::RIP
