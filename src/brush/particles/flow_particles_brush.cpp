/*
 * Moves a set of particles along a flow field mixed from noise, wind and a flow map, and paints
 * each one's latest segment or, for a thick brush, outputs dynamic stamps. PaintVector runs a
 * step: it fixes the step's values, emits new particles until the set is full, moves the live
 * ones, restarts those past maxAge at the brush, then draws. UpdateParticles must come before
 * ReEmit, and ReEmit before DrawParticles, because ages decide who restarts and `reborn` tells the
 * drawing whom to skip. FitToVariant sizes the set and `reborn` before a stroke.
 */
#include "brush/particles/flow_particles_brush.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/grain_source.h"
#include "brush/media/aa_line.h"
#include "brush/media/bristle_brush.h"

namespace Zantiq::Orvella::Brush {

namespace {

// A variant's value clamped to [lo, hi]; NaN becomes lo. Every setting the
// simulation reads comes from variant files and script lines.
float flow_setting(float v, float lo, float hi) {
    // Written as a negated comparison because NaN fails it too, and so falls to lo here instead of
    // passing through.
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}

bool flow_brush_type(int t) { return t == 23 || t == 26 || t == 29 || t == 32; }

// Uniform draws in [0, 1) from the stroke's generator.
struct FlowGlobalsDraw {
    Utility::CRandom* random;
    float operator()() {
        // Without a generator each draw is 0, so a spawn lands exactly on the brush point with
        // zero velocity and unjittered damping and weight.
        if (random == nullptr) return 0.0f;
        return float(double(random->Random()) * double(random->scale));
    }
};

// Uniform draws in [0, 1) from one particle's stream of one step.
struct FlowParticleDraw {
    bristle_stream stream;
    float operator()() {
        const float v = float(stream.next());
        return v < 1.0f ? v : 0.99999994f;
    }
};

float flow_sample_x(const BrushTrackingState* s) { return s && s->point ? float(s->point->x * (1.0 / 65536.0)) : 0.0f; }
float flow_sample_y(const BrushTrackingState* s) { return s && s->point ? float(s->point->y * (1.0 / 65536.0)) : 0.0f; }

// The paper grain (0 … 255) at a pixel, each coordinate truncated to 16 bits.
float flow_grain_at(const grain_sampler& g, float x, float y) {
    if (!g || !std::isfinite(x) || !std::isfinite(y)) return 255.0f;
    // The clamp comes before the conversion because casting a float outside int's range is
    // undefined. Non-finite values have already left with 255, which DrawParticles turns into a
    // grain factor of 1.
    const int h = int16_t(int(std::clamp(x, -32768.0f, 32767.0f)));
    const int v = int16_t(int(std::clamp(y, -32768.0f, 32767.0f)));
    const unsigned char* row = g(h, v, 1);
    return row ? float(row[0]) : 255.0f;
}

} // namespace

CBrush* FlowParticlesBrush::Create(CBrushType t, CBrushGlobals* g) {
    if (!flow_brush_type(int(t))) return nullptr;
    return new (std::nothrow) FlowParticlesBrush(t, g);
}

FlowParticlesBrush::FlowParticlesBrush(CBrushType t, CBrushGlobals* g) : ParticlesBrush(t, g) {}

FlowParticlesBrush::~FlowParticlesBrush() { delete flowParticles; }

void register_flow_particles_brush(brush_engine& e) {
    register_particle_brush(e, ParticleKind::Flow, [](CBrushType t, CBrushGlobals* g) -> CBrush* {
        return FlowParticlesBrush::Create(t, g);
    });
}

// ---- set-up ----------------------------------------------------------------------

int FlowParticlesBrush::SetUpTool() {
    const int result = ParticlesBrush::SetUpTool();
    FitToVariant();
    return result;
}

void FlowParticlesBrush::FitToVariant() {
    const unsigned n = particleCount;
    maxAge = 16;
    // With 100 particles 6 are emitted per step: 16 steps bring 96 and the 17th the last 4. Sets
    // of up to 16 get one per step, so emission is spread over the start of the stroke and does
    // not come in one burst.
    emitPerStep = n <= 16 ? 1 : n / 16;
    if (flowParticles && flowParticles->count == n) {
        flowParticles->Reset();
    } else {
        // The pointer is cleared before the allocation so that a throwing `new` leaves no dangling
        // pointer for the destructor to free again.
        delete flowParticles;
        flowParticles = nullptr;
        reborn.clear();
        flowParticles = new FlowParticles(n);
    }
    reborn.assign(n, 0);
    // The square root makes the step grow more slowly than the brush: radius 16 gives 20 and
    // radius 64 gives 40, before a particle's damping scales it.
    stepLength = float(5.0 * std::sqrt(double(flow_setting(brush().radius, 0.0f, 10000.0f))));
}

void FlowParticlesBrush::SetUpToolStroke(Picture::picture* t, Picture::canvas* c, mask_entry* m) {
    ParticlesBrush::SetUpToolStroke(t, c, m);
    // A setting changed by a script line or a control since the last set-up
    // (the particle count, the size) reaches the stroke: the set matches the
    // colour records the base made for the current count.
    FitToVariant();
    if (brush().particle_flow_randomize_chaos) globalNoiseSeed += 1;
}

void FlowParticlesBrush::EndStroke(Utility::CRect& changed) {
    ParticlesBrush::EndStroke(changed);
    ClearParticleGhost(ParticleGhostKind::Flow);
}

// ---- the flow field -----------------------------------------------------------------

FlowParticlesBrush::StepValues FlowParticlesBrush::StepValuesAt(BrushTrackingState* current) {
    // Gathers what is the same for all particles in a step, so the expressions are evaluated once
    // and not per particle. It is not a pure read, since it also turns the wind.
    const brush_def_record& b = brush();
    StepValues v;
    v.jitter = ExpressionFraction(ParticleExpression::EmissionJitter, current) *
               flow_setting(b.particle_emission_jitter, 0.0f, 1.0f);
    // The floor of 0.005 on both noises keeps D at about 0.01 or more, so FlowAt can divide by it
    // even when the strengths are all set to 0.
    const float g = std::max(flow_setting(b.particle_global_noise, 0.0f, 1.0f), 0.005f);
    const float l = std::max(flow_setting(b.particle_local_noise, 0.0f, 1.0f), 0.005f);
    const float wind = flow_setting(b.particle_wind_strength, 0.0f, 1.0f);
    const float flowmap = flow_setting(b.particle_flowmap, 0.0f, 1.0f);
    // D sums the plain settings while the amounts below carry the expressions, so an expression
    // that falls shrinks the flow instead of being normalised away.
    v.D = wind + flowmap + g + l;
    v.globalAmount = ExpressionFraction(ParticleExpression::GlobalNoise, current) * g;
    v.localAmount = ExpressionFraction(ParticleExpression::LocalNoise, current) * l;
    v.gradSketch = flow_setting(b.particle_emission_grad_sketch, 0.0f, 1.0f);
    v.lumSketch = flow_setting(b.particle_emission_lum_sketch, 0.0f, 1.0f);
    // The map is also needed at flowmap strength 0 when a sketch setting is on, because those use
    // its gradient and level for the opacity.
    v.flowmap = flowmap > 0.001f || v.lumSketch > 0.001f || v.gradSketch > 0.001f;
    v.windAmount = ExpressionFraction(ParticleExpression::WindStrength, current) * wind;
    v.flowmapSquared = flowmap * flowmap;
    // The wind direction expression turns the stored wind vector.
    UpdateDynamicWind(current);
    const float damp = flow_setting(b.particle_damping, 0.0f, 1.0f);
    // Full damping leaves a hundredth of the step, as 1 - 0.99 = 0.01, so this setting slows
    // particles without stopping them.
    v.dampingBase = 1.0f - 0.99f * damp;
    v.dampingJitter = flow_setting(b.particle_damping_jitter, 0.0f, 1.0f);
    v.weight = flow_setting(b.particle_weight, 0.0f, 100.0f);
    v.weightJitter = flow_setting(b.particle_weight_jitter, 0.0f, 1.0f);
    return v;
}

void FlowParticlesBrush::FlowAt(const StepValues& v, float x, float y, float vx, float vy, unsigned age,
                                unsigned index, float& nx, float& ny, float& gradient, float& level) {
    float gx = 0, gy = 0, lx = 0, ly = 0;
    Utility::CRandom& random = tools_random(tool_engine());
    GetNoise(random, x, y, gx, gy, float(globalNoiseSeed), globalNoiseScale, v.globalAmount);
    const float o = float(localNoiseOffset);
    // The index stands where the global call has its seed, so local noise is keyed to the particle
    // as well as the place, while the global call gets the same seed for all particles.
    GetNoise(random, x + o, y + o, lx, ly, float(index) + o, localNoiseScale, v.localAmount);
    float fx = 0, fy = 0;
    if (v.flowmap) {
        GetFlowmapData(x, y, 10, fx, fy, level);
        gradient = float(std::sqrt(double(fx) * fx + double(fy) * fy));
    } else {
        gradient = 0.0f;
        level = 1.0f;
    }
    const float F = v.flowmapSquared, W = v.windAmount;
    nx = (lx + gx + fx * F + windX * W) / v.D;
    ny = (ly + gy + fy * F + windY * W) / v.D;
    // Gives a moving particle inertia: k is the fourth power of D capped at 1, so a weak field
    // barely turns it. D = 0.5 gives k = 0.0625, keeping about 94% of the old direction; D of 1 or
    // more replaces it at once. At age 0 the field's direction is taken whole.
    if (age != 0) {
        const float m = std::min(1.0f, v.D);
        const float k = m * m * m * m;
        nx = vx * (1.0f - k) + nx * k;
        ny = vy * (1.0f - k) + ny * k;
    }
}

void FlowParticlesBrush::GetFlowData(float x, float y, float vx, float vy, float& nx, float& ny, unsigned age,
                                     unsigned index, BrushTrackingState* current, float& gradient, float& level) {
    const StepValues v = StepValuesAt(current);
    FlowAt(v, x, y, vx, vy, age, index, nx, ny, gradient, level);
}

// ---- spawning -------------------------------------------------------------------------

template <class Draw>
void FlowParticlesBrush::Spawn(const StepValues& v, float x, float y, float scale, Draw& r, float& px, float& py,
                               float& vx, float& vy, float& weight, float& damping) const {
    // Six draws are taken in a fixed order, and changing their order or number shifts the later
    // values from the same generator. The distance is jitter times scale times a draw: 0.5 * 20 *
    // 0.4 puts the particle 4 pixels from the brush.
    const float j = v.jitter * scale * r();
    const float theta = float(double(r()) * 6.28318530717959);
    const float s = std::sin(theta), c = std::cos(theta);
    px = x + c * j;
    py = y + s * j;
    vx = c * r();
    vy = s * r();
    // Jitter can only lower the value: base 0.5, jitter 0.5 and a draw of 0.4 give 0.5 - 0.1 =
    // 0.4. Weight works alike.
    damping = v.dampingBase - v.dampingJitter * v.dampingBase * r();
    weight = v.weight - v.weightJitter * v.weight * r();
}

void FlowParticlesBrush::GetParticleData(float x, float y, float& px, float& py, float& vx, float& vy,
                                         float& weight, float& damping, BrushTrackingState* current, float scale) {
    const StepValues v = StepValuesAt(current);
    FlowGlobalsDraw r{globals ? globals->random : nullptr};
    Spawn(v, x, y, scale, r, px, py, vx, vy, weight, damping);
}

void FlowParticlesBrush::GetInitialPos(float x, float y, float& px, float& py, float& dx, float& dy,
                                       BrushTrackingState* current, float scale) {
    const StepValues v = StepValuesAt(current);
    FlowGlobalsDraw r{globals ? globals->random : nullptr};
    const float j = v.jitter * scale * r();
    const float theta = float(double(r()) * 6.28318530717959);
    dx = std::cos(theta);
    dy = std::sin(theta);
    px = x + dx * j;
    py = y + dy * j;
}

template <class Step>
void FlowParticlesBrush::ForParticles(unsigned n, bool pure, Step body) {
    // `pure` is the caller's promise that the body draws from no shared generator and changes only
    // its own particle's data, for only then may particles run on threads. Otherwise they run in
    // index order, which keeps shared draws repeatable.
    const bool threads = pure && brush().use_multicore && *stroke().host.multicore_enabled;
    if (threads) {
        ForEachParticle(n, body);
    } else {
        for (unsigned i = 0; i < n; ++i) body(i);
    }
}

void FlowParticlesBrush::ReEmit(const StepValues& v, float px, float py, float radius) {
    FlowParticle* ps = flowParticles->Get();
    const unsigned n = std::min(flowParticles->emitted, flowParticles->count);
    const int32_t seed = stepSeed;
    // Each particle draws from its own stream: the same values whichever
    // thread runs it.
    ForParticles(n, true, [&, seed](unsigned i) {
        FlowParticle& p = ps[i];
        reborn[i] = 0;
        // The test lets a particle at age 16 move once more, to 17, before it restarts. Clearing
        // the flag first keeps a rebirth from the step before from being seen again.
        if (p.age.age <= maxAge) return;
        FlowParticleDraw r{bristle_stream(seed, i)};
        float x, y, vx, vy, w, d;
        Spawn(v, px, py, radius, r, x, y, vx, vy, w, d);
        p.Update(0, x, y, vx, vy, w, d, 0.0f);
        reborn[i] = 1;
    });
}

// ---- one step ---------------------------------------------------------------------------

void FlowParticlesBrush::UpdateParticles(const StepValues& v, float opacity) {
    FlowParticle* ps = flowParticles->Get();
    const unsigned n = std::min(flowParticles->emitted, flowParticles->count);
    // Noise at the coarsest scale is drawn from the shared generator, and the
    // flow map is read through the program: both keep to the stroke's thread.
    const bool pure = globalNoiseScale <= 0.99f && localNoiseScale <= 0.99f && !v.flowmap;
    const float G = v.gradSketch * v.gradSketch, L = v.lumSketch;
    ForParticles(n, pure, [&](unsigned i) {
        FlowParticle& p = ps[i];
        const unsigned a = p.age.age;
        // Particles past maxAge stand still until ReEmit restarts them; one at exactly maxAge
        // still moves.
        if (a > maxAge) return;
        float nx, ny, gradient, level;
        FlowAt(v, p.position.x, p.position.y, p.velocity.x, p.velocity.y, a, i, nx, ny, gradient, level);
        // A low gradient or a high level fades the segment. With G = 0.25, gradient 0.2, L = 0.5
        // and level 0.6 the factor is 0.8 * 0.7 = 0.56.
        const float factor = (1.0f - G + gradient * G) * (1.0f - L + (1.0f - level) * L);
        const float s = stepLength * p.damping.damping;
        p.Update(a + 1, p.position.x + nx * s, p.position.y + ny * s, nx, ny, p.weight.weight, p.damping.damping,
                 opacity * factor);
    });
}

void FlowParticlesBrush::UpdateParticles(BrushTrackingState* current, float opacity) {
    if (flowParticles == nullptr) return;
    step = StepValuesAt(current);
    UpdateParticles(step, opacity);
}

void FlowParticlesBrush::DrawParticles(BrushTrackingState* previous, BrushTrackingState* current, bool first) {
    const brush_def_record& b = brush();
    CAntiAliasedLine* line = GetLine();
    Utility::CRect* rect = GetUpdateRect();
    float grain = flow_setting(b.grain, 0.0f, 1.0f);
    if (ExpressionLive(ParticleExpression::Grain, current))
        grain *= ExpressionFraction(ParticleExpression::Grain, current);
    const grain_sampler paper = grain > 0.001f ? current_grain(stroke().engine) : grain_sampler{};
    const int profile = b.profile;
    FlowParticle* ps = flowParticles->Get();
    const unsigned n = std::min({flowParticles->emitted, flowParticles->count, particleCount});
    const bool pick = PicksUpColour();
    DrawEachParticle(n, [&](unsigned i) {
        FlowParticle& p = ps[i];
        ParticleColor& color = particleColors[i];
        // A reborn particle has no segment yet, so it only takes its colour and path at the new
        // place. Drawing begins with the next step, and the last move before the rebirth is not
        // painted.
        if (reborn[i]) {
            InitParticleColors(current, p.position.x, p.position.y, color);
            InitParticlePath(current, p.path, p.pathOpacityScale, p.pathSizeScale, p.position);
            return;
        }
        // After PaintVector's update and re-emission the particles that reach this line have ages
        // 1 to 16, so the profile is read from 1/16 up to 1.
        const float weight = GetWeightFromProfile(profile, float(p.age.age) / float(maxAge));
        const float H = p.weight.weight * weight * p.opacity;
        float gPrev = 1.0f, gCur = 1.0f;
        if (grain > 0.001f) {
            // Grain blends between 1 and the paper: at grain 0.5 a paper value of 102 gives 0.4 *
            // 0.5 + 0.5 = 0.7. Each end is sampled on its own, so the strength can vary along the
            // segment.
            gPrev = flow_grain_at(paper, p.previous.x, p.previous.y) * grain / 255.0f + (1.0f - grain);
            gCur = flow_grain_at(paper, p.position.x, p.position.y) * grain / 255.0f + (1.0f - grain);
        }
        PreprocessParticleColors(first ? current : previous, current, line, p.previous.x, p.previous.y,
                                 p.position.x, p.position.y, color, p.opacity, pick);
        const Utility::CRect r = RenderParticlePath(line, true, current, p.path, p.pathOpacityScale, p.pathSizeScale,
                                           CPixel(color.base), CPixel(color.sampledDepth), CPixel(color.depth),
                                           1.0f, 1.0f, gPrev * H, p.previous, CPixel(strokeColor.paint),
                                           CPixel(color.paint), gCur * H, p.position, CPixel(strokeColor.well),
                                           CPixel(color.well));
        // A segment that drew nothing reports all four sides 0: not an area.
        if (rect && !r.IsEmpty()) {
            if (rect->IsEmpty()) *rect = r;
            else rect->Add(r);
        }
        PostprocessParticleColors(current, p.position.x, p.position.y, color);
    });
}

void FlowParticlesBrush::ReportToGhost() {
    if (flowParticles == nullptr) return;
    ReportParticles(ParticleGhostKind::Flow, flowParticles->Get(),
                    std::min(flowParticles->emitted, flowParticles->count));
}

void FlowParticlesBrush::PaintVector(int index, BrushTrackingState* previous, BrushTrackingState* current,
                                     bool first, BlendMode, bool, BrushTrackingState* stamp, PaintVectorArgs& args) {
    if (flowParticles == nullptr || current == nullptr || current->point == nullptr) return;
    const bool thick = IsThickBrush();
    if (!thick && (particleColors == nullptr || threadLines == nullptr)) return;
    if (previous == nullptr || previous->point == nullptr) first = true;
    const brush_def_record& b = brush();
    const float px = flow_sample_x(current), py = flow_sample_y(current);
    // A non-finite brush position would spread into the particles spawned there and stay in their
    // later positions.
    if (!std::isfinite(px) || !std::isfinite(py)) return;

    // Opacity and radius of the step.
    const float O = flow_setting(b.opacity, 0.0f, 1.0f) * ExpressionFraction(ParticleExpression::Opacity,
                                                                          first ? current : previous);
    const float radius = flow_setting(b.radius, 0.0f, 10000.0f);
    float R = radius;
    // The first step keeps the full radius. Later, a minimum fraction of 0.2 with a size
    // expression of 0.5 at radius 10 gives (0.2 + 0.8 * 0.5) * 10 = 6. R sets how far spawns
    // scatter; stepLength does not follow it.
    if (!first) {
        const float m = flow_setting(b.min_radius_fraction, 0.0f, 1.0f);
        R = (m + (1.0f - m) * ExpressionFraction(ParticleExpression::Size, current)) * radius;
    }

    if (!thick) {
        if (first) InitColors(current, strokeColor);
        PreprocessColors(first ? current : previous, current, strokeLine, strokeColor, O);
    }

    // The spawn streams of this step.
    stepSeed = globals && globals->random ? globals->random->Random() : 1;
    step = StepValuesAt(current);

    // Emission, on the stroke's thread from the stroke's generator.
    FlowParticles& set = *flowParticles;
    FlowGlobalsDraw draw{globals ? globals->random : nullptr};
    const unsigned colours = thick ? set.count : std::min(set.count, particleCount);
    // Filling slot `emitted` keeps the live particles in one run from index 0, which the loops
    // over the set rely on.
    for (unsigned k = 0; k < emitPerStep && set.emitted < set.count; ++k) {
        const unsigned i = set.emitted;
        float x, y, vx, vy, w, d;
        Spawn(step, px, py, R, draw, x, y, vx, vy, w, d);
        set.Emit(i, x, y, vx, vy, w, d);
        FlowParticle& p = set.Get()[i];
        if (!thick && i < colours) {
            InitParticleColors(current, x, y, particleColors[i]);
            InitParticlePath(current, p.path, p.pathOpacityScale, p.pathSizeScale, p.position);
        }
    }

    // New particles are moved in the step that emits them, so they already have a segment to draw.
    UpdateParticles(step, O);

    if (!thick) {
        TakeUpdateRects();
        PreloadTiles();
        ReEmit(step, px, py, R);
        DrawParticles(previous, current, first);
        Utility::CRect changed = TakeUpdateRects();
        UnlockTiles();
        PostprocessColors(current, strokeColor);
        Update(changed, false);
    } else {
        ReEmit(step, px, py, R);
        // stroke_params is an untyped pointer, so the caller must have put a StrokeParams behind
        // it; absent parameters mean defaults.
        StrokeParams params = args.stroke_params ? *static_cast<const StrokeParams*>(args.stroke_params)
                                                 : StrokeParams{};
        StructuredCloneParams clone = args.clone_params ? *args.clone_params : StructuredCloneParams{};
        // A first step advances noise_time by a whole unit, later ones by 0.01. A later step
        // without `remaining` outputs no stamp, though its particles have moved.
        if (first) {
            noise_time += 1.0f;
            output_point(stroke(), this, index, stamp ? stamp : current, params, clone, 0x10000);
        } else if (args.remaining) {
            noise_time += 0.01f;
            output_next_point(stroke(), this, index, params, clone, *args.remaining, args.dir_x,
                              args.dir_y, args.d_pressure, args.d_velocity, args.d_tilt, args.d_bearing,
                              args.d_wheel, args.d_rotation);
        }
    }
    ReportToGhost();
}

// ---- rectangles and the dynamic stamp ----------------------------------------------------

Utility::CRect FlowParticlesBrush::GetParticlesRect() {
    Utility::CRect all;
    all.Nullify();
    if (flowParticles == nullptr) return all;
    const FlowParticle* ps = flowParticles->Get();
    const unsigned n = std::min(flowParticles->emitted, flowParticles->count);
    for (unsigned i = 0; i < n; ++i) {
        Utility::CRect r;
        GetParticleRect(ps[i].previous.x, ps[i].previous.y, ps[i].position.x, ps[i].position.y, r);
        if (r.IsEmpty()) continue;
        // The first rectangle with an area replaces the empty one and later ones widen it. No age
        // test is made, so particles past maxAge count too.
        if (all.IsEmpty()) all = r;
        else all.Add(r);
    }
    return all;
}

void FlowParticlesBrush::GetDynamicStampBoundingBoxCenter(float t, float& cx, float& cy) const {
    cx = cy = 0.0f;
    if (flowParticles) flowParticles->GetDynamicStampBoundingBoxCenter(t, maxAge, cx, cy);
}

void FlowParticlesBrush::GetDynamicStampRadius(float t, float& r) const {
    r = 0.0f;
    if (flowParticles) flowParticles->GetDynamicStampRadius(t, maxAge, r);
}

unsigned FlowParticlesBrush::GetSpeckleCount() const { return flowParticles ? flowParticles->emitted : 0; }

void FlowParticlesBrush::GetSpecklePosAndOpacity(unsigned i, float t, float& x, float& y, float& opacity) const {
    x = y = opacity = 0.0f;
    if (flowParticles) flowParticles->GetSpecklePosAndOpacity(i, t, x, y, opacity);
}

} // namespace Zantiq::Orvella::Brush
