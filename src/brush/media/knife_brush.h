// The palette knife: its bristles lined up on a straight blade through the
// pen, spaced by the feature size; it needs no point set. Each bristle's
// rectangle is grown by a pixel all round as it is reported.
#pragma once

#include "brush/media/bristle_brush.h"

namespace Zantiq::Orvella::Brush {

class CKnifeBrush : public CBristleBrush {
public:
    // Null only for a kind other than the three knife kinds.
    static CKnifeBrush* Create(Zantiq::Orvella::Brush::CBrushType type,
                               Zantiq::Orvella::Brush::CBrushGlobals* globals);
    CKnifeBrush(Zantiq::Orvella::Brush::CBrushType type,
                Zantiq::Orvella::Brush::CBrushGlobals* globals)
        : CBristleBrush(type, globals) {
        m_widenRects = true;
    }

    float SetUpFeature(const Zantiq::Orvella::Brush::brush_def_record& brush, float,
                       float) override;
    void DoSetUp() override;
    void ComputeBristles(Zantiq::Orvella::Brush::BrushTrackingState* prev,
                         Zantiq::Orvella::Brush::BrushTrackingState* cur, bool flip) override;
};

} // namespace Zantiq::Orvella::Brush
