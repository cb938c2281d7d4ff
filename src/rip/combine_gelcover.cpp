// The gel cover composite method: a coloured gel that stains what lies beneath it with its
// absorption at low weight and covers it with its own colour at full weight.
#include "rip/combine_kernels.h"

namespace Zantiq::Orvella::RIP {

namespace combine {
namespace {

struct GelCoverFamily {
    static constexpr bool kReadsOpacity = true;

    // From the variant's full 32-bit weight W: p (about t squared) moves the colour towards the
    // layer's, q (about t (1 - t)) stains it with the layer's absorption.
    template <V Variant> static inline void pixel(uint32_t& d, uint32_t s, uint32_t op) {
        uint32_t W = scaled_weight_full<Variant>(s >> 24, d >> 24, op);
        uint32_t t = W >> 16;
        if (t == 0) return;
        if (t == 0xFFFF) {
            d = (d & kTop) | (s & kColor);
            return;
        }
        const short* absorption = HostInfoStorage::absorption_table;
        const unsigned char* density = HostInfoStorage::density_table;
        int a = int(W >> 17);
        int b = int((0xFFFFu - t) >> 1);
        int p = (a * a) >> 14;
        int q = (a * b) >> 14;
        uint32_t out = d & kTop;
        for (int i = 0; i < 3; ++i) {
            int sc = int(component(s, i)), dc = int(component(d, i));
            int mixed = dc + (((sc - dc) * p) >> 16);
            out |= uint32_t(density[absorption[mixed] + ((absorption[sc] * q) >> 16)])
                   << (16 - 8 * i);
        }
        d = out;
    }

    // The same two steps in premultiplied floating point; the top byte is truncated.
    static inline void alpha_pixel(uint32_t& d, uint32_t s, float o) {
        const short* absorption = HostInfoStorage::absorption_table;
        const unsigned char* density = HostInfoStorage::density_table;
        float sa = float(s >> 24) * kRIPInv255, da = float(d >> 24) * kRIPInv255;
        float t = o * (1.0f - sa);
        float p = t * t;
        float q = t - p;
        float Da = 1.0f - da;
        float A1 = (Da + p) - Da * p;
        float Ra = (q - q * A1) + A1;
        if (Ra == 0.0f) {
            d = kTop | uint32_t(density[0]) * 0x010101u;
            return;
        }
        // A1 is 0 only with Ra (nothing covers); kept from a division by zero all the same.
        float to_channel = A1 > 0.0f ? 255.0f / A1 : 0.0f;
        float scale = 1024.0f / Ra;
        float qs = (1.0f / 1024.0f) * q;
        uint32_t out = uint32_t(int(255.0f - Ra * 255.0f)) << 24;
        for (int i = 0; i < 3; ++i) {
            float S = float(component(s, i)), D = float(component(d, i));
            int mixed = int(((S * p + (D * Da) * (1.0f - p)) * kRIPInv255) * to_channel);
            float M = (float(absorption[mixed]) * (1.0f / 1024.0f)) * A1;
            float Q = float(absorption[component(s, i)]) * qs;
            float v = (((M + Q) * (q * A1)) + M * (1.0f - q)) + Q * (1.0f - A1);
            out |= uint32_t(density[int(v * scale)]) << (16 - 8 * i);
        }
        d = out;
    }
};

} // namespace
} // namespace combine

using RIP::combine::GelCoverFamily;

RIP_FC_DEFINE_FAMILY(gelcover, GelCoverFamily)

} // namespace Zantiq::Orvella::RIP
