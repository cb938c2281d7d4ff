// The blending bristle brush: bristles that behave like a loaded oil brush.
// Each bristle holds a load of paint that it lays down and that runs out,
// picks paint up where the canvas holds more than it does, mixes the colour
// it carries with the colour under it, and can be pushed into clumps by a
// smooth noise field. Long segments are cut into short steps so the mixing
// keeps pace with the pen. At the end of a stroke a dirty brush can leave
// the colours it carries in the colour mixer.
#pragma once

#include <cstdint>

#include "brush/media/bristle_brush.h"

namespace Zantiq::Orvella::Brush {

class CBristleBlendBrush : public CBristleBrush {
public:
    // Null for a kind other than 19 and 20 or without the point set.
    static CBristleBlendBrush* Create(Zantiq::Orvella::Brush::CBrushType type,
                                      Zantiq::Orvella::Brush::CBrushGlobals* globals);
    using CBristleBrush::CBristleBrush;

    void PaintFirstPoint(Zantiq::Orvella::Brush::BrushTrackingState* prev,
                         Zantiq::Orvella::Brush::BrushTrackingState* cur, int index) override;
    void PaintNextPoint(Zantiq::Orvella::Brush::BrushTrackingState* prev,
                        Zantiq::Orvella::Brush::BrushTrackingState* cur,
                        Zantiq::Orvella::Brush::BlendMode mode, Zantiq::Orvella::Utility::CRect& changed, int index) override;

    // A dirty-mode brush, outside a stroke preview, hands the colours its
    // bristles carry to the mixer as a 100 x 100 grid.
    void LeavePaintAtEnd() override;

    // Paints a segment longer than half the radius in equal steps.
    void PaintSegment(Zantiq::Orvella::Brush::BrushTrackingState* prev,
                      Zantiq::Orvella::Brush::BrushTrackingState* cur, double length,
                      Zantiq::Orvella::Brush::BlendMode mode, Zantiq::Orvella::Utility::CRect& changed, int index);
    // The paint under a point: the target's pixel with a full top byte, or
    // with `clone` the clone source's pixel there (also full); 0 outside the
    // target.
    uint32_t SampleCanvasPaint(const Zantiq::Orvella::Utility::BrushSavePnt& point,
                               bool clone = false) const;
    // The same with the pick-up-underlying flag given (what a bristle
    // painted on a worker thread calls).
    uint32_t SampleCanvasPaint(const Zantiq::Orvella::Utility::BrushSavePnt& point, bool clone,
                               bool pick_up_underlying) const;
    // The carried colour of the bristle nearest to (x, y) of the unit square.
    CPixel GetBrushColor(double x, double y) const;
    // The clump noise at (x, y): a smooth value noise 0..1 on a lattice of
    // four cells per unit, moved by the stroke's noise offset.
    double ClumpNoise(double x, double y) const;
    static void InterpolateBrushTrackingState(const Zantiq::Orvella::Brush::BrushTrackingState* a,
                                              const Zantiq::Orvella::Brush::BrushTrackingState* b,
                                              Zantiq::Orvella::Brush::OwnedTrackingState* out,
                                              double t);

    bool m_dirtyMode = false;
    double m_loadScale = 0, m_dryRate = 0, m_blendRate = 0, m_wetRate = 0, m_trailRate = 0;
    double m_segmentFactor = 0.5;
    uint32_t m_noiseSeed = 0;
    uint32_t m_noiseOffset = 0;

private:
    void PaintBlendBristle(unsigned i, Zantiq::Orvella::Brush::BrushTrackingState* cur,
                           const SampleFactors& f, float cx, float cy);
    void PaintStep(Zantiq::Orvella::Brush::BrushTrackingState* prev,
                   Zantiq::Orvella::Brush::BrushTrackingState* cur,
                   Zantiq::Orvella::Brush::BlendMode mode, Zantiq::Orvella::Utility::CRect& changed);
};

} // namespace Zantiq::Orvella::Brush
