// The reverse out composite method: the layer inverts what lies beneath it wherever it covers;
// its own colour plays no part.
#include "rip/combine_kernels.h"
#include "utility/blend_formulas.h"

namespace Zantiq::Orvella::RIP {

namespace blend_formula = Zantiq::Orvella::Utility::blend_formula;

namespace combine {
namespace {

struct ReverseOutFamily : ChannelFamily<ReverseOutFamily> {
#if ORVELLA_HAVE_AVX2_FORM
    static ORVELLA_TARGET_AVX512 inline __m512i channel_words(__m512i d, __m512i s) {
        return channel_words::reverse_out(d, s);
    }
#endif
    static inline uint32_t channel(uint32_t d, uint32_t) { return blend_formula::reverse_out(d); }
    static inline uint32_t blend(uint32_t d, uint32_t) { return blend_formula::reverse_out_word(d) & kColor; }
    static inline float channel_alpha(float sa, float sc, float da, float dc) {
        return ((sc * (1.0f - da) + sa * da) - dc * (sa + sa)) + dc;
    }
};

} // namespace
} // namespace combine

using RIP::combine::ReverseOutFamily;

RIP_FC_DEFINE_FAMILY(rev, ReverseOutFamily)

} // namespace Zantiq::Orvella::RIP
