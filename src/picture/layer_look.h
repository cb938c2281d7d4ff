// What a layer made in another's place takes over from it: its name, opacity,
// feather, compositing and depth methods and its mask's protection and
// inversion, so the new layer looks as the old one did in the stack.
#pragma once

#include "picture/picture.h"

namespace Zantiq::Orvella::Picture {

inline void take_layer_look(layer& made, const layer& old) {
    made.name = old.name;
    made.opacity = old.opacity;
    made.feathered = old.feathered;
    made.feather = old.feather;
    made.composite_method = old.composite_method;
    made.depth_method = old.depth_method;
    made.mask_protect = old.mask_protect;
    made.mask_inverted = old.mask_inverted;
}

} // namespace Zantiq::Orvella::Picture
