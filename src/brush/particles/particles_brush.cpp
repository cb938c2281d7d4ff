// The particle brushes' common base: counts, wind and noise settings, the
// per-stroke rasterisers, the colour pipeline and the drawing of one path
// segment.
#include "brush/particles/particles_brush.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <omp.h>

#include "brush/engine/animation_fraction.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/pixel_wells.h"
#include "brush/media/aa_line.h"
#include "brush/media/bristle_services.h"
#include "brush/media/liquid_ink.h"
#include "brush/particles/particle_sampling.h"
#include "picture/canvas.h"
#include "picture/picture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Zantiq::Orvella::Brush {

namespace {

// The rounded reciprocal of 255, which turns a byte reading into a fraction: 0 gives 0 and 255
// gives 1 to within float rounding.
constexpr float kInv255 = 0.003921569f;

// A setting from a variant file or a script clamped to [lo, hi]; NaN reads
// as 0 (then clamped), so a hostile value can't take NaN into the simulation.
float clamp_setting(float v, float lo, float hi) {
    // This test has to come before the clamp. Comparisons with NaN are false, so std::clamp would
    // hand a NaN straight back.
    if (std::isnan(v)) v = 0.0f;
    return std::clamp(v, lo, hi);
}

// A pixel coordinate as a saturated 16.16 value.
int32_t to_fixed(float v) {
    // The product is taken in double because a float has too few bits for a full 16.16 value.
    // Adding a half before the cast rounds a non-negative coordinate to the nearest unit, so 1.5
    // gives 98304.5 and then 98304.
    const double f = double(v) * 65536.0 + 0.5;
    // Written as a negated comparison so that NaN lands here too and becomes the minimum. Both
    // limits are tested before the cast, since converting an out-of-range double to an integer is
    // undefined.
    if (!(f > -2147483648.0)) return std::numeric_limits<int32_t>::min();
    if (f >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    return int32_t(f);
}

float from_fixed(int32_t v) { return float(double(v) / 65536.0); }

// A saturated 16-bit integer.
short to_short(double v) {
    // NaN fails the comparison and becomes -32768. In range, the cast drops the fraction towards
    // zero, so 12.9 gives 12.
    if (!(v > -32768.0)) return -32768;
    if (v > 32767.0) return 32767;
    return short(v);
}

// The sample moved to (x, y) (16.16), other readings kept.
struct MovedSample {
    // The point is held by value and the state is redirected to it, so moving the sample leaves
    // the caller's point untouched. The state is usable only while this object lives. Copying the
    // object would leave the copy's state pointing at the first object's point, so keep it as a
    // local and pass the address of its state.
    Utility::BrushSavePnt point;
    BrushTrackingState state;
    MovedSample(const BrushTrackingState* from, int32_t x, int32_t y) {
        if (from) {
            state = *from;
            if (from->point) point = *from->point;
        }
        point.x = x;
        point.y = y;
        state.point = &point;
    }
};

// True when the target is a picture other than the document canvas itself. Without an explicit
// canvas the main drawing buffer stands in, and a null target or canvas counts as not on a layer.
bool painting_on_layer(const EngineContext& context, Picture::picture* target, Picture::canvas* whole) {
    Picture::canvas* const c = whole ? whole : *context.main_drawing_buffer;
    return target != nullptr && c != nullptr && target != static_cast<Picture::picture*>(c);
}

// The brush state's depth amount for the current sample's depth expression
// of variant `b`.
void set_depth_amount(const brush_def_record& b, brush_state_record& state, float fraction) {
    // Both factors are 16.16, so their product is divided by 65536 once to return to 16.16. A
    // fraction of 0.5 with a depth of 2 gives 32768 * 131072 / 65536 = 65536, which is 1.0, and
    // depth_88 becomes 256.
    const double F = double(fraction) * 65536.0;
    const double depth = std::trunc(double(clamp_setting(b.depth, -1000.0f, 1000.0f)) * 65536.0 + 0.5);
    const double amount = std::trunc(F * depth / 65536.0);
    // The amount is limited before the cast because double-to-integer conversion is undefined out
    // of range.
    const int32_t a = int32_t(std::clamp(amount, -2147483648.0, 2147483647.0));
    state.depth = a;
    state.depth_88 = uint16_t((uint32_t(a) >> 8) & 0xFFFF);
}

} // namespace

// ---- the kinds ---------------------------------------------------------------

bool is_particle_brush_type(int type) { return type >= 22 && type <= 33; }
// This range and the next reach past the particle types: 9 to 12 and 34 pass here but fail
// is_particle_brush_type. Test both when a particle brush is meant.
bool is_liquid_ink_brush_type(int type) { return (type >= 9 && type <= 12) || (type >= 25 && type <= 27); }
bool is_thick_brush_type(int type) { return type >= 31 && type <= 34; }

// Turns the 0 to 1 count setting into a whole number of particles, dropping the fraction. Dab type
// 36 at q = 0.5 gives 128.5, so 128 particles. The result is at least 1 for any input, unknown dab
// types included, and GetSpeckleRelativeRadius relies on that when it divides by its root.
unsigned particle_count_for(int dab_type, float q, int spring_geometry) {
    q = clamp_setting(q, 0.0f, 1.0f);
    float n = 1.0f;
    switch (dab_type) {
    case 36: case 40: case 44: case 48: n = q * 255.0f + 1.0f; break;
    case 37: case 41: case 45: case 49: n = q * 512.0f + 1.0f; break;
    case 38: case 42: case 46: case 50:
        // The three spring geometries start at 1, 3 and 4 particles for q = 0 and all reach 64 at
        // q = 1, because the factor shrinks as the minimum grows.
        switch (spring_geometry) {
        case 0: n = q * 63.0f + 1.0f; break;
        case 1: n = q * 61.0f + 3.0f; break;
        case 2: n = q * 60.0f + 4.0f; break;
        default: n = 1.0f; break;
        }
        break;
    default: break;
    }
    return unsigned(n);
}

// Two independent routes lead to true. Low dab types and 48, 49, 50 and 52 need a pen type from
// the list, while 8 to 11, 18 and 36 to 38 qualify whatever the pen. Any other dab type, such as
// 40, qualifies only through a pen type of 100 or more or a stroke type of 10 or more.
bool particle_method_qualifies_for_alpha(int dab_type, int pen_type, int stroke_type) {
    static constexpr int kMethods[] = {1, 2, 4, 5, 8, 11, 12, 13, 14, 17, 18, 31, 32, 33, 46};
    const int d = dab_type;
    // Only the low 16 bits count, read as signed, so 65537 is treated as pen type 1.
    const int p = int(int16_t(pen_type));
    if ((d < 6 || d == 48 || d == 49 || d == 50 || d == 52) &&
        std::find(std::begin(kMethods), std::end(kMethods), p) != std::end(kMethods))
        return true;
    return p >= 100 || stroke_type >= 10 || d == 8 || d == 9 || d == 10 || d == 11 || d == 18 || d == 36 ||
           d == 37 || d == 38;
}

// A kind's types lie three apart, starting at 22 plus the kind. Kind value 0 registers 22, 25, 28
// and 31, of which 25 is a liquid-ink type and 31 a thick one. The factory receives the type and
// so can serve all four.
void register_particle_brush(brush_engine& e, ParticleKind kind, CBrushFactory factory) {
    for (int variant = 0; variant < 4; ++variant)
        register_brush_factory(e, CBrushType(22 + int(kind) + 3 * variant), factory);
}

// ---- construction and set-up ------------------------------------------------

ParticlesBrush::ParticlesBrush(CBrushType type_, CBrushGlobals* globals_)
    : CBrush(type_, globals_), threadCount(std::max(1, omp_get_max_threads())) {}

// Covers a brush destroyed in mid-stroke. After a finished stroke the pointers are already null
// and this does nothing.
ParticlesBrush::~ParticlesBrush() { FreeStrokeObjects(); }

// Reads the variant into the values that stay fixed between strokes. Settings pass through
// clamp_setting first, so the noise scales are derived from 0 to 1. Only a thick brush can return
// something other than 0, namely the result of building its stamp.
int ParticlesBrush::SetUpTool() {
    const brush_def_record& b = brush();
    particleCount = GetParticleCount();
    globalNoiseScale = GetNoiseScale(clamp_setting(b.particle_global_noise_scale, 0.0f, 1.0f));
    localNoiseScale = GetNoiseScale(clamp_setting(b.particle_local_noise_scale, 0.0f, 1.0f));
    SetupWind();
    globalNoiseSeed = 0;
    // The starting offset for local noise. SetUpToolStroke adds 256 before each stroke, so the
    // first stroke after a tool set-up runs with 65792.
    localNoiseOffset = 65536;
    // Kept as an integer and cast to BlendMode in RenderParticlePath, where it applies to both the
    // colour and the depth line.
    lineMode = b.particle_use_glow ? 2 : 1;
    // Two entries per particle, for an x and a y.
    ghostPositions.reserve(size_t(particleCount) * 2);
    if (IsThickBrush()) return build_dynamic_stamp_speckles(tool_engine(), painting(), *this, nullptr);
    return 0;
}

void ParticlesBrush::SetUpToolStroke(Picture::picture* t, Picture::canvas* c, mask_entry* m) {
    // Must run before threadCount is raised below. FreeStrokeObjects loops up to threadCount, so
    // with a larger count it would read past the end of the previous stroke's arrays.
    FreeStrokeObjects();
    // The thread count may have been raised since construction: every thread
    // of this stroke's regions must find a line and a rectangle of its own.
    threadCount = std::max(threadCount, std::max(1, omp_get_max_threads()));
    target = t;
    target_canvas = c;
    mask = m;
    // Counted again because the colour array below is sized by it, and the variant may have
    // changed since SetUpTool.
    particleCount = GetParticleCount();
    // The rectangle takes top, left, bottom, right, hence height before width. Without a target
    // the lines get an empty clip.
    const Utility::CRect clip = t ? Utility::CRect(0, 0, t->height, t->width) : Utility::CRect(0, 0, 0, 0);
    // Each line borrows the brush state, variant, wet line, target and mask by pointer and owns
    // none of them. These must outlive the line, which is why the lines are made for one stroke
    // and freed at its end.
    auto make_line = [&](int seed) {
        auto* line = new CAntiAliasedLine();
        line->state = &brush_state();
        line->brush = &brush();
        line->wet_line = &stroke().binding.line;
        line->target = t;
        line->target_canvas = c;
        line->mask = m;
        line->bounds = clip;
        line->SeedJitter(seed);
        return line;
    };
    // The stroke's line and the thread lines take consecutive fixed seeds. Threads therefore start
    // from different seeds, and a new stroke starts again from the same ones.
    strokeLine = make_line(0x5EED);
    // The trailing parentheses set the entries to null, so the array can be freed correctly even
    // when only part of it has been filled.
    threadLines = new CAntiAliasedLine*[size_t(threadCount)]();
    threadRects = new Utility::CRect*[size_t(threadCount)]();
    for (int i = 0; i < threadCount; ++i) {
        threadLines[i] = make_line(0x5EED + 1 + i);
        threadRects[i] = new Utility::CRect(0, 0, 0, 0);
        // The rectangle must start out empty because TakeUpdateRects skips empty ones when it
        // forms the union.
        threadRects[i]->Nullify();
    }
    particleColors = new ParticleColor[particleCount]();
    // Moves the noise on by a fixed amount so that successive strokes do not start from the same
    // local offset.
    localNoiseOffset += 256;
    // Holds the picture, not its ink fields, which are looked up again at each use. It stays null
    // when the target has no ink layer, and RenderParticlePath then draws nothing for a liquid-ink
    // brush.
    ink_layer = nullptr;
    if (IsLiquidInkBrush() && t && LiquidInkLayers::get().ink_layer(t) != nullptr) ink_layer = t;
}

// Releases what SetUpToolStroke allocated and resets the pointers, so repeated calls from set-up,
// stroke end and the destructor are harmless. It uses threadCount as the array length, so that
// count must not change while the arrays exist.
void ParticlesBrush::FreeStrokeObjects() {
    delete strokeLine;
    strokeLine = nullptr;
    if (threadLines) {
        for (int i = 0; i < threadCount; ++i) delete threadLines[i];
        delete[] threadLines;
    }
    threadLines = nullptr;
    if (threadRects) {
        for (int i = 0; i < threadCount; ++i) delete threadRects[i];
        delete[] threadRects;
    }
    threadRects = nullptr;
    delete[] particleColors;
    particleColors = nullptr;
}

// Reports an empty rectangle, leaving it to a derived brush to add what it changed. Collect the
// thread rectangles before calling this, because they are freed here and TakeUpdateRects then
// returns an empty one.
void ParticlesBrush::EndStroke(Utility::CRect& changed) {
    changed.Nullify();
    FreeStrokeObjects();
    // The engine ends its own stroke (and a thick brush's stamp) after every
    // tool's EndStroke; nothing more to do here.
}

CPixel ParticlesBrush::GetColor() { return CPixel(globals ? globals->color : 0u); }

// ---- counts and dynamic-stamp answers -----------------------------------------

unsigned ParticlesBrush::GetParticleCount() const {
    // Works from the variant and not from the stored particleCount, so the answer is also right
    // before SetUpTool has run.
    const brush_def_record& b = brush();
    return particle_count_for(b.dab_type, b.particle_count, b.particle_spring_geometry);
}

float ParticlesBrush::GetSpeckleRelativeRadius() const {
    // The radius shrinks with the square root of the count, which keeps the summed area of the
    // speckles constant. One particle gives 0.5 and 64 particles give 0.0625.
    return float(0.5 / std::sqrt(double(GetParticleCount())));
}

float ParticlesBrush::GetCurrentRadius(float a, float b) const {
    // Blends from half the relative speckle radius at a = 0 to the full b at a = 1. With 64
    // particles and b = 40, a = 0 gives 1.25 and a = 0.5 gives 20.625.
    return ((1.0f - a) * 0.5f * GetSpeckleRelativeRadius() + a) * b;
}

// ---- lines, rectangles and tiles ------------------------------------------------

CAntiAliasedLine* ParticlesBrush::GetLine() {
    if (!threadLines) return nullptr;
    // Outside a parallel region the thread number is 0, so serial code uses the first thread's
    // line.
    const int t = omp_get_thread_num();
    return t >= 0 && t < threadCount ? threadLines[t] : threadLines[0];
}

Utility::CRect* ParticlesBrush::GetUpdateRect() {
    if (!threadRects) return nullptr;
    const int t = omp_get_thread_num();
    return t >= 0 && t < threadCount ? threadRects[t] : threadRects[0];
}

// Joins what the threads drew and empties their rectangles for the next step. Call it after the
// parallel region has ended, since it reads and resets the rectangles of other threads.
Utility::CRect ParticlesBrush::TakeUpdateRects() {
    Utility::CRect all;
    all.Nullify();
    if (!threadRects) return all;
    for (int i = 0; i < threadCount; ++i) {
        Utility::CRect& r = *threadRects[i];
        if (!r.IsEmpty()) {
            // The first non-empty rectangle is copied, not added, so the coordinates of the
            // nullified one never enter the union.
            if (all.IsEmpty()) all = r;
            else all.Add(r);
        }
        r.Nullify();
    }
    return all;
}

void ParticlesBrush::GetParticleRect(float x0, float y0, float x1, float y1, Utility::CRect& out) {
    float left = std::min(x0, x1), right = std::max(x0, x1);
    float top = std::min(y0, y1), bottom = std::max(y0, y1);
    const float ex = right - left, ey = bottom - top;
    // A short side grows at both ends by what it lacks, so a width of 1 becomes 5 and a still
    // particle's 0 becomes 6. A width of 3 or more is left alone, and the result is never narrower
    // than 3.
    if (ex < 3.0f) {
        left -= 3.0f - ex;
        right += 3.0f - ex;
    }
    if (ey < 3.0f) {
        top -= 3.0f - ey;
        bottom += 3.0f - ey;
    }
    CAntiAliasedLine* line = GetLine();
    if (line == nullptr) line = strokeLine;
    // With no stroke set up, or with a coordinate that is infinite or NaN, the answer is an empty
    // rectangle.
    if (line == nullptr || !std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) ||
        !std::isfinite(bottom)) {
        out.Nullify();
        return;
    }
    line->LineToRect(left, top, right, bottom, out);
}

// Works through the calling thread's own line, so UnlockTiles must be called from the same thread
// to release what was loaded here.
void ParticlesBrush::PreloadTiles() {
    CAntiAliasedLine* line = GetLine();
    if (line == nullptr) return;
    const Utility::CRect r = GetParticlesRect();
    if (r.IsEmpty()) return;
    line->PreloadTiles(r, PaintsDepth());
    if (ink_layer) {
        const brush_def_record& b = brush();
        // The margin around the swarm for ink, which spreads beyond the particle positions. A
        // weight of 0.5 and a smoothness of 1 give 100 * 0.5 * 2 = 100. The enlarged edges are
        // then saturated to 16 bits.
        const double m = 100.0 * clamp_setting(b.particle_weight, 0.0f, 100.0f) *
                         (1.0 + clamp_setting(b.smoothness, 0.0f, 10.0f));
        if (liquid_ink_fields* ink = LiquidInkLayers::get().ink_layer(ink_layer))
            ink->PretouchTiles(Rect{to_short(r.top - m), to_short(r.left - m), to_short(r.bottom + m),
                                    to_short(r.right + m)});
    }
}

void ParticlesBrush::UnlockTiles() {
    if (CAntiAliasedLine* line = GetLine()) line->UnlockTiles();
}

// ---- wind and flow map --------------------------------------------------------

void ParticlesBrush::SetupWind() {
    // Direction is an angle in radians. The sine is negated because y grows downwards in the
    // picture, so a strength of 2 at a quarter turn gives about (0, -2), which points up.
    const brush_def_record& b = brush();
    const double s = clamp_setting(b.particle_wind_strength, -1000.0f, 1000.0f);
    const double a = clamp_setting(b.particle_wind_direction, -1000.0f, 1000.0f);
    windX = float(s * std::cos(a));
    windY = float(-s * std::sin(a));
}

void ParticlesBrush::UpdateDynamicWind(BrushTrackingState* state) {
    // Without a live expression the wind vector already in place is kept.
    if (!ExpressionLive(ParticleExpression::WindDirection, state)) return;
    const brush_def_record& b = brush();
    const double raw = double(ExpressionFraction(ParticleExpression::WindDirection, state)) * 65536.0;
    // The constant is 2π / 65536, so the expression's full range adds one whole turn to the set
    // direction. A fraction of 0.25 gives raw = 16384 and adds about 1.571.
    const float a =
        float(double(clamp_setting(b.particle_wind_direction, -1000.0f, 1000.0f)) + raw * 9.587379924285263e-05);
    const double s = clamp_setting(b.particle_wind_strength, -1000.0f, 1000.0f);
    windX = float(-s * std::cos(double(a)));
    windY = float(s * std::sin(double(a)));
}

void ParticlesBrush::GetFlowmapData(float x, float y, int d, float& gx, float& gy, float& level) {
    // Cleared first, so a missing map or an unusable position yields no force and not stale
    // values.
    gx = gy = level = 0.0f;
    IParticleSampling& s = ParticleSampling::get();
    if (!s.has_flow_map() || !std::isfinite(x) || !std::isfinite(y)) return;
    // Limited before the integer cast, which would be undefined for a float outside the integer
    // range.
    const int xi = int16_t(int(std::clamp(x + 0.5f, -32768.0f, 32767.0f)));
    const int yi = int16_t(int(std::clamp(y + 0.5f, -32768.0f, 32767.0f)));
    auto G = [&](int c, int r) { return float(s.flow_map_value(c, r)); };
    level = G(xi, yi + d) * kInv255;
    // The reading at the smaller coordinate minus the one at the larger, so the vector points
    // towards lower map values. With 200 on the left and 100 on the right, gx is about 0.39, a
    // push to the right. The difference is not divided by the distance d, so it stays between
    // about -1 and 1.
    gy = (G(xi, yi - d) - G(xi, yi + d)) * kInv255;
    gx = (G(xi - d, yi) - G(xi + d, yi)) * kInv255;
}

// ---- expressions ---------------------------------------------------------------

namespace {

// What get_animation_fraction needs for one expression, so that the variant's scattered fields can
// be handled alike. An animator of kAnimatorNone means that no expression is chosen.
struct ExpressionRow {
    int animator;
    bool invert;
    float direction;
    int treatment;
    int controller;
};

ExpressionRow expression_row(const brush_def_record& b, ParticleExpression which) {
    // Size, opacity, grain and depth keep their invert switch as a bit of behavior_flags. The
    // particle expressions have a field of their own and use no direction.
    const auto bit = [&](int n) { return (b.behavior_flags & (1 << n)) != 0; };
    switch (which) {
    case ParticleExpression::Size: return {b.radius_animator, bit(3), b.direction_size, 0, kControllerSize};
    case ParticleExpression::Opacity: return {b.opacity_animator, bit(8), b.direction_opacity, 0, kControllerOpacity};
    case ParticleExpression::Grain: return {b.grain_animator, bit(9), b.direction_grain, 0, kControllerGrain};
    case ParticleExpression::Depth: return {b.depth_animator, bit(16), b.direction_depth, 0, kControllerDepth};
    case ParticleExpression::WindStrength:
        return {b.particle_wind_strength_animator, b.particle_wind_strength_invert != 0, 0.0f, 0,
                kControllerParticleWindStrength};
    case ParticleExpression::WindDirection:
        return {b.particle_wind_direction_animator, b.particle_wind_direction_invert != 0, 0.0f, 3,
                kControllerParticleWindDirection};
    case ParticleExpression::GlobalNoise:
        return {b.particle_global_noise_animator, b.particle_global_noise_invert != 0, 0.0f, 0,
                kControllerParticleGlobalNoise};
    case ParticleExpression::LocalNoise:
        return {b.particle_local_noise_animator, b.particle_local_noise_invert != 0, 0.0f, 0,
                kControllerParticleLocalNoise};
    case ParticleExpression::EmissionJitter:
        return {b.particle_emission_jitter_animator, b.particle_emission_jitter_invert != 0, 0.0f, 0,
                kControllerParticleEmissionJitter};
    case ParticleExpression::OrbitGravity:
        return {b.particle_orbit_gravity_animator, b.particle_orbit_gravity_invert != 0, 0.0f, 0,
                kControllerParticleOrbitGravity};
    case ParticleExpression::SpringStiffness:
        return {b.particle_spring_stiffness_animator, b.particle_spring_stiffness_invert != 0, 0.0f, 0,
                kControllerParticleSpringStiffness};
    }
    // Reached only by a value without a case above. Having no animator and no audio switch, it is
    // reported as not live.
    return {kAnimatorNone, false, 0.0f, 0, kControllerPlain};
}

} // namespace

// Scales the engine's 16.16 result to a float, so 32768 gives 0.5. It evaluates the expression
// whether or not ExpressionLive would be true.
float ParticlesBrush::ExpressionFraction(ParticleExpression which, BrushTrackingState* state) const {
    const brush_def_record& b = brush();
    const ExpressionRow r = expression_row(b, which);
    return float(get_animation_fraction(tool_engine(), b, r.animator, r.invert, r.direction,
                                        r.treatment, state, r.controller)) /
           65536.0f;
}

// Tells whether a value can vary from sample to sample, so that a caller can keep a value it has
// already worked out. An animator decides at once, then jitter for grain and size, and audio last.
bool ParticlesBrush::ExpressionLive(ParticleExpression which, BrushTrackingState* state) const {
    const brush_def_record& b = brush();
    const ExpressionRow r = expression_row(b, which);
    if (r.animator != kAnimatorNone) return true;
    if (which == ParticleExpression::Grain && b.grain_jitter > 0.0f) return true;
    if (which == ParticleExpression::Size && b.radius_jitter > 0.001f) return true;
    // Only these controllers have an audio switch of their own here.
    const bool audio_switch = which == ParticleExpression::Size || which == ParticleExpression::Grain ||
                              which == ParticleExpression::WindStrength ||
                              which == ParticleExpression::WindDirection ||
                              which == ParticleExpression::SpringStiffness;
    if (!audio_switch) return false;
    const BrushAudioImpact* audio = controller_audio(b, r.controller);
    if (audio == nullptr || !audio->isOn()) return false;
    // With no sample to judge by, a switched-on audio control counts as live. With one, a negative
    // audio level means that it does not.
    return state == nullptr || state->point == nullptr || state->point->audio_level >= 0.0f;
}

// The common gate for depth work. Colour set-up, pick-up, postprocessing and drawing all ask it,
// so the depth fields of a ParticleColor are maintained only when it is true.
bool ParticlesBrush::PaintsDepth() const {
    return stroke().do_depth && target != nullptr && target->depth_db.valid();
}

bool ParticlesBrush::PaintsColor() const { return stroke().do_color; }

// ---- colours --------------------------------------------------------------------

void ParticlesBrush::InitColors(BrushTrackingState* state, ParticleColor& color) {
    if (state == nullptr || state->point == nullptr) return;
    const brush_def_record& b = brush();
    // One varied colour fills every field first, so none is left unset on the paths below.
    const uint32_t k = GetRandomRGBColor(*stroke().host.current_rgb, state);
    color.paint = color.well = color.base = color.sampled = color.bled = k;
    const uint32_t w = Zantiq::Orvella::Brush::Wells::Initialize(painting(), state->point, k, b.clone_sample != 0, false);
    // When cloning, the well's colour is varied and also replaces the base. Otherwise the base
    // keeps the brush colour and only the bled colour comes from the well.
    if (b.clone_sample) {
        color.base = color.bled = GetRandomRGBColor(w, state);
    } else {
        color.bled = w;
    }
    // PreprocessColors copies well to paint before it computes a new one, so this value becomes
    // the paint colour of the first step.
    color.well = color.bled;
    if (PaintsDepth()) {
        color.sampledDepth = 32768;
        color.depth = ParticleSampling::get().depth_at(target, state->point->x, state->point->y);
    }
}

void ParticlesBrush::InitParticleColors(BrushTrackingState* state, float x, float y, ParticleColor& color) {
    // The sample is moved to the particle, so the well and the depth are read beneath the particle
    // and not at the brush centre.
    MovedSample at(state, to_fixed(x), to_fixed(y));
    InitColors(&at.state, color);
}

bool ParticlesBrush::UsesAlphaWells() const {
    const brush_def_record& b = brush();
    return b.use_alpha_wells && particle_method_qualifies_for_alpha(b.dab_type, b.pen_type, b.stroke_type);
}

bool ParticlesBrush::PicksUpColour() const { return Zantiq::Orvella::Brush::Wells::PostprocessReadsPicked(brush()); }

// Reads the colour and depth along a segment into `sampled` and `sampledDepth` for the later
// postprocess. `at` must have a point, which both callers ensure, while `line` may be null and
// then single-point reads or the flat depth are used.
void ParticlesBrush::PickUp(BrushTrackingState* at, CAntiAliasedLine* line, float x0, float y0, float x1,
                            float y1, ParticleColor& color, float opacity, bool pickColour) {
    brush_state_record& s = brush_state();
    const bool over_canvas =
        s.pick_up_underlying && painting_on_layer(stroke().host, target, target_canvas);
    IParticleSampling& sampling = ParticleSampling::get();
    const int32_t fx = at->point->x, fy = at->point->y;
    if (!pickColour) {
        // Left as it was: nothing reads it this step.
    } else if (UsesAlphaWells() && !over_canvas) {
        // Averages around the segment's end with a radius of one pixel, 1 << 16 in 16.16.
        color.sampled = sampling.averaged_pixel_alpha(target, to_short(x1), to_short(y1), 1 << 16);
    } else {
        bool found = false;
        if (line) {
            // Pointing sample_result at the record makes this pass read the picture into it. It
            // must be null again before the same line is used to draw.
            line->sample_result = &color.sampled;
            Utility::CRect ignored;
            found = line->PictureLineTo(x0, y0, opacity, CPixel(0u), x1, y1, opacity, CPixel(0u), ignored,
                                        BlendMode(0), false, true, false);
            line->sample_result = nullptr;
        }
        // The line found nothing or there is none, so the single pixel at the segment's end is
        // used.
        if (!found) {
            color.sampled = sampling.cubic_pixel_alpha(target, fx, fy);
            if (over_canvas) {
                // The top byte is a mask in which 0 is fully opaque, so the document below is
                // needed only where it is not 0.
                if ((color.sampled >> 24) != 0) {
                    Picture::canvas* const whole =
                        target_canvas ? target_canvas : *stroke().host.main_drawing_buffer;
                    // The sample is in the layer's coordinates but the lookup wants the
                    // document's. The origin is scaled to 16.16 in 64 bits so that the sum can be
                    // clamped instead of overflowing.
                    const int64_t ox = int64_t(glbDynamics.layer_origin_h) * 65536;
                    const int64_t oy = int64_t(glbDynamics.layer_origin_v) * 65536;
                    uint32_t below = sampling.composited_below_floater(
                        whole, target, int32_t(std::clamp<int64_t>(fx + ox, INT32_MIN, INT32_MAX)),
                        int32_t(std::clamp<int64_t>(fy + oy, INT32_MIN, INT32_MAX)));
                    const uint32_t over = color.sampled;
                    BrushDynamicsHost::get().pixel_combine(target, &below, &over);
                    color.sampled = below;
                }
            } else if (s.transparent_target) {
                const uint32_t a = color.sampled >> 24;
                if (a != 0) {
                    // Fades the pixel towards white by its mask. 257 stretches 0 to 255 over 0 to
                    // 65535, so the shift by 16 acts as the division. With a mask of 128, a
                    // channel of 0 becomes 128; a mask of 255 gives plain white. The mask byte of
                    // the result is 0.
                    const uint32_t k = (255 - a) * 257;
                    uint32_t out = 0;
                    for (int shift = 0; shift <= 16; shift += 8) {
                        const uint32_t v = (color.sampled >> shift) & 0xFF;
                        const uint32_t w = 255 - (((255 - v) * k + 32768) >> 16);
                        out |= (w & 0xFF) << shift;
                    }
                    color.sampled = out;
                }
            }
        }
    }
    if (PaintsDepth()) {
        // The line holds a pointer to this brush state, so the depth amount must be set before the
        // line runs.
        set_depth_amount(brush(), brush_state(), ExpressionFraction(ParticleExpression::Depth, at));
        // The flat level remains if there is no line to read with.
        color.sampledDepth = 32768;
        if (line) {
            line->sample_result = &color.sampledDepth;
            Utility::CRect ignored;
            line->PictureLineTo(x0, y0, opacity, CPixel(0u), x1, y1, opacity, CPixel(0u), ignored, BlendMode(0),
                                true, true, false);
            line->sample_result = nullptr;
        }
    }
}

void ParticlesBrush::PreprocessColors(BrushTrackingState* previous, BrushTrackingState* current,
                                      CAntiAliasedLine* line, ParticleColor& color, float opacity) {
    if (current == nullptr || current->point == nullptr || target == nullptr) return;
    // The first sample has no predecessor, so the segment shrinks to a point at the current
    // position.
    if (previous == nullptr || previous->point == nullptr) previous = current;
    PickUp(current, line, from_fixed(previous->point->x), from_fixed(previous->point->y),
           from_fixed(current->point->x), from_fixed(current->point->y), color, opacity);
    // Must come before the well is recomputed: paint keeps the colour the last step ended with,
    // while well becomes the new one. The new well mixes the fresh base colour with what
    // PostprocessColors left in `bled`.
    color.paint = color.well;
    color.base = GetParticleColor(current);
    color.well = Zantiq::Orvella::Brush::Wells::Preprocess(stroke().engine, brush(), color.base,
                                                           color.bled, brush().resat, current);
}

void ParticlesBrush::PreprocessParticleColors(BrushTrackingState* /*previous*/, BrushTrackingState* current,
                                              CAntiAliasedLine* line, float x0, float y0, float x1, float y1,
                                              ParticleColor& color, float opacity, bool pickColour) {
    if (current == nullptr || target == nullptr) return;
    const int32_t fx1 = to_fixed(x1), fy1 = to_fixed(y1);
    MovedSample at(current, fx1, fy1);
    // The ends go through 16.16 and back, so they match the precision of PreprocessColors and the
    // moved sample. This also makes non-finite coordinates finite: NaN becomes -32768.
    PickUp(&at.state, line, from_fixed(to_fixed(x0)), from_fixed(to_fixed(y0)), from_fixed(fx1), from_fixed(fy1),
           color, opacity, pickColour);
    color.paint = color.well;
    color.base = GetParticleColor(&at.state);
    color.well = Zantiq::Orvella::Brush::Wells::Preprocess(stroke().engine, brush(), color.base,
                                                           color.bled, brush().resat, &at.state);
}

// Closes the cycle for one segment. The well and the picked-up colour give the new bled colour,
// which the next preprocess reads, so it has to run after PickUp has filled `sampled`.
void ParticlesBrush::PostprocessColors(BrushTrackingState* state, ParticleColor& color) {
    color.bled = Zantiq::Orvella::Brush::Wells::Postprocess(stroke().engine, brush(), color.well,
                                                            color.sampled, state);
    if (PaintsDepth()) color.depth = color.sampledDepth;
}

void ParticlesBrush::PostprocessParticleColors(BrushTrackingState* state, float x, float y, ParticleColor& color) {
    MovedSample at(state, to_fixed(x), to_fixed(y));
    PostprocessColors(&at.state, color);
}

uint32_t ParticlesBrush::GetParticleColor(BrushTrackingState* state) {
    const brush_def_record& b = brush();
    // Cloning needs a source and a sample with a position. If either is missing, the code falls
    // through to the plain brush colour.
    if (b.clone_sample && Picture::clone_source != nullptr && state && state->point) {
        int src[2] = {state->point->x, state->point->y};
        Picture::picture* drawing = *stroke().host.main_drawing_picture;
        Picture::picture* buffer = *stroke().host.main_drawing_buffer;
        // When the drawing picture is not the main buffer, the position is relative to a layer and
        // is shifted to the document's coordinates before the clone mapping.
        if (drawing && buffer && drawing != buffer) {
            src[0] = int32_t(std::clamp<int64_t>(int64_t(src[0]) + int64_t(glbDynamics.layer_origin_h) * 65536,
                                                 INT32_MIN, INT32_MAX));
            src[1] = int32_t(std::clamp<int64_t>(int64_t(src[1]) + int64_t(glbDynamics.layer_origin_v) * 65536,
                                                 INT32_MIN, INT32_MAX));
        }
        int dst[2] = {0, 0};
        map_clone_fixed(stroke().engine, src, dst);
        return GetRandomRGBColor(ParticleSampling::get().clone_pixel_fixed(dst[0], dst[1]), state);
    }
    if (b.color_variability_type == 0) return GetRandomHSVColor(*stroke().host.current_hsv, state);
    return GetRandomRGBColor(*stroke().host.current_rgb, state);
}

// ---- liquid-ink paths and segments --------------------------------------------------

void ParticlesBrush::InitParticlePath(BrushTrackingState* state, TVectorizationState& path, float& opacityScale,
                                      float& sizeScale, const ParticlePos& pos) {
    // For other brushes the path and both scales stay as the caller had them.
    if (!IsLiquidInkBrush()) return;
    const brush_def_record& b = brush();
    // The setting is the share of opacity left to chance. At 0.4, a draw of 0.5 gives 1 - 0.4 +
    // 0.2 = 0.8, and at 0 the scale is exactly 1.
    const double rv = clamp_setting(b.bristle_random_volume, 0.0f, 1.0f);
    opacityScale = float(1.0 - rv + rv * Utility::urand());
    const double rs = clamp_setting(b.bristle_random_size, 0.0f, 1.0f);
    // The floor of 0.1 keeps a particle from shrinking to nothing, which would also make its step
    // distance 0.
    sizeScale = float(std::max(0.1, 1.0 - rs + rs * Utility::urand()));
    const float m = clamp_setting(b.min_radius_fraction, 0.0f, 1.0f);
    const float e = ExpressionFraction(ParticleExpression::Size, state);
    path = TVectorizationState{};
    // The expression runs the radius from the minimum fraction m up to the full size, and advance
    // turns the result into a spacing. With m = 0.2, e = 0.5, radius 10, size scale 1 and advance
    // 0.5 the distance is 0.6 * 10 * 0.5 = 3.
    path.distance = (m + (1.0f - m) * e) * clamp_setting(b.radius, 0.0f, 10000.0f) * sizeScale *
                    clamp_setting(b.advance, 0.0f, 100.0f);
    path.x = pos.x;
    path.y = pos.y;
    if (state && state->point) {
        path.pressure = from_fixed(state->point->pressure);
        path.tilt = from_fixed(state->point->tilt);
        path.bearing = from_fixed(state->point->bearing);
        path.wheel = from_fixed(state->point->wheel);
    }
}

Utility::CRect ParticlesBrush::RenderParticlePath(CAntiAliasedLine* line, bool jitter, BrushTrackingState* state,
                                         TVectorizationState& path, float a, float b_, CPixel const& c1,
                                         CPixel const& c2, CPixel const& c3, float f1, float f2, float f3,
                                         ParticlePos const& p0, CPixel const& c4, CPixel const& c5, float f4,
                                         ParticlePos const& p1, CPixel const& c6, CPixel const& c7) {
    Utility::CRect r(0, 0, 0, 0);
    const brush_def_record& b = brush();
    // A non-finite end draws nothing and returns the empty rectangle, which TakeUpdateRects would
    // skip.
    if (!std::isfinite(p0.x) || !std::isfinite(p0.y) || !std::isfinite(p1.x) || !std::isfinite(p1.y)) return r;
    // Liquid ink goes to the ink layer and returns, so the colour and depth lines and the segment
    // count below apply to the other brushes only.
    if (IsLiquidInkBrush()) {
        if (ink_layer == nullptr) return r;
        liquid_ink_fields* ink = LiquidInkLayers::get().ink_layer(ink_layer);
        if (ink == nullptr) return r;
        MovedSample at(state, to_fixed(p1.x), to_fixed(p1.y));
        // The path is restarted at p0, so the ink segment follows the particle even if the stored
        // path ended elsewhere.
        path.x = p0.x;
        path.y = p0.y;
        // Exactly 0 is read as 0.1; other values are only clamped.
        const float feature = b.feature_size == 0.0f ? 0.1f : clamp_setting(b.feature_size, 0.0f, 1000.0f);
        Rect out = kLiquidInkNoRect;
        ink->RenderLiquidInkVector(stroke().engine, painting(), &path, &at.state, p1.x, p1.y, a, b_,
                                   feature, c1.value, out);
        // An inverted rectangle means that no ink was changed, and r stays empty.
        if (out.left <= out.right && out.top <= out.bottom) r = Utility::CRect(out.top, out.left, out.bottom, out.right);
        return r;
    }
    if (line == nullptr) return r;
    const BlendMode mode = BlendMode(lineMode);
    if (PaintsColor()) {
        if (b.clone_sample && Picture::clone_source != nullptr) {
            // Clone colours are drawn with the end opacities alone: f1, f2 and the alpha wells
            // play no part here.
            line->PictureLineTo(p0.x, p0.y, f3, c4, p1.x, p1.y, f4, c6, r, mode, false, true, jitter);
        } else {
            // Local copies, because the alpha-well step below rewrites opacities and colours in
            // place. Each end is scaled by both common factors, so 0.8 with 0.5 and 0.5 gives 0.2.
            float o0 = f3 * f1 * f2, o1 = f4 * f1 * f2;
            uint32_t k0 = c5.value, k1 = c7.value;
            if (UsesAlphaWells()) Zantiq::Orvella::Brush::Wells::UpdateOpacitiesAndColorsForAlphaWells(o0, k0, o1, k1);
            line->PictureLineTo(p0.x, p0.y, o0, CPixel(k0), p1.x, p1.y, o1, CPixel(k1), r, mode, false, true, jitter);
        }
        // Only segments whose colour line changed something are counted, so depth-only drawing
        // does not enter the report.
        if (!r.IsEmpty()) {
            store_report& report = stroke().engine.report;
            ++report.segments;
            const double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y;
            report.segment_length += std::sqrt(dx * dx + dy * dy);
        }
    }
    if (PaintsDepth()) {
        set_depth_amount(brush(), brush_state(), ExpressionFraction(ParticleExpression::Depth, state));
        // Depth uses c3 at the start and c2 at the end, with the end opacities not scaled by f1
        // and f2.
        line->PictureLineTo(p0.x, p0.y, f3, c3, p1.x, p1.y, f4, c2, r, mode, true, true, jitter);
    }
    return r;
}

// ---- the brush ghost ------------------------------------------------------------------

void ParticlesBrush::ReportSprings(unsigned count, const float* xy, unsigned springCount, const uint32_t* pairs) {
    // A missing array turns its count into 0, so a receiver that goes by the counts does not read
    // through a null pointer.
    if (xy == nullptr) count = 0;
    if (pairs == nullptr) springCount = 0;
    ParticleGhost::get().ShowSprings(count, xy, springCount, pairs);
}

void ParticlesBrush::ClearParticleGhost(ParticleGhostKind kind) { ParticleGhost::get().Clear(kind); }

// ---- headless sampling -------------------------------------------------------------

uint32_t IParticleSampling::averaged_pixel_alpha(Picture::picture* p, short h, short v, int32_t) {
    // The radius is ignored, so the default takes the one pixel at the point.
    return bristle_read_pixel(p, h, v);
}

uint32_t IParticleSampling::cubic_pixel_alpha(Picture::picture* p, int32_t x, int32_t y) {
    // The shift drops the fraction towards lower coordinates: 98304, which is 1.5, reads pixel 1,
    // and -0.5 reads pixel -1.
    return bristle_read_pixel(p, x >> 16, y >> 16);
}

uint32_t IParticleSampling::depth_at(Picture::picture* p, int32_t x, int32_t y) {
    return bristle_read_depth(p, x >> 16, y >> 16);
}

uint32_t IParticleSampling::clone_pixel_fixed(int32_t x, int32_t y) {
    return BrushDynamicsHost::get().clone_pixel(short(std::clamp(x >> 16, -32768, 32767)),
                                                short(std::clamp(y >> 16, -32768, 32767)), false);
}

} // namespace Zantiq::Orvella::Brush
