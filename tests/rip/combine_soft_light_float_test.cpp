// Soft light's floating-point rule in every instruction-set form against the rule written
// plainly: a branch for an empty destination and the library's square root. The kernel forms
// the quotient without a branch and takes the square root as one instruction on whole vectors;
// both must give the same bits for every pair of top bytes and every opacity tried.
#include "combine_test_support.h"
#include "rip/combine_methods.h"
#include "rip/combine_setup.h"
#include "support/simd_form_environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace RIP = Zantiq::Orvella::RIP;

namespace {

float plain_soft_light_channel(float sa, float sc, float da, float dc) {
    float m;
    if (da == 0.0f)
        m = 0.0f;
    else
        m = dc / da;
    const float k = (sc + sc) - sa;
    if (sa > sc + sc) return ((sa - (1.0f - m) * k) + (1.0f - sa)) * dc + sc * (1.0f - da);
    if (da >= 8.0f * dc)
        return ((sa - ((1.0f - m) * (3.0f - m * 8.0f)) * k) + (1.0f - sa)) * dc + sc * (1.0f - da);
    const double first = double(sc * (1.0f - da)) + double(sa * dc);
    const double curve = double(k) * (std::sqrt(double(m)) * double(da) - double(dc));
    return float((first + curve) + double(dc * (1.0f - sa)));
}

uint32_t plain_soft_light(uint32_t d, uint32_t s, unsigned short op) {
    return combine_test::general_round_trip(d, s, op, plain_soft_light_channel);
}

TEST(SoftLightFloatRule, EveryFormMatchesThePlainRuleOnEveryPairOfTopBytes) {
    const RIP::RIPCombineKernel kernel = CombineKernel(RIP::CombineFamily::soft_light, RIP::CombineVariant::mask_flat_alpha);
    std::mt19937 rng(14);
    std::vector<uint32_t> src(65536), dst(65536), want(65536);
    for (unsigned short op : {0x0101, 0x8000, 0xC000, 0xFFFF}) {
        for (uint32_t i = 0; i < 65536; ++i) {
            uint32_t sc = rng() & 0x00FFFFFFu, dc = rng() & 0x00FFFFFFu;
            if (i % 7 == 0) sc = (i & 8) ? 0x00FFFFFFu : 0x00808080u;
            if (i % 5 == 0) dc = (i & 16) ? 0x00FFFFFFu : 0u;
            src[i] = ((i >> 8) << 24) | sc;
            dst[i] = ((i & 0xFF) << 24) | dc;
            want[i] = plain_soft_light(dst[i], src[i], op);
        }
        ASSERT_TRUE(combine_test::same_in_every_form(kernel, dst, src, want, op));
    }
}

} // namespace
