/*
 * Prepares everything an oil stroke needs before its dabs are laid: paint amounts, size and angle
 * per sample, and profiles across the brush width. DoSetUp chooses the number of profile samples
 * from the radius, SetUpToolStroke then resets the stroke state and builds the profiles, and
 * ComputeBristles updates the expression-driven values at each sample. The variant's settings come
 * from one global record that all tools share. A running noise offset links the strokes, so
 * streaks continue to shift from one stroke to the next.
 */
#include "brush/media/digital_oil.h"

#include <algorithm>
#include <cmath>

#include "brush/engine/animation_fraction.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/color_converter.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "picture/canvas.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;

namespace Zantiq::Orvella::Brush {

// Shared by every tool instance. ComputeBristles rereads wetness and viscosity at each sample,
// while load, blend and trail-off take effect only when SetOilParameters runs.
oil_def_extras oil_bdef;

namespace {

constexpr float kOilPi = 3.14159265358979f;

// Animator 1 is "no expression"; 4 is pressure.
constexpr int kNoAnimator = 1;
constexpr int kPressureAnimator = 4;

// Controllers of the expressions the tool evaluates.
enum : int {
    kPressureController = 1,
    kSizeController = 2,
    kAngleController = 3,
    kOpacityController = 7,
    kGrainController = 8,
    kDepthController = 12,
};

// True while an audio expression drives the property of `controller` for
// this sample.
bool audio_driven(const Brush::brush_def_record& brush, const Brush::BrushTrackingState* state,
                  int controller) {
    // A negative multiplier means no audio expression for this property. With one present, a
    // missing state or point counts as driven, and a negative audio level counts as silent.
    if (Zantiq::Orvella::Brush::AnimationFraction::getAudioMultiplier(brush, controller) < 0) return false;
    return state == nullptr || state->point == nullptr || state->point->audio_level >= 0;
}

// Value-noise lattice hashes and the 16-bit smoothstep.
inline uint32_t hash_x(uint32_t k, uint32_t seed) {
    // The unsigned products are meant to wrap modulo 2^32; signed types would make that overflow
    // undefined.
    return (k * 0xD5B132B9u + 0x41C618B1u) * (k * 214013u + 0x9E3779B9u + seed);
}
inline uint32_t hash_y(uint32_t k) { return (k * 214013u + 0x9E3779B9u) * (k + 0x9E3779B9u); }
// Folds the high half into the low one, so both affect the 16-bit result: 0x12345678 gives 0x5678
// ^ 0x1234 = 0x444C.
inline uint32_t fold(uint32_t h) { return (h ^ (h >> 16)) & 0xFFFFu; }
// Computes 3f² - 2f³ in 16-bit fractions: 0x8000 stays 0x8000. f must not exceed 65535; there the
// product is 65534 * 65538, just inside 32 bits.
inline uint32_t fade16(uint32_t f) { return (((f * f) >> 16) * (3u * 65536u - 2u * f)) >> 16; }
// When b is below a, the difference wraps and the final mask brings it back: a = 100, b = 0, f =
// 0x8000 gives 50.
inline uint32_t lerp16(uint32_t a, uint32_t b, uint32_t f) {
    return (a + (((b - a) * fade16(f)) >> 16)) & 0xFFFFu;
}

// The lattice position of profile index i along the streak noise.
uint32_t streak_position(int i, float clumpiness, float width, int32_t noise_offset) {
    // Clumpiness 0.5 and width 10 move 7500 per index, so about nine samples share a noise cell of
    // 65536. More clumpiness shortens the step and widens the clumps. The result goes through
    // int64_t because converting a double beyond the uint32_t range directly is undefined.
    const double x = double(i) * (1250.0 - 1000.0 * clumpiness) * width + (double(noise_offset) + 250000.0);
    return uint32_t(int64_t(x));
}

} // namespace

// Returns null for any other type. The profiles are filled here so that they hold values before
// the first stroke, which builds them again with its own settings.
Brush::CBrush* CDigitalOilTool::Create(Brush::CBrushType type, Brush::CBrushGlobals* globals) {
    if (type != kDigitalOilBrushType) return nullptr;
    auto* tool = new CDigitalOilTool(type, globals);
    tool->SetupToolProfiles();
    return tool;
}

CDigitalOilTool::CDigitalOilTool(Brush::CBrushType type, Brush::CBrushGlobals* globals)
    : CBitmapBrush(type, globals) {
    Brush::ColorConverter::Initialize();
}

CPixel CDigitalOilTool::GetColor() { return CPixel(globals ? globals->color : 0u); }

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
float CDigitalOilTool::TrueRoundReal(float x) {
    return x >= 0 ? std::trunc(x + 0.5f) : std::trunc(x - 0.5f);
}

// The line meets the constant part at 0.3142, where it gives about 1.0, and reaches the cap of 2
// near t = 0.908.
float CDigitalOilTool::GetTiltFactor(float t) {
    if (t <= 0.3142f) return 1.0f;
    return std::min(2.0f, 1.6852f * t + 0.4706f);
}

// Adds in 64 bits so the sum cannot overflow, and stops at 0. It only returns the new offset; the
// caller stores it.
int32_t CDigitalOilTool::ShiftNoise(int32_t d) const {
    return int32_t(std::max<int64_t>(0, int64_t(m_noiseOffset) + d));
}

// Copies the variant's settings into the scaled values the stroke works with. It runs in DoSetUp
// and again at each stroke start, and must precede SetupToolProfiles, which uses the bristling and
// clumpiness set here.
void CDigitalOilTool::SetOilParameters() {
    const oil_def_extras& o = oil_bdef;
    m_trailOff = o.trailoff;
    m_wetness = o.wetness;
    m_wetLevel = int32_t(o.wetness * 100.0f * 10000.0f);
    float x;
    // Load 0.5 gives level 510000 and, with trail-off 0.5, a distance of 127500. Without load the
    // distance comes from a fixed 1000000 instead, here 125000, so a brush with no paint still has
    // a trail.
    if (o.load > 0) {
        m_loadLevel = int32_t(o.load * 100.0f * 10000.0f + 10000.0f);
        m_loadLevelF = float(m_loadLevel);
        x = float(m_loadLevel) * o.trailoff * 0.5f;
    } else {
        m_loadLevel = 0;
        m_loadLevelF = 0;
        x = 1000000.0f * o.trailoff * 0.25f;
    }
    m_trailDistance = std::max(10000.0f, x);
    m_viscosity = o.viscosity * 10000.0f;
    const float B = o.blend, V = o.viscosity, W = o.wetness;
    // The four lines join without a jump: b is 0.5 at B = 0.25, 2.25 at 0.5 and 7.5 at 0.75, then
    // climbs to 20 at 1. With V and W at 0.5 both corrections are 1 and the result is b / 2; lower
    // viscosity or more wetness raises it.
    if (B > 0) {
        float b;
        if (B <= 0.25f) b = B + 0.25f;
        else if (B <= 0.5f) b = 7 * B - 1.25f;
        else if (B <= 0.75f) b = 21 * B - 8.25f;
        else b = 50 * B - 30;
        m_blend = b * ((0.5f - V) * 0.25f + 1) * (1 + (W - 0.5f) * 0.25f) * 0.5f;
    } else {
        m_blend = 0;
    }
    m_bristling = o.bristling;
    m_clumpiness = o.clumpiness;
}

void CDigitalOilTool::DoSetUp() {
    SetOilParameters();
    m_dirtySaved = 0;
    float r = brush().radius;
    if (r < 1) r = 1;
    float max_radius = Brush::BrushToolHost::get().max_brush_radius();
    // A limit given by the application host overrides the tool host's. Only the local radius is
    // clamped; the brush record keeps its own.
    if (const float* v = Brush::EngineAppHost::get().max_brush_radius()) max_radius = *v;
    if (r > max_radius) r = max_radius;
    // Small brushes get a fixed 100 samples; radius 60 gives 2 * 66 = 132. Doubling keeps the
    // count even, which the mirrored profiles need: an odd count would leave the middle sample
    // unset.
    m_profileSize = r < 50 ? 100 : std::min(kOilMaxSamples, 2 * int(TrueRoundReal(1.1f * r)));
    m_profileSizeF = float(m_profileSize);
}

// Clears the copies kept for previews along with the live values, so no state from before the
// restart can return.
void CDigitalOilTool::RestartRunningState() {
    CBitmapBrush::RestartRunningState();
    m_noiseOffset = 0;
    m_flipSides = 0;
    m_noiseBeforePreview = 0;
    m_flipBeforePreview = 0;
}

void CDigitalOilTool::SetUpToolStroke(Picture::picture* picture_, Picture::canvas* canvas_, mask_entry*) {
    // The noise runs on from stroke to stroke and the brush keeps the side
    // it was turned to: a preview's stroke leaves both as the document's
    // strokes left them, as a replay of the document's script finds them.
    if (Brush::GetDoingStrokePreview(tool_engine())) {
        m_noiseBeforePreview = m_noiseOffset;
        m_flipBeforePreview = m_flipSides;
    }
    m_dabCount = 0;
    // While this is set, ComputeBristles lets the width jump straight to its target.
    m_firstDabPending = 1;
    target = picture_;
    target_canvas = canvas_;
    // The kind of a mask entry is not readable here yet, so strokes paint the
    // picture, never a mask.
    mask = nullptr;
    m_historyPrimed = 0;

    const Brush::brush_def_record& b = brush();
    m_width = 2 * b.radius;
    m_halfWidth = b.radius;
    m_dirtyMode = oil_bdef.dirty_mode ? 1 : 0;
    m_angle = 0;
    m_grainExpr = 1;

    m_grainMix = 1 - b.grain;
    const float m = m_grainMix;
    // The two branches meet at m = 0.25, where both give 0.5.
    const float e = m <= 0 ? 0.0f : (m < 0.25f ? std::sqrt(m) : 2 * m);
    const float gmin = *stroke().host.grain_min, gmax = *stroke().host.grain_max;
    // With gmax above gmin, the test amounts to e <= 1. Grain 0.25 gives m = 0.75 and e = 1.5,
    // which is squared to 2.25; values up to 1 stay as they are.
    m_grainStrength = gmax >= gmin + (gmax - gmin) * e ? e : e * e;

    if (oil_bdef.draw_depth) {
        m_depthScale = 255.0f * b.depth;
        // A zero depth gives an inverse of 0 rather than a division by zero.
        m_depthScaleInv = m_depthScale > 0 ? 1.0f / m_depthScale : 0.0f;
    }
    SetOilParameters();
    // Needs the width set above and the parameters from the line before. The noise offset moves
    // only afterwards, so these profiles use the position the last stroke left; radius 10 then
    // advances it by 1000.
    SetupToolProfiles();
    m_noiseOffset = ShiftNoise(int32_t(TrueRoundReal(100.0f * m_halfWidth)));
    m_quads.Reset();
    m_skipRendered = b.radius > 5 ? 1 : 0;
}

// Values whose expression is inactive are not touched and keep what SetUpToolStroke gave them,
// such as angle 0 and grain 1.
void CDigitalOilTool::ComputeBristles(Brush::BrushTrackingState*, Brush::BrushTrackingState* state,
                                      bool) {
    const Brush::brush_def_record& b = brush();
    // Angle: driven by its expression unless there is none at all.
    if (!(b.angle_animator == kNoAnimator && oil_bdef.angle_jitter <= 0 &&
          !audio_driven(b, state, kAngleController))) {
        const float v =
            animation_fraction_unit(tool_engine(), b, b.angle_animator, Brush::kBehaviorAngleInvert,
                                    b.direction_angle, 0, state, kAngleController);
        // The unit value covers a full turn, started a quarter turn on: 0.25 gives pi. The canvas
        // rotation is 16.16 fixed point and is taken off so that the angle follows the turned
        // view.
        m_angle = v * 2 * kOilPi + kOilPi / 2;
        const Picture::canvas* view = *stroke().host.main_drawing_buffer;
        if (view && view->rotation != 0) m_angle -= float(view->rotation / 65536.0);
    }
    // Width, held to 3% change per sample once the first dab is down.
    const float v =
        animation_fraction_unit(tool_engine(), b, b.radius_animator, Brush::kBehaviorSizeInvert,
                                b.direction_size, 0, state, kSizeController);
    // Radius 10, minimum fraction 0.2 and v = 0.5 give 20 * 0.6 = 12.
    const float f = b.min_radius_fraction;
    float w = 2 * b.radius * (f + (1 - f) * v);
    // From a width of 20, a target of 12 is held to 19.4, and the next sample goes on from there.
    // A previous width of 0 must be exempt, as 3% of nothing would keep the brush at zero for
    // good.
    const float previous = m_width;
    if (previous > 0 && !m_firstDabPending && !Brush::GetDoingStrokePreview(tool_engine()) &&
        std::fabs(w - previous) > 0.03f * previous)
        w = w > previous ? previous * 1.03f : previous * 0.97f;
    m_width = w;
    m_halfWidth = w / 2;
    if (oil_bdef.draw_depth)
        m_depthExpr =
            animation_fraction_unit(tool_engine(), b, b.depth_animator, Brush::kBehaviorDepthInvert,
                                    b.direction_depth, 0, state, kDepthController);
    // Pressure is always evaluated, whichever animators the variant uses, because wetness depends
    // on it.
    m_pressureExpr = animation_fraction_unit(tool_engine(), b, kPressureAnimator, 0, 0, 0, state,
                                             kPressureController);
    // Starts from the variant's setting, not from m_wetness, so the pressure factor does not build
    // up over samples. Wetness 0.8 at pressure 0.5 gives 0.6; no pressure still leaves half.
    m_wetness = (0.5f + 0.5f * m_pressureExpr) * oil_bdef.wetness;
    m_wetLevel = int32_t(m_wetness * 1000000.0f);
    m_viscosity = oil_bdef.viscosity * 10000.0f;
    m_opacityExpr =
        animation_fraction_unit(tool_engine(), b, b.opacity_animator, Brush::kBehaviorOpacityInvert,
                                b.direction_opacity, 0, state, kOpacityController);
    // An active expression is mapped to 0.5..1, so it can at most halve the grain value.
    if (!(b.grain_animator == kNoAnimator && oil_bdef.grain_jitter <= 0 &&
          !audio_driven(b, state, kGrainController)))
        m_grainExpr =
            0.5f + 0.5f * animation_fraction_unit(tool_engine(), b, b.grain_animator,
                                                  Brush::kBehaviorGrainInvert, b.direction_grain, 0,
                                                  state, kGrainController);
}

// The high 16 bits pick the lattice cell and the low 16 the place within it. The result is
// 0..65535 and depends only on x and the seed, so the same seed repeats the same streaks.
uint32_t CDigitalOilTool::noise1(uint32_t x) const {
    const uint32_t seed = uint32_t(m_random.seed);
    const uint32_t i = x >> 16, f = x & 0xFFFFu;
    return lerp16(fold(hash_x(i, seed)), fold(hash_x(i + 1, seed)), f);
}

// Interpolates along y on both sides of the cell, then between the two along x. Each corner mixes
// the hashes of both coordinates.
uint32_t CDigitalOilTool::noise2(uint32_t x, uint32_t y) const {
    const uint32_t seed = uint32_t(m_random.seed);
    const uint32_t ix = x >> 16, fx = x & 0xFFFFu, iy = y >> 16, fy = y & 0xFFFFu;
    auto corner = [seed](uint32_t i, uint32_t j) {
        const uint32_t h = hash_x(i, seed);
        return fold(h ^ (h * hash_y(j)));
    };
    const uint32_t left = lerp16(corner(ix, iy), corner(ix, iy + 1), fy);
    const uint32_t right = lerp16(corner(ix + 1, iy), corner(ix + 1, iy + 1), fy);
    return lerp16(left, right, fx);
}

// Changes no profile: it returns a signed offset for sample i, within ±0.375 at full bristling, or
// ±0.5 when depth is drawn. Its hash differs from noise1's, so the two give different patterns at
// the same position.
float CDigitalOilTool::AddNoiseToProfile(int i) const {
    const uint32_t seed = uint32_t(m_random.seed);
    auto h = [seed](uint32_t k) { return ((k * 214013u + seed) * 0xD5B132B9u + 0x41C618B1u) * (k + 0x9E3779B9u); };
    const uint32_t x = streak_position(i, m_clumpiness, m_width, m_noiseOffset);
    const uint32_t k = x >> 16;
    const float n = float(lerp16(fold(h(k)), fold(h(k + 1)), x & 0xFFFFu));
    return oil_bdef.draw_depth ? (0.75f + 0.25f * m_bristling) * (n / 65535.0f - 0.5f)
                               : 0.75f * m_bristling * (n / 65535.0f - 0.5f);
}

// Fills the pick-up, deposit, streak and edge profiles, in that order where it matters: streaks
// are derived from the deposit. Sample count, width, bristling, clumpiness and noise offset must
// be set beforehand.
void CDigitalOilTool::SetupToolProfiles() {
    const int N = m_profileSize;
    const int half = N / 2;
    auto mirror = [N, half](float* p) {
        for (int i = 0; i < half; ++i) p[N - 1 - i] = p[i];
    };

    // Pick-up: strong at the sides, easing toward 0.05 in the middle.
    {
        // With N = 100 the easing covers samples 0..30, each closing 40% of the gap to 0.05: 0.7,
        // 0.44, 0.284 and so on.
        const int k = int(TrueRoundReal(0.2f * float(N)));
        const int edge = std::max(0, half - k);
        float v = 0.7f;
        for (int i = 0; i < edge; ++i) {
            m_pickupProfile[i] = v;
            v += 0.4f * (0.05f - v);
        }
        if (edge < N) m_pickupProfile[edge] = v;
        for (int i = edge + 1; i < half; ++i) m_pickupProfile[i] = 0.05f;
        mirror(m_pickupProfile);
    }

    // Deposit, by the variant's profile.
    float* P = m_depositProfile;
    const float fh = float(half);
    // With N = 100 the ramp is 18 samples long; at sample 9 the plain form gives 0.675 and the
    // squared one 0.8375.
    auto eased_ramp = [&](bool squared) {
        const int e = std::max(0, int(TrueRoundReal(0.18f * float(N))));
        for (int i = 0; i < half; ++i) {
            if (i < std::min(e, half)) {
                const float u = float(i) / float(e);
                P[i] = squared ? 0.35f + 0.65f * (1 - (1 - u) * (1 - u)) : 0.35f + 0.65f * u;
            } else {
                P[i] = 1.0f;
            }
        }
        mirror(P);
    };
    // A sawtooth of period 9 from -4/6 to 4/6. Its users square it, which hides the jump from 4/6
    // to -4/6 between samples 4 and 5.
    auto bumpy = [](int i) { return float(((i + 4) % 9) - 4) / 6.0f; };
    // Cases 10 to 13 fill all N samples themselves; the others build one half and mirror it.
    // Numbers without a case get the squared ramp.
    switch (oil_bdef.oil_profile) {
    case 1:
        for (int i = 0; i < half; ++i) { const float t = float(i) / fh; P[i] = 0.35f + 0.65f * t * t; }
        mirror(P);
        break;
    case 2:
        for (int i = 0; i < half; ++i) {
            const float t = float(i) / fh;
            P[i] = 0.35f + 0.65f * (3 * t * t - 2 * t * t * t);
        }
        mirror(P);
        break;
    case 3:
        for (int i = 0; i < half; ++i) P[i] = 0.35f + float(i) * (0.65f / fh);
        mirror(P);
        break;
    case 4:
        for (int i = 0; i < half; ++i) { const float t = float(i) / fh; P[i] = 0.35f + 0.65f * (1 - (1 - t) * (1 - t)); }
        mirror(P);
        break;
    case 5: {
        const int a = int(TrueRoundReal(0.12f * float(N))), b = int(TrueRoundReal(0.06f * float(N)));
        // With N = 100, a is 12, b is 6 and z is 30: the ridge rises over 0..11, stays at 1 over
        // 12..17 and is back at 0.7 by sample 30.
        const int z = 2 * a + b;
        for (int i = 0; i < half; ++i) {
            if (i < a) P[i] = 0.7f + 0.3f * (float(i) / float(a)) * (float(i) / float(a));
            else if (i < a + b) P[i] = 1.0f;
            else if (i < z) P[i] = 0.7f + 0.3f * (float(z - i) / float(a)) * (float(z - i) / float(a));
            else P[i] = 0.7f;
        }
        mirror(P);
        break;
    }
    case 6: eased_ramp(false); break;
    case 9:
        for (int i = 0; i < half; ++i) {
            const float t = float(i) / fh, s = bumpy(i);
            P[i] = std::clamp(0.4f + 0.25f * s * s + 0.5f * (3 * t * t - 2 * t * t * t), 0.35f, 1.0f);
        }
        mirror(P);
        break;
    case 10:
        for (int i = 0; i < N; ++i) { const float s = bumpy(i); P[i] = std::min(1.0f, 0.87f + 0.3f * s * s); }
        break;
    case 11:
        for (int i = 0; i < N; ++i) P[i] = 1.0f;
        break;
    case 12: {
        // Lopsided on purpose of its formula: with N = 100 the peak of 1 lies at samples 64 and
        // 65, and the far side falls to about 0.37.
        const int m = int(0.65 * double(N));
        for (int i = 0; i < N; ++i)
            P[i] = i < m ? 0.35f + 0.65f * float(i) / float(m - 1) : 0.35f + 0.65f * float(N - i) / float(N - m);
        break;
    }
    case 13:
        for (int i = 0; i < N; ++i) P[i] = 0.35f + float(i) * (0.65f / float(N));
        break;
    default: eased_ramp(true); break;
    }

    // Streaks from the deposit before it is clamped.
    const bool depth = oil_bdef.draw_depth;
    for (int i = 0; i < N; ++i) {
        const float v = P[i];
        const float n = float(noise1(streak_position(i, m_clumpiness, m_width, m_noiseOffset)));
        const float a = depth ? (0.75f + 0.25f * m_bristling) * (n / 65535.0f - 0.5f)
                              : 0.75f * m_bristling * (n / 65535.0f - 0.5f);
        P[i] = std::clamp(v, 0.0f, 1.0f);
        // Noise above its midpoint is cut off at 1, so streaks only weaken the paint. With v = 1,
        // full bristling and no depth, the lowest noise gives 0.625; a smaller v makes the streak
        // shallower.
        m_streakProfile[i] = std::min(1.0f, 1 + v * a);
    }

    // Edges: the ten outermost samples on each side fall off.
    for (int i = 0; i < half; ++i) {
        // A bell-shaped falloff: sample 0 gets about 0.002, sample 5 about 0.22 and sample 9 about
        // 0.94. Its length is fixed at ten samples, whatever the profile size.
        const float s = (1 - float(i) / 10.0f) * 3.5f;
        m_edgeProfile[i] = i < 10 ? std::exp(-s * s / 2) : 1.0f;
    }
    mirror(m_edgeProfile);
}

// Create checks the type again, so registering it under another number would yield null instead of
// a tool.
void register_digital_oil_tool(Brush::brush_engine& e) {
    register_brush_factory(e, kDigitalOilBrushType,
                           [](Brush::CBrushType k, Brush::CBrushGlobals* g) -> Brush::CBrush* {
                               return CDigitalOilTool::Create(k, g);
                           });
}

} // namespace Zantiq::Orvella::Brush
