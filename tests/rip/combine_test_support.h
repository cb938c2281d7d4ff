// Shared fixture of the composite method tests: small invertible absorption and density
// tables, fresh per-thread slots, and the check of one family against a table of pixel cases.
#pragma once

#include "rip/combine_methods.h"
#include "rip/combine_setup.h"
#include "rip/rip_color_helpers.h"
#include "support/simd_form_environment.h"
#include "utility/simd_level.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace combine_test {

using V = Zantiq::Orvella::RIP::CombineVariant;

// A floating-point rule as the general round trip computes it: both pixels premultiplied (the
// source then scaled by the opacity), each colour by channel(sa, sc, da, dc), the alpha
// (sa + da) - sa * da, and back to a pixel.
template <class Channel> uint32_t general_round_trip(uint32_t d, uint32_t s, unsigned short op, Channel channel) {
    const float o = float(op) * (1.0f / 65536.0f);
    float sa, sc[3], da, dc[3];
    Zantiq::Orvella::RIP::RIP_premultiply_alpha(s, sa, sc[0], sc[1], sc[2]);
    Zantiq::Orvella::RIP::RIP_ApplyOpacity(o, sa, sc[0], sc[1], sc[2]);
    Zantiq::Orvella::RIP::RIP_premultiply_alpha(d, da, dc[0], dc[1], dc[2]);
    float rc[3];
    for (int i = 0; i < 3; ++i) rc[i] = channel(sa, sc[i], da, dc[i]);
    return Zantiq::Orvella::RIP::RIP_unpremultiply_alpha((sa + da) - sa * da, rc[0], rc[1], rc[2]);
}

// The kernel over a copy of dst from src at opacity op in every instruction-set form, the
// scalar form first: every pixel must come out as in want. Names the first that does not.
inline ::testing::AssertionResult same_in_every_form(Zantiq::Orvella::RIP::RIPCombineKernel kernel,
                                                     const std::vector<uint32_t>& dst,
                                                     const std::vector<uint32_t>& src,
                                                     const std::vector<uint32_t>& want,
                                                     unsigned short op) {
    orvella_test::SimdLevelGuard guard;
    std::vector<Zantiq::Orvella::Utility::simd::Level> forms = orvella_test::vector_simd_forms();
    forms.insert(forms.begin(), Zantiq::Orvella::Utility::simd::Level::scalar);
    for (Zantiq::Orvella::Utility::simd::Level form : forms) {
        Zantiq::Orvella::Utility::simd::set_active_level(form);
        std::vector<uint32_t> got = dst;
        kernel(got.data(), src.data(), int(got.size()), op);
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i] != want[i])
                return ::testing::AssertionFailure()
                       << Zantiq::Orvella::Utility::simd::level_name(form) << std::hex << " opacity " << op << " source "
                       << src[i] << " destination " << dst[i] << ": " << got[i] << ", not "
                       << want[i];
    }
    return ::testing::AssertionSuccess();
}

// One pixel laid by one variant: destination, source, opacity and the expected destination.
struct PixelCase {
    V variant;
    uint16_t op;
    uint32_t dst, src, expected;
};

// absorption[v] = (255 - v)^2 / 64 and density[i] = 255 - floor(sqrt(64 i)) (limited at 0),
// covering every sum of two absorptions: nearly, but not exactly, inverse to each other.
struct TestMixTables {
    short absorption[256];
    unsigned char density[2041];
    TestMixTables() {
        for (int v = 0; v < 256; ++v)
            absorption[v] = short(((255 - v) * (255 - v)) >> 6);
        for (int i = 0; i < 2041; ++i) {
            int root = 0;
            while ((root + 1) * (root + 1) <= 64 * i)
                ++root;
            density[i] = (unsigned char)(root >= 255 ? 0 : 255 - root);
        }
    }
};

class CombineTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_absorption_ = Zantiq::Orvella::RIP::HostInfoStorage::absorption_table;
        saved_density_ = Zantiq::Orvella::RIP::HostInfoStorage::density_table;
        Zantiq::Orvella::RIP::HostInfoStorage::absorption_table = tables_.absorption;
        Zantiq::Orvella::RIP::HostInfoStorage::density_table = tables_.density;
        Zantiq::Orvella::RIP::RIPFloatCombine::InitializeFloatCombine();
    }
    void TearDown() override {
        Zantiq::Orvella::RIP::RIPFloatCombine::FinalizeFloatCombine();
        Zantiq::Orvella::RIP::HostInfoStorage::absorption_table = saved_absorption_;
        Zantiq::Orvella::RIP::HostInfoStorage::density_table = saved_density_;
    }

    // Each case through the pure kernel and through the named procedure with the opacity in
    // the slot (pixel in the middle of a span of three, whose neighbours must stay).
    static void CheckFamily(Zantiq::Orvella::RIP::CombineFamily family, std::initializer_list<PixelCase> cases) {
        for (const PixelCase& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << CombineFamilyName(family) << " " << CombineVariantName(c.variant)
                         << std::hex << " op " << c.op << " dst " << c.dst << " src " << c.src);
            uint32_t d = c.dst, s = c.src;
            CombineKernel(family, c.variant)(&d, &s, 1, c.op);
            EXPECT_EQ(d, c.expected) << "kernel";

            Zantiq::Orvella::RIP::RIPFloatCombine::SetFloatCombineOpacity(c.op);
            unsigned int dst[3] = {0x11223344u, c.dst, 0x55667788u};
            unsigned int src[3] = {0x00ABCDEFu, c.src, 0x00FEDCBAu};
            CombineProcedure(family, c.variant)(dst + 1, src + 1, 1);
            EXPECT_EQ(dst[1], c.expected) << "procedure";
            EXPECT_EQ(dst[0], 0x11223344u);
            EXPECT_EQ(dst[2], 0x55667788u);
        }
    }

private:
    TestMixTables tables_;
    short* saved_absorption_ = nullptr;
    unsigned char* saved_density_ = nullptr;
};

} // namespace combine_test
