// Dynamic stamps: dabs composed anew for every stamp from many small round
// speckles whose places and opacities a media tool reports. A table of
// ready-made speckle pens (one per size level and opacity level) is built
// ahead, so that a stamp costs one lookup and one maximum-blend per speckle.
#pragma once

#include <cstdint>

#include "brush/engine/active_brush.h"

namespace Zantiq::Orvella::Brush {

// What a tool with dynamic stamps reports about its stamp at a stroke
// position t (0..1 along the segment).
class IDynamicDab {
public:
    virtual bool OffsetDynamicStamp() const = 0;
    virtual void GetDynamicStampBoundingBoxCenter(float t, float& x, float& y) const = 0;
    virtual void GetDynamicStampRadius(float t, float& radius) const = 0;
    virtual unsigned GetSpeckleCount() const = 0;
    virtual void GetSpecklePosAndOpacity(unsigned index, float t, float& x, float& y,
                                         float& opacity) const = 0;
    // The speckle radius relative to the brush radius.
    virtual float GetSpeckleRelativeRadius() const = 0;
    virtual float GetCurrentRadius(float, float) const = 0;

protected:
    ~IDynamicDab() = default;
};

// The smallest and largest speckle radius (pixels) the table must hold for
// the variant and a tool's relative speckle radius, with the engine's
// speckle settings.
void dynamic_stamp_size_bounds(brush_engine& engine, const brush_def_record& brush, float relative_radius,
                               float& lo, float& hi);

// Builds the speckle table into the engine's pen set (size levels as
// n_rad_steps, opacity levels as n_ang_steps) and the brush buffers for the
// largest stamp, when `brush`'s variant changed since it was last built. 0 built or
// nothing to do, 1 cancelled, 11 out of memory (alert 11 shown). An empty or
// null title builds silently.
int build_dynamic_stamp_speckles(brush_engine& engine, ActiveBrush& brush, const IDynamicDab& dab,
                                 const wchar_t* progress_title);

// Composes one stamp of `radius` pixels of the variant from the engine's
// speckle table into `out`, a square of side
// ceil(radius) - floor(-radius) + 2 bytes (the stamp centre lies
// 1 - floor(-radius) from its top and left); `size_fraction` and
// `thickness_fraction` (0..1) come from the stroke's animation, t (16.16)
// is handed to the tool's queries. The process-wide random stream is the
// same afterwards as before.
void render_dynamic_stamp(brush_engine& engine, const brush_def_record& brush, const IDynamicDab& dab,
                          unsigned char* out, double radius, double size_fraction,
                          double thickness_fraction, int32_t t);

// Sizes the brush buffers for a stamp of `radius` pixels and allocates
// `engine`'s; false when they can't be made (or the radius does not fit
// their 16-bit dimensions).
bool allocate_dynamic_stamp_brush_buffers(brush_engine& engine, double radius);

// Whether the speckle table must be built again for the brush's variant.
bool dynamic_stamp_bdef_modified(brush_engine& engine, const ActiveBrush& brush);

} // namespace Zantiq::Orvella::Brush
