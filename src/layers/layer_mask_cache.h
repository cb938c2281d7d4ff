// The layer-mask cache of a layer that is not plain pixels (a group, shape,
// text or plug-in layer): a picture holding the item rendered with all its
// members, which the window draws in the item's place under its layer mask.
#pragma once

#include "picture/picture.h"

namespace Zantiq::Orvella::Layers {

// Builds (or rebuilds) the cache: an image layer is its own cache (null
// stays in lm_cache); otherwise a new picture over the item's bounds on the
// main canvas. Null when the picture can't be made or the item could not be
// merged into it whole.
Picture::picture* CreateLMCache(Picture::cruiser* item);
// Releases the cache (not the item's layer mask, which the window lends it)
// and marks it to be rebuilt.
void DestroyLMCache(Picture::cruiser* item);

} // namespace Zantiq::Orvella::Layers
