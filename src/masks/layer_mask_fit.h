// Layer masks following their layers: the mask's database grown up or to the
// left, refitting a mask after its layer moved or changed size (and undoing
// that). The flips, resampling and scaling of a mask are its own operations
// (layer_mask in channel_list.h). Every operation leaves the mask as it was
// when it cannot make its new database.
#pragma once

#include "masks/channel_list.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

// Replaces the mask's database by one covering `grown` and `full` (in the
// mask's coordinates), rounded up to whole mask tiles from its top-left
// corner, every value kept at its place. True with `grown` set to the new
// database's area; false, nothing changed and `grown` = `full`, when the
// database cannot be made.
bool layer_mask_update_pixel_database_size_to_the_left(layer_mask* mask, Rect& grown, const Rect& full);

// Refits a layer's mask to the layer's current bounds: a moved layer takes its
// mask along (grown to cover `cover` too), a resized one has its mask grown to
// cover it. `force` refits even when the bounds did not change. False when the
// layer has no live mask or the mask cannot grow (the mask is then unchanged).
bool layer_mask_cover_oversize(Zantiq::Orvella::Picture::cruiser* layer, const Rect& cover, bool force);
// Brings the mask back to the extent it had before a refit (`previous`,
// relative to the layer's corner); false when the layer has no live mask or
// the database cannot be made.
bool undo_layer_mask_cover_oversize(Zantiq::Orvella::Picture::cruiser* layer, bool force, const Rect* previous);
