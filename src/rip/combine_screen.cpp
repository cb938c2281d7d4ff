// The screen composite method: the layer lightens what lies beneath it by the complement of
// the product of the two complements.
#include "rip/combine_kernels.h"
#include "utility/blend_formulas.h"

namespace Zantiq::Orvella::RIP {

namespace blend_formula = Zantiq::Orvella::Utility::blend_formula;

namespace combine {
namespace {

struct ScreenFamily : ChannelFamily<ScreenFamily> {
#if ORVELLA_HAVE_AVX2_FORM
    static ORVELLA_TARGET_AVX512 inline __m512i channel_words(__m512i d, __m512i s) {
        return channel_words::screen(d, s);
    }
#endif
    // Truncated, with no rounding term.
    static inline uint32_t channel(uint32_t d, uint32_t s) {
        return uint32_t(blend_formula::screen(int(d), int(s)));
    }
    static inline float channel_alpha(float, float sc, float, float dc) {
        return (sc + dc) - sc * dc;
    }
};

} // namespace
} // namespace combine

using RIP::combine::ScreenFamily;

RIP_FC_DEFINE_FAMILY(screen, ScreenFamily)

} // namespace Zantiq::Orvella::RIP
