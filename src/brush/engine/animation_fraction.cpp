// Expressions and their jitter. Fixed products are formed in double and
// truncated; conversions saturate at the 32-bit range so that extreme
// settings give a clamped fraction rather than an undefined one.
#include "brush/engine/animation_fraction.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "brush/engine/be_random_data.h"
#include "brush/engine/dynamics_math.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/perlin_noise.h"
#include "platform/classic/fix_math.h"
#include "utility/fixed.h"

namespace Zantiq::Orvella::Brush {

namespace {

using Zantiq::Orvella::Brush::PerlinNoise;

using Zantiq::Orvella::Brush::dynamics_math::fixed_product;
using Zantiq::Orvella::Brush::dynamics_math::kFixedOne;
using Zantiq::Orvella::Brush::dynamics_math::setting_fixed;
using Zantiq::Orvella::Brush::dynamics_math::trunc_sat;

int32_t clamp_fraction(int32_t v) { return std::clamp(v, 0, kFixedOne); }

// A view rotation (16.16 radians) in 16.16 turns, rounded.
int32_t rotation_in_turns(int32_t rho) {
    // Pi radians, 205887 in 16.16, comes out as 32768, half a turn. The 0.5 added before
    // truncating does the rounding.
    return trunc_sat(double(rho) / 65536.0 / (2.0 * std::numbers::pi) * 65536.0 + 0.5);
}

// What the jitter step reads for one controller: the amount and smoothness
// of its jitter (null when it has none), its floor (null when none) and its
// smooth-jitter slot.
struct jitter_rule {
    const float* amount = nullptr;
    const float* smoothness = nullptr;
    const float* floor = nullptr;
};

// The pointers lead into `d`, so a rule must not outlive the brush it came from. Bleed and
// resaturation have a floor but no jitter, and a controller not listed gets an all-null rule,
// which leaves its value unchanged in applyJitter.
jitter_rule rule_for(const brush_def_record& d, int controller) {
    switch (controller) {
    case kControllerSize: return {&d.radius_jitter, &d.radius_jitter_scale, nullptr};
    case kControllerAngle: return {&d.angle_jitter, &d.angle_jitter_scale, nullptr};
    case kControllerFeatureSize:
        return {&d.feature_size_jitter, &d.feature_size_jitter_scale, &d.min_feature_size_fraction};
    case kControllerFlow: return {&d.flow_jitter, &d.flow_jitter_scale, nullptr};
    case kControllerOpacity:
        return {&d.opacity_jitter, &d.opacity_jitter_scale, &d.min_opacity_fraction};
    case kControllerGrain: return {&d.grain_jitter, &d.grain_jitter_scale, &d.min_grain_fraction};
    case kControllerColor: return {&d.graduation_jitter, &d.graduation_jitter_scale, nullptr};
    case kControllerBleed: return {nullptr, nullptr, &d.min_bleed_fraction};
    case kControllerResaturation: return {nullptr, nullptr, &d.min_resat_fraction};
    case kControllerDepth: return {&d.depth_jitter, &d.depth_jitter_scale, &d.min_depth_fraction};
    default: return {};
    }
}

// Lifts v towards 1 by the floor, when the floor is set.
int32_t apply_floor(int32_t v, const float* floor) {
    // The floor closes part of the gap to 1 instead of cutting low values off, so differences
    // between inputs survive. With a floor of 0.25, 0 becomes 0.25, 0.5 becomes 0.625 and 1 stays
    // 1. Settings up to 0.005 count as no floor.
    if (floor && *floor > 0.005f) v += fixed_product(kFixedOne - v, setting_fixed(*floor));
    return v;
}

// Covers the same controllers that have a jitter amount in rule_for; a controller given an amount
// there needs a slot here too. Colour variability has a slot but no case, because its own methods
// address it directly.
int slot_for(int controller) {
    switch (controller) {
    case kControllerSize: return SmoothJitterHelper::kSize;
    case kControllerAngle: return SmoothJitterHelper::kAngle;
    case kControllerFeatureSize: return SmoothJitterHelper::kFeatureSize;
    case kControllerFlow: return SmoothJitterHelper::kFlow;
    case kControllerOpacity: return SmoothJitterHelper::kOpacity;
    case kControllerGrain: return SmoothJitterHelper::kGrain;
    case kControllerColor: return SmoothJitterHelper::kColor;
    case kControllerDepth: return SmoothJitterHelper::kDepth;
    default: return -1;
    }
}

// Speed: 1 when still, falling towards 0 as the speed reaches the scale
// times the bias, shaped by the power, and slewed by at most 1/64 a dab from
// the last fraction `last`, which it becomes.
int32_t velocity_fraction(int32_t& last, const brush_def_record& d, const BrushTrackingState& s) {
    // The program-wide speed scale and power apply unless the brush carries its own tracking
    // settings.
    int32_t vs = glbDynamics.vscale, vp = glbDynamics.vpower;
    if (d.use_brush_tracking) {
        vs = setting_fixed(d.brush_tracking_vscale);
        vp = setting_fixed(d.brush_tracking_vpower);
    }
    const int32_t vb = setting_fixed(d.velocity_bias);
    const int32_t full = trunc_sat(double(vs) * double(vb) / 65536.0);
    // The speed that counts as full speed. With a zero scale or bias every
    // movement is full speed and a still pen none, instead of dividing by 0.
    double x;
    if (full == 0)
        x = s.velocity > 0 ? 65536.0 : 0.0;
    else
        x = std::clamp(double(s.velocity) / double(full) * 65536.0, 0.0, 65536.0);
    // With a power of 1, half the full speed gives 1 - 0.5 = 0.5, or 32768.
    int32_t v = kFixedOne - Utility::FixedPower(static_cast<int32_t>(x), vp);
    // 1024 is 1/64 of 65536, so going from 1 to 0 takes at least 64 steps. The step is taken per
    // call, and `last` is the engine's one shared value: two properties that follow speed in the
    // same dab move it twice.
    v = std::clamp(v, last - 1024, last + 1024);
    last = v;
    return v;
}

// Turns the direction of travel into a fraction. The plain treatment measures how well travel
// lines up with `direction` (radians); the half-turn, full-turn and view-relative ones map the
// heading itself onto 0..1; any other treatment gives 1.
int32_t angle_fraction(const BrushTrackingState& s, float direction, int treatment) {
    if (treatment == kAnglePlain) {
        const int32_t sn = trunc_sat(std::sin(direction) * 65536.0 + 0.5);
        const int32_t cs = trunc_sat(std::cos(direction) * 65536.0 + 0.5);
        const int32_t p = Utility::WrapAdd(fixed_product(s.dir_y, sn), fixed_product(s.dir_x, cs));
        // Squaring the dot product drops its sign, so for a unit direction travel along or against
        // `direction` gives 1, travel across it 0 and travel at 45 degrees 0.5.
        return trunc_sat(double(p) * double(p) / 65536.0);
    }
    if (treatment != kAngleHalfTurn && treatment != kAngleFullTurn &&
        treatment != kAngleViewRelative)
        return kFixedOne;
    const int32_t a = FixATan2(s.dir_x, s.dir_y);
    // The divisors are pi and 2 pi in 16.16. Dividing by pi makes the fraction run through its
    // range twice per turn, so opposite headings give nearly the same value.
    const double k = treatment == kAngleHalfTurn ? 205888.0 : 411776.0;
    const int32_t g = trunc_sat(double(a) / k * 65536.0);
    // Negates the angle; the whole units added or subtracted below bring it back into 0..1. For a
    // quarter turn (102944) under the full-turn treatment, g is 16384, v is -16383 and the result
    // 49153, about 0.75.
    int32_t v = trunc_sat(1.0 - double(g));
    if (v > kFixedOne) {
        v -= kFixedOne;
        if (v > kFixedOne) v -= kFixedOne;
    }
    if (v < 0) {
        v += kFixedOne;
        if (v < 0) v += kFixedOne;
    }
    return v;
}

// Maps a pen angle in 16.16 turns to a fraction. The view-relative treatment takes off the view's
// rotation first, and the half-turn one doubles the angle so that it cycles twice per turn.
int32_t turn_fraction(int32_t b, int treatment, int controller) {
    if (treatment == kAngleViewRelative) {
        const int32_t rho = BrushDynamicsHost::get().view_rotation();
        if (rho != 0) b = Utility::WrapSub(b, rotation_in_turns(rho));
    } else if (treatment == kAngleHalfTurn) {
        b = Utility::WrapMul(b, 2);
    }
    // Keeps the part within one turn, for negative angles too, so a full turn reads as 0 and not
    // as 65536. Under the half-turn treatment 49152 doubles to 98304 and leaves 32768.
    int32_t v = b & 0xFFFF;
    // Size would jump where the angle wraps from just under 1 to 0. The sine curve gives 1 at both
    // ends and 0 at the half turn, so the dab's size changes without a break.
    if (controller == kControllerSize)
        v = trunc_sat((1.0 - std::sin(std::numbers::pi * v / 65536.0)) * 65536.0 + 0.5);
    return v;
}

// Uses the luminance of the clone source around the point, averaged for the current radius.
// Without a clone source the property stays at 1.
int32_t clone_fraction(const BrushTrackingState& s) {
    IBrushDynamicsHost& host = BrushDynamicsHost::get();
    if (!host.has_clone_source()) return kFixedOne;
    int h = s.point->x >> 16, v = s.point->y >> 16;
    // When the picture drawn on is not the drawing buffer itself, the layer's origin is added to
    // the point before the source is sampled.
    if (glbDynamics.main_drawing_picture != glbDynamics.main_drawing_buffer) {
        h += glbDynamics.layer_origin_h;
        v += glbDynamics.layer_origin_v;
    }
    const uint32_t p = host.clone_averaged_pixel(short(h), short(v), glbDynamics.cur_radius);
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // The weights add up to 100 and the 50 rounds the division. Multiplying by 257 spreads 0..255
    // over 0..65535: grey 128 gives 32896, and white ends one unit short of 1.
    return ((30 * r + 59 * g + 11 * b + 50) / 100) * 257;
}

// Picks the input's value before inversion, audio and jitter. Results may lie outside 0..1, since
// point values pass through as they are; get_animation_fraction clamps them.
int32_t raw_fraction(brush_engine& e, const brush_def_record& b, int animator, float direction,
                     int treatment, const BrushTrackingState* s, int controller) {
    if (animator == kAnimatorNone) {
        // Even without an input, a view-relative property turns against the view: a view rotated
        // by a quarter turn gives 49152 instead of 65536.
        if (treatment == kAngleViewRelative) {
            const int32_t rho = BrushDynamicsHost::get().view_rotation();
            if (rho != 0) return kFixedOne - rotation_in_turns(rho);
        }
        return kFixedOne;
    }
    // Answered ahead of the point check below, so the random input works without a state.
    if (animator == kAnimatorRandom) return Utility::FixRand();
    switch (animator) {
    case kAnimatorVelocity:
    case kAnimatorAngle:
    case kAnimatorPressure:
    case kAnimatorWheel:
    case kAnimatorTilt:
    case kAnimatorBearing:
    case kAnimatorRotation:
    case kAnimatorClone:
        break;
    default: return kFixedOne;
    }
    // Every remaining input reads the point; without one it reads as 1.
    if (!s || !s->point) return kFixedOne;
    switch (animator) {
    case kAnimatorVelocity:
        return velocity_fraction(e.last_velocity, b, *s);
    case kAnimatorAngle: return angle_fraction(*s, direction, treatment);
    case kAnimatorPressure: return s->point->pressure;
    case kAnimatorWheel: return s->point->wheel;
    case kAnimatorTilt: return s->point->tilt;
    case kAnimatorBearing: return turn_fraction(s->point->bearing, treatment, controller);
    case kAnimatorRotation: return turn_fraction(s->point->rotation, treatment, controller);
    default: return clone_fraction(*s);
    }
}

} // namespace

// ---- smooth jitter ----------------------------------------------------------

SmoothJitterHelper::SmoothJitterHelper() {
    // A cached smoothness of 0 pairs with a step of 1, which is what GetSmoothScale(0) returns, so
    // step_for is right from its first call.
    for (SlotState& s : slots)
        s = {1.618f, 0.0f, 1.0f};
}

// Four squarings raise 1 - scale to the 16th power: 0.1 gives 0.9^16, about 0.185. Both formulas
// give about 0.0084 at 0.2581, so the step has no visible jump there; at 1 it is 0.001.
float SmoothJitterHelper::GetSmoothScale(float scale) {
    if (scale < 0.005f) return 1.0f;
    if (scale >= 0.2581f) return float(0.01 * (1.0 - double(scale)) + 0.001);
    double t = 1.0 - double(scale);
    for (int i = 0; i < 4; ++i)
        t *= t;
    return float(t);
}

// Recomputes the step when the smoothness has moved by 0.00001 or more from the cached one. The
// cached value is left alone otherwise, so a slow drift still adds up and triggers the update.
float SmoothJitterHelper::step_for(SlotState& slot, float scale) {
    if (std::fabs(scale - slot.cached_scale) >= 0.00001f) {
        slot.cached_scale = scale;
        slot.step = GetSmoothScale(scale);
    }
    return slot.step;
}

// Refreshes the step without moving the slot's offset, so asking for it does not disturb the noise
// sequence.
float SmoothJitterHelper::GetColorVariabilitySmoothScale(float scale) {
    return step_for(slots[kColorVariability], scale);
}

// The step scales both the canvas position and the advance in depth, so a smoother setting changes
// more slowly across the canvas and from dab to dab. The noise is read at the offset before it
// advances.
int SmoothJitterHelper::GetSmoothJitter(const BrushTrackingState* state, float scale,
                                        BrushController controller) {
    const int slot = slot_for(controller);
    // A controller without a slot keeps a step of 0, which samples the noise at one fixed place
    // whatever the point.
    float step = 0.0f, z = 0.0f;
    if (slot >= 0) {
        step = step_for(slots[slot], scale);
        z = slots[slot].offset;
        slots[slot].offset += step;
    }
    const bool at_point = state && state->point;
    const float x = at_point ? float(state->point->x) / 65536.0f : 0.0f;
    const float y = at_point ? float(state->point->y) / 65536.0f : 0.0f;
    const float n = PerlinNoise::Noise(x * step, y * step, z);
    // Noise is centred on 0, so 0.5 moves it to mid-range and the clamp cuts the overshoot: 0.25
    // becomes 0.75, or 49152.
    return trunc_sat(std::clamp(0.5f + n, 0.0f, 1.0f) * 65536.0 + 0.5);
}

float SmoothJitterHelper::GetColorVariabilitySmoothJitter(float scale, float x, float y) {
    SlotState& slot = slots[kColorVariability];
    const float step = step_for(slot, scale);
    const float n = PerlinNoise::Noise(x * step, y * step, slot.offset);
    // Depth advances here by its own small amount, 0.00011 at smoothness 0 down to 0.00001 at 1,
    // not by the step as in GetSmoothJitter.
    slot.offset += 0.00001f + (1.0f - scale) * 0.0001f;
    return n;
}

// The cached steps stay valid because they depend on the smoothness alone.
void SmoothJitterHelper::Reset(int new_seed) {
    for (SlotState& s : slots)
        s.offset = float(new_seed);
}

void SmoothJitterHelper::StartStroke() {
    for (SlotState& s : slots)
        s.offset += 1.618f;
}

// ---- the fraction -----------------------------------------------------------

float Zantiq::Orvella::Brush::AnimationFraction::getAudioMultiplier(const brush_def_record& b,
                                                                          int controller) {
    // The -1 makes applyAudioExpression return the fraction untouched; a multiplier of 0 is still
    // applied.
    const BrushAudioImpact* e = controller_audio(b, controller);
    return e && e->enabled ? e->multiplier : -1.0f;
}

// Combines the fraction with the audio level times the multiplier. Angle and colour are shifted by
// it, the other properties scaled. The result may exceed 1, and the caller clamps it.
int Zantiq::Orvella::Brush::AnimationFraction::applyAudioExpression(
    const brush_def_record& b, int v, const BrushTrackingState* state, int controller) {
    const float m = getAudioMultiplier(b, controller);
    if (m < 0.0f || !state || !state->point) return v;
    const double a = double(m) * double(state->point->audio_level);
    switch (controller) {
    case kControllerAngle:
        v += setting_fixed(std::min(a, 1.0));
        // An angle wraps round: 0.75 plus 0.5 gives 0.25.
        if (v > kFixedOne) v -= kFixedOne;
        break;
    case kControllerColor:
        v += setting_fixed(std::min(a, 1.0));
        // Colour is reflected at 1 instead, so it does not jump to the other end: 0.75 plus 0.5
        // gives 0.75.
        if (v > kFixedOne) v = 2 * kFixedOne - v;
        break;
    // Capping the factor at 1 means sound can lower opacity but not raise it; the default case has
    // no such cap.
    case kControllerOpacity: v = fixed_product(v, setting_fixed(std::min(a, 1.0))); break;
    default: v = fixed_product(v, setting_fixed(a)); break;
    }
    // Silence scales these properties to 0, so their floor is applied again after scaling.
    switch (controller) {
    case kControllerFeatureSize:
    case kControllerOpacity:
    case kControllerGrain:
    case kControllerBleed:
    case kControllerResaturation:
    case kControllerDepth:
        v = apply_floor(v, rule_for(b, controller).floor);
        break;
    default: break;
    }
    return v;
}

// Varies the fraction by the property's jitter, then applies its floor. Smooth jitter moves the
// engine's slot on and takes no token from the ring; a property whose amount is 0.005 or less
// draws nothing at all.
int Zantiq::Orvella::Brush::AnimationFraction::applyJitter(brush_engine& e,
                                                           const brush_def_record& b, int v,
                                                           BrushTrackingState* state,
                                                           int controller) {
    const jitter_rule rule = rule_for(b, controller);
    const bool jittered = rule.amount && *rule.amount > 0.005f;
    if (jittered) {
        // A smoothed property follows the noise; any other takes the next
        // token of this thread's place on the ring.
        const int32_t r = *rule.smoothness > 0.005f
                              ? e.smooth_jitter.GetSmoothJitter(state, *rule.smoothness,
                                                                BrushController(controller))
                              : jitterRandomHelper.next_token();
        const int32_t j = setting_fixed(*rule.amount);
        switch (controller) {
        case kControllerAngle:
        case kControllerColor: {
            // Stretches the random value from 0..1 to -1..1 so that the shift goes both ways:
            // 49152 becomes 32768, and with an amount of 0.5 adds 0.25. Angles then wrap, while
            // colour is mirrored at both ends, so -0.1 becomes 0.1 and 1.15 becomes 0.85.
            const int32_t d = fixed_product(r, 131072) - kFixedOne;
            v += fixed_product(d, j);
            if (controller == kControllerAngle) {
                if (v > kFixedOne) v -= kFixedOne;
                if (v < 0) v += kFixedOne;
            } else {
                v = std::abs(v);
                if (v > kFixedOne) v = 2 * kFixedOne - v;
            }
            break;
        }
        // Other properties can only shrink, by up to the amount: a full value with a random 0.5
        // and an amount of 0.5 drops to 0.75.
        default: v -= fixed_product(v, fixed_product(r, j)); break;
        }
    }
    // Runs without jitter too, which is how bleed and resaturation get their floor here.
    return apply_floor(v, rule.floor);
}

// The order matters: inversion acts on the raw input alone, then audio and jitter work on the
// inverted value. Clamping after each step that can overshoot gives the next one a value in 0..1.
int get_animation_fraction(brush_engine& e, const brush_def_record& b, int animator, bool invert,
                           float direction, int treatment, BrushTrackingState* state,
                           int controller) {
    int32_t v =
        clamp_fraction(raw_fraction(e, b, animator, direction, treatment, state, controller));
    if (invert) v = kFixedOne - v;
    // A negative audio level means there is none to apply.
    if (state && state->point && state->point->audio_level >= 0.0f)
        v = clamp_fraction(Zantiq::Orvella::Brush::AnimationFraction::applyAudioExpression(
            b, v, state, controller));
    if (BrushDynamicsHost::get().use_jitter())
        v = clamp_fraction(
            Zantiq::Orvella::Brush::AnimationFraction::applyJitter(e, b, v, state, controller));
    return v;
}

float animation_fraction_unit(brush_engine& e, const brush_def_record& brush, int animator,
                              int32_t invert_bits, float direction, int treatment,
                              BrushTrackingState* state, int controller) {
    const bool invert = (brush.behavior_flags & invert_bits) != 0;
    return float(get_animation_fraction(e, brush, animator, invert, direction, treatment, state,
                                        controller)) /
           65536.0f;
}

// Without this a stroke would begin at the speed fraction where the previous one ended, since
// velocity_fraction moves at most 1/64 from it. After it, a first dab at full speed gives 64512,
// just below 1. The return value is always 0.
long animation_start(brush_engine& e) {
    e.last_velocity = 0x10000;
    return 0;
}

// Returns a pointer into the brush's own audio settings, so writing through it changes the brush.
// A controller without an audio expression gives null, which getAudioMultiplier treats as switched
// off.
BrushAudioImpact* controller_audio(BrushDef::BrushDefinition& brush, int controller) {
    BrushDef::BrushDefinitionPacked::AudioExpression& a = brush.audio;
    switch (controller) {
    case kControllerSize: return &a.size;
    case kControllerAngle: return &a.angle;
    case kControllerFeatureSize: return &a.feature;
    case kControllerFlow: return &a.flow;
    case kControllerStrokeJitter: return &a.stroke_jitter;
    case kControllerOpacity: return &a.opacity;
    case kControllerGrain: return &a.grain;
    case kControllerColor: return &a.color;
    case kControllerBleed: return &a.bleed;
    case kControllerResaturation: return &a.resaturation;
    case kControllerDepth: return &a.depth;
    case kControllerVolume: return &a.volume;
    case kControllerParticleWindStrength: return &a.particles_force;
    case kControllerParticleWindDirection: return &a.particles_direction;
    case kControllerParticleGlobalNoise: return &a.particles_global_chaos;
    case kControllerParticleLocalNoise: return &a.particles_local_chaos;
    case kControllerParticleEmissionJitter: return &a.flow_particles_position;
    case kControllerParticleOrbitGravity: return &a.gravity_particles_spin_rate;
    case kControllerParticleSpringStiffness: return &a.spring_particles_stiffness;
    case kControllerSpeckleThickness: return &a.dynamic_speckle_thickness;
    case kControllerColorVariability: return &a.color_variability;
    default: return nullptr;
    }
}

// Shares the switch above by casting const away; that function takes addresses and writes nothing,
// and the result is const again.
const BrushAudioImpact* controller_audio(const BrushDef::BrushDefinition& brush, int controller) {
    return controller_audio(const_cast<BrushDef::BrushDefinition&>(brush), controller);
}

} // namespace Zantiq::Orvella::Brush
