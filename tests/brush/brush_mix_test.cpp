// The brush colour, depth and mask mixes of the media tools, pinned by
// worked cases, and the rescaling rows they use.
#include <gtest/gtest.h>

#include <random>

#include "brush/engine/brush_mix.h"
#include "brush/engine/engine_context.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace {

// A mix by the current brush's state and dab type.
unsigned owner_mix(unsigned color, unsigned pixel, int weight, bool depth, Brush::BlendMode mode) {
    // The brush state is read afresh on each call, so a test sets BSR and dab_type first and mixes
    // afterwards. With depth true, color and pixel are whole depth values instead of packed
    // channels.
    const Brush::ActiveBrush& b = active_brush();
    return NewBrushMix(b.BSR, int(b.bdef.dab_type), color, pixel, weight, depth, mode);
}

// The active brush outlives a single test, so it is reset on both sides: no test starts from
// another's span_mode or depth settings, and none leaves its own behind.
class BrushMixTest : public ::testing::Test {
protected:
    void SetUp() override { orvella_test::ResetEngineAndBrush(); }
    void TearDown() override { orvella_test::ResetEngineAndBrush(); }
};

TEST_F(BrushMixTest, WorkedCases) {
    struct Case {
        const char* name;
        bool transparent;
        uint8_t span_mode;
        int mode;
        unsigned color, pixel;
        int weight;
        unsigned expected;
    };
    // Weights run from 0 to 65536, which is full. The opaque cases keep the pixel's top byte: at
    // half weight red goes from 0 to 0x80 and blue from 0xFF to 0x80, while 0x7F stays. With
    // span_mode 2 that byte scales the weight as well, so red reaches only 0x3F. On a transparent
    // target the top byte measures transparency, 0xFF being empty: half red over nothing gives
    // 0x80 there and undarkened red below it.
    const Case cases[] = {
        {"cover, flat", false, 1, 1, 0x00FF0000u, 0x7F0000FFu, 32768, 0x7F800080u},
        {"cover, weighted by the mask byte", false, 2, 1, 0x00FF0000u, 0x7F0000FFu, 32768, 0x7F3F00C0u},
        {"cover, weight 0", false, 1, 1, 0x00FF0000u, 0x7F0000FFu, 0, 0x7F0000FFu},
        {"build-up, white colour", false, 1, 2, 0x00FFFFFFu, 0x00102030u, 65536, 0x00FFFFFFu},
        {"build-up, red on black", false, 1, 2, 0x00FF0000u, 0x00000000u, 65536, 0x00FF0000u},
        {"other mode", false, 1, 3, 0x00FF0000u, 0x12345678u, 65536, 0x12345678u},
        {"transparent cover, full over opaque", true, 1, 1, 0x00FFFFFFu, 0x00000000u, 65536, 0x00FFFFFFu},
        {"transparent cover, half red over nothing", true, 1, 1, 0x00FF0000u, 0xFF000000u, 32768, 0x80FF0000u},
        {"transparent cover, weight 0", true, 1, 1, 0x00FF0000u, 0xFF000000u, 0, 0xFF000000u},
        {"transparent build-up, weight below one step", true, 1, 2, 0x000000FFu, 0xFF000000u, 255, 0xFF000000u},
        {"transparent build-up, full blue over nothing", true, 1, 2, 0x000000FFu, 0xFF000000u, 65536, 0x000000FFu},
        {"transparent, other mode", true, 1, 0, 0x000000FFu, 0xFF000000u, 65536, 0xFF000000u},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        active_brush().BSR.transparent_target = k.transparent;
        active_brush().BSR.span_mode = k.span_mode;
        EXPECT_EQ(owner_mix(k.color, k.pixel, k.weight, false, Brush::BlendMode(k.mode)),
                  k.expected);
    }
}

TEST_F(BrushMixTest, DepthMix) {
    struct Case {
        const char* name;
        int dab_type, depth_pull, z_mask;
        unsigned color, pixel;
        int weight;
        unsigned expected;
    };
    // At full weight a depth_step of 0x100 moves the depth by 512, so 1000 becomes 1512 or 488,
    // and the result is held within 0 to 65535. The pull adds part of the gap to the colour: (2000
    // - 1000) * 128 / 256 = 500, hence 2012.
    const Case cases[] = {
        {"raised by the step", 0, 0, 0, 0, 1000, 65536, 1512},
        {"lowered with z-mask bit 8", 0, 0, 8, 0, 1000, 65536, 488},
        {"clamped above", 0, 0, 0, 0, 65500, 65536, 65535},
        {"clamped below", 0, 0, 8, 0, 100, 65536, 0},
        {"weight 0", 0, 1, 0, 2000, 1000, 0, 1000},
        {"pulled toward the colour by a bristle dab", 8, 1, 0, 2000, 1000, 65536, 2012},
        {"no pull for other dabs", 12, 1, 0, 2000, 1000, 65536, 1512},
    };
    active_brush().BSR.depth_step = 0x100;
    active_brush().BSR.depth_pull_scale = 128;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        active_brush().bdef.dab_type = k.dab_type;
        active_brush().BSR.depth_pull = k.depth_pull;
        active_brush().BSR.z_drawing_mask = uint8_t(k.z_mask);
        EXPECT_EQ(owner_mix(k.color, k.pixel, k.weight, true, Brush::kBlendCover), k.expected);
    }
}

TEST_F(BrushMixTest, BuildUpOnAnOpaqueTargetNeverLowersAChannel) {
    // A fixed seed makes a failing draw come back on the next run.
    std::mt19937 gen(5);
    active_brush().BSR.span_mode = 1;
    for (int i = 0; i < 20000; ++i) {
        const unsigned color = gen() & 0xFFFFFFu, pixel = gen();
        // The modulus is 65537, not 65536, so that full weight can be drawn too.
        const int weight = int(gen() % 65537);
        const unsigned out = owner_mix(color, pixel, weight, false, Brush::kBlendBuildUp);
        ASSERT_EQ(out >> 24, pixel >> 24);
        for (int shift : {0, 8, 16})
            ASSERT_GE((out >> shift) & 0xFF, (pixel >> shift) & 0xFF) << std::hex << color << " " << pixel;
    }
}

TEST_F(BrushMixTest, MaskMixAndRescalingRows) {
    // The first argument is the value mixed in, the second the mask already there: halfway from
    // 100 to 200 is 150.
    EXPECT_EQ(Brush::NewBrushMaskMix(200, 100, 32768), 150);
    EXPECT_EQ(Brush::NewBrushMaskMix(0, 255, 65536), 0);
    EXPECT_EQ(Brush::NewBrushMaskMix(255, 0, 0), 0);
    for (int k = 0; k < 256; ++k) {
        ASSERT_EQ(Brush::mRecipArrayData[0][k], k);
        ASSERT_EQ(Brush::mRecipArrayData[255][k], k);
    }
    // Row n stretches n..255 over 0..255, so entries below n come out negative and callers must
    // expect that.
    for (int n = 1; n <= 254; ++n) {
        ASSERT_EQ(Brush::mRecipArrayData[n][n], 0) << n;
        ASSERT_EQ(Brush::mRecipArrayData[n][255], 255) << n;
        ASSERT_LT(Brush::mRecipArrayData[n][0], 0) << n;
    }
    // The stretch factor 255 / 127 is 65794 in 15-bit fixed point and 16384 rounds to nearest: 64
    // steps above 128 give 129.
    EXPECT_EQ(Brush::mRecipArrayData[128][192], (16384 + 64 * 65794) >> 15);
}

} // namespace
