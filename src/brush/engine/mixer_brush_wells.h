// The colour mixer's brush wells as the painting tools see them: a brush
// that loads from the mixer takes its 100 colours at a dab-down, a bristle
// brush charged from the mixer takes each bristle's colour from the mixer's
// grid, and a dirty-mode brush hands its paint back at the end of a stroke.
// The colour mixer registers its side; without one no mixer has brush wells
// loaded, nothing charges a brush and nothing is handed back.
#pragma once

#include <cstdint>

#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {

constexpr int kMixerBrushWells = 100;

class IMixerBrushWells {
public:
    virtual ~IMixerBrushWells() = default;
    // Fills colours[0..99], previous[0..99] and the flip flag; false when the
    // mixer has no brush wells loaded (nothing is written then).
    virtual bool get_brush_wells(uint32_t* /*colours*/, uint32_t* /*previous*/, bool& /*flip*/) {
        return false;
    }
    // Hands `count` colours (at most 100) and the flip flag to the mixer.
    virtual void copy_to_brush_wells(const uint32_t* /*colours*/, int /*count*/, bool /*flip*/) {}
    // Whether the mixer charges bristle brushes at their first point.
    virtual bool charge_well_from_mixer() { return false; }
    // The mixer's paint at (u, v) of the brush's unit square (each -1..1):
    // coverage in the top byte (0 bare), then red, green, blue.
    virtual uint32_t mixer_well_color(float /*u*/, float /*v*/) { return 0; }
    // Hands a grid of kMixerBrushWells x kMixerBrushWells colours, row-major
    // (cell (i, j) at i * kMixerBrushWells + j), to the mixer.
    virtual void copy_to_2d_brush_wells(const uint32_t* /*grid*/) {}
    // The current colour changed: the mixer's brush wells no longer hold the
    // brush's paint.
    virtual void invalidate_wells() {}
};

using MixerBrushWells = Registered<IMixerBrushWells>;

} // namespace Zantiq::Orvella::Brush
