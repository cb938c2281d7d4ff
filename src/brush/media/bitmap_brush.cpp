/*
 * Paints a stroke with a bristle head that may carry a simulated, deformable tip. Setup builds the
 * tip for variants that use one, and each sample computes the bristles, advances the tip and then
 * paints. The tip is torn down on restart and on destruction.
 */
#include "brush/media/bitmap_brush.h"

#include "brush/engine/engine_context.h"
#include "brush/engine/pixel_wells.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

namespace Zantiq::Orvella::Brush {

CBitmapBrush::~CBitmapBrush() { TerminateDeformableMedia(); }

int CBitmapBrush::SetUpTool() {
    DoSetUp();
    InitializeHead();
    return 0;
}

void CBitmapBrush::InitializeHead() {
    // Variants without a deformable tip get no media, which makes RestartRunningState a no-op for
    // them.
    if (!Brush::use_deformable_brush(brush())) return;
    const Brush::brush_def_record& b = brush();
    InitializeDeformableMedia(tool_engine(), b, b.dab_type, b.oil_profile, b.dm_fanness, b.dm_roundness,
                              b.dm_profile, b.dm_length, b.dm_rigidity, b.dm_friction, b.dm_height_min);
}

void CBitmapBrush::RestartRunningState() {
    if (!media()) return;
    // The old tip goes first, so the new one starts from the variant's settings and not from a
    // bent state.
    TerminateDeformableMedia();
    InitializeHead();
}

void CBitmapBrush::PaintVector(int, Brush::BrushTrackingState* previous,
                               Brush::BrushTrackingState* current, bool first,
                               Brush::BlendMode mode, bool flag, Brush::BrushTrackingState*,
                               Brush::PaintVectorArgs&) {
    Utility::CRect changed;
    // PaintFirstPoint takes no rectangle, so Update receives this null one for the first point.
    changed.Nullify();
    ComputeBristles(previous, current, flag);
    if (first) {
        if (Brush::use_deformable_brush(brush())) {
            // Two steps settle the simulated tip at the first point.
            UpdateDeformableMedia(current, false);
            UpdateDeformableMedia(current, false);
        }
        PaintFirstPoint(previous, current);
    } else {
        // The tip moves before painting, so the segment is drawn with its current shape.
        if (Brush::use_deformable_brush(brush())) UpdateDeformableMedia(current, false);
        PaintNextPoint(previous, current, mode, changed);
    }
    Update(changed, false);
}

void CBitmapBrush::EndStroke(Utility::CRect&) {
    if (Brush::use_deformable_brush(brush())) {
        // Null stands for no further sample; the tip advances twice and nothing is painted here.
        UpdateDeformableMedia(nullptr, false);
        UpdateDeformableMedia(nullptr, false);
    }
}

} // namespace Zantiq::Orvella::Brush
