// A rotated layer's mask turned with it. The layer keeps what its mask hid
// and showed.
#pragma once

#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Masks {

// Turns a picture the way the layer was turned (the picture rotation, which
// stands above this area); null when it could not.
using PictureTurn = Picture::picture* (*)(Picture::picture* source, double angle);

// Gives `result` (the rotated copy of `source`) `source`'s mask turned by the
// same rotation: the mask's values over the layer's bounds ride in the
// transparency byte of a picture placed like the layer, which `turn` rotates
// as it rotated the layer, so each value lands over the pixel it covered.
// The new mask covers the result's pixel area (its selection rectangle);
// places no value reaches hold 255, outside the area the outside value.
// False (alert 11 when memory ran out) when there is no mask to turn or it
// could not be made; the result is then left without a mask.
bool rotate_layer_mask(Picture::picture* source, Picture::picture* result, double angle, PictureTurn turn);

} // namespace Zantiq::Orvella::Masks
