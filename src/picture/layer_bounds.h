// Layer bounds that follow their content, and layer borders that grow and
// shrink by whole tiles so that every side keeps a margin beyond the canvas.
#pragma once

#include "picture/picture.h"

namespace Zantiq::Orvella::Picture {

// What counts as content in a bounds search: a differing mask byte, or any
// differing bit.
enum database_bounds_kind : int {
    kBoundsCoverage = 0,
    kBoundsFull = 1,
};

// Margins a floating layer keeps beyond each canvas edge.
constexpr int kBorderMinimum = 50;
constexpr int kBorderMaximum = 289;

// Tile rows and columns of the layer's planes that hold data; false for none.
bool find_layer_tile_bounds(picture* p, int& top_row, int& left_column, int& bottom_row,
                            int& right_column);
// The exact pixel bounds of the content of a database within the tiles that
// `r` touches, written back into `r` (right and bottom exclusive); false when
// there is none.
bool find_database_bounds(picture_database db, Rect& r, int kind);

void recompute_mask_bounds(layer* l, bool mask_cover_done);
void normalize_layer_border(layer* l);
void normalize_orphan_layer_border(layer* l, int canvas_height, int canvas_width);

} // namespace Zantiq::Orvella::Picture
