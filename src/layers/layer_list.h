// Small operations on the layer list: renaming, moving and changing the
// composite method of a layer in one step, clearing every selection mark of
// a picture, finding the top-most layer of a kind, and item counts.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::Layers {

// Renames the layer, moves it with everything inside it by (dh, dv), and
// sets its composite method (image, watercolour and liquid-ink layers only);
// tells the layer list and marks the document changed. No undo entry.
void change_float_item(Picture::canvas* c, Picture::cruiser* item, const TKvoStringUTF8& name, int16_t dv, int16_t dh,
                       int16_t method);
// Clears `selected` on every item inside the picture, groups entered.
void clear_all_selected(Picture::picture* p);
// The top-most layer of a kind (0 image, 2 shape, 4 watercolour, 5 liquid
// ink) in list order, entering open groups and image layers with members;
// null for other kinds or none found.
Picture::cruiser* find_layer(Picture::canvas* c, int16_t kind);
// Members of the canvas's list, each container adding its own members; and
// a group's members, each image layer adding its own.
int count_layers(Picture::canvas* c);
int count_groups(Picture::cruiser* group);

} // namespace Zantiq::Orvella::Layers
