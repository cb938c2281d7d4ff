// The spray brush: the bristle disc projected from a nozzle held above the
// canvas along the pen's tilt and bearing, so a tilted pen sprays an
// elongated, off-centre footprint. Everything else is the bristle brush's.
#pragma once

#include "brush/media/bristle_brush.h"

namespace Zantiq::Orvella::Brush {

class CSprayBrush : public CBristleBrush {
public:
    // Null for a kind other than the three spray kinds or without the
    // point set.
    static CSprayBrush* Create(Zantiq::Orvella::Brush::CBrushType type,
                               Zantiq::Orvella::Brush::CBrushGlobals* globals);
    using CBristleBrush::CBristleBrush;

    void ComputeBristles(Zantiq::Orvella::Brush::BrushTrackingState* prev,
                         Zantiq::Orvella::Brush::BrushTrackingState* cur, bool flip) override;
};

} // namespace Zantiq::Orvella::Brush
