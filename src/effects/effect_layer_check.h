// The check an effect dialog makes of the current layer before it opens: a
// layer group cannot take an effect, and a layer that is not made of pixels
// (shape, text, dynamic, watercolour, liquid-ink or reference layer) is
// offered to be committed to an image layer first.
#pragma once

#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Effects {

// True when the effect may go on: it works on the selection, a channel or an
// image layer, or the user had the layer committed. False for a layer group
// and when the user declines or the commit fails.
bool check_effect_layer(Picture::canvas* c);

} // namespace Zantiq::Orvella::Effects
