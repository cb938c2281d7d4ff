// The dye absorption composite method: subtractive mixing, the layer's absorption added to
// the destination's through the host's absorption and density tables.
#include "rip/combine_kernels.h"

namespace Zantiq::Orvella::RIP {

namespace combine {
namespace {

struct DyeFamily {
    static constexpr bool kReadsOpacity = true;

    // Every variant maps each channel through the two tables, even at w = 0; only mask_flat
    // skips a fully transparent layer pixel.
    template <V Variant> static inline void pixel(uint32_t& d, uint32_t s, uint32_t op) {
        uint32_t st = s >> 24;
        if constexpr (Variant == V::mask_flat) {
            if (st == 255) return;
        }
        uint32_t w = scaled_weight<Variant>(st, d >> 24, op);
        d = (d & kTop) | RIP_colormix1(d, s, uint16_t(w));
    }

    // Absorptions weighted by coverage and summed over the union of the two alphas; the top
    // byte is truncated, not rounded.
    static inline void alpha_pixel(uint32_t& d, uint32_t s, float o) {
        const short* absorption = HostInfoStorage::absorption_table;
        const unsigned char* density = HostInfoStorage::density_table;
        float sa = float(s >> 24) * kRIPInv255, da = float(d >> 24) * kRIPInv255;
        float Sa = (1.0f - sa) * o, Da = 1.0f - da;
        float Ra = (Da + Sa) - Da * Sa;
        if (Ra == 0.0f) {
            d = kTop | uint32_t(density[0]) * 0x010101u;
            return;
        }
        float kD = (1.0f / 1024.0f) * Da, kS = (1.0f / 1024.0f) * Sa;
        float scale = 1024.0f / Ra;
        uint32_t out = uint32_t(int(255.0f - Ra * 255.0f)) << 24;
        for (int i = 0; i < 3; ++i) {
            float P = float(absorption[component(d, i)]) * kD;
            float Q = float(absorption[component(s, i)]) * kS;
            float v = (((P + Q) * (Da * Sa)) + P * (1.0f - Sa)) + Q * (1.0f - Da);
            out |= uint32_t(density[int(v * scale)]) << (16 - 8 * i);
        }
        d = out;
    }
};

} // namespace
} // namespace combine

using RIP::combine::DyeFamily;

RIP_FC_DEFINE_FAMILY(dye, DyeFamily)

} // namespace Zantiq::Orvella::RIP
