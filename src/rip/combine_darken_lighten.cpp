// The darken and lighten composite methods: each colour channel takes the smaller or the
// larger of the layer's and the destination's value.
#include "rip/combine_kernels.h"
#include "utility/blend_formulas.h"

namespace Zantiq::Orvella::RIP {

namespace blend_formula = Zantiq::Orvella::Utility::blend_formula;

namespace combine {
namespace {

// Floating-point form shared by both: where the layer's channel wins (the products compared
// by the caller), the layer lies over the destination, otherwise the destination over it.
// Both forms are formed and one is selected, which compiles without a branch on the data.
inline float darken_lighten_alpha(bool source_wins, float sa, float sc, float da, float dc) {
    float source_over = sc + dc * (1.0f - sa);
    float dest_over = sc * (1.0f - da) + dc;
    return select_float(source_wins, source_over, dest_over);
}

struct DarkenFamily : ChannelFamily<DarkenFamily> {
#if ORVELLA_HAVE_AVX2_FORM
    static ORVELLA_TARGET_AVX512 inline __m512i channel_words(__m512i d, __m512i s) {
        return channel_words::darken(d, s);
    }
#endif
    static inline uint32_t channel(uint32_t d, uint32_t s) {
        return uint32_t(blend_formula::darken(int(d), int(s)));
    }
    static inline float channel_alpha(float sa, float sc, float da, float dc) {
        return darken_lighten_alpha(sa * dc > sc * da, sa, sc, da, dc);
    }
};

struct LightenFamily : ChannelFamily<LightenFamily> {
#if ORVELLA_HAVE_AVX2_FORM
    static ORVELLA_TARGET_AVX512 inline __m512i channel_words(__m512i d, __m512i s) {
        return channel_words::lighten(d, s);
    }
#endif
    static inline uint32_t channel(uint32_t d, uint32_t s) {
        return uint32_t(blend_formula::lighten(int(d), int(s)));
    }
    static inline float channel_alpha(float sa, float sc, float da, float dc) {
        return darken_lighten_alpha(sc * da > sa * dc, sa, sc, da, dc);
    }
};

} // namespace
} // namespace combine

using RIP::combine::DarkenFamily;
using RIP::combine::LightenFamily;

RIP_FC_DEFINE_FAMILY(darken, DarkenFamily)
RIP_FC_DEFINE_FAMILY(lighten, LightenFamily)

} // namespace Zantiq::Orvella::RIP
