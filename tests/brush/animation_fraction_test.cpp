// Expressions: each input turned into a 16.16 fraction, inversion, the audio
// step and the jitter step in their order, the speed slew (also with a zero
// scale or bias), and the smooth jitter that follows noise over the canvas.
#include "brush/engine/animation_fraction.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "brush/engine/be_random_data.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/perlin_noise.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;

namespace {

using Zantiq::Orvella::Brush::PerlinNoise;

// Stands in for the program's host. The answers come from plain fields that a case sets before its
// call, and the arguments of a clone request are kept, so a case can check where the engine looked
// as well as what it made of the pixel.
class RecordingHost : public Brush::IBrushDynamicsHost {
public:
    bool jitter = true;
    int32_t rotation = 0;
    bool clone = false;
    uint32_t clone_average = 0;
    // Starts at -1, a place no case asks for, so an untouched value proves that
    // clone_averaged_pixel was not called.
    short asked_h = -1, asked_v = -1;
    int32_t asked_radius = -1;

    bool use_jitter() override { return jitter; }
    int32_t view_rotation() override { return rotation; }
    bool has_clone_source() override { return clone; }
    // Keeps the arguments exactly as they arrive: h and v as whole pixels, the radius still in
    // 16.16. The colour returned does not depend on them, so place and luminance can be checked
    // apart.
    uint32_t clone_averaged_pixel(short h, short v, int32_t radius) override {
        asked_h = h;
        asked_v = v;
        asked_radius = radius;
        return clone_average;
    }
};

// Gives every case a fresh dynamics context, fresh smooth jitter, a slew set back to 1 and its own
// host. The engine, the active brush and the jitter ring are shared by the whole program, which is
// why the ring is saved and put back around each case.
class AnimationFractionTest : public ::testing::Test {
protected:
    // The context and the smooth jitter are replaced before animation_start, so the stroke start
    // acts on the new values. Cases may therefore leave vscale, the radius or the layer fields
    // changed, since the next SetUp replaces the whole context.
    void SetUp() override {
        Brush::glbDynamics = Brush::BrushDynamicsContext{};
        engine().smooth_jitter = Brush::SmoothJitterHelper{};
        Brush::animation_start(engine());
        // The host is a member of the fixture and dies with it, so the earlier host is kept here
        // for TearDown to put back.
        previous = Brush::BrushDynamicsHost::set(&host);
        // The cases write tokens into the program's jitter ring and move its
        // cursors: both go back as they were for the tests after.
        Brush::BERandomData& ring = Brush::jitterRandomHelper;
        // The saved span covers the ring and the copies kept behind it for wrapping. A token
        // written into either part is undone.
        savedTokens.assign(ring.m_airrand, ring.m_airrand + Brush::BERandomData::kRingLength +
                                               Brush::BERandomData::kWrapCopies);
        // The cursors are raw pointers into m_airrand. They still fit after TearDown because the
        // tokens are copied back into that same array.
        savedCursors.assign(ring.m_threadCursor, ring.m_threadCursor + ring.cursor_count());
    }
    // Takes the fixture's host out first, then writes the tokens and cursors back in place.
    void TearDown() override {
        Brush::BrushDynamicsHost::set(previous);
        Brush::BERandomData& ring = Brush::jitterRandomHelper;
        std::copy(savedTokens.begin(), savedTokens.end(), ring.m_airrand);
        std::copy(savedCursors.begin(), savedCursors.end(), ring.m_threadCursor);
    }

    // Puts `token` under the calling thread's cursor.
    static void next_token_is(int32_t token) { *Brush::jitterRandomHelper.thread_cursor() = token; }

    RecordingHost host;
    Brush::IBrushDynamicsHost* previous = nullptr;
    Brush::OwnedTrackingState state;
    std::vector<int32_t> savedTokens;
    std::vector<int32_t*> savedCursors;
};

TEST_F(AnimationFractionTest, PenInputsAreClampedAndInvertedBeforeAudioAndJitter) {
    // The reading is clamped to 0..0x10000 before it is inverted: -5 becomes 0 and then 0x10000,
    // where inverting first would go past 1. An animator with no reading, such as
    // kAnimatorSequential, 0 or 42, gives a full 0x10000, and kAnimatorNone inverted gives 0.
    struct Case {
        int animator;
        int32_t reading;
        bool invert;
        int32_t expected;
    } cases[] = {
        {Brush::kAnimatorPressure, 0x4000, false, 0x4000},
        {Brush::kAnimatorPressure, 0x4000, true, 0xC000},
        {Brush::kAnimatorPressure, 0x18000, false, 0x10000},
        {Brush::kAnimatorPressure, -5, true, 0x10000},
        {Brush::kAnimatorWheel, 0x2000, false, 0x2000},
        {Brush::kAnimatorTilt, 0x9000, true, 0x7000},
        {Brush::kAnimatorNone, 0, true, 0},
        {Brush::kAnimatorSequential, 0, false, 0x10000},
        {0, 0, false, 0x10000},
        {42, 0, false, 0x10000},
    };
    for (const Case& c : cases) {
        // One reading goes into all three pen fields, so the animator alone decides which of them
        // counts.
        state.pnt.pressure = state.pnt.wheel = state.pnt.tilt = c.reading;
        EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, c.animator, c.invert, 0.0f,
                                         Brush::kAnglePlain, &state, Brush::kControllerOpacity),
                  c.expected)
            << "animator " << c.animator << " reading " << c.reading;
    }
    // Without a point every input of the point reads as 1.
    EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorPressure, false,
                                     0.0f, Brush::kAnglePlain, nullptr, Brush::kControllerOpacity),
              0x10000);
    // Velocity without a state also counts as 1, and inversion still applies to it, which gives 0.
    EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorVelocity, true,
                                     0.0f, Brush::kAnglePlain, nullptr, Brush::kControllerOpacity),
              0);
}

// The caller names the bits that mean "invert" for its property, and the fraction is turned over
// when the brush's flags share one of them. With pressure 0x4000 the result is 0.25, or 0.75 when
// inverted.
TEST_F(AnimationFractionTest, UnitFractionIsInvertedByTheBrushsBehaviourFlags) {
    Brush::brush_def_record& b = active_brush().bdef;
    // The flags belong to the shared active brush, so they are kept here and written back after
    // the loop.
    const int32_t kept = b.behavior_flags;
    // The last row has a flag set but an empty mask and must not invert. A check of the form
    // (flags & bits) == bits would get that row wrong, because it holds for an empty mask.
    struct Case {
        int32_t flags, invert_bits;
        float expected;
    } cases[] = {
        {0, 0, 0.25f},         {0x100, 0x100, 0.75f}, {0x100, 0x008, 0.25f},
        {0x108, 0x008, 0.75f}, {0x100, 0, 0.25f},
    };
    // 0x4000 / 65536 is exactly 0.25 in a float, and so is its inverse 0.75, so the results can be
    // compared with EXPECT_EQ.
    state.pnt.pressure = 0x4000;
    for (const Case& c : cases) {
        b.behavior_flags = c.flags;
        EXPECT_EQ(Brush::animation_fraction_unit(engine(), b, Brush::kAnimatorPressure,
                                                 c.invert_bits, 0.0f, Brush::kAnglePlain, &state,
                                                 Brush::kControllerOpacity),
                  c.expected)
            << "flags " << c.flags << " invert bits " << c.invert_bits;
    }
    b.behavior_flags = kept;
}

// Covers the two ways a direction of travel becomes a fraction: how well it lines up with the
// brush's angle, or how far round the circle it points. The turn runs from the right through up
// (negative y), so up is about a quarter and down about three quarters.
TEST_F(AnimationFractionTest, DirectionOfTravelByTreatment) {
    constexpr float kHalfPi = 1.5707963f;
    // 46341 is 65536 divided by the square root of 2, so that row travels at 45 degrees: the
    // squared cosine is 0.5, or 0x8000. In the turn rows, left gives 32770 for a full turn but
    // only 2 for a half turn, so opposite directions nearly agree there. The unlisted treatment 7
    // gives a full 0x10000.
    struct Case {
        int32_t dir_x, dir_y;
        float direction;
        int treatment;
        int32_t expected;
    } cases[] = {
        // Plain: the squared cosine between travel and the direction angle.
        {0x10000, 0, 0.0f, Brush::kAnglePlain, 0x10000},
        {0, 0x10000, 0.0f, Brush::kAnglePlain, 0},
        {0, 0x10000, kHalfPi, Brush::kAnglePlain, 0x10000},
        {46341, 46341, 0.0f, Brush::kAnglePlain, 0x8000},
        // Turns: straight right is one unit, not 0.
        {0x10000, 0, 0.0f, Brush::kAngleHalfTurn, 1},
        {0x10000, 0, 0.0f, Brush::kAngleFullTurn, 1},
        {0x10000, 0, 0.0f, Brush::kAngleViewRelative, 1},
        {0, -0x10000, 0.0f, Brush::kAngleFullTurn, 16385},
        {0, 0x10000, 0.0f, Brush::kAngleFullTurn, 65536 - 16383},
        {-0x10000, 0, 0.0f, Brush::kAngleFullTurn, 32770},
        {-0x10000, 0, 0.0f, Brush::kAngleHalfTurn, 2},
        {0x10000, 0, 0.0f, 7, 0x10000},
    };
    for (const Case& c : cases) {
        state.dir_x = c.dir_x;
        state.dir_y = c.dir_y;
        const int f =
            get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorAngle, false,
                                   c.direction, c.treatment, &state, Brush::kControllerAngle);
        // The squared cosine passes through rounding, 46341 being rounded itself, so the plain
        // treatment may be off by 2. The turn values have to match to the unit, including their
        // small offset from 0.
        EXPECT_NEAR(f, c.expected, c.treatment == Brush::kAnglePlain ? 2 : 0)
            << "travel (" << c.dir_x << ", " << c.dir_y << ") treatment " << c.treatment;
    }
}

// Bearing and rotation are already turns, with 0x10000 as the full circle. The cases follow them
// through wrapping, the half-turn treatment, the view's rotation and the extra shaping used for
// size.
TEST_F(AnimationFractionTest, BearingAndRotationTurnsWithViewAndSizeShaping) {
    // A half turn doubles the value and wraps it: 0xC000 becomes 0x18000 and then 0x8000. A
    // rotation of 0x14000 wraps to 0x4000. For the size controller the wrapped turn is shaped
    // again, so that 0 gives full size and 0x8000 gives 0.
    struct Case {
        int animator;
        int32_t turns;
        int treatment;
        int32_t view_rotation;
        int controller;
        int32_t expected;
    } cases[] = {
        {Brush::kAnimatorBearing, 0xC000, Brush::kAngleHalfTurn, 0, Brush::kControllerAngle,
         0x8000},
        {Brush::kAnimatorBearing, 0xC000, Brush::kAngleHalfTurn, 0, Brush::kControllerSize, 0},
        {Brush::kAnimatorRotation, 0x14000, Brush::kAnglePlain, 0, Brush::kControllerAngle, 0x4000},
        {Brush::kAnimatorRotation, 0x8000, Brush::kAngleViewRelative, 102944,
         Brush::kControllerAngle, 0x4000},
        {Brush::kAnimatorBearing, 0x2000, Brush::kAngleViewRelative, 102944,
         Brush::kControllerAngle, 0xE000},
        // The view rotation counts only for the view-relative treatment.
        {Brush::kAnimatorRotation, 0x8000, Brush::kAngleFullTurn, 102944, Brush::kControllerAngle,
         0x8000},
        {Brush::kAnimatorBearing, 0x8000, Brush::kAnglePlain, 0, Brush::kControllerSize, 0},
        {Brush::kAnimatorBearing, 0, Brush::kAnglePlain, 0, Brush::kControllerSize, 0x10000},
    };
    for (const Case& c : cases) {
        state.pnt.bearing = state.pnt.rotation = c.turns;
        // 102944 is half of pi in 16.16, so the view stands a quarter turn round and 0x4000 is
        // taken off. Rotation 0x8000 gives 0x4000, while bearing 0x2000 goes below 0 and wraps to
        // 0xE000.
        host.rotation = c.view_rotation;
        EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, c.animator, false, 0.0f,
                                         c.treatment, &state, c.controller),
                  c.expected)
            << "animator " << c.animator << " turns " << c.turns;
    }
    // None against the view: one turn less the view's rotation.
    host.rotation = 102944;
    // The full 0x10000 less the quarter turn 0x4000 leaves 0xC000.
    EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorNone, false,
                                     0.0f, Brush::kAngleViewRelative, &state,
                                     Brush::kControllerAngle),
              0xC000);
    // The host still reports the rotated view here, but the full-turn treatment ignores it, so the
    // fraction stays at 1.
    EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorNone, false,
                                     0.0f, Brush::kAngleFullTurn, &state, Brush::kControllerAngle),
              0x10000);
}

// The speed fraction does not jump to its target. It moves by at most 1024, a 64th of the range,
// per call, starting from 1 at the start of a stroke, so the number of calls is part of the
// result.
TEST_F(AnimationFractionTest, VelocityStartsAtOneAndSlewsTowardItsTarget) {
    active_brush().bdef.velocity_bias = 1.0f;
    state.velocity = 0x8000; // half the full speed: target 0.5
    std::vector<int> seen;
    // 40 calls are more than the way down needs: from 0x10000 to 0x8000 takes 32 steps of 1024.
    // The calls left over show that the value rests on its target and does not swing past it.
    for (int i = 0; i < 40; ++i)
        seen.push_back(
            get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorVelocity, false,
                                   0.0f, Brush::kAnglePlain, &state, Brush::kControllerOpacity));
    // The first call already takes a step, so a caller does not see the starting value 1 unless
    // the target is 1.
    EXPECT_EQ(seen[0], 0x10000 - 1024);
    for (int i = 1; i < 32; ++i)
        EXPECT_EQ(seen[i], seen[i - 1] - 1024) << i;
    // Index 31 is the 32nd call: 65536 - 32 * 1024 = 32768.
    EXPECT_EQ(seen[31], 0x8000);
    EXPECT_EQ(seen.back(), 0x8000);

    // A new stroke starts from 1 again.
    Brush::animation_start(engine());
    // Without the restart this call would have answered 0x8000, where the last slew stopped.
    EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorVelocity, false,
                                     0.0f, Brush::kAnglePlain, &state, Brush::kControllerOpacity),
              0x10000 - 1024);

    // The brush's own tracking replaces the user's: a power of 2 squares x.
    Brush::animation_start(engine());
    active_brush().bdef.use_brush_tracking = true;
    active_brush().bdef.brush_tracking_vscale = 2.0f;
    active_brush().bdef.brush_tracking_vpower = 2.0f;
    // The speed 1.0 divided by the brush's scale 2 is 0.5, and the power 2 makes that 0.25. The
    // target is therefore 0.75, or 0xC000, which is 16 steps below 1.
    state.velocity = 0x10000; // half of a full speed of 2: target 1 - 0.25
    int f = 0;
    for (int i = 0; i < 40; ++i)
        f = get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorVelocity, false,
                                   0.0f, Brush::kAnglePlain, &state, Brush::kControllerOpacity);
    EXPECT_EQ(f, 0xC000);
}

// A fraction moves the speed slew of the engine it is taken for, from where
// that engine's last fraction left it; no other engine's slew moves.
TEST_F(AnimationFractionTest, EachEngineSlewsItsOwnSpeed) {
    active_brush().bdef.velocity_bias = 1.0f;
    state.velocity = 0x8000; // target 0.5
    // The copy is taken after SetUp has started the stroke, so both engines hold a last_velocity
    // of 0x10000 and a later difference can only come from the calls made for one of them.
    auto other = std::make_unique<Brush::brush_engine>(active_brush());
    EXPECT_EQ(get_animation_fraction(*other, active_brush().bdef, Brush::kAnimatorVelocity, false,
                                     0.0f, Brush::kAnglePlain, &state, Brush::kControllerOpacity),
              0x10000 - 1024);
    EXPECT_EQ(other->last_velocity, 0x10000 - 1024);
    EXPECT_EQ(engine().last_velocity, 0x10000);
    // The second step goes on from the copy's own last value, 2 * 1024 below 1, while the engine
    // it was copied from stays at 0x10000.
    EXPECT_EQ(get_animation_fraction(*other, active_brush().bdef, Brush::kAnimatorVelocity, false,
                                     0.0f, Brush::kAnglePlain, &state, Brush::kControllerOpacity),
              0x10000 - 2048);
    EXPECT_EQ(engine().last_velocity, 0x10000);
    // Starting a stroke on the copy resets the copy's slew.
    Brush::animation_start(*other);
    EXPECT_EQ(other->last_velocity, 0x10000);
}

// The speed is divided by a product of scale and bias, which these cases bring to zero or close to
// it. The result has to be a plain one at both ends: full speed for any movement, no speed for a
// still pen.
TEST_F(AnimationFractionTest, VelocityWithZeroScaleOrBiasIsDefined) {
    // Each row makes the divisor vanish in a different place: the user's scale, the brush's own
    // scale, the bias, or a product that is tiny without any factor being 0.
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
        Brush::glbDynamics.vscale = c.vscale;
        active_brush().bdef.use_brush_tracking = c.tracking;
        active_brush().bdef.brush_tracking_vscale = c.tracking_vscale;
        active_brush().bdef.velocity_bias = c.bias;
        // Any movement is full speed: the fraction slews down to 0.
        Brush::animation_start(engine());
        state.velocity = 0x30000;
        // Starts outside the range of a fraction, so the check for 0 after the loop cannot pass on
        // a value that was not written.
        int f = -1;
        // Going from 1 to 0 takes 64 steps of 1024, so 70 calls are enough to arrive.
        for (int i = 0; i < 70; ++i)
            f = get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorVelocity,
                                       false, 0.0f, Brush::kAnglePlain, &state,
                                       Brush::kControllerOpacity);
        EXPECT_EQ(f, 0) << c.what;
        // A still pen is no speed at all.
        Brush::animation_start(engine());
        // Zero speed over a zero divisor would be 0 / 0. It has to count as no speed, so the
        // target is 1 and the first call already answers 0x10000.
        state.velocity = 0;
        EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorVelocity,
                                         false, 0.0f, Brush::kAnglePlain, &state,
                                         Brush::kControllerOpacity),
                  0x10000)
            << c.what;
    }
}

// Follows one clone lookup from the pen's point to the host and back: the 16.16 point becomes
// whole pixels, is moved onto the canvas, and the colour returned becomes a luminance fraction.
TEST_F(AnimationFractionTest, CloneLuminanceIsReadUnderTheDabOnTheCanvas) {
    // The point is held in 16.16, so the host should be asked for the whole pixels 10 and 20. The
    // radius is handed on without conversion.
    state.pnt.x = 10 << 16;
    state.pnt.y = 20 << 16;
    Brush::glbDynamics.cur_radius = 7 << 16;
    EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorClone, false,
                                     0.0f, Brush::kAnglePlain, &state, Brush::kControllerOpacity),
              0x10000);
    EXPECT_EQ(host.asked_h, -1) << "no source is read without one";

    host.clone = true;
    host.clone_average = 0x00FF0000; // pure red: luminance 77
    // The factor 257 spreads a byte over 16 bits: 77 * 257 = 19789, and white gives 255 * 257 =
    // 0xFFFF, one unit short of a full 0x10000.
    EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorClone, false,
                                     0.0f, Brush::kAnglePlain, &state, Brush::kControllerOpacity),
              77 * 257);
    EXPECT_EQ(host.asked_h, 10);
    EXPECT_EQ(host.asked_v, 20);
    EXPECT_EQ(host.asked_radius, 7 << 16);

    // On a layer the point moves by the layer's origin.
    int layer = 0, canvas = 0;
    // Two local ints lend two different addresses, enough to make the drawing picture differ from
    // the drawing buffer, which is how a layer is recognised. There are no pictures behind these
    // pointers, so they must not be dereferenced on this path.
    Brush::glbDynamics.main_drawing_picture = reinterpret_cast<Picture::picture*>(&layer);
    Brush::glbDynamics.main_drawing_buffer = reinterpret_cast<Picture::picture*>(&canvas);
    // The origin is added to the point: 10 + 5 = 15 across and 20 - 3 = 17 down.
    Brush::glbDynamics.layer_origin_h = 5;
    Brush::glbDynamics.layer_origin_v = -3;
    host.clone_average = 0x00FFFFFF;
    EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorClone, false,
                                     0.0f, Brush::kAnglePlain, &state, Brush::kControllerOpacity),
              0xFFFF);
    EXPECT_EQ(host.asked_h, 15);
    EXPECT_EQ(host.asked_v, 17);
}

// What an audio level does depends on the controller. Size and opacity are multiplied by it, while
// colour and angle are shifted by it and folded or wrapped back into range.
TEST_F(AnimationFractionTest, AudioLevelScalesWrapsReflectsAndLiftsByController) {
    // With 0.75 from the pen and a level of 0.5 the sum is 1.25: colour reflects it at 1 to 0.75,
    // angle wraps it to 0.25. Size may grow up to the clamp at 1, but the opacity factor 3 is
    // capped at 1 and leaves 0.5 as it was. A negative level or multiplier switches the step off.
    struct Case {
        const char* what;
        int controller;
        int32_t pressure;
        float multiplier;
        float level;
        float floor; // the opacity floor
        int32_t expected;
    } cases[] = {
        {"no audio value", Brush::kControllerSize, 0x8000, 1.0f, -1.0f, 0.0f, 0x8000},
        {"size scaled", Brush::kControllerSize, 0x8000, 1.0f, 0.5f, 0.0f, 0x4000},
        {"size multiplier", Brush::kControllerSize, 0x8000, 0.5f, 1.0f, 0.0f, 0x4000},
        {"size over 1 clamps", Brush::kControllerSize, 0x8000, 3.0f, 1.0f, 0.0f, 0x10000},
        {"opacity factor capped", Brush::kControllerOpacity, 0x8000, 3.0f, 1.0f, 0.0f, 0x8000},
        {"opacity floor", Brush::kControllerOpacity, 0x8000, 1.0f, 0.0f, 0.5f, 0x8000},
        {"colour reflects", Brush::kControllerColor, 0xC000, 1.0f, 0.5f, 0.0f, 0xC000},
        {"angle wraps", Brush::kControllerAngle, 0xC000, 1.0f, 0.5f, 0.0f, 0x4000},
        {"disabled multiplier", Brush::kControllerSize, 0x8000, -1.0f, 0.5f, 0.0f, 0x8000},
        {"no audio key", Brush::kControllerRank1, 0x8000, 1.0f, 0.0f, 0.0f, 0x8000},
    };
    // The jitter step has a floor of its own for opacity. With jitter off, the lift in the
    // "opacity floor" row can only come from the audio step.
    host.jitter = false;
    for (const Case& c : cases) {
        // A fresh record for each row, so that an audio setting or floor from the row before
        // cannot act on this one.
        active_brush().bdef = Brush::brush_def_record{};
        // The returned pointer leads into the brush record itself, so writing through it sets the
        // controller's own expression. It may be null for a controller without one, as the "no
        // audio key" row allows for.
        if (Brush::BrushAudioImpact* audio =
                Brush::controller_audio(active_brush().bdef, c.controller))
            *audio = {true, c.multiplier};
        active_brush().bdef.min_opacity_fraction = c.floor;
        state.pnt.pressure = c.pressure;
        state.pnt.audio_level = c.level;
        EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorPressure,
                                         false, 0.0f, Brush::kAnglePlain, &state, c.controller),
                  c.expected)
            << c.what;
    }
    // An expression that is off leaves the fraction alone.
    active_brush().bdef = Brush::brush_def_record{};
    // The pressure is still 0x8000 from the last row. If the expression were on with a multiplier
    // of 1, this level would bring the size down to 0x2000.
    state.pnt.audio_level = 0.25f;
    EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorPressure, false,
                                     0.0f, Brush::kAnglePlain, &state, Brush::kControllerSize),
              0x8000);
}

// Fixes the random token under the cursor, so that each controller's arithmetic can be checked
// exactly, and also checks that one fraction uses up exactly one token.
TEST_F(AnimationFractionTest, PlainJitterTakesOneTokenAndActsByController) {
    // Size, flow and opacity shrink by the token: 0.5 * (1 - 0.25) = 0.375, or 0x6000. Angle and
    // colour move both ways by 2 * token - 1. Token 0.75 adds 0.5 to 0.75, and the 1.25 wraps to
    // 0.25 or reflects to 0.75. Token 0 takes 1 off 0.25, and the -0.75 wraps to 0.25 or reflects
    // to 0.75.
    struct Case {
        const char* what;
        int controller;
        int32_t token;
        int32_t pressure;
        int32_t expected;
    } cases[] = {
        {"size by half", Brush::kControllerSize, 0x8000, 0x10000, 0x8000},
        {"flow by a quarter", Brush::kControllerFlow, 0x4000, 0x8000, 0x6000},
        {"opacity", Brush::kControllerOpacity, 0x8000, 0x8000, 0x4000},
        {"angle wraps up", Brush::kControllerAngle, 0xC000, 0xC000, 0x4000},
        {"angle wraps down", Brush::kControllerAngle, 0, 0x4000, 0x4000},
        {"colour reflects at 1", Brush::kControllerColor, 0xC000, 0xC000, 0xC000},
        {"colour reflects at 0", Brush::kControllerColor, 0, 0x4000, 0xC000},
    };
    for (const Case& c : cases) {
        active_brush().bdef = Brush::brush_def_record{};
        // Every jitter has full strength, so the token acts with its whole value and the
        // controller alone decides which jitter is read.
        active_brush().bdef.radius_jitter = active_brush().bdef.flow_jitter = 1.0f;
        active_brush().bdef.opacity_jitter = active_brush().bdef.angle_jitter = 1.0f;
        active_brush().bdef.graduation_jitter = 1.0f;
        // This has to come before the fraction is taken, because taking it moves the cursor on to
        // the next token.
        next_token_is(c.token);
        int32_t* before = Brush::jitterRandomHelper.thread_cursor();
        state.pnt.pressure = c.pressure;
        EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorPressure,
                                         false, 0.0f, Brush::kAnglePlain, &state, c.controller),
                  c.expected)
            << c.what;
        int32_t* after = Brush::jitterRandomHelper.thread_cursor();
        // The distance is taken round the ring. If the cursor wraps from the last token to the
        // first, the plain difference is negative, and adding the ring's length before the
        // remainder brings it back to 1.
        EXPECT_EQ((after - Brush::jitterRandomHelper.m_airrand + Brush::BERandomData::kRingLength -
                   (before - Brush::jitterRandomHelper.m_airrand)) %
                      Brush::BERandomData::kRingLength,
                  1)
            << c.what;
    }
}

// A jitter of 0.005 or less counts as none and leaves the cursor where it is. The controller's
// floor is still applied, provided that it is not itself too small.
TEST_F(AnimationFractionTest, SmallJitterTakesNoTokenButTheFloorStillLifts) {
    active_brush().bdef.opacity_jitter = 0.005f;
    // With the pressure at 0, whatever comes out above 0 is the floor alone: 0.5 gives 0x8000 for
    // opacity and 0.25 gives 0x4000 for bleed.
    active_brush().bdef.min_opacity_fraction = 0.5f;
    active_brush().bdef.radius_jitter = 0.004f;
    active_brush().bdef.min_bleed_fraction = 0.25f;
    // A floor this small is ignored as well, so resaturation stays at 0.
    active_brush().bdef.min_resat_fraction = 0.004f;
    int32_t* const before = Brush::jitterRandomHelper.thread_cursor();
    state.pnt.pressure = 0;
    EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorPressure, false,
                                     0.0f, Brush::kAnglePlain, &state, Brush::kControllerOpacity),
              0x8000);
    EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorPressure, false,
                                     0.0f, Brush::kAnglePlain, &state, Brush::kControllerSize),
              0);
    EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorPressure, false,
                                     0.0f, Brush::kAnglePlain, &state, Brush::kControllerBleed),
              0x4000);
    EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorPressure, false,
                                     0.0f, Brush::kAnglePlain, &state,
                                     Brush::kControllerResaturation),
              0);
    EXPECT_EQ(Brush::jitterRandomHelper.thread_cursor(), before);

    // The user's jitter switch turns the whole step off, floor included.
    host.jitter = false;
    EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorPressure, false,
                                     0.0f, Brush::kAnglePlain, &state, Brush::kControllerOpacity),
              0);
}

// Each thread draws from a cursor of its own, so the tokens it gets do not depend on how the
// threads are scheduled. The results are checked afterwards against the ring itself.
TEST_F(AnimationFractionTest, ThreadsJitterFromTheirOwnPlacesOnTheRing) {
    active_brush().bdef.radius_jitter = 1.0f;
    const int n = Brush::jitterRandomHelper.cursor_count();
    std::vector<int32_t*> starts(n);
    // The starting places are taken before the parallel part, since every jitter moves its
    // thread's cursor.
    for (int t = 0; t < n; ++t)
        starts[t] = Brush::jitterRandomHelper.m_threadCursor[t];
    // Has its full size before the threads start, and each thread appends to its own element only,
    // so no lock is needed.
    std::vector<std::vector<int>> got(n);
#pragma omp parallel num_threads(n)
    {
        const int t = omp_get_thread_num();
        // A tracking state for each thread, so that the threads do not share the fixture's.
        Brush::OwnedTrackingState s;
        for (int i = 0; i < 5; ++i)
            got[t].push_back(Zantiq::Orvella::Brush::AnimationFraction::applyJitter(
                engine(), active_brush().bdef, 0x10000, &s, Brush::kControllerSize));
    }
    for (int t = 0; t < n; ++t) {
        // Also fails if the runtime grants fewer threads than there are cursors, because the
        // results of the absent threads stay empty.
        ASSERT_EQ(got[t].size(), 5u);
        int32_t* p = starts[t];
        for (int i = 0; i < 5; ++i) {
            // From a full 0x10000 with a jitter of 1, the result is one less the token. Jitter
            // only reads the ring, so the tokens are still there to compare with.
            EXPECT_EQ(got[t][i], 0x10000 - *p) << "thread " << t << " read " << i;
            // Wraps in the same way as the engine's cursor must, so a thread that starts near the
            // end of the ring is followed back to its beginning.
            if (++p >= Brush::jitterRandomHelper.m_airrandEnd)
                p = Brush::jitterRandomHelper.m_airrand;
        }
        // After five reads the stored cursor has to stand on the sixth place, not on the last
        // token read.
        EXPECT_EQ(Brush::jitterRandomHelper.m_threadCursor[t], p);
    }
}

// The step through the noise is (1 - smoothness) to the 16th power, so 0.25 already brings it down
// to about 0.01. A smoothness below about 0.005 counts as none and gives 1. At 1 the power would
// be 0, and the lower limit 0.001 keeps the noise from standing still.
TEST(SmoothJitterHelper, StepBySmoothness) {
    struct Case {
        float scale;
        double expected;
    } cases[] = {
        {0.0f, 1.0},       {0.0049f, 1.0},         {0.25f, std::pow(0.75, 16)},
        {0.2581f, 0.008419}, {1.0f, 0.001}, {0.1f, std::pow(0.9, 16)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Brush::SmoothJitterHelper::GetSmoothScale(c.scale), c.expected, 1e-6)
            << c.scale;
}

// The jitter is Perlin noise read at the dab's place on the canvas, with a third coordinate, kept
// for each property, that moves on with every read. Dabs close together therefore get similar
// values, while a second pass over the same place does not repeat the first.
TEST_F(AnimationFractionTest, SmoothJitterFollowsNoiseAndCreepsAlongTheStroke) {
    Brush::SmoothJitterHelper& h = engine().smooth_jitter;
    state.pnt.x = 100 << 16;
    state.pnt.y = 40 << 16;
    const float step = Brush::SmoothJitterHelper::GetSmoothScale(0.25f);
    // Read before the call, because GetSmoothJitter moves the offset on after using it.
    const float z0 = h.slots[Brush::SmoothJitterHelper::kOpacity].offset;
    const int r = h.GetSmoothJitter(&state, 0.25f, Brush::kControllerOpacity);
    // The place goes in as whole pixels times the step, not in 16.16: 100 pixels at a step of
    // about 0.01 lie one unit into the noise.
    const float n = PerlinNoise::Noise(100.0f * step, 40.0f * step, z0);
    // Noise lies around 0, so 0.5 is added to centre it. The sum is then clamped and rounded into
    // 16.16.
    EXPECT_EQ(r, int(std::clamp(0.5f + n, 0.0f, 1.0f) * 65536.0 + 0.5));
    EXPECT_FLOAT_EQ(h.slots[Brush::SmoothJitterHelper::kOpacity].offset, z0 + step);
    EXPECT_FLOAT_EQ(h.slots[Brush::SmoothJitterHelper::kOpacity].cached_scale, 0.25f);
    // Other slots are untouched.
    EXPECT_FLOAT_EQ(h.slots[Brush::SmoothJitterHelper::kSize].offset, 1.618f);

    // Neighbouring dabs of a very smooth jitter differ little.
    int prev = h.GetSmoothJitter(&state, 0.9f, Brush::kControllerSize);
    // The pen moves two pixels for each dab. The bound of 600 is below one hundredth of the full
    // 65536.
    for (int i = 0; i < 50; ++i) {
        state.pnt.x += 2 << 16;
        const int cur = h.GetSmoothJitter(&state, 0.9f, Brush::kControllerSize);
        EXPECT_LT(std::abs(cur - prev), 600) << i;
        prev = cur;
    }

    // A controller without a slot reads the noise at the origin: one half.
    EXPECT_EQ(h.GetSmoothJitter(&state, 0.5f, Brush::kControllerBleed), 0x8000);

    // Reset puts every slot on the given value, and StartStroke then adds 1.618 to each, so that a
    // new stroke reads a different part of the noise: 7 + 1.618 = 8.618.
    h.Reset(7);
    for (const auto& s : h.slots)
        EXPECT_FLOAT_EQ(s.offset, 7.0f);
    h.StartStroke();
    for (const auto& s : h.slots)
        EXPECT_FLOAT_EQ(s.offset, 8.618f);
}

// A smoothness on the property makes its jitter come from the noise instead of the ring. The rest
// of the arithmetic stays the same, one less the jitter.
TEST_F(AnimationFractionTest, SmoothJitterDrivesAJitteredProperty) {
    active_brush().bdef.radius_jitter = 1.0f;
    active_brush().bdef.radius_jitter_scale = 0.5f;
    state.pnt.x = 30 << 16;
    state.pnt.y = 60 << 16;
    int32_t* const cursor = Brush::jitterRandomHelper.thread_cursor();
    // The expected value is read from a copy. Reading it from the engine's own helper would move
    // the offset on, and the fraction below would then see other noise.
    Brush::SmoothJitterHelper copy = engine().smooth_jitter;
    const int r = copy.GetSmoothJitter(&state, 0.5f, Brush::kControllerSize);
    EXPECT_EQ(get_animation_fraction(engine(), active_brush().bdef, Brush::kAnimatorNone, false,
                                     0.0f, Brush::kAnglePlain, &state, Brush::kControllerSize),
              0x10000 - r);
    EXPECT_EQ(Brush::jitterRandomHelper.thread_cursor(), cursor) << "smooth jitter takes no token";
}

// Colour variability takes its place as plain floats and returns the raw noise, neither centred
// nor clamped. Its offset creeps by 0.00001 + 0.0001 * smoothness, here 0.00006, and not by the
// step used across the canvas.
TEST_F(AnimationFractionTest, ColorVariabilityNoiseCreepsByAFixedAmount) {
    active_brush().bdef.color_variability_jitter_scale = 0.5f;
    Brush::SmoothJitterHelper& h = engine().smooth_jitter;
    // Taken before the call, which reads the noise at this offset and then moves it.
    const float z0 = h.slots[Brush::SmoothJitterHelper::kColorVariability].offset;
    const float step = Brush::SmoothJitterHelper::GetSmoothScale(0.5f);
    const float n = h.GetColorVariabilitySmoothJitter(0.5f, 12.0f, 34.0f);
    EXPECT_FLOAT_EQ(n, PerlinNoise::Noise(12.0f * step, 34.0f * step, z0));
    EXPECT_FLOAT_EQ(h.slots[Brush::SmoothJitterHelper::kColorVariability].offset,
                    z0 + 0.00001f + 0.5f * 0.0001f);
    EXPECT_FLOAT_EQ(h.GetColorVariabilitySmoothScale(0.5f), step);
}

} // namespace
