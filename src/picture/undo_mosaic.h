// Undo of the mosaic effect: tiles laid and erased, tiles recoloured and the
// grout colour. The tiles and their attribute
// records belong to the mosaic effect; undo holds them by pointer and asks the
// effect, through IMosaicEffect, for a tile's bounds and colour, to re-render
// an area and to free what an entry owns. Played mosaic lines ask it too.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "utility/queues.h"

namespace Zantiq::Orvella::Imaging {
struct TileOutline;
} // namespace Zantiq::Orvella::Imaging
// Made by the mosaic effect. A tile is an element of the canvas's
// `mosaic_tiles` list and an attribute record one of its `mosaic_attributes`
// list; as with every list element of the document, the list link is the
// object's first member, so undo reaches it as the object's own address.
struct mosaic_tile;
struct mosaic_attributes;

namespace Zantiq::Orvella::Picture {

inline Zantiq::Orvella::Utility::queue* mosaic_tile_link(mosaic_tile* tile) {
    return reinterpret_cast<Zantiq::Orvella::Utility::queue*>(tile);
}
inline mosaic_tile* mosaic_tile_of(Zantiq::Orvella::Utility::queue* link) {
    return reinterpret_cast<mosaic_tile*>(link);
}

// What undo, the canvas resize and the played mosaic lines ask of the mosaic
// effect. The defaults (a program without the effect) answer "none" and do
// nothing, and say that there is no mosaic, so that a played line stops its
// script with that message before any change; the effect registers its own.
class IMosaicEffect {
public:
    virtual ~IMosaicEffect() = default;
    // Whether the mosaic effect is in the program; the played lines ask
    // nothing else of it when it is not.
    virtual bool mosaic_available() { return false; }
    // A tile's bounds in 16.16 fixed point (left, top, right, bottom).
    virtual void tile_bounds(mosaic_tile*, int32_t* bounds) {
        bounds[0] = bounds[1] = bounds[2] = bounds[3] = 0;
    }
    virtual uint32_t tile_color(mosaic_tile*) { return 0; }
    virtual void set_tile_color(mosaic_tile*, uint32_t) {}
    // Re-renders the mosaic over a 16.16 area of the canvas (left, top,
    // right, bottom); `full` for a whole re-render with progress.
    virtual void rerender_mosaic_rect(canvas*, int32_t* /*area*/, bool /*full*/) {}
    virtual void free_mosaic_tile(mosaic_tile*) {}
    virtual void free_mosaic_attributes(mosaic_attributes*) {}

    // A new tile of the canvas's mosaic from a played line's values (its
    // colour, its eight 16.16 attributes in the line's order and its two
    // outlines, each closed and with its bounds), its attribute record
    // assigned, not yet in the canvas's list; null when it cannot be made.
    virtual mosaic_tile* alloc_mosaic_tile(canvas*, uint32_t /*colour*/, const int32_t* /*attributes*/,
                                           const Zantiq::Orvella::Imaging::TileOutline& /*outline*/,
                                           const Zantiq::Orvella::Imaging::TileOutline& /*grout*/) {
        return nullptr;
    }
    // The tile of the canvas's list whose outline holds the 16.16 point.
    virtual mosaic_tile* pick_tile(canvas*, int32_t /*x*/, int32_t /*y*/) { return nullptr; }
    // Whether the tile is one of the four edge tiles, which erasing keeps.
    virtual bool is_edge_tile(mosaic_tile*) { return false; }
    // Makes the tile database, fills the colour pixels with the canvas's
    // grout colour (each pixel's mask byte kept) and readies the outline
    // renderer; false when it could not.
    virtual bool init_mosaic(canvas*) { return false; }
    // Makes the tile database alone and readies the outline renderer.
    virtual bool alloc_td(canvas*) { return false; }
    // Turns the respect-edge setting on or off (off forgets the edge tiles).
    virtual void set_respect_edge(canvas*, bool /*on*/) {}
    // Turns the tiles into a new channel of the canvas; false when it could not.
    virtual bool render_tiles_into_friskets(canvas*) { return false; }
    // A document closes: its tiles, attribute records and tile database go.
    virtual void free_canvas_mosaic(canvas*) {}
    // Before a canvas is resampled: copies of its tiles and attribute records
    // into an undo record's two lists; false when memory ran out.
    virtual bool copy_mosaic_lists(canvas*, Zantiq::Orvella::Utility::queue* /*tiles*/,
                                   Zantiq::Orvella::Utility::queue* /*attributes*/) {
        return true;
    }
    // After it was resampled: its mosaic follows from the old size to the new.
    virtual void resize_mosaic_tiles(canvas*, int /*old_height*/, int /*old_width*/, int /*new_height*/,
                                     int /*new_width*/) {}
};

// Records of the newest entry of the active canvas, appended at the back of
// its lists (nothing is recorded without an entry or when a node cannot be
// allocated). A laid tile stays in the canvas's list; an erased tile is
// unlinked here, after its place was noted, and the entry owns it while its
// code is 25; a recoloured tile keeps its colour from before the change.
void add_undo_mosaic_laid(mosaic_tile* tile);
void add_undo_mosaic_erased(mosaic_tile* tile);
void add_undo_mosaic_colour(mosaic_tile* tile);

// Frees every tile and attribute record of two mosaic lists (a canvas's or a
// whole-picture record's) through the mosaic effect; the heads are left
// empty. Lists never initialised are ignored.
void free_mosaic_lists(Zantiq::Orvella::Utility::queue* tiles,
                       Zantiq::Orvella::Utility::queue* attributes);

} // namespace Zantiq::Orvella::Picture
