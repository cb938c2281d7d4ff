// Colour variability: which source varies a dab (audio, smooth noise or the
// random stream), how hue wraps while the other channels reflect or clamp,
// gradient and colour-set picks, gradation from the background colour, and
// how far the location jitter scatters dabs.
#include "brush/engine/color_variability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "brush/engine/animation_fraction.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "utility/random.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Stands in for the program's gradient and colour sets. It answers with fixed colours and records
// the position or value it was asked for, so a test can check the request as well as the result.
// The starting values of -1 lie outside what the tests expect, so a lookup that never came is
// noticed.
class PaletteHost : public Brush::IBrushDynamicsHost {
public:
    float asked_t = -1.0f;
    int asked_k = -1;
    bool has_colour = false;

    uint32_t gradient_lookup(float t) override {
        asked_t = t;
        return 0x00123456;
    }
    bool get_random_color(uint32_t& color, int k) override {
        asked_k = k;
        if (has_colour) color = 0x00ABCDEF;
        return has_colour;
    }
};

// Everything that could vary a colour starts from a known state: the dynamics, the brush, the
// smooth noise and the random seed. The fixed seed makes the statistical tests repeatable. The
// palette host goes in last, and the one it displaces is put back afterwards.
class ColorVariabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        Brush::glbDynamics = Brush::BrushDynamicsContext{};
        orvella_test::ResetEngineAndBrush();
        engine().smooth_jitter = Brush::SmoothJitterHelper{};
        Utility::seed = 12345;
        Utility::random_going = true;
        previous = Brush::BrushDynamicsHost::set(&host);
    }
    void TearDown() override { Brush::BrushDynamicsHost::set(previous); }

    // The audio expression of colour variability on, with the point's level.
    void audio(float level) {
        active_brush().bdef.audio.color_variability = {true, 1.0f};
        state.pnt.audio_level = level;
    }

    // Packs hue, saturation and value from the top byte down and leaves the low byte 0. The hue is
    // cast before its shift, because a hue of 128 or more would not fit a signed int.
    static uint32_t hsv(int h, int s, int v) { return uint32_t(h) << 24 | s << 16 | v << 8; }

    PaletteHost host;
    Brush::IBrushDynamicsHost* previous = nullptr;
    Brush::OwnedTrackingState state;
};

// With audio the level is turned into n = 2 * level - 1, and a channel moves by n x 2 x 255 x its
// jitter. Hue is a circle and wraps at 256; saturation and value fold back at 0 and at 255.
TEST_F(ColorVariabilityTest, HueWrapsWhileSaturationAndValueReflect) {
    // Audio level 0.75 shifts by j x 255, level 0.25 by -j x 255.
    constexpr float kTen = 10.0f / 255.0f;
    struct Case {
        const char* what;
        float level;
        float hj, sj, vj;
        uint32_t in, out;
    } cases[] = {
        {"hue 250 + 10 wraps", 0.75f, kTen, 0, 0, hsv(250, 9, 9), hsv(4, 9, 9)},
        {"hue 5 - 10 wraps", 0.25f, kTen, 0, 0, hsv(5, 9, 9), hsv(251, 9, 9)},
        {"saturation 250 + 10 reflects", 0.75f, 0, kTen, 0, hsv(9, 250, 9), hsv(9, 250, 9)},
        // An offset of -10 rounds (x + 0.5, truncated) to -9.
        {"value 5 - 10 reflects", 0.25f, 0, 0, kTen, hsv(9, 9, 5), hsv(9, 9, 4)},
        {"all three", 0.75f, kTen, kTen, kTen, hsv(100, 100, 100), hsv(110, 110, 110)},
        {"full jitter lands on a byte", 1.0f, 0, 1.0f, 1.0f, hsv(0, 255, 200),
         hsv(0, 255, 200)},
        {"low byte cleared", 0.75f, kTen, 0, 0, hsv(1, 2, 3) | 0x7F, hsv(11, 2, 3)},
    };
    for (const Case& c : cases) {
        active_brush().bdef.h_jitter = c.hj;
        active_brush().bdef.s_jitter = c.sj;
        active_brush().bdef.v_jitter = c.vj;
        audio(c.level);
        uint32_t colour = c.in;
        EXPECT_TRUE(jitter_hsvcolor(Brush::kCMPModify, &state, &colour)) << c.what;
        EXPECT_EQ(colour, c.out) << c.what;
    }
    // Audio on without a value: every channel stays.
    active_brush().bdef.h_jitter = active_brush().bdef.s_jitter = 0.5f;
    // A missing audio value does not fall back to random numbers. The call still reports that it
    // handled the colour, and the same holds with no state at all.
    audio(-1.0f);
    uint32_t colour = hsv(40, 50, 60);
    EXPECT_TRUE(jitter_hsvcolor(Brush::kCMPModify, &state, &colour));
    EXPECT_EQ(colour, hsv(40, 50, 60));
    colour = hsv(40, 50, 60);
    EXPECT_TRUE(jitter_hsvcolor(Brush::kCMPModify, nullptr, &colour));
    EXPECT_EQ(colour, hsv(40, 50, 60));
}

// One procedure answers several messages. kCMPWorksInHSV asks for the colour space and only the
// HSV jitter says yes; kCMPIsActive asks whether it would act; kCMPModify changes the colour. The
// gradient and colour-set picks report active with no jitter set.
TEST_F(ColorVariabilityTest, MessagesAndInactiveJitter) {
    uint32_t colour = hsv(1, 2, 3);
    EXPECT_TRUE(jitter_hsvcolor(Brush::kCMPWorksInHSV, &state, &colour));
    EXPECT_FALSE(jitter_rgbcolor(Brush::kCMPWorksInHSV, &state, &colour));
    EXPECT_FALSE(gradation_color(Brush::kCMPWorksInHSV, &state, &colour));
    EXPECT_FALSE(jitter_gradient(Brush::kCMPWorksInHSV, &state, &colour));
    EXPECT_TRUE(jitter_gradient(Brush::kCMPIsActive, &state, &colour));
    EXPECT_TRUE(jitter_color_set(Brush::kCMPIsActive, &state, &colour));
    // No channel jitter: both channel procedures are off and leave the colour.
    const int before = Utility::seed;
    EXPECT_FALSE(jitter_hsvcolor(Brush::kCMPIsActive, &state, &colour));
    EXPECT_FALSE(jitter_rgbcolor(Brush::kCMPIsActive, &state, &colour));
    EXPECT_FALSE(jitter_hsvcolor(Brush::kCMPModify, &state, &colour));
    EXPECT_FALSE(jitter_rgbcolor(Brush::kCMPModify, &state, &colour));
    EXPECT_EQ(colour, hsv(1, 2, 3));
    // The random stream is shared, so an inactive procedure must not draw from it, or every later
    // random choice in a stroke would shift.
    EXPECT_EQ(Utility::seed, before);
    active_brush().bdef.v_jitter = 0.1f;
    EXPECT_TRUE(jitter_hsvcolor(Brush::kCMPIsActive, &state, &colour));
    EXPECT_TRUE(jitter_rgbcolor(Brush::kCMPIsActive, &state, &colour));
}

// A request filled outside a stroke is answered for the engine it names: a
// state without a brush stands for that engine's owner's current brush, and
// only a request naming no engine asks the registered owner.
TEST_F(ColorVariabilityTest, ARequestOutsideAStrokeIsAnsweredForTheEngineItNames) {
    Brush::ActiveBrush others_brush;
    others_brush.bdef.v_jitter = 0.5f;
    auto other = std::make_unique<Brush::brush_engine>(others_brush);
    Brush::BrushTrackingState engine_only;
    engine_only.tracked = false;
    engine_only.engine = other.get();
    Brush::BrushTrackingState owners_named = Brush::brush_only_state(*other, active_brush());
    struct request {
        const char* what;
        Brush::BrushTrackingState* state;
        bool varies;
    };
    const request requests[] = {
        {"no state: the registered owner's brush", nullptr, false},
        {"the other engine: its owner's brush", &engine_only, true},
        {"the other engine with a named brush", &owners_named, false},
    };
    for (const request& r : requests) {
        SCOPED_TRACE(r.what);
        // The activity question needs no colour, so the pointer may be null for this message.
        EXPECT_EQ(jitter_hsvcolor(Brush::kCMPIsActive, r.state, nullptr), r.varies);
        EXPECT_EQ(&Brush::state_engine(r.state),
                  r.state ? other.get() : &Brush::ActiveBrushOwner::get().engine());
    }
}

// Hue starts in the middle and saturation near the top at 250. A rise of only 5 brings saturation
// to its limit, while a drop of 250 is needed to reach 0, so the upper limit is expected often and
// the lower one just once.
TEST_F(ColorVariabilityTest, RandomJitterClampsAndSpreads) {
    active_brush().bdef.h_jitter = 1.0f;
    active_brush().bdef.s_jitter = 1.0f;
    std::set<int> hues, sats;
    int clamped_high = 0, clamped_low = 0;
    for (int i = 0; i < 400; ++i) {
        uint32_t colour = hsv(128, 250, 77);
        ASSERT_TRUE(jitter_hsvcolor(Brush::kCMPModify, &state, &colour));
        const int h = colour >> 24, s = (colour >> 16) & 0xFF;
        EXPECT_EQ((colour >> 8) & 0xFF, 77u) << "value jitter is off";
        EXPECT_EQ(colour & 0xFF, 0u);
        hues.insert(h);
        sats.insert(s);
        clamped_high += s == 255;
        clamped_low += s == 0;
    }
    // Saturation clamps at 255 (it does not reflect) and reaches 0.
    EXPECT_GT(clamped_high, 100);
    EXPECT_GT(clamped_low, 0);
    // Over 400 draws more than 150 of the 256 hues have to appear, so the full range is used and
    // not a few steps of it.
    EXPECT_GT(hues.size(), 150u);

    // A small random jitter stays near the colour.
    active_brush().bdef.h_jitter = 0.0f;
    active_brush().bdef.s_jitter = 0.02f;
    for (int i = 0; i < 100; ++i) {
        uint32_t colour = hsv(0, 100, 0);
        jitter_hsvcolor(Brush::kCMPModify, &state, &colour);
        // The largest shift is 0.02 x 255 = 5.1, and 6 leaves room for rounding.
        EXPECT_NEAR(int((colour >> 16) & 0xFF), 100, 6);
    }
}

// The three jitter settings are reused by position: the hue setting drives red, saturation green
// and value blue. All channels reflect here: red 250 + 10 = 260 folds back to 250, and blue 5 + 10
// gives 15.
TEST_F(ColorVariabilityTest, RgbJitterActsOnRedGreenAndBlue) {
    active_brush().bdef.h_jitter = 10.0f / 255.0f; // red
    active_brush().bdef.v_jitter = 10.0f / 255.0f; // blue
    audio(0.75f);
    uint32_t colour = 0x00FA6405;
    EXPECT_TRUE(jitter_rgbcolor(Brush::kCMPModify, &state, &colour));
    EXPECT_EQ(colour, 0x00FA640Fu) << "red reflects, green stays, blue moves";

    // Random jitter clamps every channel.
    active_brush().bdef.audio.color_variability = {};
    active_brush().bdef.h_jitter = active_brush().bdef.s_jitter = active_brush().bdef.v_jitter = 1.0f;
    for (int i = 0; i < 50; ++i) {
        colour = 0x00808080;
        EXPECT_TRUE(jitter_rgbcolor(Brush::kCMPModify, &state, &colour));
        // The top byte stays 0 only if red is held within its byte, since a sum above 255 would
        // carry into it.
        EXPECT_EQ(colour >> 24, 0u);
    }
}

// With a jitter scale set, the variation comes from noise at the dab's position, so it depends on
// where the dab lies. The position is stored in 16.16 and handed to the noise in pixels.
TEST_F(ColorVariabilityTest, SmoothVariationFollowsTheNoiseAtTheDab) {
    active_brush().bdef.color_variability_jitter_scale = 0.3f;
    active_brush().bdef.v_jitter = 0.5f;
    state.pnt.x = 250 << 16;
    state.pnt.y = 90 << 16;
    // Asking for noise changes the helper's own state, so the expected value comes from a copy
    // taken beforehand. The engine's helper then takes the same step, and the two offsets have to
    // agree at the end.
    Brush::SmoothJitterHelper copy = engine().smooth_jitter;
    const float n = copy.GetColorVariabilitySmoothJitter(0.3f, 250.0f, 90.0f);
    const int before = Utility::seed;
    uint32_t colour = hsv(0, 0, 128);
    EXPECT_TRUE(jitter_hsvcolor(Brush::kCMPModify, &state, &colour));
    // The same fold as with audio, written out. With n = 0.5 the shift is 127.5, rounded to 128;
    // 128 + 128 = 256 is past the top and folds to 510 - 256 = 254.
    int expected = std::abs(128 + int(n * 255.0f * 2.0f * 0.5f + 0.5f));
    if (expected >= 256) expected = 510 - expected;
    EXPECT_NE(n, 0.0f);
    EXPECT_EQ(int((colour >> 8) & 0xFF), expected);
    EXPECT_EQ(Utility::seed, before) << "smooth variation draws no random number";
    EXPECT_FLOAT_EQ(
        engine().smooth_jitter.slots[Brush::SmoothJitterHelper::kColorVariability].offset,
        copy.slots[Brush::SmoothJitterHelper::kColorVariability].offset);

    // The gradient is read at (1 + n) / 2.
    jitter_gradient(Brush::kCMPModify, &state, &colour);
    EXPECT_GE(host.asked_t, 0.0f);
    EXPECT_LE(host.asked_t, 1.0f);
}

TEST_F(ColorVariabilityTest, GradientAndColourSetPicks) {
    uint32_t colour = 0x00010101;
    // Random: t is the random value over 65536.
    const int s = Utility::seed;
    const int r = Utility::FixRand();
    Utility::seed = s;
    EXPECT_TRUE(jitter_gradient(Brush::kCMPModify, &state, &colour));
    EXPECT_EQ(colour, 0x00123456u);
    EXPECT_FLOAT_EQ(host.asked_t, float(r) / 65536.0f);
    // Audio on but no value: the gradient's start.
    audio(-1.0f);
    EXPECT_TRUE(jitter_gradient(Brush::kCMPModify, &state, &colour));
    EXPECT_FLOAT_EQ(host.asked_t, 0.0f);
    audio(0.5f);
    EXPECT_TRUE(jitter_gradient(Brush::kCMPModify, &state, &colour));
    EXPECT_FLOAT_EQ(host.asked_t, 0.5f);

    // A colour set with nothing to give keeps the colour.
    colour = 0x00010101;
    EXPECT_FALSE(jitter_color_set(Brush::kCMPModify, &state, &colour));
    EXPECT_EQ(colour, 0x00010101u);
    // The audio level is still 0.5 here, and the colour set gets it in 16.16, where one half is
    // 0x8000. Without a value it is asked for 0, like the gradient.
    EXPECT_EQ(host.asked_k, 0x8000);
    host.has_colour = true;
    EXPECT_TRUE(jitter_color_set(Brush::kCMPModify, &state, &colour));
    EXPECT_EQ(colour, 0x00ABCDEFu);
    audio(-1.0f);
    EXPECT_TRUE(jitter_color_set(Brush::kCMPModify, &state, &colour));
    EXPECT_EQ(host.asked_k, 0);
}

// The result is background + (colour - background) x the expression, here the pressure in 16.16.
// Inverting uses one minus the expression, so full pressure then gives the plain background.
TEST_F(ColorVariabilityTest, GradationBlendsFromTheBackgroundAlongItsExpression) {
    // The engine reads the program's background colour through its address.
    uint32_t background = 0x00000000;
    uint32_t* const bound = engine_context().current_background_rgb;
    // The engine now points at a local variable. The old address has to be restored before the
    // test returns, or the engine would read a variable that no longer exists.
    engine_context().current_background_rgb = &background;
    active_brush().bdef.graduation_animator = Brush::kAnimatorPressure;
    struct Case {
        const char* what;
        int32_t pressure;
        bool invert;
        // Half of 255 is 127.5 and comes out as 0x80. In the downward blend a quarter of the way
        // from 255 to 0 is 191.25, which gives 0xBF.
        uint32_t background, in, out;
    } cases[] = {
        {"half of white over black", 0x8000, false, 0, 0x00FFFFFF, 0x00808080},
        {"full is the colour", 0x10000, false, 0x00204060, 0x00FF8000, 0x00FF8000},
        {"none is the background", 0, false, 0x00204060, 0x00FF8000, 0x00204060},
        {"inverted", 0x10000, true, 0x00204060, 0x00FF8000, 0x00204060},
        {"downward blend", 0x4000, false, 0x00FFFFFF, 0x00000000, 0x00BFBFBF},
    };
    for (const Case& c : cases) {
        state.pnt.pressure = c.pressure;
        active_brush().bdef.behavior_flags = c.invert ? Brush::kColorInvert : 0;
        background = c.background;
        uint32_t colour = c.in;
        EXPECT_TRUE(gradation_color(Brush::kCMPModify, &state, &colour)) << c.what;
        EXPECT_EQ(colour, c.out) << c.what;
    }
    // Without a state there is nothing to follow.
    uint32_t colour = 0x00FFFFFF;
    EXPECT_FALSE(gradation_color(Brush::kCMPIsActive, nullptr, &colour));
    EXPECT_FALSE(gradation_color(Brush::kCMPModify, nullptr, &colour));
    EXPECT_EQ(colour, 0x00FFFFFFu);
    engine_context().current_background_rgb = bound;
}

// Activity and modification have to agree: the message that asks and the one that acts return the
// same answer in every case. An audio level of 0 still counts as a value, and only a negative one
// means there is none.
TEST_F(ColorVariabilityTest, GradationIsActiveForAnimatorAudioOrJitter) {
    struct Case {
        const char* what;
        int animator;
        bool audio_on;
        float level;
        float jitter;
        bool active;
    } cases[] = {
        {"nothing", Brush::kAnimatorNone, false, 0.5f, 0.0f, false},
        {"an animator", Brush::kAnimatorVelocity, false, -1.0f, 0.0f, true},
        {"audio with a value", Brush::kAnimatorNone, true, 0.0f, 0.0f, true},
        {"audio without a value", Brush::kAnimatorNone, true, -1.0f, 0.0f, false},
        {"jitter", Brush::kAnimatorNone, false, -1.0f, 0.1f, true},
    };
    for (const Case& c : cases) {
        // The whole definition is replaced for each case, so no animator or jitter from the case
        // before can keep gradation active.
        active_brush().bdef = Brush::brush_def_record{};
        active_brush().bdef.graduation_animator = int8_t(c.animator);
        active_brush().bdef.audio.color = {c.audio_on, 1.0f};
        active_brush().bdef.graduation_jitter = c.jitter;
        state.pnt.audio_level = c.level;
        uint32_t colour = 0x00FFFFFF;
        EXPECT_EQ(gradation_color(Brush::kCMPIsActive, &state, &colour), c.active) << c.what;
        EXPECT_EQ(gradation_color(Brush::kCMPModify, &state, &colour), c.active) << c.what;
    }
}

// The farthest a dab may land is jitter x radius x expression. With a radius of 10 pixels, jitter
// 1 at half pressure reaches 5 pixels, and jitter 2 at full pressure reaches 20, beyond the dab's
// own radius.
TEST_F(ColorVariabilityTest, LocationJitterStaysWithinJitterTimesRadius) {
    Brush::glbDynamics.cur_radius = 10 << 16;
    struct Case {
        float jitter;
        int32_t pressure; // the expression follows pressure
        double reach;     // in pixels
    } cases[] = {{1.0f, 0x10000, 10.0}, {0.5f, 0x10000, 5.0}, {1.0f, 0x8000, 5.0}, {2.0f, 0x10000, 20.0}};
    active_brush().bdef.jitter_animator = Brush::kAnimatorPressure;
    for (const Case& c : cases) {
        active_brush().bdef.jitter = c.jitter;
        state.pnt.pressure = c.pressure;
        double farthest = 0.0;
        double sum_x = 0.0, sum_y = 0.0;
        constexpr int kDabs = 2000;
        for (int i = 0; i < kDabs; ++i) {
            int pos[2] = {100 << 16, 200 << 16};
            // The position is changed in place, so each round starts again from the same point and
            // the offsets do not add up.
            jitter_location(pos, &state);
            const double dx = (pos[0] - (100 << 16)) / 65536.0, dy = (pos[1] - (200 << 16)) / 65536.0;
            farthest = std::max(farthest, std::hypot(dx, dy));
            sum_x += dx;
            sum_y += dy;
        }
        // The two limits work together: no dab may pass the reach, apart from a hundredth of a
        // pixel for rounding, and some dab has to come within 5 percent of it. An average near
        // zero then rules out a scatter to one side.
        EXPECT_LE(farthest, c.reach + 0.01) << c.jitter;
        EXPECT_GT(farthest, c.reach * 0.95) << c.jitter;
        // Scattered all round the path, not to one side.
        EXPECT_NEAR(sum_x / kDabs, 0.0, c.reach * 0.1);
        EXPECT_NEAR(sum_y / kDabs, 0.0, c.reach * 0.1);
    }
    // No jitter, or an expression at 0: the dab stays, and no jitter draws
    // no random numbers.
    active_brush().bdef.jitter = 0.0f;
    // Positions of 5 and 6 are tiny fractions of a pixel in 16.16, so even the smallest
    // displacement would show in the exact comparison.
    const int before = Utility::seed;
    int pos[2] = {5, 6};
    jitter_location(pos, &state);
    EXPECT_EQ(pos[0], 5);
    EXPECT_EQ(pos[1], 6);
    EXPECT_EQ(Utility::seed, before);
    active_brush().bdef.jitter = 1.0f;
    state.pnt.pressure = 0;
    jitter_location(pos, &state);
    EXPECT_EQ(pos[0], 5);
    EXPECT_EQ(pos[1], 6);
}

} // namespace
