// The document display's composition (canvas::Image, canvas::ImageDepth,
// declared with the canvas) and the impasto pass that shades a composed
// window buffer from the document's paint heights.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Picture {

class canvas;
class CanvasTransforms;
class picture;

// Positions of a tile and the neighbours bilinear sampling reads; with the
// OpenMP thread number t they index per-thread scratch tiles as 4 t + code.
enum canvas_tile_xy : int {
    kTileSelf = 0,
    kTileRight = 1,
    kTileBelow = 2,
    kTileBelowRight = 3,
};

// The neighbour threshold of a zoom (16.16): a visible part reaching this
// column or row of a tile needs the next tile for sampling.
int display_neighbour_threshold(int zoom);

// The threads a display pass shares its bands among when it could use `wanted`: no more than
// the cores the process may run on (its processor affinity), at least one. The machine's load
// does not count: a team smaller than the cores it may use leaves them idle.
int display_team_size(int wanted);

// Shades the composed window buffer from the heights of `pic` under the
// canvas's lighting record: builds the height band of the picture rectangle
// under the window (one pixel wider on every side) with ImageDepth, or at
// 100 % from the canvas's kept heights, and runs the impasto rasteriser over
// it; zoomed out, the canvas keeps each window pixel's normal between frames.
// False when the band cannot be made.
bool display_impasto_pass(canvas* c, uint32_t* buffer, Rect& window, CanvasTransforms& view,
                          picture* pic, bool high_quality);

} // namespace Zantiq::Orvella::Picture
