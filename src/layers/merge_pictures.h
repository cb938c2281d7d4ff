// Plain merges of several layers (their transparency taken together, as a
// selection made from a group's layers needs it) and the trimming of a layer's
// planes to its content.
#pragma once

#include <vector>

#include "picture/picture.h"

namespace Zantiq::Orvella::Layers {

// Turns layers into pictures: image layers as they are, shapes and text drawn
// into temporary layers (appended to both lists; the caller disposes of the
// temporaries). Other kinds and layers that can't be drawn add nothing. True
// when at least one picture was appended.
bool rasterize_layers_list(const std::vector<Picture::cruiser*>& items, std::vector<Picture::picture*>& pictures,
                           std::vector<Picture::picture*>& temporaries);

// A new scrap layer over the union of the pictures' bounds holding the plain
// merge of the listed layers in order (each with its wet paint, its
// transparency flags and its opacity); the caller owns it. Null for an empty
// list, a list whose first entry is null, or when the layer can't be made.
Picture::layer* merge_alpha_channels(Picture::canvas* c, const std::vector<Picture::picture*>& pictures);

// Trims a layer's planes to its content: the content moves to the planes'
// first row and column, the rows and columns it leaves take each plane's fill
// value, whole tiles beyond the content are dropped, and the layer's origin
// follows so its pixels stay where they are on the canvas. False (nothing
// changed) when a row could not be moved.
bool convert_layer_to_floater(Picture::layer* l);

} // namespace Zantiq::Orvella::Layers
