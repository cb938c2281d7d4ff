// The pieces the wet-media layers (watercolour, wet oil, liquid ink) share:
// making a new layer's planes, each of its fill and tile type, with the
// layer's size rounded to the whole tiles its image holds; the area a redraw
// covers; and the commit that turns a layer into a plain image layer.
#pragma once

#include <initializer_list>
#include <optional>

#include "picture/picture.h"


namespace Zantiq::Orvella::Wet {

struct LayerPlane {
    Picture::picture_database* db;
    unsigned int fill;
    RIP::tile_data_type type;
};

// Makes the planes for a layer of that size (a plane already live is kept
// when keep_live); true when all are live, and the layer's height and width
// are then whole tiles of its image.
bool make_layer_planes(Picture::picture& layer, int width, int height, std::initializer_list<LayerPlane> planes,
                       bool keep_live);

// A new layer over `r` (canvas coordinates), opaque, floating, at depth 1,
// its origin at r's top left; its size is r's until its planes round it.
void place_new_layer(Picture::layer& l, const Rect& r);

// The layer pixels a redraw covers: `given` (layer coordinates), else the
// layer's bounds, clipped to the layer; none when nothing of it is left.
std::optional<Rect> redraw_area(const Picture::picture& layer, const Rect* given);

// What a commit came to.
enum class CommitResult {
    kNoStep,   // no document or no open undo step: the layer stays
    kNoCopy,   // the plain copy could not be made: the layer stays
    kCommitted // the copy took the layer's place in the open step
};

// Replaces a wet-media layer in the main document by a plain image layer
// with its pixels, recorded in the open undo step; the copy becomes current.
// The layer poses as an image layer while it is copied (its wet planes left
// out of the copy).
CommitResult commit_as_image_layer(Picture::layer& l);

} // namespace Zantiq::Orvella::Wet
