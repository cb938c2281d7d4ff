// Merging a floating selection into the image layer that holds it: its
// pixels are mixed into the layer's by its opacity and coverage, and (unless
// kept) it leaves the tree, with undo.
#pragma once

#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Selection {

// One pixel of the merge: the layer pixel `l` under the floating pixel `f`
// at opacity `opacity` (0 to 65535); `subtractive` mixes colours on the host's
// absorption tables when they are installed.
unsigned int merge_pixel(unsigned int l, unsigned int f, unsigned int opacity, bool subtractive);

// Merges `floater` (null: the canvas's current layer) into its image layer;
// false, nothing changed, when it is not a floating selection held by an image
// layer or the undo entry cannot be made.
bool drop_floater_on_layer(Picture::canvas* c, Picture::cruiser* floater, bool keep);

} // namespace Zantiq::Orvella::Selection
