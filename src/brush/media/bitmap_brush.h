// The base of the media tools that paint a stroke as a rendered bitmap
// rather than as stamped bristles (the rendered brush, the digital oil
// tool). It turns the engine's one call per stroke sample, PaintVector, into
// PaintFirstPoint and PaintNextPoint, steps the deformable media simulation
// around them when the current variant asks for it, and reports the pixels
// each sample changed.
#pragma once

#include "brush/engine/pixel_wells.h"

#include <cstdint>

#include "brush/engine/cbrush.h"

// The settings of the deformable bitmap media, beside the variant's record.
struct deformable_def_extras {
    int32_t oil_profile = 1;
    double fanness = 0.0;
    double roundness = 0.0;
    double profile = 0.0;
    double length = 0.0;
    double rigidity = 0.0;
    double friction = 0.0;
    double height_min = 0.0;
};
extern deformable_def_extras deformable_bdef;

// Bit of brush_def_record::behavior_flags asking for the deformable media.
constexpr int32_t kBehaviorDeformableMedia = 0x400000;

// Whether the current variant paints with the deformable media:
// use_deformable_brush() of the engine (pixel_wells.h).

// The deformable media simulation of a bitmap tool. The solver behind it is
// still a stand-in (see glbDeformableMedia): this part keeps the settings it
// was started with, counts its steps and follows the tip to the last sample
// position, which is all the tools built on it rely on so far.
class CDeformableBitmapBrush {
public:
    virtual ~CDeformableBitmapBrush() = default;

    void InitializeDeformableMedia(int dab_type, int oil_profile, double fanness, double roundness,
                                   double profile, double length, double rigidity, double friction,
                                   double height_min);
    // One step at a sample; null steps the tip with no pen (it lifts).
    void UpdateDeformableMedia(const BrushTrackingState* state, bool flag);
    void TerminateDeformableMedia();

    bool dm_active() const { return dm_active_; }
    int dm_steps() const { return dm_steps_; }
    int dm_lifted_steps() const { return dm_lifted_steps_; }
    int dm_initialisations() const { return dm_inits_; }
    const deformable_def_extras& dm_settings() const { return dm_settings_; }
    int dm_dab_type() const { return dm_dab_type_; }
    // The tip's position (16.16) after the last step with a sample.
    int32_t dm_tip_x() const { return dm_tip_x_; }
    int32_t dm_tip_y() const { return dm_tip_y_; }

private:
    bool dm_active_ = false;
    int dm_steps_ = 0;
    int dm_lifted_steps_ = 0;
    int dm_inits_ = 0;
    int dm_dab_type_ = 0;
    deformable_def_extras dm_settings_;
    int32_t dm_tip_x_ = 0, dm_tip_y_ = 0;
};

class CBitmapBrush : public CBrush, public CDeformableBitmapBrush {
public:
    CBitmapBrush(CBrushType type, CBrushGlobals* globals) : CBrush(type, globals) {}
    ~CBitmapBrush() override;

    // DoSetUp, then starts the deformable media from the current variant when
    // it uses it. Always 0, so a set-up of all tools goes on.
    int SetUp() override;
    // Once per sample and stroke copy: ComputeBristles, the simulation steps
    // (two at a first point, one later), then PaintFirstPoint or
    // PaintNextPoint; the rectangle the latter changed goes to the host.
    void PaintVector(int copy, BrushTrackingState* previous, BrushTrackingState* current, bool first,
                     BlendMode mode, bool flag, BrushTrackingState* extra,
                     PaintVectorArgs& args) override;
    // Lifts the simulated tip (two steps with no sample); `changed` is left
    // alone. Derived tools call it at the end of their own EndStroke.
    void EndStroke(CRect& changed) override;

    virtual void PaintFirstPoint(BrushTrackingState* previous, BrushTrackingState* current) = 0;
    virtual void PaintNextPoint(BrushTrackingState* previous, BrushTrackingState* current,
                                BlendMode mode, CRect& changed) = 0;
};
