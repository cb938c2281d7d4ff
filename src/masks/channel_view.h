// Showing channels on the canvas: when a channel-list entry counts as shown,
// showing and hiding entries, and the view flags of the canvas and its layers
// that the canvas display reads (a channel alone instead of the picture, or
// channels as coloured overlays, or a layer showing one of its masks).
#pragma once

#include "masks/channel_list.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Masks {

// Whether an entry is shown: the composite while the main canvas does not
// show a channel alone; a channel or layer mask when its `visible` is set.
bool mask_is_visible(const mask_entry* entry);

// Shows or hides an entry and recomputes the view flags; the number of shown
// channels of the main canvas (the view rule's n). Showing one of the
// current layer's masks hides the layer's other masks; canvas channels may
// be shown together. The window is redrawn where the view changed.
int set_mask_visibility(Picture::canvas* c, mask_entry* entry, bool show);

// The view rule: the main canvas's flags from the number of its shown
// channels (its own, plus the current layer's mask when shown). Returns it.
int update_canvas_view_mask();

// The layer rule: a layer shows a mask (view_mask and view_mask_only) when its
// layer mask is shown, or, for an image layer, one of its channels is.
void set_floater_mask_visibility(Picture::cruiser* layer);

// The colour-correction window's temporary view of the current channel alone.
void temp_view_mask(bool on);

// Whether a picture shows a layer mask: its own, or for a canvas its current
// layer's.
bool is_layer_mask_visible(Picture::picture* p);
// The channel a picture shows alone: its own layer mask, the canvas's current
// layer's, or the first shown channel of an image layer or canvas; null for none.
user_mask* get_visible_user_mask(Picture::picture* p);

// The kind of the channel being edited instead of the pixels (the edit
// commands' mask kind): the main canvas's current entry's kind when it is a
// channel, a layer's channel or a layer mask (2 to 4), else 0.
int edited_mask_kind(const Picture::canvas* c);

// Puts the channel display in front of the canvas display registered now
// (once; later calls do nothing).
void install_channel_display();

} // namespace Zantiq::Orvella::Masks
