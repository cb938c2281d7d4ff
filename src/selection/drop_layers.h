// Dropping layers: compositing a layer (or a group's members) onto the canvas
// and removing it from the layer tree, for the selected layers or all of
// them, with undo; and the plain imprints of the current layer that script
// playback uses. A layer that cannot be composited (its pixels cannot be
// read, or it is a shape or text whose rasterising is not available) is kept
// in the document and the drop reports the failure.
#pragma once

#include "picture/picture_forward.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Selection {

// Composites an item onto the canvas: an image layer through its composite
// method and opacity, a group member by member from the bottom. False when
// some part of it could not be composited.
bool imprint_item(Picture::canvas* c, Picture::cruiser* item);
// Drops the selected layers, bottom-most first; with undo one entry keeps the
// canvas pixels and the dropped layers. False when a layer was kept because
// it could not be composited, or nothing could be opened.
bool drop_layers(Picture::canvas* c, bool undo);
// Drops every layer; hidden layers are removed without compositing.
bool drop_all(Picture::canvas* c, bool undo);
// The current layer's colours copied into the canvas (the canvas mask kept),
// or composited onto it; the layer stays. False without a current layer over
// the canvas, or when rows could not be read.
bool imprint_floating_selection(Picture::canvas* c);
bool imprint_floating_selection_mask(Picture::canvas* c);

// Removes a layer without compositing it; with undo one entry keeps it and
// the token delete_floating_selection is recorded. An open group is left
// alone. False when nothing was removed.
bool kill_floating_selection(Picture::canvas* c, Picture::cruiser* item, bool undo);

// Token 33 (delete_floating_selection): the current layer is removed.
bool proc_float_kill(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// Token 34 (drop_floating_selection [masked]); playback fails when the
// imprint fails.
bool proc_drop_selection(short request, session_channel* channel, token_header* header, char** text,
                         bool alternate);

} // namespace Zantiq::Orvella::Selection
