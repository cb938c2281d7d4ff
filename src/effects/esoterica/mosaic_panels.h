// The work behind the buttons of Make Mosaic's tile panels: selecting,
// colouring, tinting and varying every selected tile at once, laying tiles
// along or inside the canvas's path selections, and turning the mosaic's
// tiles into a new channel.
#pragma once

#include <cstdint>

#include "effects/esoterica/mosaic_laying.h"
#include "effects/esoterica/mosaic_store.h"
#include "effects/esoterica/mosaic_tile_selection.h"
#include "imaging/tile_outline_render.h"
#include "picture/picture_forward.h"

struct frisket;

namespace Zantiq::Orvella::Effects {

class MosaicTilePanels {
public:
    MosaicTilePanels(MosaicStore& store, MosaicLaying& laying, MosaicTileSelection& selection)
        : mStore(store), mLaying(laying), mSelection(selection) {}

    // Sets or clears the selected bit of every tile and shows the canvas
    // again; nothing is recorded or undoable.
    void select_all_tiles(Picture::canvas* c);
    void deselect_all_tiles(Picture::canvas* c);

    // Recolours every selected tile (the main colour, the main colour mixed
    // in by a tenth, or the tile's own colour varied) as one undo step and
    // one "color_tiles" line. Answers the tiles changed; none opens no step
    // and records nothing.
    int colour_all_tiles(Picture::canvas* c);
    int tint_all_tiles(Picture::canvas* c);
    int vary_all_tiles(Picture::canvas* c);

    // One stroke of tiles along the canvas's rectangular selection (one
    // pixel inside its right and bottom edges), or one along each selected
    // path selection (groups searched through); nothing without a selection.
    void mosaic_stroke_all_selections(Picture::canvas* c);
    // A stroke around the path's outline that starts `offset` (16.16 pixels)
    // along it and closes a tile and a grout width past its start; then the
    // same around each of its sub-paths.
    void mosaic_stroke_selection(Picture::canvas* c, frisket* path, int32_t offset);
    // Rings of tiles inside each selected path selection, staggered like
    // bricks; nothing for a rectangular selection.
    void mosaic_fill_all_selections(Picture::canvas* c);
    void mosaic_fill_selection(Picture::canvas* c, frisket* path);

    // A new channel holding the union of the tiles' anti-aliased coverage
    // (the grout stays unselected); false, with stop alert 591 when the
    // channel's list entry could not be made, when nothing was made.
    bool render_tiles_into_channel(Picture::canvas* c);

private:
    int recolourSelected(Picture::canvas* c, MosaicRecolour how);
    void strokeQueue(Picture::canvas* c, Utility::queue* paths);
    void fillQueue(Picture::canvas* c, Utility::queue* paths);

    MosaicStore& mStore;
    MosaicLaying& mLaying;
    MosaicTileSelection& mSelection;
    Imaging::TileOutlineRenderer mRenderer;
};

// The tile panels of the program's mosaic effect.
MosaicTilePanels& mosaic_tile_panels();

} // namespace Zantiq::Orvella::Effects
