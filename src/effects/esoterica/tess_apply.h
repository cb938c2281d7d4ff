// Applying a tessellation: the canvas's mosaic is replaced by one tile per
// triangle or per cell, laid through the mosaic effect, recorded and undone
// as one step.
#pragma once

#include <cstdint>
#include <functional>

#include "effects/esoterica/tess_panel.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Effects::Tessellation {

// The eight attributes every tessellated tile gets, in the laid line's
// order: width 10, length 8, pressure 0.5, grout 2, angle spread 0.25,
// length and width tolerance 0.0625, grout tolerance 0.3125.
inline constexpr int32_t kTessTileAttributes[8] = {0xA0000, 0x80000, 0x8000, 0x20000,
                                                   0x4000,  0x1000,  0x1000, 0x5000};
// The grout width tiles are inset by when the caller has no other: 2 pixels.
inline constexpr int32_t kTessDefaultGroutWidth = 0x20000;
// The undo names and the alert of a mosaic that cannot be started.
inline constexpr short kTessApplyUndoName = 160;
inline constexpr short kTessMosaicFailedAlert = 20;

// A tile's colour (0x00RRGGBB) from the point it is coloured at: the clone
// source's pixel there or the current colour, as the caller decides.
using TessTileColour = std::function<uint32_t(TessPoint at)>;

// The program's sources of colour: the clone source sampled bilinearly for
// the luminance layouts (empty without a clone source), and a tile's colour:
// the clone source's pixel at its point when `cloneColour` (the brush uses
// the clone colour) and a clone source exists, otherwise the current colour.
TessCloneSampler tess_clone_sampler();
TessTileColour tess_tile_colour(bool cloneColour);

// What an application did.
struct TessApplied {
    bool applied = false; // the mosaic was replaced
    int tiles = 0;        // tiles laid
    bool ran_out = false; // tile making stopped for lack of memory (alert 11)
};

// Replaces the canvas's mosaic by the tiles of the panel's tessellation
// (kind as the panel holds it), each inset by half `grout_width` (16.16);
// the undo step holds the canvas as it was, the tiles taken out and those
// laid; the script gets the mosaic's start (recorded by the mosaic as it
// starts), its reset and the laid tiles.
// Nothing happens without points. When the mosaic cannot be started, alert
// 20, the canvas is unchanged and nothing is recorded. Afterwards the panel
// starts a new tessellation.
TessApplied tess_apply(TessellationPanel& panel, Picture::canvas* c, const TessTileColour& colour,
                       int32_t grout_width = kTessDefaultGroutWidth);

// tess_apply as the program runs it: the tiles coloured by tess_tile_colour
// (`cloneColour` as there) and inset by half the grout width of the current
// mosaic settings.
TessApplied tess_apply_in_program(TessellationPanel& panel, Picture::canvas* c, bool cloneColour);

} // namespace Zantiq::Orvella::Effects::Tessellation
