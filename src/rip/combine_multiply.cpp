// The multiply composite method (numbers 4 and 11): the layer darkens what lies beneath it
// by the product of the two colours.
#include "rip/combine_kernels.h"
#include "utility/blend_formulas.h"

namespace Zantiq::Orvella::RIP {

namespace blend_formula = Zantiq::Orvella::Utility::blend_formula;

namespace combine {
namespace {

struct MultiplyFamily : ChannelFamily<MultiplyFamily> {
#if ORVELLA_HAVE_AVX2_FORM
    static ORVELLA_TARGET_AVX512 inline __m512i channel_words(__m512i d, __m512i s) {
        return channel_words::multiply(d, s);
    }
#endif
    static inline uint32_t channel(uint32_t d, uint32_t s) {
        return uint32_t(blend_formula::multiply<blend_formula::ProductRounding::nearest_255>(int(d), int(s)));
    }
    static inline float channel_alpha(float sa, float sc, float da, float dc) {
        return ((dc + (1.0f - da)) * sc) + dc * (1.0f - sa);
    }
};

} // namespace
} // namespace combine

using RIP::combine::MultiplyFamily;

RIP_FC_DEFINE_FAMILY(mul, MultiplyFamily)

} // namespace Zantiq::Orvella::RIP
