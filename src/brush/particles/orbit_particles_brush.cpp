/*
 * Moves a swarm of particles toward a shifted target in two sub-steps per stroke sample, and
 * either draws each particle's latest segment or, for thick variants, passes points on to the
 * dynamic stamp. The set-up methods size and fill the swarm from the variant; the first sample
 * places it, and each later one computes shared forces once and applies them twice. Every move
 * leaves a previous and a current position per particle, which the drawing, the rectangle and the
 * speckle queries all read. A sub-step's moves therefore have to finish before its output begins.
 */
#include "brush/particles/orbit_particles_brush.h"

#include <cmath>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/grain_source.h"
#include "brush/media/aa_line.h"

namespace Zantiq::Orvella::Brush {

namespace {

// A variant setting as the swarm reads it: finite and within [lo, hi] (NaN
// becomes lo), so a hostile file can neither blow the swarm up nor take NaN
// into pixels.
float orbit_setting(float v, float lo, float hi) {
    // The test is negated because every comparison with NaN is false: written as v < lo, it would
    // let NaN through to the last line, which would return it.
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}

// Largest distance (pixels) a particle may stand from the origin; a swarm
// pushed beyond it by extreme coordinates stops there.
constexpr float kOrbitReach = 1.0e7f;

float orbit_reach(float v) {
    // NaN and values below the lower limit both end up here; v != v holds only for NaN, which goes
    // to 0 instead of the far negative edge.
    if (!(v >= -kOrbitReach)) return v != v ? 0.0f : -kOrbitReach;
    return v > kOrbitReach ? kOrbitReach : v;
}

// Sample coordinates are fixed point with 16 fraction bits: 98304 becomes 1.5 pixels. A missing
// state or point reads as 0.
float sample_x(const BrushTrackingState* s) { return s && s->point ? float(s->point->x / 65536.0) : 0.0f; }
float sample_y(const BrushTrackingState* s) { return s && s->point ? float(s->point->y / 65536.0) : 0.0f; }

// The paper grain (0 … 255) at a pixel, 255 without grain.
float grain_at(const grain_sampler& grain, float x, float y) {
    if (!grain || !std::isfinite(x) || !std::isfinite(y)) return 255.0f;
    // The clamp comes before the cast because converting a float that doesn't fit an int is
    // undefined. Within these limits the int16_t step keeps the value, and the fraction is dropped
    // toward zero.
    const int h = int(int16_t(int(orbit_setting(x, -32768.0f, 32767.0f))));
    const int v = int(int16_t(int(orbit_setting(y, -32768.0f, 32767.0f))));
    const unsigned char* g = grain(h, v, 1);
    return g ? float(g[0]) : 255.0f;
}

StrokeParams orbit_stroke_params(const PaintVectorArgs& args) {
    // Hands back a copy, so the output calls work on a record local to the step. The static_cast
    // checks nothing: the pointer must really lead to a StrokeParams.
    return args.stroke_params ? *static_cast<const StrokeParams*>(args.stroke_params) : StrokeParams{};
}

StructuredCloneParams orbit_clone_params(const PaintVectorArgs& args) {
    return args.clone_params ? *args.clone_params : StructuredCloneParams{};
}

} // namespace

CBrush* OrbitParticlesBrush::Create(CBrushType type, CBrushGlobals* globals) {
    return new OrbitParticlesBrush(type, globals);
}

bool register_orbit_particles_brush(brush_engine& e) {
    register_particle_brush(e, ParticleKind::Orbit, &OrbitParticlesBrush::Create);
    return true;
}

OrbitParticlesBrush::OrbitParticlesBrush(CBrushType type, CBrushGlobals* globals) : ParticlesBrush(type, globals) {}

OrbitParticlesBrush::~OrbitParticlesBrush() = default;

int OrbitParticlesBrush::SetUpTool() {
    // The swarm is built whatever the base set-up returns; that result is only passed on.
    const int result = ParticlesBrush::SetUpTool();
    BuildSwarm();
    return result;
}

// Turns the variant's settings into the swarm's numbers, then refills the present particles if the
// count still fits or allocates a new set. A refill keeps positions and motion but draws new
// jitter, so each call moves the globals' generator on by two values per particle.
void OrbitParticlesBrush::BuildSwarm() {
    const brush_def_record& b = brush();
    const float gravity = orbit_setting(b.particle_orbit_gravity, 0.0f, 1.0f);
    const float velocity = orbit_setting(b.particle_orbit_velocity, 0.0f, 1.0f);
    const float acceleration = orbit_setting(b.particle_orbit_acceleration, 0.0f, 1.0f);
    // A particle moves by this factor times its velocity, so the added 0.01 keeps a gravity
    // setting of 0 from pinning the swarm in place.
    stepScale = (gravity + 0.01f) * (1.0f / 65536.0f);
    baseAcceleration = velocity * 16.0f + 1.0f;
    // Squaring gives finer control at the low end: settings of 0, 0.5 and 1 add 0.0008, about 2.08
    // and about 8.16 from one particle to the next.
    accelerationStep = (acceleration + 0.01f) * (acceleration + 0.01f) * 8.0f;
    // The setting is turned round, since the factor multiplies the pull toward the target: 0 gives
    // the full pull of 1, and 1 still leaves 0.01 before jitter.
    const float damping = 1.0f - 0.99f * orbit_setting(b.particle_damping, 0.0f, 1.0f);
    const float weight = orbit_setting(b.particle_weight, 0.0f, 100.0f);
    const float weightJitter = orbit_setting(b.particle_weight_jitter, 0.0f, 1.0f);
    const float dampingJitter = orbit_setting(b.particle_damping_jitter, 0.0f, 1.0f);
    const unsigned n = particleCount;
    if (orbitParticles && orbitParticles->count == n) {
        orbitParticles->Init(baseAcceleration, accelerationStep, weight, weightJitter, damping, dampingJitter,
                             b.profile, globals);
    } else {
        // Released first, so the old and new swarms are not held together. Should the allocation
        // throw, the pointer is left null, which the drawing and query methods check for.
        orbitParticles.reset();
        orbitParticles = std::make_unique<OrbitParticles>(n, baseAcceleration, accelerationStep, weight,
                                                          weightJitter, damping, dampingJitter, b.profile,
                                                          globals);
    }
}

void OrbitParticlesBrush::SetUpToolStroke(Picture::picture* t, Picture::canvas* c, mask_entry* m) {
    ParticlesBrush::SetUpToolStroke(t, c, m);
    // The swarm's jitter is drawn again from the generator the stroke has
    // just seeded, so a stroke paints the same whatever strokes came before
    // it. The stroke's colour records follow the variant's count as it is
    // now: a count changed since the last set-up (a script's speckle-count
    // line) rebuilds the swarm to match, or the particles would run past them.
    BuildSwarm();
    // PaintVector compares the swarm's count with this number before it indexes the colour
    // records.
    strokeColorCount = particleCount;
    globalNoiseSeed += 1;
}

void OrbitParticlesBrush::EndStroke(Utility::CRect& changed) {
    ParticlesBrush::EndStroke(changed);
    ClearParticleGhost(ParticleGhostKind::Orbit);
}

// Gathers what the whole swarm shares in one stroke step: the radius, the target and the push.
// Global noise, wind and the flow map are sampled once at the brush position, not per particle,
// and the result serves both sub-steps.
OrbitParticlesBrush::Forces OrbitParticlesBrush::ComputeForces(BrushTrackingState* current) {
    const brush_def_record& b = brush();
    Forces f;
    const float px = sample_x(current), py = sample_y(current);
    const float m = orbit_setting(b.min_radius_fraction, 0.0f, 1.0f);
    // Runs linearly from the minimum fraction up to the full radius: radius 20, fraction 0.25 and
    // a size expression of 0.5 give 0.625 × 20 = 12.5, and so a reach of 50.
    f.radius = (m + (1.0f - m) * ExpressionFraction(ParticleExpression::Size, current)) *
               orbit_setting(b.radius, 0.0f, 10000.0f);
    const float reach = 4.0f * f.radius;
    float nx = 0.0f, ny = 0.0f;
    GetNoise(tools_random(tool_engine()), px, py, nx, ny, float(globalNoiseSeed), globalNoiseScale,
             orbit_setting(b.particle_global_noise, 0.0f, 1.0f) *
                 ExpressionFraction(ParticleExpression::GlobalNoise, current));
    nx *= reach;
    ny *= reach;
    const float w = ExpressionFraction(ParticleExpression::WindStrength, current);
    UpdateDynamicWind(current);
    const float windTermX = windX * w * reach, windTermY = windY * w * reach;
    float flowX = 0.0f, flowY = 0.0f;
    const float flowmap = orbit_setting(b.particle_flowmap, 0.0f, 1.0f);
    // At or below the threshold the map is not read and the flow push stays 0. Above it, a slope
    // of 0.5 with radius 10 and amount 0.5 pushes by 0.5 × 8 × 10 × 0.5 = 20.
    if (flowmap > 0.001f) {
        float gx = 0.0f, gy = 0.0f, level = 0.0f;
        GetFlowmapData(px, py, 10, gx, gy, level);
        flowX = gx * 8.0f * f.radius * flowmap;
        flowY = gy * 8.0f * f.radius * flowmap;
    }
    // The global noise moves the target and pushes the swarm.
    f.tx = px + nx;
    f.ty = py + ny;
    // Wind and flow map only push and leave the target where it is, so the pull back grows with
    // the distance they carry a particle.
    f.dx = windTermX + nx + flowX;
    f.dy = windTermY + ny + flowY;
    return f;
}

// Moves every particle by one sub-step. The pull is the distance to the target less local noise,
// weakened by the particle's damping; the shared push is added undamped, and the sum is scaled by
// the particle's acceleration. Velocity carries over between calls with a loss of one percent,
// which gives the momentum, and the position advances with the new velocity.
void OrbitParticlesBrush::UpdateParticles(BrushTrackingState* current, float dx, float dy, float tx, float ty,
                                          float s) {
    if (!orbitParticles) return;
    const brush_def_record& b = brush();
    const float L = orbit_setting(b.particle_local_noise, 0.0f, 1.0f) *
                    ExpressionFraction(ParticleExpression::LocalNoise, current);
    // An expression of 0 stops the particles where they are, though their velocity goes on
    // building up.
    const float G = stepScale * ExpressionFraction(ParticleExpression::OrbitGravity, current);
    const float o = float(localNoiseOffset);
    const float scale = localNoiseScale;
    OrbitParticle* p = orbitParticles->particles();
    Utility::CRandom& random = tools_random(tool_engine());
    auto move = [&](unsigned j) {
        OrbitParticle& q = p[j];
        float lx = 0.0f, ly = 0.0f;
        // Adding j gives particles on the same point different noise arguments. That matters right
        // after the first sample, when the whole swarm shares one position.
        GetNoise(random, q.position.x + o, q.position.y + o, lx, ly, float(j) + o, scale, L);
        const float k = q.damping.damping, A = q.acceleration.value;
        // For a target 100 pixels away, no noise, k = 0.5, dx = 10 and A = 3 this is (100 × 0.5 +
        // 10) × 3 = 180; from rest the velocity becomes 178.2.
        const float ax = ((tx - q.position.x - s * lx) * k + dx) * A;
        const float ay = ((ty - q.position.y - s * ly) * k + dy) * A;
        // Velocity is limited as well as position, because it feeds the next move: an infinite or
        // NaN value kept here would spread through all later steps.
        const float vx = orbit_reach(0.99f * (q.motion.x + ax)), vy = orbit_reach(0.99f * (q.motion.y + ay));
        q.Update(orbit_reach(q.position.x + G * vx), orbit_reach(q.position.y + G * vy), vx, vy);
    };
    // Noise at the finest scale is random and comes from the shared
    // generator, so those moves run in index order on this thread; otherwise
    // each particle's move is its own and the threads may share them.
    const bool randomNoise = L > 0.001f && scale > 0.99f;
    if (randomNoise)
        for (unsigned j = 0; j < orbitParticles->count; ++j) move(j);
    else
        ForEachParticle(orbitParticles->count, move);
}

// Draws the segment from previous to current position for each particle and returns the area
// touched. The swarm must exist, as it is not checked here, and PaintVector brackets the call with
// PreloadTiles and UnlockTiles.
Utility::CRect OrbitParticlesBrush::DrawSubStep(BrushTrackingState* previous, BrushTrackingState* current, float opacity,
                                       float grain) {
    // For a negligible grain amount the sampler stays empty, so both grain factors remain 1 and no
    // paper is looked up.
    const grain_sampler paper = grain > 0.001f ? current_grain(stroke().engine) : grain_sampler{};
    OrbitParticle* p = orbitParticles->particles();
    const bool pick = PicksUpColour();
    DrawEachParticle(orbitParticles->count, [&](unsigned j) {
        OrbitParticle& q = p[j];
        ParticleColor& c = particleColors[j];
        CAntiAliasedLine* line = GetLine();
        // Weights may go up to 100, so the product needs its limit: weight 3 at opacity 0.5 makes
        // 1.5 and is drawn as 1.
        const float H = orbit_setting(q.weight.weight * opacity, 0.0f, 1.0f);
        float gPrev = 1.0f, gCur = 1.0f;
        if (paper) {
            // Blends between no effect and the full paper value: a paper value of 51 with grain
            // 0.4 gives 0.08 + 0.6 = 0.68. Each end has its own lookup, so opacity can change
            // along the segment.
            gPrev = grain_at(paper, q.previous.x, q.previous.y) * grain / 255.0f + (1.0f - grain);
            gCur = grain_at(paper, q.position.x, q.position.y) * grain / 255.0f + (1.0f - grain);
        }
        PreprocessParticleColors(previous, current, line, q.previous.x, q.previous.y, q.position.x, q.position.y, c,
                                 opacity, pick);
        const Utility::CRect r = RenderParticlePath(
            line, false, current, q.path, q.pathOpacityScale, q.pathSizeScale, CPixel(c.base),
            CPixel(c.sampledDepth), CPixel(c.depth), 1.0f, 1.0f, gPrev * H, q.previous, CPixel(strokeColor.paint),
            CPixel(c.paint), gCur * H, q.position, CPixel(strokeColor.well), CPixel(c.well));
        Utility::CRect* mine = GetUpdateRect();
        // A rectangle of four zeros is skipped like an empty one; merging it would stretch the
        // changed area to the picture's origin.
        if (mine && !r.IsEmpty() && !(r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0)) {
            if (mine->IsEmpty()) *mine = r;
            else mine->Add(r);
        }
        PostprocessParticleColors(current, q.position.x, q.position.y, c);
    });
    return TakeUpdateRects();
}

// The first sample only places the swarm and sets up its colours and paths, or outputs the first
// stamp point; no segment is drawn, as nothing has moved yet. Later samples compute the forces,
// then run two rounds of move and output. Thick variants share the movement but use neither the
// colour records nor the stroke line, so those are checked for the others only.
void OrbitParticlesBrush::PaintVector(int sample, BrushTrackingState* previous, BrushTrackingState* current,
                                      bool first, BlendMode, bool, BrushTrackingState* extra,
                                      PaintVectorArgs& args) {
    if (!orbitParticles || current == nullptr || current->point == nullptr) return;
    const brush_def_record& b = brush();
    const bool thick = IsThickBrush();
    // A set-up in the middle of a stroke may change the count under the
    // stroke's colour records: such a stroke paints no more.
    if (!thick && (particleColors == nullptr || strokeLine == nullptr || orbitParticles->count != strokeColorCount))
        return;
    const unsigned n = orbitParticles->count;
    OrbitParticle* p = orbitParticles->particles();
    if (first) {
        // Comes before the colour and path set-up below, which reads each particle's position.
        orbitParticles->SetInitialPos(sample_x(current), sample_y(current));
        if (thick) {
            noise_time += 1.0f;
            StrokeParams params = orbit_stroke_params(args);
            StructuredCloneParams clone = orbit_clone_params(args);
            // When an extra state is given, the stamp point is taken from it, while the swarm
            // still starts at the current sample.
            output_point(stroke(), this, sample, extra ? extra : current, params, clone, 0x10000);
        } else {
            InitColors(current, strokeColor);
            for (unsigned j = 0; j < n; ++j) {
                InitParticleColors(current, p[j].position.x, p[j].position.y, particleColors[j]);
                InitParticlePath(current, p[j].path, p[j].pathOpacityScale, p[j].pathSizeScale, p[j].position);
            }
        }
        ReportParticles(ParticleGhostKind::Orbit, p, n);
        return;
    }
    // Without a usable earlier sample the step starts and ends at the current one, so the code
    // below needs no null checks for it.
    if (previous == nullptr || previous->point == nullptr) previous = current;
    const Forces f = ComputeForces(current);
    const float reach = 4.0f * f.radius;
    if (thick) {
        StrokeParams params = orbit_stroke_params(args);
        StructuredCloneParams clone = orbit_clone_params(args);
        for (int step = 0; step < 2; ++step) {
            UpdateParticles(current, f.dx, f.dy, f.tx, f.ty, reach);
            noise_time += 0.01f;
            // With no remaining distance to work on, the swarm and the noise time still advance
            // but no point is output.
            if (args.remaining)
                output_next_point(stroke(), this, sample, params, clone, *args.remaining, args.dir_x,
                                  args.dir_y, args.d_pressure, args.d_velocity, args.d_tilt, args.d_bearing,
                                  args.d_wheel, args.d_rotation);
        }
        ReportParticles(ParticleGhostKind::Orbit, p, n);
        return;
    }
    // Opacity follows the expression at the start of the step, while grain below is read at its
    // end.
    const float O = orbit_setting(b.opacity, 0.0f, 1.0f) * ExpressionFraction(ParticleExpression::Opacity, previous);
    PreprocessColors(previous, current, strokeLine, strokeColor, O);
    float grain = orbit_setting(b.grain, 0.0f, 1.0f);
    if (ExpressionLive(ParticleExpression::Grain, current))
        grain *= ExpressionFraction(ParticleExpression::Grain, current);
    Utility::CRect changed;
    changed.Nullify();
    // The result is dropped: taking the rectangles here keeps leftovers of earlier drawing out of
    // this step's changed area.
    TakeUpdateRects();
    for (int step = 0; step < 2; ++step) {
        UpdateParticles(current, f.dx, f.dy, f.tx, f.ty, reach);
        // Follows the move, which decides where the segments lie, and is paired with UnlockTiles
        // in the same round because the second move shifts them again.
        PreloadTiles();
        const Utility::CRect drawn = DrawSubStep(previous, current, O, grain);
        UnlockTiles();
        if (!drawn.IsEmpty()) {
            if (changed.IsEmpty()) changed = drawn;
            else changed.Add(drawn);
        }
    }
    // Runs once after both sub-steps, as the counterpart of PreprocessColors before the loop; the
    // drawing in between reads strokeColor.
    PostprocessColors(current, strokeColor);
    Update(changed, false);
    ReportParticles(ParticleGhostKind::Orbit, p, n);
}

// Joins the areas of the particles' latest segments, and stays null without a swarm or when each
// area is empty. The first area found replaces the null rectangle, so its zero corner is not
// merged in.
Utility::CRect OrbitParticlesBrush::GetParticlesRect() {
    Utility::CRect all;
    all.Nullify();
    if (!orbitParticles) return all;
    const OrbitParticle* p = orbitParticles->particles();
    for (unsigned j = 0; j < orbitParticles->count; ++j) {
        Utility::CRect r;
        GetParticleRect(p[j].previous.x, p[j].previous.y, p[j].position.x, p[j].position.y, r);
        if (r.IsEmpty()) continue;
        if (all.IsEmpty()) all = r;
        else all.Add(r);
    }
    return all;
}

void OrbitParticlesBrush::GetDynamicStampBoundingBoxCenter(float t, float& cx, float& cy) const {
    // Set before the swarm is asked, so a caller gets a defined centre even when there is none;
    // the radius and speckle queries below do the same.
    cx = cy = 0.0f;
    if (orbitParticles) orbitParticles->GetDynamicStampBoundingBoxCenter(t, cx, cy);
}

void OrbitParticlesBrush::GetDynamicStampRadius(float t, float& r) const {
    r = 0.0f;
    if (orbitParticles) orbitParticles->GetDynamicStampRadius(t, r);
}

unsigned OrbitParticlesBrush::GetSpeckleCount() const { return orbitParticles ? orbitParticles->count : 0u; }

void OrbitParticlesBrush::GetSpecklePosAndOpacity(unsigned i, float t, float& x, float& y, float& opacity) const {
    x = y = opacity = 0.0f;
    if (orbitParticles) orbitParticles->GetSpecklePosAndOpacity(i, t, x, y, opacity);
}

} // namespace Zantiq::Orvella::Brush
