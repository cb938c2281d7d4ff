// Working on the tiles a mosaic already has: recolouring the tiles a stroke
// passes over (one undo step and one script line), selecting and deselecting
// tiles by dragging, and selecting the connected tiles of a colour like the
// ones a drag passed over.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/esoterica/mosaic_laying.h"
#include "effects/esoterica/mosaic_store.h"
#include "effects/esoterica/mosaic_script.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Effects {

// How a recolouring stroke changes a tile's colour.
enum class MosaicRecolour : int16_t {
    main_colour = 1, // the current main colour
    darken = 2,      // 10% of black mixed in
    lighten = 3,     // 10% of white
    tint = 4,        // 10% of the current main colour
    own_colour = 5,  // the tile's own colour, varied as the brush varies colours
};

// The adjustment a stroke makes from the chosen one and the keys held:
// shift turns darkening and lightening into each other; option or control
// turns the main colour into darkening (lightening with shift as well).
MosaicRecolour mosaic_recolour_for_keys(MosaicRecolour chosen, bool shift, bool option_or_control);

// The colours a search by colour accepts: the hues seen and the saturation
// and value ranges of the tiles a drag passed over (packed hue, saturation
// and value bytes of the program's colour conversion).
class MosaicColourSet {
public:
    void start(uint32_t colour);
    void add(uint32_t colour);
    bool contains(uint32_t colour) const;

private:
    bool mHues[256] = {};
    int mMinSaturation = 0, mMaxSaturation = 0, mMinValue = 0, mMaxValue = 0;
};

class MosaicTileSelection {
public:
    explicit MosaicTileSelection(MosaicLaying& laying) : mLaying(laying) {}

    // A recolouring stroke: each point changes the tile under it (again at
    // each point over it); the first change opens the step; the end records
    // the line. False from a point that found no tile.
    void recolour_begin(MosaicRecolour how);
    bool recolour_point(Picture::canvas* c, int32_t x, int32_t y);
    // The same for one given tile of the canvas.
    bool recolour_tile(Picture::canvas* c, mosaic_tile* t);
    void recolour_end(Picture::canvas* c);
    // The colour of the tile at the point becomes the main colour; false
    // without a tile there.
    bool pick_tile_colour(Picture::canvas* c, int32_t x, int32_t y);

    // A selecting drag: a press on a selected tile deselects it and the drag
    // deselects; on an unselected one the drag selects. False when the press
    // found no tile (the drag then does nothing).
    bool select_press(Picture::canvas* c, int32_t x, int32_t y);
    void select_drag(Picture::canvas* c, int32_t x, int32_t y);

    // A search by colour: the press starts the set from the tile there, the
    // drag adds the tiles it passes over, the end selects the connected
    // tiles of the set's colours from the press point.
    bool colour_press(Picture::canvas* c, int32_t x, int32_t y);
    void colour_drag(Picture::canvas* c, int32_t x, int32_t y);
    void colour_end(Picture::canvas* c);
    // Replaces the selection by the tiles of the set's colours connected to
    // the tile at the point through touching grout bounds.
    void tile_seed_search(Picture::canvas* c, int32_t x, int32_t y);

    // The selected tiles, in list order.
    static std::vector<mosaic_tile*> selected_tiles(Picture::canvas* c);

private:
    uint32_t recoloured(uint32_t colour) const;
    void invalidateTile(Picture::canvas* c, const mosaic_tile* t);

    MosaicLaying& mLaying;
    MosaicRecolour mHow = MosaicRecolour::main_colour;
    bool mRecolourOpened = false;
    std::vector<MosaicTileColour> mRecoloured;
    bool mDeselecting = false;
    bool mSelecting = false;
    MosaicColourSet mSet;
    bool mSearching = false;
    int32_t mPress[2] = {0, 0};
    int32_t mSelectionBounds[4] = {0, 0, 0, 0};
};

// The tile selection of the program's mosaic effect.
MosaicTileSelection& mosaic_tile_selection();

} // namespace Zantiq::Orvella::Effects
