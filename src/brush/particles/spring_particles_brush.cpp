// The spring particle brush: building the net for each geometry (star, ring,
// wheel), pushing its particles, one physics step per sample, and drawing
// each particle's trail and its link to its neighbour. Every setting the net
// reads is clamped to its range here, and the net keeps itself finite.
#include "brush/particles/spring_particles_brush.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/grain_source.h"
#include "brush/engine/structured_clone.h"
#include "brush/media/aa_line.h"

namespace Zantiq::Orvella::Brush {

namespace {

constexpr double kSpringTwoPi = 6.283185307179586;

// A setting clamped to [lo, hi]; NaN becomes lo.
float spring_clamped(float v, float lo, float hi) {
    // The test is negated because every comparison with NaN is false: `!(v >= lo)` catches NaN and
    // sends it to lo, where `v < lo` would let it fall through and be returned.
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

// Turns a 16.16 fixed-point coordinate into pixels, so 98304 becomes 1.5.
float spring_from_fixed(int32_t v) { return float(double(v) / 65536.0); }

// The settings the net reads, each within the range a variant or a script
// may give it.
struct SpringSettings {
    // Methods build this afresh from brush() whenever they need it, so an edit to the record is
    // picked up at the next call and no raw value reaches the net.
    float radius, minRadiusFraction, minLength;
    float damping, dampingJitter, weight, weightJitter;
    float stiffness, stiffnessJitter, lengthJitter;
    float globalNoise, localNoise, windStrength, flowmap;
    float opacity, grain, pathOpacity, linkOpacity;
    int geometry;

    explicit SpringSettings(const brush_def_record& b) {
        radius = spring_clamped(b.radius, 0.0f, 5000.0f);
        minRadiusFraction = spring_clamped(b.min_radius_fraction, 0.0f, 1.0f);
        minLength = spring_clamped(b.particle_spring_min_length, 0.0f, 1.0f);
        damping = spring_clamped(b.particle_damping, 0.0f, 1.0f);
        dampingJitter = spring_clamped(b.particle_damping_jitter, 0.0f, 1.0f);
        weight = spring_clamped(b.particle_weight, 0.0f, 1.0f);
        weightJitter = spring_clamped(b.particle_weight_jitter, 0.0f, 1.0f);
        stiffness = spring_clamped(b.particle_spring_stiffness, 0.0f, 1.0f);
        stiffnessJitter = spring_clamped(b.particle_spring_stiffness_jitter, 0.0f, 1.0f);
        lengthJitter = spring_clamped(b.particle_spring_length_jitter, 0.0f, 1.0f);
        globalNoise = spring_clamped(b.particle_global_noise, 0.0f, 1.0f);
        localNoise = spring_clamped(b.particle_local_noise, 0.0f, 1.0f);
        // The strength may be negative, which turns the wind round.
        windStrength = spring_clamped(b.particle_wind_strength, -1000.0f, 1000.0f);
        flowmap = spring_clamped(b.particle_flowmap, 0.0f, 1.0f);
        opacity = spring_clamped(b.opacity, 0.0f, 1.0f);
        grain = spring_clamped(b.grain, 0.0f, 1.0f);
        pathOpacity = spring_clamped(b.particle_spring_path_opacity, 0.0f, 1.0f);
        linkOpacity = spring_clamped(b.particle_spring_link_opacity, 0.0f, 1.0f);
        // Taken over unclamped: InitPhysics builds no particles for a value outside 0 … 2, and the
        // later steps cope with an empty net.
        geometry = b.particle_spring_geometry;
    }
};

// The paper grain value (0 … 255) under a point; 255 without a paper.
float spring_grain_at(const grain_sampler& grain, float x, float y) {
    // 255 is the neutral answer: RenderParticle's factor then gives 255 * grain / 255 + (1 -
    // grain) = 1, so a missing paper or a non-finite point leaves the weight as it is.
    if (!grain || !std::isfinite(x) || !std::isfinite(y))
        return 255.0f;
    // The clamp comes before the casts because converting a float outside int's range is
    // undefined, and a larger int would not fit the 16-bit coordinate. The cast drops the fraction
    // towards zero, so 12.9 reads column 12.
    const int h = int16_t(int(std::clamp(x, -32768.0f, 32767.0f)));
    const int v = int16_t(int(std::clamp(y, -32768.0f, 32767.0f)));
    const unsigned char* row = grain(h, v, 1);
    return row ? float(row[0]) : 255.0f;
}

// Adds a segment's rectangle to an update rectangle; an empty one or one
// whose four sides are 0 (nothing drawn) adds nothing.
void spring_add_rect(Utility::CRect& to, const Utility::CRect& r) {
    // Four zero sides are RenderParticlePath's sign for nothing drawn; adding them would stretch
    // the union to the picture's origin.
    if (r.IsEmpty() || (r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0))
        return;
    if (to.IsEmpty())
        to = r;
    else
        to.Add(r);
}

// Returns a copy, or defaults when the caller passed none. The cast is unchecked, so a non-null
// pointer must point at a StrokeParams.
StrokeParams spring_stroke_params(const PaintVectorArgs& args) {
    return args.stroke_params ? *static_cast<const StrokeParams*>(args.stroke_params) : StrokeParams{};
}

StructuredCloneParams spring_clone_params(const PaintVectorArgs& args) {
    return args.clone_params ? *args.clone_params : StructuredCloneParams{};
}

} // namespace

CBrush* SpringParticlesBrush::Create(CBrushType type, CBrushGlobals* globals) {
    return new SpringParticlesBrush(type, globals);
}

SpringParticlesBrush::SpringParticlesBrush(CBrushType type, CBrushGlobals* globals)
    : ParticlesBrush(type, globals) {}

// EndStroke clears the ghost too; this covers a brush destroyed while its net is still on show.
SpringParticlesBrush::~SpringParticlesBrush() { ClearParticleGhost(ParticleGhostKind::Spring); }

// No net is built here. InitPhysics does that at the first sample of a stroke, when the brush
// position is known.
int SpringParticlesBrush::SetUpTool() { return ParticlesBrush::SetUpTool(); }

void SpringParticlesBrush::SetUpToolStroke(Picture::picture* t, Picture::canvas* c, mask_entry* m) {
    ParticlesBrush::SetUpToolStroke(t, c, m);
    // Moves the seed on by one at each stroke set-up. UpdateParticles hands it to GetNoise, and it
    // then stays fixed for all samples of the stroke.
    globalNoiseSeed += 1;
}

void SpringParticlesBrush::EndStroke(Utility::CRect& changed) {
    ParticlesBrush::EndStroke(changed);
    ClearParticleGhost(ParticleGhostKind::Spring);
}

// One draw from the shared generator, scaled by the generator's own factor. Without a generator it
// gives 0, which drops the jitter terms and leaves the plain setting. The draws are consumed in
// call order, so reordering the building steps changes the net that a given generator state
// produces.
float SpringParticlesBrush::Random() const {
    Utility::CRandom* random = globals ? globals->random : nullptr;
    return random ? float(random->Random()) * random->scale : 0.0f;
}

// ---- building the net -----------------------------------------------------------

void SpringParticlesBrush::AddParticle(float x, float y) {
    // Damping is turned into the share that remains, and jitter can only lower it: damping 0.2
    // gives d0 = 0.8, and jitter 0.5 with a draw of 0.5 gives 0.8 - 0.5 * 0.8 * 0.5 = 0.6. Weight
    // is lowered in the same way by a second draw.
    const SpringSettings s(brush());
    const float d0 = 1.0f - s.damping;
    const float damping = d0 - s.dampingJitter * d0 * Random();
    const float weight = s.weight - s.weightJitter * s.weight * Random();
    // The factor 0.2 on the wind is the one UpdateParticles applies to a live wind; change both
    // together.
    physics.AddParticle(x, y, 0.2f * windX, 0.2f * windY, damping, weight);
}

void SpringParticlesBrush::AddSpring(SpringParticle* a, SpringParticle* b, float restLength, float maxLength,
                                     bool shown) {
    // Squaring gives finer control at the soft end: setting 1 yields 0.001 + 0.099 = 0.1, setting
    // 0.5 yields 0.02575. Jitter acts on S alone, so the 0.001 remains even at full jitter. The
    // rest length can only be shortened by its jitter, and the maximum length is passed on
    // unjittered.
    const SpringSettings s(brush());
    const float S = 0.099f * s.stiffness * s.stiffness;
    const float stiffness = 0.001f + S - S * s.stiffnessJitter * Random();
    const float rest = restLength - s.lengthJitter * restLength * Random();
    physics.AddSpring(a, b, stiffness, rest, maxLength, shown);
}

// The form for the wheel's chords: it adds a minimum length and scales the whole stiffness, the
// 0.001 floor included.
void SpringParticlesBrush::AddSpring(SpringParticle* a, SpringParticle* b, float restLength, float maxLength,
                                     float minLength, float stiffnessScale, bool shown) {
    const SpringSettings s(brush());
    const float S = 0.099f * s.stiffness * s.stiffness;
    const float stiffness = (0.001f + S - S * s.stiffnessJitter * Random()) * stiffnessScale;
    const float rest = restLength - s.lengthJitter * restLength * Random();
    physics.AddSpring(a, b, stiffness, rest, maxLength, minLength, shown);
}

// Discards the old net and builds a new one round (x, y). Particle 0 is the anchor in every
// geometry: UpdateParticles skips it and PaintVector pins it to the brush, so it has to be added
// first.
void SpringParticlesBrush::InitPhysics(float x, float y, BrushTrackingState* sample) {
    const SpringSettings s(brush());
    physics.Reset();
    physics.SetGeometry(s.geometry);
    const bool sizeLive = ExpressionLive(ParticleExpression::Size, sample);
    // An unknown geometry leaves the net empty instead of falling back to another shape.
    const unsigned n = s.geometry >= 0 && s.geometry <= 2 ? particleCount : 0;
    const float R = s.radius, M = s.minLength * R;
    if (n > 0) {
        physics.particles.reserve(n);
        AddParticle(x, y);
    }
    auto particle = [this](unsigned i) { return physics.particles[i]; };
    if (n > 0 && s.geometry == 0) {
        // A star: springs from the anchor to particles strewn around it.
        const float f = sizeLive ? ExpressionFraction(ParticleExpression::Size, sample) : 1.0f;
        // A live size expression draws the starting circle in: with a minimum fraction of 0.2 and
        // f = 0.5 the scale is 0.6, so M = 50 strews the particles at 30 pixels. The springs still
        // get the unscaled M; their lengths are scaled further down.
        const float scale = s.minRadiusFraction + (1.0f - s.minRadiusFraction) * f;
        Utility::CRandom* engine = pfBrushGlobals && pfBrushGlobals->random
                                       ? pfBrushGlobals->random
                                       : (globals ? globals->random : nullptr);
        for (unsigned i = 1; i < n; ++i) {
            // The angle is drawn before AddParticle and AddSpring make their own draws, so each
            // arm takes its random numbers in a fixed order.
            const float r = engine ? float(engine->Random()) * engine->scale : 0.0f;
            const double a = double(r) * kSpringTwoPi;
            AddParticle(float(x + std::cos(a) * scale * M), float(y + std::sin(a) * scale * M));
            AddSpring(particle(0), particle(i), M, 4.0f * R, true);
        }
    } else if (n > 0 && s.geometry == 1) {
        // A ring: every particle starts on the brush; the springs spread them.
        const float k = float(n / 2);
        for (unsigned i = 1; i < n; ++i) {
            AddParticle(x, y);
            AddSpring(particle(i - 1), particle(i), M / k, 2.0f * R / k, true);
        }
        // Closes the ring. With two particles the loop has already joined 0 and 1, and this would
        // join the same pair again.
        if (n > 2)
            AddSpring(particle(0), particle(n - 1), M / k, 2.0f * R / k, true);
    } else if (n > 0 && s.geometry == 2) {
        // A wheel: spokes from the anchor, a rim of neighbours, chords bracing it.
        const double step = kSpringTwoPi / double(n - 1);
        double angle = 0.0;
        float rx = x + M, ry = y;
        // A rim particle ends up with n - 2 chords, so dividing by n keeps their joint stiffness
        // below that of one ordinary spring.
        const float chordScale = 1.0f / float(n);
        for (unsigned i = 1; i < n; ++i) {
            AddParticle(rx, ry);
            AddSpring(particle(0), particle(i), M, 2.0f * M, true);
            // Ties the new rim particle to every earlier one, so the count grows with the square
            // of n: 64 particles make 63 * 62 / 2 = 1953 chords besides the 63 spokes.
            for (unsigned j = 1; j < i; ++j) {
                const double dx = double(particle(i)->position.x) - double(particle(j)->position.x);
                const double dy = double(particle(i)->position.y) - double(particle(j)->position.y);
                // The rest length is the distance as placed, so before length jitter the chords
                // neither push nor pull.
                const float L = float(std::sqrt(dx * dx + dy * dy));
                // Only rim neighbours are marked as shown, plus the pair that closes the rim: for
                // n = 5 that is 1-2, 2-3, 3-4 and 1-4.
                const bool shown = j == i - 1 || (j == 1 && i == n - 1);
                AddSpring(particle(j), particle(i), L, 4.0f * L, 0.25f * L, chordScale, shown);
            }
            angle += step;
            rx = float(x + std::cos(angle) * M);
            ry = float(y + std::sin(angle) * M);
        }
    }

    UpdateParticles(x, y, sample);
    UpdateSprings(sample);
    if (sizeLive) {
        // The same factor as in UpdateSprings; keep the two alike. The floor of 0.01 matters when
        // the minimum fraction is 0: an expression of 0 then gives 0.01 rather than springs of no
        // length.
        const float m = s.minRadiusFraction +
                        (1.0f - s.minRadiusFraction) *
                            std::max(ExpressionFraction(ParticleExpression::Size, sample), 0.01f);
        physics.UpdateSpringLengths(m);
        physics.Stabilize();
    }

    // The ghost's springs as index pairs, found once per net.
    ghostPairs.clear();
    ghostPairs.reserve(physics.springs.size() * 2);
    for (const Spring* spring : physics.springs) {
        // A linear search per spring end is affordable here because it runs once per net. The
        // pairs hold indices, so they stay right only while neither the particles nor their order
        // change.
        const auto at = [this](const SpringParticle* p) {
            return uint32_t(std::find(physics.particles.begin(), physics.particles.end(), p) -
                            physics.particles.begin());
        };
        ghostPairs.push_back(at(spring->first));
        ghostPairs.push_back(at(spring->second));
    }
    // Reserved now so that ReportNet's resize need not allocate at each sample.
    ghostXY.reserve(physics.particles.size() * 2);
}

// ---- moving the net ----------------------------------------------------------------

void SpringParticlesBrush::UpdateParticles(float x, float y, BrushTrackingState* sample) {
    const SpringSettings s(brush());
    float g = s.globalNoise, l = s.localNoise;
    float wx = windX, wy = windY;
    // Stays false while neither wind expression is live; wx and wy are then not used, and the wind
    // counts only through the velocity AddParticle gave at the start.
    bool live = false;
    if (sample) {
        g *= ExpressionFraction(ParticleExpression::GlobalNoise, sample);
        l *= ExpressionFraction(ParticleExpression::LocalNoise, sample);
        if (ExpressionLive(ParticleExpression::WindDirection, sample)) {
            const brush_def_record& b = brush();
            // The two factors together make one full turn of the fraction: 0.25 becomes 16384,
            // then about 1.5708 radians, added to the set direction. With direction 0 and strength
            // 10 that gives a wind of about (0, 10), while fraction 0 gives (-10, 0).
            const double raw = double(ExpressionFraction(ParticleExpression::WindDirection, sample)) * 65536.0;
            const float a = float(double(spring_clamped(b.particle_wind_direction, -1000.0f, 1000.0f)) +
                                  raw * 9.587379924285263e-05);
            wx = float(-double(s.windStrength) * std::cos(double(a)));
            wy = float(double(s.windStrength) * std::sin(double(a)));
            live = true;
        }
        if (ExpressionLive(ParticleExpression::WindStrength, sample)) {
            const float e = ExpressionFraction(ParticleExpression::WindStrength, sample);
            wx *= e;
            wy *= e;
            live = true;
        }
    }
    float gx = 0.0f, gy = 0.0f;
    Utility::CRandom& random = tools_random(tool_engine());
    // Sampled once at the brush position, so all particles drift together.
    GetNoise(random, x, y, gx, gy, float(globalNoiseSeed), globalNoiseScale, g);
    const size_t n = physics.particles.size();
    if (n < 2)
        return;
    wx *= 0.2f;
    wy *= 0.2f;
    const float o = float(localNoiseOffset);
    // Starts at 1 because the anchor follows the brush, not the forces.
    for (size_t i = 1; i < n; ++i) {
        SpringParticle& p = *physics.particles[i];
        float lx = 0.0f, ly = 0.0f;
        // The offset moves the lookup away from the place used for the global noise, and adding i
        // to the seed argument sets particles apart even where they coincide, as a ring's do at
        // the start.
        GetNoise(random, p.position.x + o, p.position.y + o, lx, ly, float(i) + o, localNoiseScale,
                 l);
        float fx = 0.0f, fy = 0.0f;
        // A negligible setting skips the flow-map lookup for each particle.
        if (s.flowmap > 0.001f) {
            float level = 0.0f;
            GetFlowmapData(p.position.x, p.position.y, 5, fx, fy, level);
            fx *= s.flowmap;
            fy *= s.flowmap;
        }
        p.AddVelocity(gx + lx + fx, gy + ly + fy);
        if (live) {
            p.velocity.x = wx;
            p.velocity.y = wy;
        }
    }
}

// Settings without a live expression were fixed when the springs were made, so only live ones are
// applied again at each sample.
void SpringParticlesBrush::UpdateSprings(BrushTrackingState* sample) {
    if (ExpressionLive(ParticleExpression::SpringStiffness, sample))
        physics.UpdateSpringsStiffness(ExpressionFraction(ParticleExpression::SpringStiffness, sample));
    if (ExpressionLive(ParticleExpression::Size, sample)) {
        const float f = spring_clamped(brush().min_radius_fraction, 0.0f, 1.0f);
        physics.UpdateSpringLengths(
            f + (1.0f - f) * std::max(ExpressionFraction(ParticleExpression::Size, sample), 0.01f));
    }
}

// ---- one stroke step -----------------------------------------------------------------

void SpringParticlesBrush::PaintVector(int sample, BrushTrackingState* previous, BrushTrackingState* current,
                                       bool first, BlendMode, bool, BrushTrackingState* stamp,
                                       PaintVectorArgs& args) {
    if (current == nullptr || current->point == nullptr)
        return;
    const float px = spring_from_fixed(current->point->x), py = spring_from_fixed(current->point->y);
    if (first) {
        InitPhysics(px, py, current);
        if (IsThickBrush()) {
            // The noise clock jumps a whole unit at the start of a stroke and creeps by 0.01 per
            // sample after that.
            noise_time += 1.0f;
            StrokeParams params = spring_stroke_params(args);
            StructuredCloneParams clone = spring_clone_params(args);
            output_point(stroke(), this, sample, stamp ? stamp : current, params, clone, 0x10000);
        } else {
            InitColors(current, strokeColor);
            // Bounded by both the net and the colour records: the net may be empty for an unknown
            // geometry, and particleColors is null outside a stroke.
            const unsigned n = std::min<unsigned>(unsigned(physics.particles.size()), particleColors ? particleCount : 0);
            for (unsigned i = 0; i < n; ++i) {
                SpringParticle& p = *physics.particles[i];
                InitParticleColors(current, p.position.x, p.position.y, particleColors[i]);
                InitParticlePath(current, p.path, p.pathOpacityScale, p.pathSizeScale, p.position);
            }
        }
        ReportNet();
        return;
    }
    if (IsThickBrush()) {
        noise_time += 0.01f;
        // Without a remaining distance no stamp is put out, but the net below still moves on.
        if (args.remaining) {
            StrokeParams params = spring_stroke_params(args);
            StructuredCloneParams clone = spring_clone_params(args);
            output_next_point(stroke(), this, sample, params, clone, *args.remaining, args.dir_x,
                              args.dir_y, args.d_pressure, args.d_velocity, args.d_tilt, args.d_bearing,
                              args.d_wheel, args.d_rotation);
        }
    } else if (particleColors && strokeLine) {
        const SpringSettings s(brush());
        // The opacity expression is read at the segment's start, while RenderParticles reads grain
        // at its end.
        const float opacity = s.opacity * ExpressionFraction(ParticleExpression::Opacity, previous);
        // The order matters: colour is picked up before the segment is drawn and bled into the
        // well only afterwards.
        PreprocessColors(previous, current, strokeLine, strokeColor, opacity);
        Utility::CRect changed = RenderParticles(opacity, previous, current, BlendMode(lineMode));
        PostprocessColors(current, strokeColor);
        Update(changed, false);
    }
    if (physics.particles.empty())
        return; // no net for this geometry: nothing moves
    UpdateParticles(px, py, current);
    UpdateSprings(current);
    physics.Update();
    const float qx = previous && previous->point ? spring_from_fixed(previous->point->x) : px;
    const float qy = previous && previous->point ? spring_from_fixed(previous->point->y) : py;
    // The anchor is set after physics.Update so that the step cannot leave it off the brush.
    // Passing both ends makes its own segment run along the stroke; without a previous point both
    // ends are equal.
    physics.particles[0]->SetPosition(qx, qy, px, py);
    ReportNet();
}

// ---- drawing ---------------------------------------------------------------------------

Utility::CRect SpringParticlesBrush::RenderParticles(float opacity, BrushTrackingState* previous,
                                            BrushTrackingState* current, BlendMode) {
    Utility::CRect changed;
    changed.Nullify();
    // The early return on 0 comes before PreloadTiles, so tiles are locked only on the path that
    // also unlocks them.
    const unsigned n = std::min<unsigned>(unsigned(physics.particles.size()), particleColors ? particleCount : 0);
    if (n == 0)
        return changed;
    const bool pick = PicksUpColour();
    // All records are prepared before anything is drawn. Otherwise a particle could pick up paint
    // laid by another in the same step, and the link from the first particle to the last would
    // read a record not yet updated.
    for (unsigned i = 0; i < n; ++i) {
        const SpringParticle& p = *physics.particles[i];
        PreprocessParticleColors(previous, current, strokeLine, p.previous.x, p.previous.y, p.position.x,
                                 p.position.y, particleColors[i], opacity, pick);
    }
    const SpringSettings s(brush());
    // The wheel's hub leaves no trail or link of its own, though its colours are still kept up to
    // date.
    const unsigned firstDrawn = s.geometry == 2 ? 1 : 0;
    float grain = s.grain;
    if (ExpressionLive(ParticleExpression::Grain, current))
        grain *= ExpressionFraction(ParticleExpression::Grain, current);
    // The result is dropped: the call only empties the rectangles, so that the later one returns
    // this step's changes alone.
    TakeUpdateRects();
    PreloadTiles();
    // Overlapping segments are composited in particle order, so the pixels
    // do not depend on the thread count.
    DrawEachParticle(n, [&](unsigned i) {
        if (i >= firstDrawn)
            RenderParticle(i, firstDrawn, opacity, current, grain);
    });
    changed = TakeUpdateRects();
    UnlockTiles();
    // Bleeding waits until every particle is drawn, since links read their neighbour's record as
    // well.
    for (unsigned i = 0; i < n; ++i) {
        const SpringParticle& p = *physics.particles[i];
        PostprocessParticleColors(current, p.position.x, p.position.y, particleColors[i]);
    }
    return changed;
}

// Draws the particle's own trail, then the link from its neighbour. Both calls share the
// particle's path state, so their order is part of the result.
void SpringParticlesBrush::RenderParticle(unsigned i, unsigned firstDrawn, float opacity,
                                          BrushTrackingState* current, float grain) {
    CAntiAliasedLine* line = GetLine();
    Utility::CRect* rect = GetUpdateRect();
    if (line == nullptr || rect == nullptr)
        return;
    const unsigned n = std::min<unsigned>(unsigned(physics.particles.size()), particleCount);
    const SpringSettings s(brush());
    SpringParticle& p = *physics.particles[i];
    const ParticleColor& c = particleColors[i];
    const float w = p.weight.weight;
    const grain_sampler paper = current_grain(stroke().engine);
    // Blends between no effect and the full paper value: grain 0.5 over a paper value of 102 gives
    // 0.2 + 0.5 = 0.7.
    const auto factor = [&](float x, float y) {
        return spring_grain_at(paper, x, y) * grain / 255.0f + (1.0f - grain);
    };
    // With negligible grain the paper is not read, and the factor is 1.
    const float gPrev = grain > 0.001f ? factor(p.previous.x, p.previous.y) : 1.0f;
    const float gCur = grain > 0.001f ? factor(p.position.x, p.position.y) : 1.0f;
    spring_add_rect(*rect, RenderParticlePath(line, false, current, p.path, p.pathOpacityScale, p.pathSizeScale,
                                       CPixel(c.base), CPixel(c.sampledDepth), CPixel(c.depth), opacity,
                                       s.pathOpacity, gPrev * w, p.previous, CPixel(strokeColor.paint),
                                       CPixel(c.paint), gCur * w, p.position, CPixel(strokeColor.well),
                                       CPixel(c.well)));
    if (n < 2)
        return;
    // Neighbours go by index, wrapping at the first drawn particle, not by the springs: a ring of
    // 5 links 0 to 4, and a wheel of 5 links 1 to 4, leaving out the hub. In a star this joins
    // particles that share no spring.
    const unsigned qi = i == firstDrawn ? n - 1 : i - 1;
    const SpringParticle& q = *physics.particles[qi];
    const ParticleColor& qc = particleColors[qi];
    const float gQ = factor(q.position.x, q.position.y);
    spring_add_rect(*rect, RenderParticlePath(line, false, current, p.path, p.pathOpacityScale, p.pathSizeScale,
                                       CPixel(c.base), CPixel(c.sampledDepth), CPixel(qc.sampledDepth), opacity,
                                       s.linkOpacity, gQ * q.weight.weight, q.position, CPixel(strokeColor.well),
                                       CPixel(qc.well), gCur * w, p.position, CPixel(strokeColor.well),
                                       CPixel(c.well)));
}

// PreloadTiles locks what this returns, so the particles must not move between that call and the
// drawing.
Utility::CRect SpringParticlesBrush::GetParticlesRect() {
    Utility::CRect all;
    all.Nullify();
    Utility::CRect r;
    for (const SpringParticle* p : physics.particles) {
        GetParticleRect(p->previous.x, p->previous.y, p->position.x, p->position.y, r);
        spring_add_rect(all, r);
    }
    // Takes in the springs as they now lie, hidden chords included. Star links that follow no
    // spring are spanned too, because the union is one rectangle round all particle positions.
    for (const Spring* spring : physics.springs) {
        if (!spring->first || !spring->second)
            continue;
        GetParticleRect(spring->first->position.x, spring->first->position.y, spring->second->position.x,
                        spring->second->position.y, r);
        spring_add_rect(all, r);
    }
    return all;
}

// ---- the dynamic stamp and the ghost ------------------------------------------------------

void SpringParticlesBrush::GetDynamicStampBoundingBoxCenter(float t, float& cx, float& cy) const {
    physics.GetDynamicStampBoundingBoxCenter(t, cx, cy);
}

void SpringParticlesBrush::GetDynamicStampRadius(float t, float& r) const { physics.GetDynamicStampRadius(t, r); }

// One speckle per particle, the anchor included, so a speckle index is also a particle index.
unsigned SpringParticlesBrush::GetSpeckleCount() const { return unsigned(physics.particles.size()); }

void SpringParticlesBrush::GetSpecklePosAndOpacity(unsigned i, float t, float& x, float& y,
                                                   float& opacity) const {
    physics.GetSpecklePosAndOpacity(i, t, x, y, opacity);
}

// Writes the positions as x, y pairs in particle order, which is the order the indices in
// ghostPairs refer to. An empty net reports zero counts.
void SpringParticlesBrush::ReportNet() {
    ghostXY.resize(physics.particles.size() * 2);
    for (size_t i = 0; i < physics.particles.size(); ++i) {
        ghostXY[2 * i] = physics.particles[i]->position.x;
        ghostXY[2 * i + 1] = physics.particles[i]->position.y;
    }
    ReportSprings(unsigned(physics.particles.size()), ghostXY.data(), unsigned(ghostPairs.size() / 2),
                  ghostPairs.data());
}

void register_spring_particles_brush(brush_engine& e) {
    // The lambda captures nothing, so it needs no state that must outlive this call. Spring is
    // kind 2, which by the rule at ParticleKind means brush types 24, 27, 30 and 33.
    register_particle_brush(e, ParticleKind::Spring, [](CBrushType t, CBrushGlobals* g) -> CBrush* {
        return SpringParticlesBrush::Create(t, g);
    });
}

} // namespace Zantiq::Orvella::Brush
