// The bristle brush: a set of up to about 10,000 bristles laid out in a disc
// from the speckle point set; at every stroke sample each bristle moves with
// the pen and draws a one-pixel line from where it was to where it is, in
// its own colour and opacity, picking canvas colour up into its well. It is
// also the base of the spray, palette-knife and blending bristle brushes,
// and for the thick type the speckles of a dynamic stamp.
//
// The bristles of one sample are worked out in parallel, each from its own
// random stream (seeded from the shared generator once per sample), against
// the picture as it was before the sample; their lines are then drawn by the
// calling thread in bristle order. So a seeded stroke paints the same pixels
// whatever the thread count.
#pragma once

#include "brush/media/liquid_ink.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <omp.h>

#include "brush/engine/be_stroke.h"
#include "brush/engine/cbrush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/dynamic_stamps.h"
#include "brush/media/bristle_services.h"
#include "brush/particles/deformable_brush.h"

namespace Zantiq::Orvella::Brush {

struct brush_engine;

// Settings of the bristle family beyond the brush variant's record; the
// brush definition code fills them beside it.
struct bristle_def_extras {
    float damping = 0.0f;
    float bristle_random_size = 0.0f;
    float bristle_random_volume = 0.0f;
    float angle_jitter = 0.0f;
    bool use_multicore = true;
    float spread = 0.5f; // the spray's cone half-angle, radians
    // The blending bristle brush.
    bool oil_dirty_mode = false;
    float oil_load = 0.5f;
    float oil_viscosity = 0.5f;
    float oil_blend = 0.5f;
    float oil_wetness = 0.5f;
    float oil_trailoff = 0.5f;
    float oil_bristling = 0.0f;
    float oil_clumpiness = 0.0f;
};
extern bristle_def_extras bristle_bdef;

struct TBristlePoint {
    float prevX = 0, prevY = 0;
    float x = 0, y = 0;
    float offsetX = 0, offsetY = 0;
    float unitX = 0, unitY = 0;
    float centreDistance = 0;
    uint32_t colour = 0;
    uint32_t carriedColour = 0;
    uint32_t wellColour = 0;
    uint32_t depth = 0;
    float opacity = 0;
    uint8_t jointValid = 0;
    float jointSegment[4] = {};
    float volume = 1;
    float size = 1;
    float load = 0;
    float dirt = 0;
    float deformOpacity = 1;
};

// Kinds that belong to the groups whose behaviour differs.
bool bristle_liquid_ink_kind(int type);
bool bristle_thick_kind(int type);
bool bristle_flat_kind(int type);
bool bristle_spray_kind(int type);

// An expression's factor (normally 0..1) for a property of variant `brush`
// painting through engine `e`: its animator, the behaviour-flag bit that
// inverts it, its direction, angle treatment and controller.
float bristle_fraction(Zantiq::Orvella::Brush::brush_engine& e,
                       const Zantiq::Orvella::Brush::brush_def_record& brush, int animator,
                       int flag_bit, float direction, int treatment,
                       Zantiq::Orvella::Brush::BrushTrackingState* state, int controller);
// The radius fraction of a sample: "min-radius-fraction" up to 1 by the
// size expression.
float radius_fraction(Zantiq::Orvella::Brush::brush_engine& e,
                      const Zantiq::Orvella::Brush::brush_def_record& brush,
                      Zantiq::Orvella::Brush::BrushTrackingState* s);

// A random stream of one bristle for one sample (Park-Miller).
struct bristle_stream {
    bristle_stream(int sample_seed, unsigned bristle);
    double next(); // uniform in (0, 1)
    int state;
};

// While the variant's behaviour flags ask for the deformable brush
// (use_deformable_brush(brush())), the bristles are placed by the deformable head
// (CDeformableBristleBrush) and painted with the opacity it gives them.
class CBristleBrush : public Zantiq::Orvella::Brush::CBrush,
                      public Zantiq::Orvella::Brush::CDeformableBristleBrush,
                      public Zantiq::Orvella::Brush::IDynamicDab {
public:
    // The fewest bristles worked out on several threads.
    static constexpr int kParallelBristles = 512;

    // Null for a kind this class does not serve or without the point set.
    static CBristleBrush* Create(Zantiq::Orvella::Brush::CBrushType type,
                                 Zantiq::Orvella::Brush::CBrushGlobals* globals);
    CBristleBrush(Zantiq::Orvella::Brush::CBrushType type,
                  Zantiq::Orvella::Brush::CBrushGlobals* globals);
    ~CBristleBrush() override;

    // Takes the point set the shared record carries (the engine's, read at
    // its start-up); false without it.
    bool Init();

    // The bristles draw from the shared generator and streams seeded from
    // it; the brush keeps none of its own.
    void Reset(int) override {}
    bool KeepsRandomState() const override { return false; }
    int SetUpTool() override;
    // The deformable head is built again as a new program builds it: the
    // bend its spines kept from the strokes before goes.
    void RestartRunningState() override;
    void SetUpToolStroke(Zantiq::Orvella::Picture::picture* target, Zantiq::Orvella::Picture::canvas* target_canvas, mask_entry* mask) override;
    float SetUpFeature(const Zantiq::Orvella::Brush::brush_def_record& brush, float from,
                       float to) override;
    void PaintVector(int index, Zantiq::Orvella::Brush::BrushTrackingState* prev,
                     Zantiq::Orvella::Brush::BrushTrackingState* cur, bool first,
                     Zantiq::Orvella::Brush::BlendMode mode, bool last,
                     Zantiq::Orvella::Brush::BrushTrackingState* extra,
                     Zantiq::Orvella::Brush::PaintVectorArgs& args) override;
    void EndStroke(Zantiq::Orvella::Utility::CRect& changed) override;
    CPixel GetColor() override;
    void SetColor(CPixel color) override;
    void DoSetUp() override;
    void ComputeBristles(Zantiq::Orvella::Brush::BrushTrackingState* prev,
                         Zantiq::Orvella::Brush::BrushTrackingState* cur, bool flip) override;

    bool OffsetDynamicStamp() const override { return false; }
    void GetDynamicStampBoundingBoxCenter(float t, float& x, float& y) const override;
    void GetDynamicStampRadius(float t, float& r) const override;
    unsigned GetSpeckleCount() const override { return unsigned(m_bristleCount); }
    void GetSpecklePosAndOpacity(unsigned i, float t, float& x, float& y, float& o) const override;
    float GetSpeckleRelativeRadius() const override;
    float GetCurrentRadius(float a, float b) const override;

    void PaintFirstPoint(Zantiq::Orvella::Brush::BrushTrackingState* prev,
                         Zantiq::Orvella::Brush::BrushTrackingState* cur, int index) override;
    void PaintNextPoint(Zantiq::Orvella::Brush::BrushTrackingState* prev,
                        Zantiq::Orvella::Brush::BrushTrackingState* cur,
                        Zantiq::Orvella::Brush::BlendMode mode, Zantiq::Orvella::Utility::CRect& changed, int index) override;

    float GetBristleRadius() const;
    // Min x, max x, min y, max y of the bristles at t between the samples.
    void GetRect(float t, float out[4]) const;

    int bristle_count() const { return m_bristleCount; }
    const TBristlePoint* bristles() const { return m_bristles.get(); }
    TBristlePoint* bristles() { return m_bristles.get(); }

protected:
    // Per-sample values that do not depend on the bristle, worked out on
    // the calling thread before the bristles are.
    struct SampleFactors {
        float radius_fraction = 1; // R(cur)
        float opacity_prev = 1, opacity_cur = 1;
        float jitter_amount = 0;   // pixels
        float damping = 0;
        int seed = 0;
        // The variant's values the bristles paint with, taken with the
        // factors on the calling thread (the bristles may be painted on
        // worker threads).
        float opacity = 1, resat = 1, bleed = 0, radius = 1;
        float oil_clumpiness = 0, oil_bristling = 0;
        bool pick_up_underlying = false;
        bool alpha_wells = false;
        // The deformable head placed the bristles: their opacities scale
        // by what it gave each.
        bool deformable = false;
    };
    // One bristle's segment waiting to be drawn.
    struct PendingLine {
        bool draw = false;
        float x0, y0, w0, x1, y1, w1;
        uint32_t c0, c1;
        bool joint;
        float jointSegment[4];
        bool colour = true; // the colour pass is drawn
        bool depth = false; // the depth pass is drawn, from d0 to d1
        uint32_t d0 = 0, d1 = 0;
    };

    SampleFactors SampleFor(Zantiq::Orvella::Brush::BrushTrackingState* prev,
                            Zantiq::Orvella::Brush::BrushTrackingState* cur);
    // The pixels a sample's bristles can reach (their old and new places,
    // grown by the jitter), unclipped.
    Zantiq::Orvella::Utility::CRect StepBox(const SampleFactors& f) const;
    // Copies the target's pixels under `box` so the bristles can read them
    // without taking the tile store's lock; Picked reads the copy, or the
    // target itself outside it (0 outside the target).
    void TakeSnapshot(const Zantiq::Orvella::Utility::CRect& box);
    uint32_t Picked(int x, int y) const;
    // The paint under a bristle for alpha wells: the opacity-weighted mean
    // of the pixel and its four neighbours one pixel away (positions outside
    // the target take its nearest edge pixel), with the least opacity of the
    // five as the transparency in the top byte. On the canvas every pixel
    // counts as opaque.
    uint32_t PickedAveragedAlpha(int x, int y) const;
    // Damping and jitter of one bristle.
    void MoveBristle(TBristlePoint& b, const SampleFactors& f, bristle_stream& rng) const;
    // Fills m_pending[i] for bristle i and updates its wells.
    void PaintBristle(unsigned i, Zantiq::Orvella::Brush::BrushTrackingState* cur,
                      const SampleFactors& f);
    // Queues the bristle's segment from its previous place to its new one
    // (with the depth pass when drawn, from the depth it carries to the depth
    // it meets there) and makes that segment the next one's joint.
    void QueueSegment(PendingLine& line, TBristlePoint& p, float w0, float w1, uint32_t c0, uint32_t c1);
    // Runs `body(i)` over the bristles, in parallel when allowed.
    template <class Body> void ForBristles(Body body);
    // Draws the pending lines in bristle order (for liquid ink each
    // bristle's path into the ink layer, with `cur`'s pen readings); the
    // knife widens each bristle's rectangle.
    void DrawPending(Zantiq::Orvella::Brush::BlendMode mode, Zantiq::Orvella::Utility::CRect& changed, bool widen,
                     Zantiq::Orvella::Brush::BrushTrackingState* cur = nullptr);
    // Well start colours and previous positions at the first point; with
    // `charge_from_mixer`, and when the mixer charges brushes, each bristle
    // takes its colour and coverage from the mixer's paint at its place.
    void StartBristles(Zantiq::Orvella::Brush::BrushTrackingState* cur, bool charge_from_mixer);
    // At the end of a stroke, before the bristles are drawn afresh: where
    // the paint the bristles carry goes (nowhere here).
    virtual void LeavePaintAtEnd() {}
    void FreeBristles();
    bool AllocateBristles(int count);
    // The bristles' random qualities are laid out from fixed seeds: the
    // generators are kept aside, started from them, and given back after, so
    // the layout does not depend on what painted before (the first stroke
    // after start-up lays the same bristles as any later one).
    void SaveRandom();
    void RestoreRandom();
    // The bristles as the deformable head sees them.
    Zantiq::Orvella::Brush::DeformableBristleSet BristleSet() {
        return {m_bristles.get(), m_bristles ? m_bristleCount : 0, &brush(), &tool_engine()};
    }

    float FeatureSize() const;
    // The thick kinds: the engine lays stamps composed from the bristles (as
    // speckles) with this brush as their dynamic dab, one at the stroke's
    // first point and then along each step at the engine's dab spacing.
    void OutputFirstPoint(int index, Zantiq::Orvella::Brush::BrushTrackingState* cur,
                          Zantiq::Orvella::Brush::PaintVectorArgs& args);
    void OutputNextPoint(int index, Zantiq::Orvella::Brush::PaintVectorArgs& args);

    std::unique_ptr<float[]> m_template; // x, y pairs
    std::unique_ptr<TBristlePoint[]> m_bristles;
    std::unique_ptr<TVectorizationState[]> m_vectorization;
    int16_t m_templateCount = 0;
    int32_t m_bristleCount = 0;
    float m_meanRadius = 0;
    float m_templateRoot = 0;
    int32_t m_threadCount = 1;
    void* m_line = nullptr; // the stroke's line rasteriser
    std::vector<PendingLine> m_pending;
    std::vector<uint32_t> m_snapshot;
    Zantiq::Orvella::Utility::CRect m_snapRect;
    // Each bristle's rectangle is grown by a pixel all round (the knife).
    bool m_widenRects = false;
    // The deformable head places the bristles (asked at set-up and at
    // each sample).
    bool m_deformable = false;
    // Builds the deformable head for the brush, or keeps the one built for
    // the same settings.
    void InitializeHead();
    // The engine's arguments while PaintVector runs (null otherwise).
    Zantiq::Orvella::Brush::PaintVectorArgs* m_paintArgs = nullptr;
    // What the stroke paints: taken from the engine at the stroke's start.
    bool m_doColour = true;
    bool m_doDepth = false;
    // Colours come from the clone source (read on the calling thread only).
    bool m_cloneColours = false;
    // The target is a layer, not the canvas: its top byte is transparency.
    bool m_onLayer = false;
    // The canvas colour under a bristle, or the clone source's there.
    uint32_t CloneColour(float x, float y, uint32_t fallback,
                         Zantiq::Orvella::Brush::BrushTrackingState* cur) const;

private:
    Zantiq::Orvella::Utility::CRandom m_savedRandom;
    int m_savedSeed = 0;
    bool m_savedGoing = false;
    int m_savedEngineSeed = 0;
    bool m_savedEngineGoing = false;
    float m_savedRandFactor = 0.0f;
};

template <class Body> inline void CBristleBrush::ForBristles(Body body) {
    const int n = m_bristleCount;
    // A region costs more than it saves below a few hundred bristles.
    // The clone source and the composite beneath a layer are read through
    // the host, which is not safe to share between threads.
    const bool parallel = bristle_bdef.use_multicore && *stroke().host.multicore_enabled &&
                          n >= kParallelBristles && !m_cloneColours &&
                          !(m_onLayer && brush_state().pick_up_underlying);
    // Each bristle reads and writes its own record and reads the sample's
    // factors (with the variant's values they paint with), taken on the
    // calling thread.
#pragma omp parallel for schedule(static) if (parallel)
    for (int i = 0; i < n; ++i) body(unsigned(i));
}

// Registers the factories of the bristle family's kinds.
void register_bristle_brushes(Zantiq::Orvella::Brush::brush_engine& e);

} // namespace Zantiq::Orvella::Brush
