// The walk a painting tool takes, without painting, before a press starts its
// stroke: from its last dab point (or from 5 pad pixels before the press) up
// to the press, so that its path and direction are settled at the first dab.
#pragma once

#include "color/mixer/mixer_types.h"

class CColorMixCanvas;
class CColorMixToolBase;

namespace Zantiq::Orvella::Color::Mixer {

// Moves the tool along the walk once; the tool's failure status, else 0.
MixerStatus WarmUpWalk(CColorMixToolBase& tool, CColorMixCanvas* canvas, const Brush::CColorMixTabletPoint& point, int id);

} // namespace Zantiq::Orvella::Color::Mixer
