// Making the planes of a new wet-media layer (watercolour, wet oil, liquid
// ink): each plane of its fill and tile type, and the layer's size rounded
// to the whole tiles its image holds.
#pragma once

#include <initializer_list>

#include "picture/picture.h"

namespace wet {

struct LayerPlane {
    picture_database* db;
    unsigned int fill;
    tile_data_type type;
};

// Makes the planes for a layer of that size (a plane already live is kept
// when keep_live); true when all are live, and the layer's height and width
// are then whole tiles of its image.
bool make_layer_planes(picture& layer, int width, int height, std::initializer_list<LayerPlane> planes,
                       bool keep_live);

} // namespace wet
