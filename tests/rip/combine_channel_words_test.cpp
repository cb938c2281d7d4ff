// The 512-bit channel rules of the layer composite methods against their scalar formulas on
// every pair of channel values (d, s), 65,536 pairs per rule.
#include "rip/combine_channel_words.h"
#include "utility/blend_formulas.h"
#include "utility/simd_level.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace simd = Zantiq::Orvella::Utility::simd;
namespace blend_formula = Zantiq::Orvella::Utility::blend_formula;

// Named: the area's tests compile in batches of several files.
namespace channel_words_test {

#if ORVELLA_HAVE_AVX2_FORM
namespace words = Zantiq::Orvella::RIP::combine::channel_words;

using WordsRule = __m512i (*)(__m512i, __m512i);
using ScalarRule = int (*)(int, int);

// The vector rules wrapped as functions of this file's target, so that a table can hold them.
template <__m512i (*Rule)(__m512i, __m512i)>
ORVELLA_TARGET_AVX512 __m512i call(__m512i d, __m512i s) {
    return Rule(d, s);
}

ORVELLA_TARGET_AVX512 void run(WordsRule rule, const uint16_t* d, const uint16_t* s,
                               uint16_t* out) {
    _mm512_storeu_si512(out, rule(_mm512_loadu_si512(d), _mm512_loadu_si512(s)));
}

int multiply(int d, int s) {
    return blend_formula::multiply<blend_formula::ProductRounding::nearest_255>(d, s);
}
int reverse_out(int d, int) {
    return blend_formula::reverse_out(d);
}
int darken(int d, int s) {
    return blend_formula::darken(d, s);
}
int lighten(int d, int s) {
    return blend_formula::lighten(d, s);
}

struct RuleCase {
    const char* name;
    WordsRule vector;
    ScalarRule scalar;
};

const RuleCase kRules[] = {
    {"screen", call<words::screen>, blend_formula::screen},
    {"soft_light", call<words::soft_light>, blend_formula::soft_light},
    {"overlay", call<words::overlay>, blend_formula::overlay},
    {"hard_light", call<words::hard_light>, blend_formula::hard_light},
    {"multiply", call<words::multiply>, multiply},
    {"darken", call<words::darken>, darken},
    {"lighten", call<words::lighten>, lighten},
    {"reverse_out", call<words::reverse_out>, reverse_out},
};
#endif

TEST(CombineChannelWords, EveryPairOfChannelValuesMatchesTheScalarRule) {
#if ORVELLA_HAVE_AVX2_FORM
    if (!simd::avx512_usable(simd::current_processor_report()))
        GTEST_SKIP() << "no AVX-512 BW here";
    for (const RuleCase& rule : kRules) {
        // 32 words a call: one destination value against 32 source values.
        for (int d = 0; d < 256; ++d) {
            for (int s0 = 0; s0 < 256; s0 += 32) {
                uint16_t dw[32], sw[32], out[32];
                for (int k = 0; k < 32; ++k) {
                    dw[k] = uint16_t(d);
                    sw[k] = uint16_t(s0 + k);
                }
                run(rule.vector, dw, sw, out);
                for (int k = 0; k < 32; ++k)
                    ASSERT_EQ(int(out[k]), rule.scalar(d, s0 + k))
                        << rule.name << " d " << d << " s " << s0 + k;
            }
        }
    }
#else
    GTEST_SKIP() << "no AVX-512 form in this build";
#endif
}

} // namespace channel_words_test
