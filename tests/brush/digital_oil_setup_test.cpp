// The digital oil tool's creation, its set-up per variant, stroke and
// sample, its profiles across the width and its value noise.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/media/digital_oil.h"
#include "support/current_brush.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

namespace {

// Gives each test a new tool with a fixed seed. The active brush's definition and the oil settings
// are shared by the whole program, so they are saved before a test changes them and put back
// afterwards.
class DigitalOilSetUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_bdef = active_brush().bdef;
        saved_oil = Brush::oil_bdef;
        // Create returns the base type, and a cast of null stays null, so the assertion that
        // follows still detects a refused creation.
        tool.reset(static_cast<Brush::CDigitalOilTool*>(Brush::CDigitalOilTool::Create(Brush::kDigitalOilBrushType, &globals)));
        ASSERT_NE(tool, nullptr);
        tool->Reset(12345);
    }
    void TearDown() override {
        active_brush().bdef = saved_bdef;
        Brush::oil_bdef = saved_oil;
    }
    // Profiles for a given profile size, as the stroke set-up builds them.
    void build_profiles(int n, int profile) {
        // The integer and float sizes are set together because the tool stores both. Writing them
        // directly skips SetUp, which would derive the size from the radius.
        tool->m_profileSize = n;
        tool->m_profileSizeF = float(n);
        Brush::oil_bdef.oil_profile = int16_t(profile);
        tool->SetupToolProfiles();
    }

    Brush::brush_def_record saved_bdef;
    Brush::oil_def_extras saved_oil;
    // Declared before the tool, which was created with its address, so it is destroyed after the
    // tool.
    Brush::CBrushGlobals globals;
    std::unique_ptr<Brush::CDigitalOilTool> tool;
};

TEST_F(DigitalOilSetUpTest, OnlyTheOilKindIsCreated) {
    for (int type = 0; type < Brush::kBrushTypeCount; ++type) {
        SCOPED_TRACE(type);
        std::unique_ptr<Brush::CBrush> made(
            Brush::CDigitalOilTool::Create(Brush::CBrushType(type), &globals));
        // The pointer is owned from the moment it is returned, so an unexpected tool is reported
        // and still freed.
        EXPECT_EQ(made != nullptr, type == Brush::kDigitalOilBrushType);
    }
}

TEST_F(DigitalOilSetUpTest, ProfileSizeFollowsTheRadiusWithinItsLimits) {
    // From radius 50 up the size is 2.2 times the radius, so 100 gives 220. Below that it stays at
    // 100, even for 49.9, where the product would be 109.78.
    struct Case {
        float radius;
        int n;
    } const cases[] = {{0.2f, 100}, {10, 100}, {49.9f, 100}, {50, 110}, {100, 220}, {750, 1650}};
    Brush::BrushToolHost::set(nullptr);
    struct Largest : Brush::IEngineAppHost {
        float* max_brush_radius() override {
            // Static because the caller receives its address and reads it after this call has
            // returned.
            static float largest = 1000.0f;
            return &largest;
        }
    } largest;
    // A limit of 1000 keeps the radius of 750 from being cut. The slot points at a local object
    // and is cleared further down, before that object goes away.
    Brush::EngineAppHost::set(&largest);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        active_brush().bdef.radius = c.radius;
        EXPECT_EQ(tool->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush()), 0);
        EXPECT_EQ(tool->m_profileSize, c.n);
        EXPECT_EQ(tool->m_profileSizeF, float(c.n));
    }
    // Without the host's own limit the tool host's largest radius (250) holds.
    Brush::EngineAppHost::set(nullptr);
    active_brush().bdef.radius = 750;
    tool->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    // The radius of 750 is cut to 250 before the size is worked out, and 2.2 times 250 is 550.
    EXPECT_EQ(tool->m_profileSize, 2 * 275);
}

TEST_F(DigitalOilSetUpTest, OilParametersFromTheVariant) {
    Brush::oil_bdef.load = 0;
    Brush::oil_bdef.trailoff = 0.5f;
    Brush::oil_bdef.wetness = 0.5f;
    Brush::oil_bdef.viscosity = 0.5f;
    Brush::oil_bdef.blend = 0;
    tool->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    EXPECT_EQ(tool->m_loadLevel, 0);
    EXPECT_EQ(tool->m_loadLevelF, 0.0f);
    EXPECT_FLOAT_EQ(tool->m_trailDistance, 125000.0f); // max(10000, 250000 T)
    // Blend 0 gives exactly 0, apart from the curve tested below, where 0.1 already gives 0.175.
    EXPECT_EQ(tool->m_blend, 0.0f);
    EXPECT_EQ(tool->m_wetLevel, 500000);
    EXPECT_FLOAT_EQ(tool->m_viscosity, 5000.0f);

    Brush::oil_bdef.load = 0.5f;
    Brush::oil_bdef.trailoff = 0.01f;
    tool->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    EXPECT_EQ(tool->m_loadLevel, 510000);
    // 250000 times 0.01 would be 2500, so the lower limit of 10000 takes over.
    EXPECT_FLOAT_EQ(tool->m_trailDistance, 10000.0f);

    // With V = W = 0.5 the viscosity and wetness factors are 1, leaving b / 2.
    struct Case {
        // The curve is far from linear: doubling the blend from 0.5 to 1 raises b from 2.25 to 20.
        float blend, b;
    } const cases[] = {{0.25f, 0.5f}, {0.5f, 2.25f}, {0.75f, 7.5f}, {1.0f, 20.0f}, {0.1f, 0.35f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        Brush::oil_bdef.blend = c.blend;
        tool->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        EXPECT_NEAR(tool->m_blend, c.b * 0.5f, 1e-5);
    }
}

TEST_F(DigitalOilSetUpTest, StrokeSetUpTakesTheWidthGrainDepthAndAdvancesTheNoise) {
    active_brush().bdef.radius = 8;
    active_brush().bdef.grain = 0.9f; // mix 0.1: strength sqrt(0.1) on a full-range paper
    active_brush().bdef.depth = 0.5f;
    Brush::oil_bdef.draw_depth = true;
    // Starting values other than 0 show that the stroke set-up adds to the noise offset but
    // restarts the dab count.
    tool->m_noiseOffset = 7;
    tool->m_dabCount = 3;
    tool->SetUpStroke(g_engine_stroke(), nullptr, nullptr, nullptr);
    EXPECT_EQ(tool->m_width, 16.0f);
    EXPECT_EQ(tool->m_halfWidth, 8.0f);
    EXPECT_EQ(tool->m_dabCount, 0);
    EXPECT_EQ(tool->m_firstDabPending, 1);
    EXPECT_EQ(tool->m_skipRendered, 1);
    EXPECT_NEAR(tool->m_grainStrength, std::sqrt(0.1f), 1e-5);
    // 255 times the depth of 0.5. The reciprocal is stored beside it and has to follow every
    // change of the scale.
    EXPECT_FLOAT_EQ(tool->m_depthScale, 127.5f);
    EXPECT_FLOAT_EQ(tool->m_depthScaleInv, 1 / 127.5f);
    // The offset grows by 800 for a radius of 8, on top of the 7 it started with, so successive
    // strokes read different stretches of noise.
    EXPECT_EQ(tool->m_noiseOffset, 807);

    active_brush().bdef.radius = 5; // too small to skip pixels of earlier quads
    tool->SetUpStroke(g_engine_stroke(), nullptr, nullptr, nullptr);
    EXPECT_EQ(tool->m_skipRendered, 0);

    // The end of the stroke moves the noise on by at least 2500000.
    Utility::CRect changed;
    tool->EndStroke(changed);
    // The 500 is the share of the second set-up, made with radius 5. Only a lower bound is checked
    // for the end of the stroke.
    EXPECT_GE(tool->m_noiseOffset, 807 + 500 + 2500000);
    EXPECT_EQ(tool->m_skipRendered, 0);
}

TEST_F(DigitalOilSetUpTest, WidthChangesAreHeldToThreePercentOnceTheFirstDabIsDown) {
    active_brush().bdef.radius = 10;
    active_brush().bdef.radius_animator = 1;
    tool->SetUpStroke(g_engine_stroke(), nullptr, nullptr, nullptr);
    // ComputeBristles takes the current m_width as the previous width, so the test plants a value
    // before each call.
    tool->m_width = 10; // the variant asks for 20
    tool->ComputeBristles(nullptr, nullptr, false);
    EXPECT_EQ(tool->m_width, 20.0f); // the first dab is still pending
    // Clearing the flag by hand stands for a first dab already laid, and from here on the limit
    // applies.
    tool->m_firstDabPending = 0;
    tool->m_width = 10;
    tool->ComputeBristles(nullptr, nullptr, false);
    // Growing from 10 towards 20 stops at 10 times 1.03. Shrinking from 30 stops at 30 times 0.97,
    // which is 29.1.
    EXPECT_FLOAT_EQ(tool->m_width, 10.3f);
    tool->m_width = 30;
    tool->ComputeBristles(nullptr, nullptr, false);
    EXPECT_FLOAT_EQ(tool->m_width, 29.1f);
    EXPECT_FLOAT_EQ(tool->m_halfWidth, 14.55f);
    // The lowest width allowed from 20.5 is 19.885, so 20 is within reach and is taken exactly.
    tool->m_width = 20.5f; // within 3%: taken as asked
    tool->ComputeBristles(nullptr, nullptr, false);
    EXPECT_EQ(tool->m_width, 20.0f);
}

TEST_F(DigitalOilSetUpTest, RoundingAndTiltFactor) {
    // Halves go away from zero on both sides, unlike rounding to even, which would turn 2.5 into
    // 2.
    EXPECT_EQ(Brush::CDigitalOilTool::TrueRoundReal(2.5f), 3.0f);
    EXPECT_EQ(Brush::CDigitalOilTool::TrueRoundReal(-2.5f), -3.0f);
    EXPECT_EQ(Brush::CDigitalOilTool::TrueRoundReal(-2.4f), -2.0f);
    // The factor is 1 at a tilt of 0.3 and 2 at 1.5, with values between them for tilts in the
    // middle.
    EXPECT_EQ(Brush::CDigitalOilTool::GetTiltFactor(0.3f), 1.0f);
    EXPECT_NEAR(Brush::CDigitalOilTool::GetTiltFactor(0.5f), 1.3132f, 1e-5);
    EXPECT_EQ(Brush::CDigitalOilTool::GetTiltFactor(1.5f), 2.0f);
    tool->m_noiseOffset = 10;
    // 10 - 20 would be negative, so the result is held at 0. The shift is only returned; the
    // stored offset keeps its value, as the last check shows.
    EXPECT_EQ(tool->ShiftNoise(-20), 0);
    EXPECT_EQ(tool->ShiftNoise(5), 15);
    EXPECT_EQ(tool->m_noiseOffset, 10);
}

TEST_F(DigitalOilSetUpTest, PickupAndEdgeProfiles) {
    build_profiles(100, 1);
    const int N = 100;
    EXPECT_FLOAT_EQ(tool->m_pickupProfile[0], 0.7f);
    EXPECT_FLOAT_EQ(tool->m_pickupProfile[N - 1], 0.7f);
    // The second sample has moved 0.4 of the way from 0.7 at the edge to 0.05 in the middle, which
    // gives 0.44.
    EXPECT_FLOAT_EQ(tool->m_pickupProfile[1], 0.7f + 0.4f * (0.05f - 0.7f));
    // The middle 2 (round(0.2 N) - 1) samples are 0.05.
    int flat = 0;
    // Exact comparison counts only samples on the flat floor, not those that merely come near it.
    // For 100 samples that makes 38.
    for (int i = 0; i < N; ++i) flat += tool->m_pickupProfile[i] == 0.05f;
    EXPECT_EQ(flat, 2 * (20 - 1));
    for (int i = 0; i < N; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tool->m_pickupProfile[i], tool->m_pickupProfile[N - 1 - i]);
        EXPECT_EQ(tool->m_edgeProfile[i], tool->m_edgeProfile[N - 1 - i]);
        // Only the outer ten samples on each side fade; everything between them must be exactly 1.
        if (i >= 10 && i < N - 10) {
            EXPECT_EQ(tool->m_edgeProfile[i], 1.0f);
        }
    }
    EXPECT_NEAR(tool->m_edgeProfile[0], 0.0022f, 1e-4);
    EXPECT_NEAR(tool->m_edgeProfile[9], 0.94f, 0.005);
}

TEST_F(DigitalOilSetUpTest, DepositProfilesByShape) {
    tool->m_bristling = 0; // no streaks: the deposit is the plain shape
    struct Case {
        // Index 25 is halfway to the middle and separates three shapes: profile 1 squares the half
        // and gives 0.5125, profile 2 is linear and gives 0.675, and profile 4 eases out and gives
        // 0.8375.
        int profile;
        int index;
        float value;
    } const cases[] = {
        {1, 0, 0.35f},  {1, 25, 0.35f + 0.65f * 0.25f},     {1, 99, 0.35f},
        {2, 25, 0.675f}, {3, 10, 0.35f + 10 * 0.013f},       {4, 25, 0.35f + 0.65f * 0.75f},
        {5, 0, 0.7f},   {5, 12, 1.0f},  {5, 17, 1.0f},  {5, 18, 0.7f + 0.3f * (12.f / 12) * (12.f / 12)},
        {5, 40, 0.7f},  {6, 9, 0.35f + 0.65f * 0.5f},        {6, 30, 1.0f},
        {9, 0, 0.4f}, {9, 5, 0.4f + 0.25f * (16.f / 36) + 0.5f * 0.028f},
        {10, 46, 0.87f + 0.3f / 36}, {10, 50, 1.0f},
        {11, 3, 1.0f},  {12, 64, 1.0f}, {12, 99, 0.35f + 0.65f / 35}, {13, 99, 0.35f + 99 * 0.0065f},
        // 7, 8, 0 and 14 all give the eased ramp.
        {7, 9, 0.35f + 0.65f * 0.75f}, {8, 9, 0.35f + 0.65f * 0.75f},
        {0, 9, 0.35f + 0.65f * 0.75f}, {14, 9, 0.35f + 0.65f * 0.75f}, {14, 90, 0.35f + 0.65f * 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "profile " << c.profile << " index " << c.index);
        build_profiles(100, c.profile);
        EXPECT_NEAR(tool->m_depositProfile[c.index], c.value, 1e-5);
        // The deposit can only be compared with the plain shape while every streak factor is 1.
        for (int i = 0; i < 100; ++i) EXPECT_EQ(tool->m_streakProfile[i], 1.0f);
    }
}

TEST_F(DigitalOilSetUpTest, StreaksStayAtMostOneAndRepeatForTheSameSeed) {
    Brush::oil_bdef.bristling = 1;
    Brush::oil_bdef.draw_depth = false;
    build_profiles(220, 2);
    float first[220];
    bool varied = false;
    for (int i = 0; i < 220; ++i) {
        first[i] = tool->m_streakProfile[i];
        EXPECT_LE(first[i], 1.0f);
        EXPECT_GE(tool->m_depositProfile[i], 0.0f);
        EXPECT_LE(tool->m_depositProfile[i], 1.0f);
        // Without at least one clearly lower sample, a profile of all ones would pass the range
        // checks.
        varied |= first[i] < 0.99f;
    }
    EXPECT_TRUE(varied);
    // A second set-up with the same seed must restart the random sequence, not continue it, or the
    // streaks would change between strokes.
    tool->SetupToolProfiles();
    for (int i = 0; i < 220; ++i) EXPECT_EQ(tool->m_streakProfile[i], first[i]);
    tool->Reset(999);
    tool->SetupToolProfiles();
    int same = 0;
    for (int i = 0; i < 220; ++i) same += tool->m_streakProfile[i] == first[i];
    // Single samples may coincide under another seed; the test fails only if all 220 do.
    EXPECT_LT(same, 220);
}

TEST_F(DigitalOilSetUpTest, ValueNoiseIsContinuousAndKeyedByTheSeed) {
    // On lattice points noise1 is the lattice value; between them it moves
    // by small steps.
    uint32_t previous = tool->noise1(5u << 16);
    int largest = 0;
    // Positions carry 16 fraction bits, so 5u << 16 is lattice point 5 and a step of 256 is 1/256
    // of a cell. The loop crosses four cells.
    for (uint32_t x = (5u << 16) + 256; x <= (9u << 16); x += 256) {
        const uint32_t v = tool->noise1(x);
        ASSERT_LE(v, 0xFFFFu);
        int d = int(v) - int(previous);
        // Going from 65530 to 5 is a plain difference of 65525 but only 11 steps across the wrap,
        // and the shorter way is the one that counts.
        d = std::min(std::abs(d), 65536 - std::abs(d)); // values wrap in 16 bits
        largest = std::max(largest, d);
        previous = v;
    }
    EXPECT_LT(largest, 2000);
    // The 2-D noise at a lattice corner is the corner's hash, and the seed changes it.
    const uint32_t a = tool->noise2(3u << 16, 4u << 16);
    // Asking twice gives the same value, so a lookup does not advance any state.
    EXPECT_EQ(a, tool->noise2(3u << 16, 4u << 16));
    tool->Reset(777);
    int differ = 0;
    for (uint32_t k = 0; k < 16; ++k) differ += tool->noise2(k << 16, (k + 1) << 16) != 0;
    EXPECT_GT(differ, 8);
    // The value kept from the first seed is compared at the same corner after the reset, so only
    // the seed can account for the difference.
    EXPECT_NE(a, tool->noise2(3u << 16, 4u << 16));
}

} // namespace
