// The colour mixer's brush wells as the painting tools see them: a brush
// that loads from the mixer takes its 100 colours at a dab-down, and a
// dirty-mode brush hands its paint back at the end of a stroke. The colour
// mixer registers its side; without one no mixer has brush wells loaded and
// nothing is handed back.
#pragma once

#include <cstdint>

#include "platform/core/registered.h"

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
};

using MixerBrushWells = Registered<IMixerBrushWells>;
