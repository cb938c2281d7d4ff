// Per-dab colour variation and dab scatter.
#include "brush/engine/color_variability.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "brush/engine/animation_fraction.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_suite.h"
#include "brush/engine/dynamics_math.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "platform/classic/fix_math.h"
#include "utility/random.h"

namespace Zantiq::Orvella::Brush {

namespace {

using Zantiq::Orvella::Brush::dynamics_math::trunc_sat;

// Where this dab's variation comes from. Audio without a value (no state,
// or a point without an audio level) leaves the channels alone.
struct variation_source {
    enum Kind { kAudio, kSmooth, kRandom } kind = kRandom;
    bool has_audio = false;
    float a = 0.0f; // audio, 0..1
    float n = 0.0f; // smooth noise, about -1..1
};

// The state the procedures read the point and its motion from: none for a
// state that only names its brush.
BrushTrackingState* tracked_or_none(BrushTrackingState* state) {
    return state && state->tracked ? state : nullptr;
}

// The variation of a procedure handed `given`; its point and motion are read
// only from a tracked state.
variation_source variation_for(const brush_def_record& d, BrushTrackingState* given) {
    BrushTrackingState* const state = tracked_or_none(given);
    variation_source s;
    if (d.audio.color_variability.isOn()) {
        s.kind = variation_source::kAudio;
        s.has_audio = state && state->point && state->point->audio_level >= 0.0f;
        if (s.has_audio)
            s.a = float(get_animation_fraction(state_engine(given), d, kAnimatorNone, false, 0.0f,
                                               kAnglePlain, state, kControllerColorVariability)) /
                  65536.0f;
    } else if (d.color_variability_jitter_scale > 0.005f) {
        s.kind = variation_source::kSmooth;
        const bool at_point = state && state->point;
        const float x = at_point ? float(state->point->x) / 65536.0f : 0.0f;
        const float y = at_point ? float(state->point->y) / 65536.0f : 0.0f;
        s.n = state_engine(given).smooth_jitter.GetColorVariabilitySmoothJitter(
            d.color_variability_jitter_scale, x, y);
    }
    return s;
}

// Truncation of x + 0.5 in single precision.
int32_t round_single(float x) { return trunc_sat(double(x + 0.5f)); }

// Reflects v into 0..255 at both ends: a triangle wave of period 510, so
// any offset lands on a byte (one reflection covers offsets below 256).
int32_t mirror8(int32_t v) {
    v = std::abs(v) % 510;
    return v >= 256 ? 510 - v : v;
}

// The offset of an audio or smooth variation of a channel by jitter j.
int32_t channel_offset(const variation_source& s, float j) {
    if (s.kind == variation_source::kAudio)
        return round_single(j * 2.0f * (s.a * 510.0f - 255.0f));
    return round_single(s.n * 255.0f * 2.0f * j);
}

// A random step of a channel as 16.16: its value over 255 plus up to j
// either way.
int32_t random_fraction(int32_t value, float j) {
    const int32_t r = Utility::FixRand();
    return FixRatio(int16_t(value), 255) +
           trunc_sat(double(2 * r - 65536) * double(round_single(j * 65536.0f)) / 65536.0);
}

// A byte that reflects at both ends (saturation, value, red, green, blue).
int32_t vary_reflecting(int32_t value, float j, const variation_source& s) {
    if (s.kind == variation_source::kRandom) {
        const int32_t f = std::clamp(random_fraction(value, j), 0, 0x10000);
        return (f * 255 + 0x8000) >> 16;
    }
    if (s.kind == variation_source::kAudio && !s.has_audio) return value;
    return mirror8(value + channel_offset(s, j));
}

// The hue byte, which wraps.
int32_t vary_hue(int32_t h, float j, const variation_source& s) {
    if (s.kind == variation_source::kRandom) {
        // Wraps round the colour circle (one turn is 0x10000).
        const int32_t f = (random_fraction(h, j) % 0x10000 + 0x10000) % 0x10000;
        const int32_t out = (f * 256 + 0x8000) >> 16;
        return out == 256 ? 0 : out;
    }
    if (s.kind == variation_source::kAudio && !s.has_audio) return h;
    const float d = s.kind == variation_source::kAudio ? j * 2.0f * (s.a * 510.0f - 255.0f)
                                                       : s.n * 255.0f * 2.0f * j;
    const int32_t step = d > 0.0f ? round_single(d) : trunc_sat(double(256.5f + d));
    return ((h + step) % 256 + 256) % 256;
}

bool any_jitter(const brush_def_record& d) {
    return d.h_jitter > 0.0f || d.s_jitter > 0.0f || d.v_jitter > 0.0f;
}

// The three channel jitters, by the channel's shift in the colour word.
struct channel_jitter {
    int shift;
    float j;
};

// The procedures have the fixed form plug-ins install in their place, with no
// brush argument: each reads, once at its top, the brush the state names
// (that of the stroke that filled it). A state without a brush (a colour
// panel's, a plug-in's) is a request for the current brush of the owner of
// the engine it is answered for.
const brush_def_record& variability_variant_of(const BrushTrackingState* state) {
    return state && state->brush ? state->brush->bdef
                                 : state_engine(state).stroke.owners_brush().bdef;
}

// The colour a gradation starts from: the program's current background
// colour, as bound in the context of the stroke that tracked the state, else
// of the engine the state is answered for.
uint32_t gradation_background(const BrushTrackingState* state) {
    const EngineContext& context = state != nullptr && state->stroke != nullptr
                                       ? state->stroke->host
                                       : state_engine(state).context;
    return *context.current_background_rgb;
}


} // namespace

brush_engine& state_engine(const BrushTrackingState* state) {
    if (state != nullptr && state->stroke != nullptr) return state->stroke->engine;
    if (state != nullptr && state->engine != nullptr) return *state->engine;
    // The colour procedures have the fixed form plug-ins call: a call that
    // hands no state, or one it filled itself, is answered for the engine
    // bound for the suite (the stroke being painted, or the one the plug-in
    // host called the plug-in for).
    return suite_engine();
}

bool jitter_hsvcolor(BrushCMPMessage message, BrushTrackingState* state, uint32_t* color) {
    const brush_def_record& d = variability_variant_of(state);
    if (message == kCMPWorksInHSV) return true;
    if (message == kCMPIsActive) return any_jitter(d);
    if (message != kCMPModify || !any_jitter(d) || !color) return false;
    const variation_source s = variation_for(d, state);
    int32_t h = (*color >> 24) & 0xFF, sat = (*color >> 16) & 0xFF, val = (*color >> 8) & 0xFF;
    if (d.h_jitter > 0.0f) h = vary_hue(h, d.h_jitter, s);
    if (d.s_jitter > 0.0f) sat = vary_reflecting(sat, d.s_jitter, s);
    if (d.v_jitter > 0.0f) val = vary_reflecting(val, d.v_jitter, s);
    *color = uint32_t(h) << 24 | uint32_t(sat) << 16 | uint32_t(val) << 8;
    return true;
}

bool jitter_rgbcolor(BrushCMPMessage message, BrushTrackingState* state, uint32_t* color) {
    const brush_def_record& d = variability_variant_of(state);
    if (message == kCMPWorksInHSV) return false;
    if (message == kCMPIsActive) return any_jitter(d);
    if (message != kCMPModify || !any_jitter(d) || !color) return false;
    const variation_source s = variation_for(d, state);
    uint32_t out = 0;
    for (const channel_jitter c : {channel_jitter{16, d.h_jitter}, channel_jitter{8, d.s_jitter},
                                   channel_jitter{0, d.v_jitter}}) {
        int32_t x = (*color >> c.shift) & 0xFF;
        if (c.j > 0.0f) x = vary_reflecting(x, c.j, s);
        out |= uint32_t(x) << c.shift;
    }
    *color = out;
    return true;
}

bool jitter_gradient(BrushCMPMessage message, BrushTrackingState* state, uint32_t* color) {
    if (message == kCMPWorksInHSV) return false;
    if (message == kCMPIsActive) return true;
    if (message != kCMPModify || !color) return false;
    const variation_source s = variation_for(variability_variant_of(state), state);
    float t;
    switch (s.kind) {
    case variation_source::kAudio: t = s.has_audio ? s.a : 0.0f; break;
    case variation_source::kSmooth: t = (1.0f + s.n) * 0.5f; break;
    default:
        t = float(Utility::FixRand()) / 65536.0f;
        break;
    }
    *color = BrushDynamicsHost::get().gradient_lookup(t);
    return true;
}

bool jitter_color_set(BrushCMPMessage message, BrushTrackingState* state, uint32_t* color) {
    if (message == kCMPWorksInHSV) return false;
    if (message == kCMPIsActive) return true;
    if (message != kCMPModify || !color) return false;
    const variation_source s = variation_for(variability_variant_of(state), state);
    int k;
    switch (s.kind) {
    case variation_source::kAudio: k = s.has_audio ? trunc_sat(double(s.a) * 65536.0) : 0; break;
    case variation_source::kSmooth: k = round_single((1.0f + s.n) * 0.5f * 65536.0f); break;
    default:
        k = Utility::FixRand();
        break;
    }
    uint32_t c = *color;
    if (!BrushDynamicsHost::get().get_random_color(c, k)) return false;
    *color = c;
    return true;
}

bool gradation_color(BrushCMPMessage message, BrushTrackingState* state, uint32_t* color) {
    const brush_def_record& d = variability_variant_of(state);
    state = tracked_or_none(state);
    if (!state) return false;
    const bool active = d.graduation_animator != kAnimatorNone ||
                        (state->point && state->point->audio_level >= 0.0f && d.audio.color.isOn()) ||
                        d.graduation_jitter > 0.0f;
    if (message == kCMPWorksInHSV) return false;
    if (message == kCMPIsActive) return active;
    if (message != kCMPModify || !active || !color) return false;
    const int64_t f = get_animation_fraction(
        state_engine(state), d, d.graduation_animator, (d.behavior_flags & kColorInvert) != 0,
        d.direction_color, kAnglePlain, state, kControllerColor);
    // From the background colour (f = 0) to the incoming colour (f = 1).
    const uint32_t b = gradation_background(state), c = *color;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int64_t bc = (b >> shift) & 0xFF, cc = (c >> shift) & 0xFF;
        const int64_t x = bc + (((cc - bc) * f + 0x8000) >> 16);
        out |= uint32_t(std::clamp<int64_t>(x, 0, 255)) << shift;
    }
    *color = out;
    return true;
}

void jitter_location(int* position, BrushTrackingState* state) {
    const brush_def_record& d = variability_variant_of(state);
    brush_engine& engine = state_engine(state);
    state = tracked_or_none(state);
    if (d.jitter <= 0.0f || !position) return;
    const int64_t r1 = Utility::FixRand();
    const int64_t f = get_animation_fraction(
        engine, d, d.jitter_animator, (d.behavior_flags & kJitterInvert) != 0, d.direction_jitter,
        kAnglePlain, state, kControllerStrokeJitter);
    const int64_t r2 = Utility::FixRand();
    // The angle is uniform over one turn (411776 is 2 pi in 16.16, rounded
    // up), the distance uniform from 0 to jitter x radius x f: dabs gather
    // towards the path.
    const int32_t phi = int32_t(r1 * 411776 / 65536);
    const int64_t amount = round_single(d.jitter * 65536.0f);
    int64_t dist = r2 * amount / 65536;
    dist = dist * glbDynamics.cur_radius / 65536;
    dist = dist * f / 65536;
    const int64_t cx = FracCos(phi) >> 14, sy = FracSin(phi) >> 14;
    position[0] = int32_t(int64_t(position[0]) + cx * dist / 65536);
    position[1] = int32_t(int64_t(position[1]) + sy * dist / 65536);
}

} // namespace Zantiq::Orvella::Brush
