// Expressions: each input turned into a 16.16 fraction, inversion, the audio
// step and the jitter step in their order, the speed slew (also with a zero
// scale or bias), and the smooth jitter that follows noise over the canvas.
#include "brush/engine/animation_fraction.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "brush/engine/be_random_data.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/perlin_noise.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using Zantiq::Orvella::Brush::PerlinNoise;

class RecordingHost : public IBrushDynamicsHost {
public:
    bool jitter = true;
    int32_t rotation = 0;
    bool clone = false;
    uint32_t clone_average = 0;
    short asked_h = -1, asked_v = -1;
    int32_t asked_radius = -1;

    bool use_jitter() override { return jitter; }
    int32_t view_rotation() override { return rotation; }
    bool has_clone_source() override { return clone; }
    uint32_t clone_averaged_pixel(short h, short v, int32_t radius) override {
        asked_h = h;
        asked_v = v;
        asked_radius = radius;
        return clone_average;
    }
};

class AnimationFractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        glbDynamics = BrushDynamicsContext{};
        smoothJitterHelper() = SmoothJitterHelper{};
        animation_start();
        previous = BrushDynamicsHost::set(&host);
        // The cases write tokens into the program's jitter ring and move its
        // cursors: both go back as they were for the tests after.
        BERandomData& ring = jitterRandomHelper;
        savedTokens.assign(ring.m_airrand, ring.m_airrand + BERandomData::kRingLength + BERandomData::kWrapCopies);
        savedCursors.assign(ring.m_threadCursor, ring.m_threadCursor + ring.cursor_count());
    }
    void TearDown() override {
        BrushDynamicsHost::set(previous);
        BERandomData& ring = jitterRandomHelper;
        std::copy(savedTokens.begin(), savedTokens.end(), ring.m_airrand);
        std::copy(savedCursors.begin(), savedCursors.end(), ring.m_threadCursor);
    }

    // Puts `token` under the calling thread's cursor.
    static void next_token_is(int32_t token) { *jitterRandomHelper.thread_cursor() = token; }

    RecordingHost host;
    IBrushDynamicsHost* previous = nullptr;
    OwnedTrackingState state;
    std::vector<int32_t> savedTokens;
    std::vector<int32_t*> savedCursors;
};

TEST_F(AnimationFractionTest, PenInputsAreClampedAndInvertedBeforeAudioAndJitter) {
    struct Case {
        int animator;
        int32_t reading;
        bool invert;
        int32_t expected;
    } cases[] = {
        {kAnimatorPressure, 0x4000, false, 0x4000},
        {kAnimatorPressure, 0x4000, true, 0xC000},
        {kAnimatorPressure, 0x18000, false, 0x10000},
        {kAnimatorPressure, -5, true, 0x10000},
        {kAnimatorWheel, 0x2000, false, 0x2000},
        {kAnimatorTilt, 0x9000, true, 0x7000},
        {kAnimatorNone, 0, true, 0},
        {kAnimatorSequential, 0, false, 0x10000},
        {0, 0, false, 0x10000},
        {42, 0, false, 0x10000},
    };
    for (const Case& c : cases) {
        state.pnt.pressure = state.pnt.wheel = state.pnt.tilt = c.reading;
        EXPECT_EQ(get_animation_fraction(active_brush().bdef, c.animator, c.invert, 0.0f, kAnglePlain, &state,
                                         kControllerOpacity),
                  c.expected)
            << "animator " << c.animator << " reading " << c.reading;
    }
    // Without a point every input of the point reads as 1.
    EXPECT_EQ(get_animation_fraction(active_brush().bdef, kAnimatorPressure, false, 0.0f, kAnglePlain, nullptr,
                                     kControllerOpacity),
              0x10000);
    EXPECT_EQ(get_animation_fraction(active_brush().bdef, kAnimatorVelocity, true, 0.0f, kAnglePlain, nullptr,
                                     kControllerOpacity),
              0);
}

TEST_F(AnimationFractionTest, DirectionOfTravelByTreatment) {
    constexpr float kHalfPi = 1.5707963f;
    struct Case {
        int32_t dir_x, dir_y;
        float direction;
        int treatment;
        int32_t expected;
    } cases[] = {
        // Plain: the squared cosine between travel and the direction angle.
        {0x10000, 0, 0.0f, kAnglePlain, 0x10000},
        {0, 0x10000, 0.0f, kAnglePlain, 0},
        {0, 0x10000, kHalfPi, kAnglePlain, 0x10000},
        {46341, 46341, 0.0f, kAnglePlain, 0x8000},
        // Turns: straight right is one unit, not 0.
        {0x10000, 0, 0.0f, kAngleHalfTurn, 1},
        {0x10000, 0, 0.0f, kAngleFullTurn, 1},
        {0x10000, 0, 0.0f, kAngleViewRelative, 1},
        {0, -0x10000, 0.0f, kAngleFullTurn, 16385},
        {0, 0x10000, 0.0f, kAngleFullTurn, 65536 - 16383},
        {-0x10000, 0, 0.0f, kAngleFullTurn, 32770},
        {-0x10000, 0, 0.0f, kAngleHalfTurn, 2},
        {0x10000, 0, 0.0f, 7, 0x10000},
    };
    for (const Case& c : cases) {
        state.dir_x = c.dir_x;
        state.dir_y = c.dir_y;
        const int f = get_animation_fraction(active_brush().bdef, kAnimatorAngle, false, c.direction, c.treatment,
                                             &state, kControllerAngle);
        EXPECT_NEAR(f, c.expected, c.treatment == kAnglePlain ? 2 : 0)
            << "travel (" << c.dir_x << ", " << c.dir_y << ") treatment " << c.treatment;
    }
}

TEST_F(AnimationFractionTest, BearingAndRotationTurnsWithViewAndSizeShaping) {
    struct Case {
        int animator;
        int32_t turns;
        int treatment;
        int32_t view_rotation;
        int controller;
        int32_t expected;
    } cases[] = {
        {kAnimatorBearing, 0xC000, kAngleHalfTurn, 0, kControllerAngle, 0x8000},
        {kAnimatorBearing, 0xC000, kAngleHalfTurn, 0, kControllerSize, 0},
        {kAnimatorRotation, 0x14000, kAnglePlain, 0, kControllerAngle, 0x4000},
        {kAnimatorRotation, 0x8000, kAngleViewRelative, 102944, kControllerAngle, 0x4000},
        {kAnimatorBearing, 0x2000, kAngleViewRelative, 102944, kControllerAngle, 0xE000},
        // The view rotation counts only for the view-relative treatment.
        {kAnimatorRotation, 0x8000, kAngleFullTurn, 102944, kControllerAngle, 0x8000},
        {kAnimatorBearing, 0x8000, kAnglePlain, 0, kControllerSize, 0},
        {kAnimatorBearing, 0, kAnglePlain, 0, kControllerSize, 0x10000},
    };
    for (const Case& c : cases) {
        state.pnt.bearing = state.pnt.rotation = c.turns;
        host.rotation = c.view_rotation;
        EXPECT_EQ(get_animation_fraction(active_brush().bdef, c.animator, false, 0.0f, c.treatment, &state,
                                         c.controller),
                  c.expected)
            << "animator " << c.animator << " turns " << c.turns;
    }
    // None against the view: one turn less the view's rotation.
    host.rotation = 102944;
    EXPECT_EQ(get_animation_fraction(active_brush().bdef, kAnimatorNone, false, 0.0f, kAngleViewRelative, &state,
                                     kControllerAngle),
              0xC000);
    EXPECT_EQ(get_animation_fraction(active_brush().bdef, kAnimatorNone, false, 0.0f, kAngleFullTurn, &state,
                                     kControllerAngle),
              0x10000);
}

TEST_F(AnimationFractionTest, VelocityStartsAtOneAndSlewsTowardItsTarget) {
    active_brush().bdef.velocity_bias = 1.0f;
    state.velocity = 0x8000; // half the full speed: target 0.5
    std::vector<int> seen;
    for (int i = 0; i < 40; ++i)
        seen.push_back(get_animation_fraction(active_brush().bdef, kAnimatorVelocity, false, 0.0f, kAnglePlain, &state,
                                              kControllerOpacity));
    EXPECT_EQ(seen[0], 0x10000 - 1024);
    for (int i = 1; i < 32; ++i)
        EXPECT_EQ(seen[i], seen[i - 1] - 1024) << i;
    EXPECT_EQ(seen[31], 0x8000);
    EXPECT_EQ(seen.back(), 0x8000);

    // A new stroke starts from 1 again.
    animation_start();
    EXPECT_EQ(get_animation_fraction(active_brush().bdef, kAnimatorVelocity, false, 0.0f, kAnglePlain, &state,
                                     kControllerOpacity),
              0x10000 - 1024);

    // The brush's own tracking replaces the user's: a power of 2 squares x.
    animation_start();
    active_brush().bdef.use_brush_tracking = true;
    active_brush().bdef.brush_tracking_vscale = 2.0f;
    active_brush().bdef.brush_tracking_vpower = 2.0f;
    state.velocity = 0x10000; // half of a full speed of 2: target 1 - 0.25
    int f = 0;
    for (int i = 0; i < 40; ++i)
        f = get_animation_fraction(active_brush().bdef, kAnimatorVelocity, false, 0.0f, kAnglePlain, &state,
                                   kControllerOpacity);
    EXPECT_EQ(f, 0xC000);
}

TEST_F(AnimationFractionTest, VelocityWithZeroScaleOrBiasIsDefined) {
    struct Case {
        const char* what;
        int32_t vscale;
        bool tracking;
        float tracking_vscale;
        float bias;
    } cases[] = {
        {"user scale 0", 0, false, 1.0f, 1.0f},
        {"brush scale 0", 0x10000, true, 0.0f, 1.0f},
        {"bias 0", 0x10000, false, 1.0f, 0.0f},
        {"tiny product", 1, false, 1.0f, 0.00001f},
    };
    for (const Case& c : cases) {
        glbDynamics.vscale = c.vscale;
        active_brush().bdef.use_brush_tracking = c.tracking;
        active_brush().bdef.brush_tracking_vscale = c.tracking_vscale;
        active_brush().bdef.velocity_bias = c.bias;
        // Any movement is full speed: the fraction slews down to 0.
        animation_start();
        state.velocity = 0x30000;
        int f = -1;
        for (int i = 0; i < 70; ++i)
            f = get_animation_fraction(active_brush().bdef, kAnimatorVelocity, false, 0.0f, kAnglePlain, &state,
                                       kControllerOpacity);
        EXPECT_EQ(f, 0) << c.what;
        // A still pen is no speed at all.
        animation_start();
        state.velocity = 0;
        EXPECT_EQ(get_animation_fraction(active_brush().bdef, kAnimatorVelocity, false, 0.0f, kAnglePlain, &state,
                                         kControllerOpacity),
                  0x10000)
            << c.what;
    }
}

TEST_F(AnimationFractionTest, CloneLuminanceIsReadUnderTheDabOnTheCanvas) {
    state.pnt.x = 10 << 16;
    state.pnt.y = 20 << 16;
    glbDynamics.cur_radius = 7 << 16;
    EXPECT_EQ(get_animation_fraction(active_brush().bdef, kAnimatorClone, false, 0.0f, kAnglePlain, &state,
                                     kControllerOpacity),
              0x10000);
    EXPECT_EQ(host.asked_h, -1) << "no source is read without one";

    host.clone = true;
    host.clone_average = 0x00FF0000; // pure red: luminance 77
    EXPECT_EQ(get_animation_fraction(active_brush().bdef, kAnimatorClone, false, 0.0f, kAnglePlain, &state,
                                     kControllerOpacity),
              77 * 257);
    EXPECT_EQ(host.asked_h, 10);
    EXPECT_EQ(host.asked_v, 20);
    EXPECT_EQ(host.asked_radius, 7 << 16);

    // On a layer the point moves by the layer's origin.
    int layer = 0, canvas = 0;
    glbDynamics.main_drawing_picture = reinterpret_cast<Picture::picture*>(&layer);
    glbDynamics.main_drawing_buffer = reinterpret_cast<Picture::picture*>(&canvas);
    glbDynamics.layer_origin_h = 5;
    glbDynamics.layer_origin_v = -3;
    host.clone_average = 0x00FFFFFF;
    EXPECT_EQ(get_animation_fraction(active_brush().bdef, kAnimatorClone, false, 0.0f, kAnglePlain, &state,
                                     kControllerOpacity),
              0xFFFF);
    EXPECT_EQ(host.asked_h, 15);
    EXPECT_EQ(host.asked_v, 17);
}

TEST_F(AnimationFractionTest, AudioLevelScalesWrapsReflectsAndLiftsByController) {
    struct Case {
        const char* what;
        int controller;
        int32_t pressure;
        float multiplier;
        float level;
        float floor; // the opacity floor
        int32_t expected;
    } cases[] = {
        {"no audio value", kControllerSize, 0x8000, 1.0f, -1.0f, 0.0f, 0x8000},
        {"size scaled", kControllerSize, 0x8000, 1.0f, 0.5f, 0.0f, 0x4000},
        {"size multiplier", kControllerSize, 0x8000, 0.5f, 1.0f, 0.0f, 0x4000},
        {"size over 1 clamps", kControllerSize, 0x8000, 3.0f, 1.0f, 0.0f, 0x10000},
        {"opacity factor capped", kControllerOpacity, 0x8000, 3.0f, 1.0f, 0.0f, 0x8000},
        {"opacity floor", kControllerOpacity, 0x8000, 1.0f, 0.0f, 0.5f, 0x8000},
        {"colour reflects", kControllerColor, 0xC000, 1.0f, 0.5f, 0.0f, 0xC000},
        {"angle wraps", kControllerAngle, 0xC000, 1.0f, 0.5f, 0.0f, 0x4000},
        {"disabled multiplier", kControllerSize, 0x8000, -1.0f, 0.5f, 0.0f, 0x8000},
        {"no audio key", kControllerRank1, 0x8000, 1.0f, 0.0f, 0.0f, 0x8000},
    };
    host.jitter = false;
    for (const Case& c : cases) {
        active_brush().bdef = brush_def_record{};
        if (BrushAudioImpact* audio = controller_audio(active_brush().bdef, c.controller))
            *audio = {true, c.multiplier};
        active_brush().bdef.min_opacity_fraction = c.floor;
        state.pnt.pressure = c.pressure;
        state.pnt.audio_level = c.level;
        EXPECT_EQ(get_animation_fraction(active_brush().bdef, kAnimatorPressure, false, 0.0f, kAnglePlain, &state,
                                         c.controller),
                  c.expected)
            << c.what;
    }
    // An expression that is off leaves the fraction alone.
    active_brush().bdef = brush_def_record{};
    state.pnt.audio_level = 0.25f;
    EXPECT_EQ(get_animation_fraction(active_brush().bdef, kAnimatorPressure, false, 0.0f, kAnglePlain, &state,
                                     kControllerSize),
              0x8000);
}

TEST_F(AnimationFractionTest, PlainJitterTakesOneTokenAndActsByController) {
    struct Case {
        const char* what;
        int controller;
        int32_t token;
        int32_t pressure;
        int32_t expected;
    } cases[] = {
        {"size by half", kControllerSize, 0x8000, 0x10000, 0x8000},
        {"flow by a quarter", kControllerFlow, 0x4000, 0x8000, 0x6000},
        {"opacity", kControllerOpacity, 0x8000, 0x8000, 0x4000},
        {"angle wraps up", kControllerAngle, 0xC000, 0xC000, 0x4000},
        {"angle wraps down", kControllerAngle, 0, 0x4000, 0x4000},
        {"colour reflects at 1", kControllerColor, 0xC000, 0xC000, 0xC000},
        {"colour reflects at 0", kControllerColor, 0, 0x4000, 0xC000},
    };
    for (const Case& c : cases) {
        active_brush().bdef = brush_def_record{};
        active_brush().bdef.radius_jitter = active_brush().bdef.flow_jitter = 1.0f;
        active_brush().bdef.opacity_jitter = active_brush().bdef.angle_jitter = 1.0f;
        active_brush().bdef.graduation_jitter = 1.0f;
        next_token_is(c.token);
        int32_t* before = jitterRandomHelper.thread_cursor();
        state.pnt.pressure = c.pressure;
        EXPECT_EQ(get_animation_fraction(active_brush().bdef, kAnimatorPressure, false, 0.0f, kAnglePlain, &state,
                                         c.controller),
                  c.expected)
            << c.what;
        int32_t* after = jitterRandomHelper.thread_cursor();
        EXPECT_EQ((after - jitterRandomHelper.m_airrand + BERandomData::kRingLength -
                   (before - jitterRandomHelper.m_airrand)) %
                      BERandomData::kRingLength,
                  1)
            << c.what;
    }
}

TEST_F(AnimationFractionTest, SmallJitterTakesNoTokenButTheFloorStillLifts) {
    active_brush().bdef.opacity_jitter = 0.005f;
    active_brush().bdef.min_opacity_fraction = 0.5f;
    active_brush().bdef.radius_jitter = 0.004f;
    active_brush().bdef.min_bleed_fraction = 0.25f;
    active_brush().bdef.min_resat_fraction = 0.004f;
    int32_t* const before = jitterRandomHelper.thread_cursor();
    state.pnt.pressure = 0;
    EXPECT_EQ(get_animation_fraction(active_brush().bdef, kAnimatorPressure, false, 0.0f, kAnglePlain, &state,
                                     kControllerOpacity),
              0x8000);
    EXPECT_EQ(get_animation_fraction(active_brush().bdef, kAnimatorPressure, false, 0.0f, kAnglePlain, &state,
                                     kControllerSize),
              0);
    EXPECT_EQ(get_animation_fraction(active_brush().bdef, kAnimatorPressure, false, 0.0f, kAnglePlain, &state,
                                     kControllerBleed),
              0x4000);
    EXPECT_EQ(get_animation_fraction(active_brush().bdef, kAnimatorPressure, false, 0.0f, kAnglePlain, &state,
                                     kControllerResaturation),
              0);
    EXPECT_EQ(jitterRandomHelper.thread_cursor(), before);

    // The user's jitter switch turns the whole step off, floor included.
    host.jitter = false;
    EXPECT_EQ(get_animation_fraction(active_brush().bdef, kAnimatorPressure, false, 0.0f, kAnglePlain, &state,
                                     kControllerOpacity),
              0);
}

TEST_F(AnimationFractionTest, ThreadsJitterFromTheirOwnPlacesOnTheRing) {
    active_brush().bdef.radius_jitter = 1.0f;
    const int n = jitterRandomHelper.cursor_count();
    std::vector<int32_t*> starts(n);
    for (int t = 0; t < n; ++t)
        starts[t] = jitterRandomHelper.m_threadCursor[t];
    std::vector<std::vector<int>> got(n);
#pragma omp parallel num_threads(n)
    {
        const int t = omp_get_thread_num();
        OwnedTrackingState s;
        for (int i = 0; i < 5; ++i)
            got[t].push_back(Zantiq::Orvella::Brush::AnimationFraction::applyJitter(active_brush().bdef, 0x10000, &s, kControllerSize));
    }
    for (int t = 0; t < n; ++t) {
        ASSERT_EQ(got[t].size(), 5u);
        int32_t* p = starts[t];
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(got[t][i], 0x10000 - *p) << "thread " << t << " read " << i;
            if (++p >= jitterRandomHelper.m_airrandEnd) p = jitterRandomHelper.m_airrand;
        }
        EXPECT_EQ(jitterRandomHelper.m_threadCursor[t], p);
    }
}

TEST(SmoothJitterHelper, StepBySmoothness) {
    struct Case {
        float scale;
        double expected;
    } cases[] = {
        {0.0f, 1.0},       {0.0049f, 1.0},         {0.25f, std::pow(0.75, 16)},
        {0.2581f, 0.008419}, {1.0f, 0.001}, {0.1f, std::pow(0.9, 16)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SmoothJitterHelper::GetSmoothScale(c.scale), c.expected, 1e-6) << c.scale;
}

TEST_F(AnimationFractionTest, SmoothJitterFollowsNoiseAndCreepsAlongTheStroke) {
    SmoothJitterHelper& h = smoothJitterHelper();
    state.pnt.x = 100 << 16;
    state.pnt.y = 40 << 16;
    const float step = SmoothJitterHelper::GetSmoothScale(0.25f);
    const float z0 = h.slots[SmoothJitterHelper::kOpacity].offset;
    const int r = h.GetSmoothJitter(&state, 0.25f, kControllerOpacity);
    const float n = PerlinNoise::Noise(100.0f * step, 40.0f * step, z0);
    EXPECT_EQ(r, int(std::clamp(0.5f + n, 0.0f, 1.0f) * 65536.0 + 0.5));
    EXPECT_FLOAT_EQ(h.slots[SmoothJitterHelper::kOpacity].offset, z0 + step);
    EXPECT_FLOAT_EQ(h.slots[SmoothJitterHelper::kOpacity].cached_scale, 0.25f);
    // Other slots are untouched.
    EXPECT_FLOAT_EQ(h.slots[SmoothJitterHelper::kSize].offset, 1.618f);

    // Neighbouring dabs of a very smooth jitter differ little.
    int prev = h.GetSmoothJitter(&state, 0.9f, kControllerSize);
    for (int i = 0; i < 50; ++i) {
        state.pnt.x += 2 << 16;
        const int cur = h.GetSmoothJitter(&state, 0.9f, kControllerSize);
        EXPECT_LT(std::abs(cur - prev), 600) << i;
        prev = cur;
    }

    // A controller without a slot reads the noise at the origin: one half.
    EXPECT_EQ(h.GetSmoothJitter(&state, 0.5f, kControllerBleed), 0x8000);

    h.Reset(7);
    for (const auto& s : h.slots)
        EXPECT_FLOAT_EQ(s.offset, 7.0f);
    h.StartStroke();
    for (const auto& s : h.slots)
        EXPECT_FLOAT_EQ(s.offset, 8.618f);
}

TEST_F(AnimationFractionTest, SmoothJitterDrivesAJitteredProperty) {
    active_brush().bdef.radius_jitter = 1.0f;
    active_brush().bdef.radius_jitter_scale = 0.5f;
    state.pnt.x = 30 << 16;
    state.pnt.y = 60 << 16;
    int32_t* const cursor = jitterRandomHelper.thread_cursor();
    SmoothJitterHelper copy = smoothJitterHelper();
    const int r = copy.GetSmoothJitter(&state, 0.5f, kControllerSize);
    EXPECT_EQ(get_animation_fraction(active_brush().bdef, kAnimatorNone, false, 0.0f, kAnglePlain, &state,
                                     kControllerSize),
              0x10000 - r);
    EXPECT_EQ(jitterRandomHelper.thread_cursor(), cursor) << "smooth jitter takes no token";
}

TEST_F(AnimationFractionTest, ColorVariabilityNoiseCreepsByAFixedAmount) {
    active_brush().bdef.color_variability_jitter_scale = 0.5f;
    SmoothJitterHelper& h = smoothJitterHelper();
    const float z0 = h.slots[SmoothJitterHelper::kColorVariability].offset;
    const float step = SmoothJitterHelper::GetSmoothScale(0.5f);
    const float n = h.GetColorVariabilitySmoothJitter(0.5f, 12.0f, 34.0f);
    EXPECT_FLOAT_EQ(n, PerlinNoise::Noise(12.0f * step, 34.0f * step, z0));
    EXPECT_FLOAT_EQ(h.slots[SmoothJitterHelper::kColorVariability].offset,
                    z0 + 0.00001f + 0.5f * 0.0001f);
    EXPECT_FLOAT_EQ(h.GetColorVariabilitySmoothScale(0.5f), step);
}

} // namespace
