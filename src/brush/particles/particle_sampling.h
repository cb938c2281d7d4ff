// The picture reads the particle brushes' colour pick-up needs beyond the
// line rasteriser's own sampling, and the flow map their particles follow:
// an interface the program registers at start-up from the picture sampling
// and content libraries. The headless default reads the nearest pixel and
// depth of the picture itself and has no flow map.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {

class IParticleSampling {
public:
    virtual ~IParticleSampling() = default;
    // Opacity-weighted average with its mask byte around a whole-pixel point
    // (radius 16.16).
    virtual uint32_t averaged_pixel_alpha(Zantiq::Orvella::Picture::picture* p, short h, short v, int32_t radius);
    // Interpolated pixel with its mask byte at a 16.16 point.
    virtual uint32_t cubic_pixel_alpha(Zantiq::Orvella::Picture::picture* p, int32_t x, int32_t y);
    // Depth at a 16.16 point (32768 the flat level).
    virtual uint32_t depth_at(Zantiq::Orvella::Picture::picture* p, int32_t x, int32_t y);
    // The document's colour beneath the layer `floater` at a 16.16 point of
    // the document.
    virtual uint32_t composited_below_floater(Zantiq::Orvella::Picture::canvas* /*whole*/, Zantiq::Orvella::Picture::picture* /*floater*/, int32_t /*x*/,
                                              int32_t /*y*/) {
        return 0;
    }
    // The clone source's pixel at a 16.16 point of the source, composited
    // when the source is a document.
    virtual uint32_t clone_pixel_fixed(int32_t x, int32_t y);
    // Whether a flow map is installed, and its value (0 … 255) at a column
    // and row, wrapping at its edges.
    virtual bool has_flow_map() { return false; }
    virtual uint8_t flow_map_value(int /*column*/, int /*row*/) { return 0; }
};
using ParticleSampling = Registered<IParticleSampling>;

} // namespace Zantiq::Orvella::Brush
