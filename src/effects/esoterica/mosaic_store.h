// The mosaic's tiles and the attribute records they were laid with: making
// and freeing them from the record pool, the shared attribute index, finding
// a tile at a point, the canvas's tile database, packing a canvas's mosaic
// into its stored big-endian block and back, and rescaling it with the canvas.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "effects/esoterica/mosaic_pool.h"
#include "imaging/tile_outline.h"
#include "picture/database_handle.h"
#include "picture/picture_forward.h"
#include "picture/undo_mosaic.h"
#include "utility/queues.h"

struct Rect;

// A tile of a canvas's mosaic, in the canvas's `mosaic_tiles` list in laying
// order. Every tile in a list has both outlines; the grout outline is the
// tile widened by the grout gap, and new tiles are cut against it.
struct mosaic_tile {
    Zantiq::Orvella::Utility::queue link;
    Zantiq::Orvella::Imaging::TileOutline* outline;
    Zantiq::Orvella::Imaging::TileOutline* grout_outline;
    uint32_t colour; // RGB in the low three bytes
    int16_t attributes_index;
    int16_t flags; // kMosaicTileSelected, kMosaicTileFound; never stored
};

// The settings tiles were laid with, shared by every tile of the canvas laid
// with the same eight values; 16.16 each, in the order of a script line.
struct mosaic_attributes {
    Zantiq::Orvella::Utility::queue link;
    int16_t index; // 1, 2, 3, ... unique within the canvas
    int16_t reserved;
    int32_t base_tile_width;
    int32_t base_tile_height;
    int32_t pressure_min_fraction;
    int32_t grout_width;
    int32_t random_angle_spread;
    int32_t random_length_tolerance;
    int32_t random_width_tolerance;
    int32_t random_grout_tolerance;
};

namespace Zantiq::Orvella::Effects {

inline constexpr int16_t kMosaicTileSelected = 1;
inline constexpr int16_t kMosaicTileFound = 2;

// Stop alert of a stored mosaic that cannot be read.
inline constexpr short kMosaicDamagedAlert = 558;
// Caution alert of a mosaic that could not be saved with its document.
inline constexpr short kMosaicNotSavedAlert = 559;

// The packed block's layout markers and the corner counts a stored tile may have.
inline constexpr int16_t kMosaicLayoutCurrent = -2;
inline constexpr int16_t kMosaicLayoutOlder = -1;
inline constexpr int kMosaicMinOutlineCorners = 2;
inline constexpr int kMosaicMinGroutCorners = 1;
inline constexpr int kMosaicMaxCorners = 1000;

// The eight settings of a record in their order.
void mosaic_attribute_values(const mosaic_attributes& a, int32_t values[8]);

// The process's mosaic records and outlines: tiles and attribute records
// come from its record pool, outlines from its outline pool.
class MosaicStore {
public:
    MosaicRecordPool& pool() { return mPool; }
    Imaging::TileOutlinePool& outlines() { return mOutlines; }

    // A zeroed tile, or null.
    mosaic_tile* alloc_mosaic_tile();
    // Frees the tile's outlines and the tile; it must be in no list.
    void free_mosaic_tile(mosaic_tile* tile);
    // A zeroed outline of n corners with room for n + 1 points, or null.
    Imaging::TileOutline* alloc_tile_boundary(int n);
    void free_tile_boundary(Imaging::TileOutline* outline);
    // A zeroed attribute record, not in a list, or null.
    mosaic_attributes* alloc_mosaic_attributes();
    void free_mosaic_attributes(mosaic_attributes* record);

    // The index of the canvas's record holding exactly these eight values,
    // made and appended when there is none; -1 when it cannot be made.
    int16_t assign_mosaic_attributes_index(Picture::canvas* c, const int32_t values[8]);

    // The canvas's tile database (a 32-bit plane of its size), made on first
    // use; null when it cannot be made. `existing` is null when none was made.
    Picture::picture_database* tile_database(Picture::canvas* c);
    Picture::picture_database* existing_tile_database(const Picture::canvas* c);
    // Forgets the canvas's tile database (the canvas is going).
    void drop_tile_database(const Picture::canvas* c) { mTileDatabases.erase(c); }

private:
    MosaicRecordPool mPool;
    Imaging::TileOutlinePool mOutlines;
    std::map<const Picture::canvas*, Picture::picture_database> mTileDatabases;
};

// The store of the program's mosaic effect.
MosaicStore& mosaic_store();

// The record of that index in the canvas's list, or null.
mosaic_attributes* get_mosaic_attributes(Picture::canvas* c, int16_t index);
// The first tile in list order whose outline holds the 16.16 point.
mosaic_tile* pick_tile(Picture::canvas* c, int32_t x, int32_t y);

// Gives the canvas its tile database where it has none and sets every pixel
// idle (0xFF000000); false when it could not.
bool alloc_td(Picture::canvas* c);
// Sets the top byte of every tile-database pixel in the rectangle to 255.
void clear_td(Picture::canvas* c, const Rect& area);
// The tile database, the colour pixels turned to the grout colour (mask byte
// kept), the canvas shown again and the step recorded; false when it could not.
bool init_mosaic(Picture::canvas* c);

// The canvas's mosaic in its stored big-endian form; false (the block left
// empty) when there is not memory for it.
bool pack_mosaic_tiles(Picture::canvas* c, std::vector<uint8_t>& block);
// Appends the stored attribute records and tiles to the canvas's lists.
// False for a block whose layout is not known (alert 558), nothing added.
// Damaged or cut-short tile data raises alert 558 and ends the reading with
// the tiles read before it kept; `damage` then tells what was wrong.
bool unpack_mosaic_tiles(Picture::canvas* c, const std::vector<uint8_t>& block, std::string* damage = nullptr);

// Rescales every tile and the size settings of every attribute record from
// the old canvas size to the new (pixels).
void resize_mosaic_tiles(Picture::canvas* c, int old_height, int old_width, int new_height, int new_width);
// Copies of the canvas's tiles and attribute records appended to two other
// lists (initialised here when they never were); false when memory ran out
// (what was copied stays in them).
bool copy_mosaic_lists(Picture::canvas* c, Utility::queue* tiles, Utility::queue* attributes);

// Frees every tile and attribute record of the canvas's lists.
void free_canvas_mosaic(Picture::canvas* c);

} // namespace Zantiq::Orvella::Effects
