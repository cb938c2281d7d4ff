// The overlay, hard light and soft light composite methods: multiply or screen by channel,
// decided by the destination (overlay) or by the layer (hard and soft light).
#include "rip/combine_kernels.h"

#include <cmath>

namespace rip_combine {
namespace {

// Alpha of overlay and hard light, in their own order of operations.
inline float light_alpha(float sa, float da) {
    return (sa - sa * da) + da;
}

struct OverlayFamily : ChannelFamily<OverlayFamily> {
    // 511, not 510: D = 128 gives S exactly.
    static inline uint32_t channel(uint32_t d, uint32_t s) {
        return d < 128 ? (2 * s * d) / 255 : 255 - ((511 - 2 * d) * (255 - s)) / 255;
    }
    static inline float result_alpha(float sa, float da) { return light_alpha(sa, da); }
    static inline float channel_alpha(float sa, float sc, float da, float dc) {
        if (da > dc + dc) return (((sc + sc) + (1.0f - sa)) * dc) + sc * (1.0f - da);
        return sc * (1.0f - da) + ((dc * (1.0f - sa) + sa * da) - ((da - dc) * 2.0f) * (sa - sc));
    }
};

struct HardLightFamily : ChannelFamily<HardLightFamily> {
    // 511, not 510: S = 128 gives D exactly.
    static inline uint32_t channel(uint32_t d, uint32_t s) {
        return s < 128 ? (2 * s * d) / 255 : 255 - ((511 - 2 * s) * (255 - d)) / 255;
    }
    static inline float result_alpha(float sa, float da) { return light_alpha(sa, da); }
    static inline float channel_alpha(float sa, float sc, float da, float dc) {
        if (sa > sc + sc) return (((sc + sc) + (1.0f - sa)) * dc) + sc * (1.0f - da);
        return ((sc * (1.0f - da) + sa * da) - ((sa - sc) * 2.0f) * (da - dc)) + dc * (1.0f - sa);
    }
};

struct SoftLightFamily : ChannelFamily<SoftLightFamily> {
    // Both quotients truncated; S = 128 gives D.
    static inline uint32_t channel(uint32_t d, uint32_t s) {
        return s < 128 ? d - ((128 - s) * d) / 510 : d + ((s - 128) * (255 - d)) / 510;
    }
    // The floating-point form follows its own curve (m is the destination's unpremultiplied
    // colour); its last branch is formed in double precision and rounded once.
    static inline float channel_alpha(float sa, float sc, float da, float dc) {
        float m = da == 0.0f ? 0.0f : dc / da;
        float k = (sc + sc) - sa;
        if (sa > sc + sc) return ((sa - (1.0f - m) * k) + (1.0f - sa)) * dc + sc * (1.0f - da);
        if (da >= 8.0f * dc)
            return ((sa - ((1.0f - m) * (3.0f - m * 8.0f)) * k) + (1.0f - sa)) * dc +
                   sc * (1.0f - da);
        double first = double(sc * (1.0f - da)) + double(sa * dc);
        double curve = double(k) * (std::sqrt(double(m)) * double(da) - double(dc));
        return float((first + curve) + double(dc * (1.0f - sa)));
    }
};

} // namespace
} // namespace rip_combine

using rip_combine::HardLightFamily;
using rip_combine::OverlayFamily;
using rip_combine::SoftLightFamily;

RIP_FC_DEFINE_FAMILY(overlay, OverlayFamily)
RIP_FC_DEFINE_FAMILY(hard_light, HardLightFamily)
RIP_FC_DEFINE_FAMILY(soft_light, SoftLightFamily)
