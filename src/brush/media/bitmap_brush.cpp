#include "brush/media/bitmap_brush.h"

#include "brush/engine/engine_context.h"
#include "brush/engine/pixel_wells.h"

deformable_def_extras deformable_bdef;


void CDeformableBitmapBrush::InitializeDeformableMedia(int dab_type, int oil_profile, double fanness,
                                                       double roundness, double profile, double length,
                                                       double rigidity, double friction,
                                                       double height_min) {
    dm_active_ = true;
    ++dm_inits_;
    dm_steps_ = 0;
    dm_lifted_steps_ = 0;
    dm_dab_type_ = dab_type;
    dm_settings_ = {oil_profile, fanness, roundness, profile, length, rigidity, friction, height_min};
}

void CDeformableBitmapBrush::UpdateDeformableMedia(const BrushTrackingState* state, bool) {
    ++dm_steps_;
    if (state == nullptr || state->point == nullptr) {
        ++dm_lifted_steps_;
        return;
    }
    dm_tip_x_ = state->point->x;
    dm_tip_y_ = state->point->y;
}

void CDeformableBitmapBrush::TerminateDeformableMedia() { dm_active_ = false; }

CBitmapBrush::~CBitmapBrush() { TerminateDeformableMedia(); }

int CBitmapBrush::SetUp() {
    DoSetUp();
    if (use_deformable_brush()) {
        const deformable_def_extras& d = deformable_bdef;
        InitializeDeformableMedia(glbOrvella.bdef.dab_type, d.oil_profile, d.fanness, d.roundness,
                                  d.profile, d.length, d.rigidity, d.friction, d.height_min);
    }
    return 0;
}

void CBitmapBrush::PaintVector(int, BrushTrackingState* previous, BrushTrackingState* current,
                               bool first, BlendMode mode, bool flag, BrushTrackingState*,
                               PaintVectorArgs&) {
    CRect changed;
    changed.Nullify();
    ComputeBristles(previous, current, flag);
    if (first) {
        if (use_deformable_brush()) {
            // Two steps settle the simulated tip at the first point.
            UpdateDeformableMedia(current, false);
            UpdateDeformableMedia(current, false);
        }
        PaintFirstPoint(previous, current);
    } else {
        if (use_deformable_brush()) UpdateDeformableMedia(current, false);
        PaintNextPoint(previous, current, mode, changed);
    }
    Update(changed, false);
}

void CBitmapBrush::EndStroke(CRect&) {
    if (use_deformable_brush()) {
        UpdateDeformableMedia(nullptr, false);
        UpdateDeformableMedia(nullptr, false);
    }
}
