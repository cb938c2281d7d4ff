// The tracking state of one stroke sample as the media tools see it: the
// recorded point (position, time, pressure, tilt, bearing, wheel and
// rotation, all 16.16) the stroke code is at.
#pragma once

#include "script/stroke_tokens.h"

struct BrushTrackingState {
    const BrushSavePnt* point = nullptr;
};
