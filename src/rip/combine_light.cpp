// The overlay, hard light and soft light composite methods: multiply or screen by channel,
// decided by the destination (overlay) or by the layer (hard and soft light).
#include "rip/combine_kernels.h"
#include "utility/blend_formulas.h"

#include <cmath>

namespace Zantiq::Orvella::RIP {

namespace blend_formula = Zantiq::Orvella::Utility::blend_formula;

namespace combine {
namespace {

// Alpha of overlay and hard light, in their own order of operations.
inline float light_alpha(float sa, float da) {
    return (sa - sa * da) + da;
}

struct OverlayFamily : ChannelFamily<OverlayFamily> {
#if ORVELLA_HAVE_AVX2_FORM
    static ORVELLA_TARGET_AVX512 inline __m512i channel_words(__m512i d, __m512i s) {
        return channel_words::overlay(d, s);
    }
#endif
    static inline uint32_t channel(uint32_t d, uint32_t s) {
        return uint32_t(blend_formula::overlay(int(d), int(s)));
    }
    static inline float result_alpha(float sa, float da) { return light_alpha(sa, da); }
    static inline float channel_alpha(float sa, float sc, float da, float dc) {
        float multiply = (((sc + sc) + (1.0f - sa)) * dc) + sc * (1.0f - da);
        float screen =
            sc * (1.0f - da) + ((dc * (1.0f - sa) + sa * da) - ((da - dc) * 2.0f) * (sa - sc));
        return select_float(da > dc + dc, multiply, screen);
    }
};

struct HardLightFamily : ChannelFamily<HardLightFamily> {
#if ORVELLA_HAVE_AVX2_FORM
    static ORVELLA_TARGET_AVX512 inline __m512i channel_words(__m512i d, __m512i s) {
        return channel_words::hard_light(d, s);
    }
#endif
    static inline uint32_t channel(uint32_t d, uint32_t s) {
        return uint32_t(blend_formula::hard_light(int(d), int(s)));
    }
    static inline float result_alpha(float sa, float da) { return light_alpha(sa, da); }
    static inline float channel_alpha(float sa, float sc, float da, float dc) {
        float multiply = (((sc + sc) + (1.0f - sa)) * dc) + sc * (1.0f - da);
        float screen =
            ((sc * (1.0f - da) + sa * da) - ((sa - sc) * 2.0f) * (da - dc)) + dc * (1.0f - sa);
        return select_float(sa > sc + sc, multiply, screen);
    }
};

struct SoftLightFamily : ChannelFamily<SoftLightFamily> {
#if ORVELLA_HAVE_AVX2_FORM
    static ORVELLA_TARGET_AVX512 inline __m512i channel_words(__m512i d, __m512i s) {
        return channel_words::soft_light(d, s);
    }
#endif
    static inline uint32_t channel(uint32_t d, uint32_t s) {
        return uint32_t(blend_formula::soft_light(int(d), int(s)));
    }
    // The floating-point form follows its own curve (m is the destination's unpremultiplied
    // colour); its last form is made in double precision and rounded once. All three forms are
    // made and one selected.
    static inline float channel_alpha(float sa, float sc, float da, float dc) {
        // m = 0 where da = 0; the quotient is then taken by 1 and discarded, so that no branch
        // guards the division (which would keep the loop from vectorising).
        const bool empty = da == 0.0f;
        float m = select_float(empty, 0.0f, dc / select_float(empty, 1.0f, da));
        float k = (sc + sc) - sa;
        float dark = ((sa - (1.0f - m) * k) + (1.0f - sa)) * dc + sc * (1.0f - da);
        float low =
            ((sa - ((1.0f - m) * (3.0f - m * 8.0f)) * k) + (1.0f - sa)) * dc + sc * (1.0f - da);
        double first = double(sc * (1.0f - da)) + double(sa * dc);
        double curve = double(k) * (std::sqrt(double(m)) * double(da) - double(dc));
        float high = float((first + curve) + double(dc * (1.0f - sa)));
        return select_float(sa > sc + sc, dark, select_float(da >= 8.0f * dc, low, high));
    }
};

} // namespace
} // namespace combine

using RIP::combine::HardLightFamily;
using RIP::combine::OverlayFamily;
using RIP::combine::SoftLightFamily;

RIP_FC_DEFINE_FAMILY(overlay, OverlayFamily)
RIP_FC_DEFINE_FAMILY(hard_light, HardLightFamily)
RIP_FC_DEFINE_FAMILY(soft_light, SoftLightFamily)

} // namespace Zantiq::Orvella::RIP
