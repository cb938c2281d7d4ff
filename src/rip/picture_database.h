// A picture database: the raster of one picture, layer, mask or data plane as a
// grid of 240 by 240 tile cells, with the one tile load protocol, pixel runs in
// and out of the grid, undo copies that share cells, and the bounds of its data.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classic/mac_types.h"
#include "rip/store_locks.h"
#include "rip/tile.h"

namespace Zantiq::Orvella::RIP {

// What the words of a database mean.
enum tile_data_type : uint8_t {
    tile_data_pixels = 0,  // transparency byte and 24-bit colour; also packed masks
    tile_data_int32 = 2,   // signed 32-bit integers
    tile_data_float = 3,   // 32-bit floats (liquid-ink and wet-oil layers)
    tile_data_wet_oil = 5, // wet-oil layer data
};

// What FindTileDataBounds measures.
enum FindTileDataBoundsMode : int {
    kBoundsDataOnly = 0,      // data bounds scanned; alpha bounds equal to them
    kBoundsAlphaOnly = 1,     // data bounds the whole tile; alpha bounds scanned
    kBoundsDataAndAlpha = 2,  // both scanned; clean tiles measured too
};

// The side of a tile an edge search looks at.
enum FindTileDataBoundsEdge : int {
    kEdgeTop = 0,
    kEdgeLeft = 1,
    kEdgeBottom = 2,
    kEdgeRight = 3,
};

// What a pixel operation reports. done: every pixel of the request that lies
// in the grid was read or written (parts outside the grid are clipped).
// failed: the request was refused (no buffer, an invalid database, a run the
// operation does not take) or some tile could not be had (the pool held no
// free tile, or the swap file could not be read or written); the pieces whose
// tiles were had are still done, the others are left alone.
enum class [[nodiscard]] PixelStatus : uint8_t {
    done = 0,
    failed = 1,
};

// Mask values per tile row of a packed mask database (four per word).
constexpr int kMaskTileSpan = kTileSize * 4;

// The most words a cell keeps as a patch (KeepSmallCellsAsPatches): a quarter
// of a tile.
constexpr int kMostPatchWords = kTileWords / 4;

// Whether a picture of width by height pixels (a layer over its own
// rectangle) lies in one cell and may be kept as that cell's patch.
constexpr bool FitsOnePatch(long long width, long long height) {
    return width <= kTileSize && height <= kTileSize && (width > 1 ? width : 1) * (height > 1 ? height : 1) <= kMostPatchWords;
}

// A row described as spans of words that point straight into tile memory (with
// fills for the parts outside the grid), filled by pb_get_scanline. The tiles
// the spans point into stay pinned (TILE_LOCKED) until the iterator is used
// again, initialised, released or destroyed.
class ScanLineIter {
public:
    ScanLineIter();
    ~ScanLineIter();
    ScanLineIter(const ScanLineIter&) = delete;
    ScanLineIter& operator=(const ScanLineIter&) = delete;

    // Unpins the held tiles and sizes the arrays for the given number of tiles.
    void Init(unsigned int tileCapacity);
    // Unpins the held tiles.
    void ReleaseTiles();

    // The word k positions ahead of cur, looking at most one span ahead; a
    // dummy word past the spans.
    unsigned int* operator[](int k);
    // The same viewed as a float (a dummy float of its own past the spans).
    float* operator()(int k);
    // Advances cur by k words through the spans.
    ScanLineIter& operator+=(int k);

    unsigned int** span_begin = nullptr;
    unsigned int** span_end = nullptr;
    unsigned int* cur_end = nullptr;
    int32_t span_count = 0;
    unsigned int* cur = nullptr;
    ITile** pinned_tiles = nullptr;
    alignas(void*) unsigned char local_store[63 * sizeof(void*)];
    int32_t span_index = 0;
    uint32_t capacity = 0;
    bool on_heap = false;
};

// A tile held in place: the tile manager never evicts a pinned tile, so a run
// can be copied into or out of it while other threads load tiles.
class TilePin {
public:
    TilePin() = default;
    explicit TilePin(ITile* tile) : mTile(tile) {}
    TilePin(TilePin&& other) noexcept : mTile(other.mTile) { other.mTile = nullptr; }
    TilePin& operator=(TilePin&& other) noexcept {
        if (this != &other) {
            reset();
            mTile = other.mTile;
            other.mTile = nullptr;
        }
        return *this;
    }
    TilePin(const TilePin&) = delete;
    TilePin& operator=(const TilePin&) = delete;
    ~TilePin() { reset(); }

    ITile* get() const { return mTile; }
    ITile* operator->() const { return mTile; }
    explicit operator bool() const { return mTile != nullptr; }
    void reset() {
        // A load waiting for a tile that no copy holds is woken. Only a look
        // at the count of waiters when there are none: every run pins and
        // unpins, and a missed wake-up costs a waiter a millisecond at most.
        if (mTile && __atomic_sub_fetch(&mTile->pins, 1, __ATOMIC_RELEASE) == 0 && TileWaitersPresent())
            WakeTileWaiters();
        mTile = nullptr;
    }

private:
    ITile* mTile = nullptr;
};

class IPictureDatabase {
public:
    // Every field zero: an invalid, empty database until new_database succeeds.
    IPictureDatabase();
    // Releases what a database that was not disposed still holds.
    ~IPictureDatabase();
    IPictureDatabase(const IPictureDatabase&) = delete;
    IPictureDatabase& operator=(const IPictureDatabase&) = delete;

    // ------------------------------------------------ grid and lifecycle
    // Builds the grid for width by height pixels, every cell constant at the
    // fill value; 1 on success, 0 when the controls cannot be allocated.
    int new_database(short width, short height, unsigned int fill, tile_data_type type,
                     double low, double high);
    // The same with the type, fill value and range of another database.
    int new_database(short width, short height, const IPictureDatabase* model);
    // Releases every tile and slot; every control constant at fill_value.
    void free_database();
    // On a valid database (allocated with new): releases everything and
    // deletes the record. An invalid database is left to its owner.
    void dispose_database();
    // Adds (or with negative counts removes) tile rows and columns at each
    // side; 0 when the new grid would be empty or cannot be allocated.
    int resize_database(short top, short left, short bottom, short right);
    // Points every attached tile at this database.
    void database_new_picture();

    // The tile load protocol: the cell's tile, attached and set up, or null.
    ITile* load_tile(short column, short row, bool for_write, bool skip_read, bool keep_caches);
    // Loads a cell while keeping another tile pinned (row first).
    ITile* GetLoadTile(short row, short column, bool for_write, ITile* keep);
    // Writes the dirty tiles of a database at least as large as the tile pool
    // to the swap file, in descending slot order, each outside the pool lock;
    // false when any of them could not be written (a failed write, no slot,
    // or a tile in use by a running operation): those stay dirty in memory.
    bool flush_database();

    // The control of a tile cell, or null outside the grid. (Inline: a dab
    // looks its cells up several times over.)
    ITileControl* control_at(int column, int row) const {
        if (controls == nullptr || column < 0 || row < 0 || column >= tiles_across || row >= tiles_down)
            return nullptr;
        return &controls[row * tiles_across + column];
    }

    // ------------------------------------------------ pixel runs
    // Each reports whether it was done (PixelStatus); a caller must look.
    PixelStatus pb_get(short row, short column, short count, unsigned int* dst);
    PixelStatus pb_put(short row, short column, short count, const unsigned int* src);
    PixelStatus pb_get_column(short row, short column, short count, unsigned int* dst);
    PixelStatus pb_put_column(short row, short column, short count, const unsigned int* src);
    PixelStatus pb_put_alpha(short row, short column, short count, const unsigned int* src);
    PixelStatus pb_put_nomask(short row, short column, short count, const unsigned int* src);
    // A row run changed where it lies: `change` gets each tile's piece of it
    // (its words, the piece's place in the run, its length), as a read and a
    // write of the run would give and take them.
    PixelStatus pb_change(short row, short column, short count,
                          void (*change)(void* context, unsigned int* words, int pos, int len), void* context);
    PixelStatus pb_get_extended(short row, short column, short count, unsigned int* dst);
    PixelStatus pb_get_column_extended(short row, short column, short count, unsigned int* dst);
    PixelStatus pb_get_mask(short row, short column, short count, unsigned int* dst, int channel, bool invert);
    PixelStatus pb_put_mask(short row, short column, short count, const unsigned int* src, int channel,
                     bool invert);
    PixelStatus pb_get_mask_column(short row, short column, short count, unsigned int* dst, int channel);
    PixelStatus pb_put_mask_column(short row, short column, short count, const unsigned int* src,
                            int channel);
    PixelStatus pb_get_mask_packed(short row, short column, short count, unsigned char* dst, bool invert);
    PixelStatus pb_put_mask_packed(short row, short column, short count, const unsigned char* src);
    PixelStatus pb_get_rect(const Rect& rect, unsigned int* dst);
    PixelStatus pb_put_rect(const Rect& rect, const unsigned int* src);
    // A rectangle whose words `produce` writes straight into the tiles: it
    // gets each tile's piece of each row (the words, the row within the
    // rectangle, the piece's place in the row and its length) and must set
    // every word of it. A tile the rectangle covers whole is not filled first.
    PixelStatus pb_produce_rect(const Rect& rect, void (*produce)(void*, unsigned int*, int, int, int),
                                void* context);
    // Called on an undo copy: the row as it was before the change it records.
    PixelStatus pb_get_combined(IPictureDatabase* live, short row, short column, short count,
                         unsigned int* dst);
    PixelStatus pb_get_scanline(short row, short column, short count, unsigned int* buffer,
                         ScanLineIter& iter);
    unsigned int GetPixel(short row, short column);
    unsigned int GetMaskPixel(short row, short column);
    PixelStatus invert_mask_database(short rows, short width);

    // ------------------------------------------------ undo copies
    bool alias_db(bool alias, IPictureDatabase* undo, int top, int left, int bottom, int right);
    void TouchTile(IPictureDatabase* undo, short column, short row);
    int cleanup_aliased_pdb();
    void SwapTileArrays(IPictureDatabase* undo, bool mask, Rect& rect);

    // ------------------------------------------------ bounds, border and dump
    // (defined with the bounds search, in picture_database_bounds.cpp)
    bool FindTileAlphaEdge(ITile* tile, FindTileDataBoundsEdge edge, unsigned char& position,
                           bool rescan);
    bool FindTileFullEdge(ITile* tile, FindTileDataBoundsEdge edge, unsigned char& position,
                          bool rescan);
    bool FindDatabaseTileBounds(int& top, int& left, int& bottom, int& right, uint32_t mask);
    void FillExtraData(short width, short height, unsigned int value);
    // Discards the tile and slot of every cell that is not constant at
    // fill_value.
    void ClearTiles();
    // The same for the cells of tile rows firstRow to lastRow and tile columns
    // firstColumn to lastColumn (clipped to the grid): a pass that is done
    // with part of a scratch plane gives its tiles back to the pool at once.
    void ClearTiles(int firstRow, int lastRow, int firstColumn, int lastColumn);
    // Makes each cell of tile row `row`, tile columns firstColumn to
    // lastColumn (clipped to the grid), whose tile holds one word throughout
    // that word's constant, its tile given back to the pool; a cell in the
    // swap file, loading or in use elsewhere is left. A pass that writes a
    // plane row by row calls it as each tile row is done, so that flat cells
    // keep no tile and the next row takes those tiles again. The number of
    // cells made constant.
    int KeepUniformCellsConstant(int row, int firstColumn, int lastColumn);
    // Makes each cell whose tile differs from the fill value only within a
    // rectangle of at most kMostPatchWords words hold that rectangle alone
    // (CTL_PATCH), its tile given back to the pool: a small layer then costs
    // its own pixels, not a tile. A load of such a cell fills a tile from the
    // patch; the pool keeps a bounded number of those tiles for reading, and
    // a write makes the cell its tile's again. Cells in the swap file, of a
    // database with undo copies, or in use elsewhere are left. The number of
    // cells changed.
    int KeepSmallCellsAsPatches();
    std::string GetDataAsText(short width, short height, bool checksum);

    // ------------------------------------------------ record
    // Whether the grid was built; what the words mean and their range; the
    // grid's size in tiles; the value of cells never written; the undo copy
    // this database is aliased to (parent) and the database whose undo copy
    // this one is (child).
    bool IsValid() const { return valid != 0; }
    tile_data_type DataType() const { return tile_data_type(data_type); }
    int16_t TilesAcross() const { return tiles_across; }
    int16_t TilesDown() const { return tiles_down; }
    double ValueMin() const { return value_min; }
    double ValueMax() const { return value_max; }
    uint32_t FillValue() const { return fill_value; }
    IPictureDatabase* Parent() const { return parent; }
    IPictureDatabase* Child() const { return child; }
    // The control of cell `index` (row * TilesAcross() + column); the index
    // must lie in the grid.
    ITileControl& Cell(int index) { return controls[index]; }
    const ITileControl& Cell(int index) const { return controls[index]; }

    // The cell's tile for a run, pinned until the returned holder goes: the
    // attached one stamped (and dirtied for a write), else loaded by the
    // protocol; empty outside the grid or when no tile can be had. The pin
    // keeps other threads' loads from evicting the tile in mid-copy. A write
    // that will set every word of the tile (`overwrite`) gets a tile whose
    // words are not filled or read in first. Without `waitForPins`, a tile
    // that could be had only once some holder lets its pin go is not waited
    // for: the holder comes back empty at once, for a caller that holds
    // pins of its own (it would otherwise wait for itself).
    TilePin RunTile(int column, int row, bool for_write, bool overwrite = false, bool waitForPins = true);
    // The cell's tile to read for display, pinned until the holder goes, its reduced caches
    // kept; empty outside the grid or when no tile can be had.
    TilePin DisplayTile(int column, int row) { return LoadPinned(column, row, false, false, true); }
    // Reserves pool tiles at once for the cells of tile row `row`, columns
    // firstColumn to lastColumn, that a multi-tile read will have to load.
    void ReserveForRead(int row, int firstColumn, int lastColumn);
private:
    // The store's own operations that no other library calls; tests reach
    // them through TileStoreProbe.
    friend class ITileManager;
    friend struct TileStoreProbe;
    friend struct DatabaseProbe;
    friend void RIP_measure_saved_tile(ITile* tile);

    int cell_count() const { return int(tiles_across) * int(tiles_down); }
    // Every control constant at fill_value; nothing released.
    void init_database();
    ITile* load_tile_read_only(short column, short row);
    // A detached scratch tile holding the 240 by 240 square whose corner is
    // the rectangle's top left, or the grid tile itself at an aligned corner
    // unless forced.
    ITile* load_unaligned_tile(const Rect& rect, bool force);
    // The ordering of flush_database: a before b when a's slot lies later.
    static bool comp_tile_da(const ITileControl* a, const ITileControl* b);
    void swap_tile_identities(short column, short row, IPictureDatabase* other, short otherColumn,
                              short otherRow);
    Rect GetUndoneRect();
    void FindTileDataBounds(ITile* tile, FindTileDataBoundsMode mode);
    // Takes the pool lock once no cell of the grid is being saved; the
    // caller unlocks.
    void WaitForSavesLocked();

    uint8_t valid;
    uint8_t data_type;
    int16_t tiles_across;
    int16_t tiles_down;
    double value_min;
    double value_max;
    uint32_t fill_value;
    ITileControl* controls;
    IPictureDatabase* parent;
    IPictureDatabase* child;

    // The load protocol proper: the cell's tile pinned, so that no other
    // thread's load evicts it until the pin goes; empty when no tile can be
    // had or the cell's saved pixels cannot be read. The saved pixels are read
    // outside the load lock while the cell is marked as loading.
    TilePin LoadPinned(int column, int row, bool for_write, bool skip_read, bool keep_caches,
                       bool waitForPins = true);
    // Sets up a tile newly attached to the cell at (column, row).
    void SetUpTile(ITile* tile, ITileControl* control, int column, int row, uint32_t flags);
    // Releases every tile and slot of the grid and makes every cell constant.
    void ReleaseCells();
};

} // namespace Zantiq::Orvella::RIP
