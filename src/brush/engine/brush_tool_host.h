// What the media tools and the dab previews ask of the program above the
// engine: redraws after painting, the gradient ramp, samples of a picture
// or of a composited canvas, the largest brush radius and the tilt mapper.
// The headless default redraws nothing, has no ramp, samples a picture's
// colour plane bilinearly, allows a radius of 250 pixels and maps every
// tilt to the maximum squeeze (0).
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {

class IBrushToolHost {
public:
    virtual ~IBrushToolHost() = default;
    // Redraws a rectangle of the drawing canvas after a tool painted it.
    virtual void output_point_update(const Rect& /*area*/, short /*mode*/, bool /*flag*/) {}
    // Marks the drawing canvas changed.
    virtual void touch_canvas() {}
    // Rebuilds the gradient ramp when the gradient or the colours changed.
    virtual void test_update_ramp() {}
    // The 4,097 pixels of the gradient ramp, or null when there is none.
    virtual const uint32_t* sample_ramp() { return nullptr; }
    // Bilinear sample, mask byte included, of a picture at the 16.16
    // position (h, v), clamped to the picture.
    virtual uint32_t tmap_alpha(Zantiq::Orvella::Picture::picture* source, int32_t h, int32_t v);
    // The same of the composite of a canvas and its layers; the headless
    // default samples the canvas alone.
    virtual uint32_t tmap_composited(Zantiq::Orvella::Picture::canvas* source, int32_t h, int32_t v);
    // A sample from the picture's mip levels at a 16.16 level (the
    // picture's own pyramid by default); false when the picture has none.
    virtual bool mip_sample(Zantiq::Orvella::Picture::picture* source, int32_t h, int32_t v, int32_t level, uint32_t& out);
    // The largest brush radius of the application defaults, in pixels.
    virtual float max_brush_radius() { return 250.0f; }
    // The squeeze transition (0: maximum squeeze, 1: minimum) of a tilt
    // setting 0..1.
    virtual double mapped_tilt(double /*tilt*/) { return 0.0; }
    // Shows the busy cursor while a long build runs.
    virtual void set_wait_cursor() {}
};

using BrushToolHost = Registered<IBrushToolHost>;

} // namespace Zantiq::Orvella::Brush
