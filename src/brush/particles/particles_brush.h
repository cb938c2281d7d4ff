// The common base of the flow, orbit and spring particle brushes: stroke
// set-up and tear-down, per-thread line rasterisers and update rectangles,
// the colour pipeline that carries paint from the current colour through the
// paint wells into every particle, the drawing of one particle path segment,
// the flow-map gradient, wind and noise settings and the particle count.
//
// Deterministic drawing: segments that overlap must be composited in a fixed
// order, or the pixels would change with the thread count. A brush therefore
// moves its particles in parallel (ForEachParticle: pure per-particle work,
// no drawing, no sampling of the picture, no shared random generator) and
// then samples, draws and bleeds them in particle order on the stroke's
// thread (DrawEachParticle), each with the colour record of its index.
#pragma once

#include <cstdint>
#include <vector>

#include "brush/engine/brush_forward.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/cbrush.h"
#include "brush/engine/dynamic_stamps.h"
#include "brush/particles/particle_ghost.h"
#include "brush/particles/particles.h"

namespace Zantiq::Orvella::Brush {

// The colour state of the brush centre or of one particle: pixels (mask byte
// and 24-bit RGB) and depths (16.16).
struct ParticleColor {
    uint32_t paint = 0;        // colour painted at the start of the segment
    uint32_t well = 0;         // well colour after resaturation for this step
    uint32_t base = 0;         // colour chosen for this step
    uint32_t sampled = 0;      // canvas colour picked up under the segment
    uint32_t bled = 0;         // well colour after bleeding the sampled colour in
    uint32_t sampledDepth = 0; // depth picked up under the segment
    uint32_t depth = 0;        // depth carried by the well
};

// The expression values the particle brushes scale by (see ExpressionFraction).
enum class ParticleExpression : int {
    Size,
    Opacity,
    Grain,
    Depth,
    WindStrength,
    WindDirection,
    GlobalNoise,
    LocalNoise,
    EmissionJitter,
    OrbitGravity,
    SpringStiffness,
};

// Particle kinds and render variants by brush type.
bool is_particle_brush_type(int type);        // 22 … 33
bool is_liquid_ink_brush_type(int type);      // 9 … 12, 25 … 27
bool is_thick_brush_type(int type);           // 31 … 34
// The particles per brush for a dab type, "particle-count" q (clamped to
// 0 … 1) and "particle-spring-geometry": 1 … 256 orbit, 1 … 513 flow, up to
// 64 spring, 1 for other dab types.
unsigned particle_count_for(int dab_type, float q, int spring_geometry);
// Whether the brush method may carry alpha in its wells (the well-alpha test).
bool particle_method_qualifies_for_alpha(int dab_type, int pen_type, int stroke_type);

// The three particle kinds; a kind's brush types are 22 + kind + 3 × variant
// (plain, liquid ink, watercolour, thick).
enum class ParticleKind : int { Orbit = 0, Flow = 1, Spring = 2 };
// Registers `factory` for the kind's four brush types. Each particle brush
// calls this from its start-up line in particles/media_table.cpp.
void register_particle_brush(brush_engine& e, ParticleKind kind, CBrushFactory factory);

class ParticlesBrush : public CBrush, public IDynamicDab {
public:
    ParticlesBrush(CBrushType type, CBrushGlobals* globals);
    ~ParticlesBrush() override;
    ParticlesBrush(const ParticlesBrush&) = delete;
    ParticlesBrush& operator=(const ParticlesBrush&) = delete;

    // Particle count, noise scales, wind, seeds, line mode; thick brushes
    // rebuild the stamp speckles and return that result, others 0. The
    // concrete brushes call this first and then rebuild their particle sets.
    int SetUpTool() override;
    // Remembers the targets and builds the per-stroke rasterisers,
    // rectangles and colour records.
    void SetUpToolStroke(Zantiq::Orvella::Picture::picture* target, Zantiq::Orvella::Picture::canvas* target_canvas, mask_entry* mask) override;
    // Empties `changed` and frees what SetUpStroke made. The engine ends its
    // own stroke (a thick brush's stamp too) after every tool's EndStroke.
    void EndStroke(Zantiq::Orvella::Utility::CRect& changed) override;
    CPixel GetColor() override;
    void SetColor(CPixel) override {}
    // The brushes draw from the shared generator and their own streams; a
    // brush with streams of its own reseeds them here.
    void Reset(int) override {}
    bool KeepsRandomState() const override { return false; }
    // The rectangle the particles' current step covers: the union of
    // GetParticleRect over the step's segments, skipping empty ones.
    virtual Zantiq::Orvella::Utility::CRect GetParticlesRect() = 0;

    // Answers shared by the three brushes' dynamic stamps.
    bool OffsetDynamicStamp() const override { return true; }
    // 0.5 / sqrt(GetParticleCount()).
    float GetSpeckleRelativeRadius() const override;
    // ((1 - a) * 0.5 * GetSpeckleRelativeRadius() + a) * b.
    float GetCurrentRadius(float a, float b) const override;

    // Loads, saves for undo and locks the tiles under GetParticlesRect() for
    // the step about to be drawn (and pre-touches a liquid-ink layer's); call
    // on the stroke's thread before drawing, UnlockTiles after.
    void PreloadTiles();
    void UnlockTiles();
    // The calling OpenMP thread's line rasteriser and update rectangle (null
    // outside a stroke).
    CAntiAliasedLine* GetLine();
    Zantiq::Orvella::Utility::CRect* GetUpdateRect();
    // The union of the per-thread update rectangles, each emptied.
    Zantiq::Orvella::Utility::CRect TakeUpdateRects();
    unsigned GetParticleCount() const;
    // The pixels a segment touches, each extent below 3 widened to 6 - extent.
    void GetParticleRect(float x0, float y0, float x1, float y1, Zantiq::Orvella::Utility::CRect& out);
    void SetupWind();
    // Re-evaluates the wind at a sample when the wind direction expression
    // is live (the negation of SetupWind's vector at the animated angle).
    void UpdateDynamicWind(BrushTrackingState* state);
    // The flow map's downhill gradient at (x, y) over distance d and its
    // level d rows below the point; 0, 0, 0 without a flow map.
    void GetFlowmapData(float x, float y, int d, float& gx, float& gy, float& level);

    // First-point colour state of the brush centre and of a particle at (x, y).
    void InitColors(BrushTrackingState* state, ParticleColor& color);
    void InitParticleColors(BrushTrackingState* state, float x, float y, ParticleColor& color);
    // Pick-up under the segment and the well's resaturation for this step.
    void PreprocessColors(BrushTrackingState* previous, BrushTrackingState* current, CAntiAliasedLine* line,
                          ParticleColor& color, float opacity);
    // With `pickColour` false the colour under the segment is not sampled
    // (`color.sampled` keeps its value): a step's loop passes
    // PicksUpColour(), false when nothing after would read it.
    void PreprocessParticleColors(BrushTrackingState* previous, BrushTrackingState* current,
                                  CAntiAliasedLine* line, float x0, float y0, float x1, float y1,
                                  ParticleColor& color, float opacity, bool pickColour = true);
    // Whether the colour picked up under a segment reaches the well (the
    // variant bleeds); read once per step.
    bool PicksUpColour() const;
    // Bleeds the picked-up colour into the well after drawing.
    void PostprocessColors(BrushTrackingState* state, ParticleColor& color);
    void PostprocessParticleColors(BrushTrackingState* state, float x, float y, ParticleColor& color);
    // The step colour: the clone colour, or the current colour with the
    // variant's colour variability.
    uint32_t GetParticleColor(BrushTrackingState* state);
    // Liquid-ink brushes: the path state, opacity and size scales of a new
    // particle at `pos`. Other brushes leave them unchanged.
    void InitParticlePath(BrushTrackingState* state, TVectorizationState& path, float& opacityScale,
                          float& sizeScale, const ParticlePos& pos);
    // Draws one segment p0 -> p1 and returns the rectangle it changed (all
    // four sides 0 when nothing was drawn). a, b are the liquid-ink volume
    // and size factors; c1 the particle's base colour, c2 and c3 depth words,
    // c4 and c6 the brush centre's paint and well, c5 and c7 the particle's;
    // f1, f2 opacity factors and f3, f4 the end weights.
    Zantiq::Orvella::Utility::CRect RenderParticlePath(CAntiAliasedLine* line, bool jitter, BrushTrackingState* state,
                             TVectorizationState& path, float a, float b, CPixel const& c1, CPixel const& c2,
                             CPixel const& c3, float f1, float f2, float f3, ParticlePos const& p0,
                             CPixel const& c4, CPixel const& c5, float f4, ParticlePos const& p1,
                             CPixel const& c6, CPixel const& c7);

    // An expression fraction E (0 … 1) of the variant at a sample, and
    // whether the expression is live (its animator or its audio drives it).
    float ExpressionFraction(ParticleExpression which, BrushTrackingState* state) const;
    bool ExpressionLive(ParticleExpression which, BrushTrackingState* state) const;

    // Runs `step(i)` for every particle index on the OpenMP threads (static
    // schedule). Only pure per-particle work: nothing may draw or sample the
    // picture there, or use the shared generator.
    template <class Step>
    void ForEachParticle(unsigned count, Step step);
    // Runs `draw(i)` for every index in order on the calling thread; the
    // lines GetLine hands out there are thread 0's.
    template <class Draw>
    void DrawEachParticle(unsigned count, Draw draw) {
        for (unsigned i = 0; i < count; ++i) draw(i);
    }

    // Reports particle positions to the brush ghost (see particle_ghost.h);
    // P is any type with a `position` member (the brushes' particles).
    template <class P>
    void ReportParticles(ParticleGhostKind kind, const P* particles, unsigned count);
    void ReportSprings(unsigned count, const float* xy, unsigned springCount, const uint32_t* pairs);
    void ClearParticleGhost(ParticleGhostKind kind);

    // Whether this stroke paints colour and depth (the engine's flags).
    bool PaintsColor() const;
    bool PaintsDepth() const;
    bool IsLiquidInkBrush() const { return is_liquid_ink_brush_type(int(int8_t(type))); }
    bool IsThickBrush() const { return is_thick_brush_type(int(int8_t(type))); }
    // The variant carries alpha in its wells ("use-alpha-wells" and a method
    // that qualifies).
    bool UsesAlphaWells() const;

    // Size of the per-thread arrays: the OpenMP maximum at construction,
    // raised at SetUpStroke when more threads run by then.
    int32_t threadCount;
    CAntiAliasedLine** threadLines = nullptr;
    Zantiq::Orvella::Utility::CRect** threadRects = nullptr;
    CAntiAliasedLine* strokeLine = nullptr;
    ParticleColor strokeColor;
    ParticleColor* particleColors = nullptr;
    float globalNoiseScale = 0.0f;
    float localNoiseScale = 0.0f;
    int32_t globalNoiseSeed = 0;
    int32_t localNoiseOffset = 65536;
    float windX = 0.0f, windY = 0.0f;
    uint8_t lineMode = 1;
    unsigned particleCount = 1;

private:
    void FreeStrokeObjects();
    // The shared pick-up of both pre-processing forms; (x0, y0) -> (x1, y1)
    // in pixels, `at` the sample at the end point.
    void PickUp(BrushTrackingState* at, CAntiAliasedLine* line, float x0, float y0, float x1, float y1,
                ParticleColor& color, float opacity, bool pickColour = true);
    std::vector<float> ghostPositions;
};

template <class Step>
void ParticlesBrush::ForEachParticle(unsigned count, Step step) {
    const long n = long(count);
#pragma omp parallel for schedule(static) if (n > 64)
    for (long i = 0; i < n; ++i) step(unsigned(i));
}

template <class P>
void ParticlesBrush::ReportParticles(ParticleGhostKind kind, const P* particles, unsigned count) {
    if (particles == nullptr) count = 0;
    ghostPositions.resize(size_t(count) * 2);
    for (unsigned i = 0; i < count; ++i) {
        ghostPositions[2 * i] = particles[i].position.x;
        ghostPositions[2 * i + 1] = particles[i].position.y;
    }
    ParticleGhost::get().ShowParticles(kind, count, ghostPositions.data());
}

} // namespace Zantiq::Orvella::Brush
