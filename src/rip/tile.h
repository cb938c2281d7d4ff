// Tiles and tile controls of the raster store: a tile is one 240 by 240 buffer
// of 32-bit words lent by the tile manager; a control is one permanent grid cell
// of a picture database that says where its pixels are (a tile, a swap slot, or
// one constant value) and keeps the cell's reduced copies for zoomed-out views.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "utility/queues.h"

namespace Zantiq::Orvella::RIP {

class IPictureDatabase;
class ITile;
class ITileControl;

// What a tile needs of the pool that lent it: a place on the recently stamped
// queue and an up-to-date entry on the constant-tile list. The tile manager
// implements it and hands itself to every tile it makes, so a tile never looks
// the manager up.
class ITilePool {
public:
    // Queues the tile for the next drain unless it is queued already.
    virtual void QueueStamped(ITile* tile) = 0;
    // Lists the tile on the constant-tile list exactly when it has TILE_CONST.
    virtual void UpdateConstiness(ITile* tile) = 0;

protected:
    ~ITilePool() = default;
};

// Tile geometry, fixed for the whole system. The word of row r, column c is
// word r * kTileSize + c.
constexpr int kTileSize = 240;
constexpr int kTileWords = kTileSize * kTileSize; // 57,600
constexpr int kTileBytes = kTileWords * 4;        // 230,400

// value / divisor rounded toward minus infinity (divisor > 0): the tile index
// of a position, also left of or above the grid.
constexpr int FloorDiv(int value, int divisor) {
    const int q = value / divisor;
    return (value % divisor != 0 && value < 0) ? q - 1 : q;
}

// Tile flags (ITile::flags).
enum : uint32_t {
    TILE_FREE = 0x1,        // belongs to no cell
    TILE_LOCKED = 0x4,      // in use by a running operation; never evicted
    TILE_DIRTY = 0x8,       // differs from the cell's copy in the swap file
    TILE_KEEP = 0x20,       // never evicted
    TILE_GRABBED = 0x40,    // scratch tile handed out by grab_tile
    TILE_SCRATCH = 0x80,    // content disposable: reclaimed without writing
    TILE_CONST = 0x8000,    // every word equals const_value; on the constant-tile list
    TILE_LOST = 0x80000,    // content could not be saved
};

// Control flags (ITileControl::flags).
enum : uint32_t {
    CTL_CONST = 0x8000,     // the whole cell is const_value
    CTL_SLOT = 0x10000,     // owns the swap slot at swap_pos
    CTL_SAVED = 0x20000,    // kept by the picture database on undo copies
    CTL_ALIASED = 0x40000,  // saved pixels are those of the paired undo control
    CTL_LOST = 0x80000,     // content lost; constant with a fallback value
    CTL_PATCH = 0x100000,   // const_value but within the patch's rectangle, whose words it holds
};

// The words of a cell that differ from one value, held instead of a whole tile:
// the rectangle that holds them (tile-relative, rows top to bottom - 1, columns
// left to right - 1) and its words row by row. A cell's patch never changes;
// copies of a cell share it.
struct TilePatch {
    int top = 0, left = 0, bottom = 0, right = 0;
    std::vector<uint32_t> words;
};

// Bounds words of a control: four tile-relative bytes top, left, bottom,
// right (top in the most significant byte).
constexpr uint32_t kTileBoundsWhole = 0x0000EFEF;
constexpr uint32_t kTileBoundsEmpty = 0xFFFFFFFF;

// One tile of pixel memory and the bookkeeping the tile manager needs to lend
// it to a cell, stamp its use and write it to the swap file.
class ITile {
public:
    // Takes ownership of a page-aligned buffer of kTileBytes bytes (freed with
    // free() unless the pool takes it back first); the tile starts free. pool is the pool that lends the tile (null
    // for a tile of no pool: it is then never queued or listed).
    explicit ITile(char* data, ITilePool* pool = nullptr);
    ~ITile();
    ITile(const ITile&) = delete;
    ITile& operator=(const ITile&) = delete;

    // Makes the tile free: off the recently stamped queue and the constant-tile
    // list, no cell, flags TILE_FREE, unstamped. data and list_link stay.
    void init_tile();
    // Stamps the tile with the time-stamp counter and queues it for the
    // manager's next drain if it is not queued yet.
    void UpdateLRUTime();
    // Queues the tile as UpdateLRUTime does without changing the stamp.
    void UpdateLRUTimeList();
    // Keeps the tile from eviction while a running operation (a dab walk)
    // works on it, and lets it go again.
    void Lock() { flags |= TILE_LOCKED; }
    void Unlock() { flags &= ~TILE_LOCKED; }
    // Diagnostic text dump of the first rows by columns words (both 0 to 240),
    // or their checksum.
    std::string GetDataAsText(int columns, int rows, bool checksum) const;

    // The tile whose list_link or lru_link is the given queue element.
    static ITile* FromListLink(Zantiq::Orvella::Utility::queue* link);
    static ITile* FromLRULink(Zantiq::Orvella::Utility::queue* link);

    // Read-only views of the bookkeeping; the store's own classes change it.
    unsigned int* Data() const { return data; }
    uint32_t Flags() const { return flags; }
    ITileControl* Control() const { return control; }
    IPictureDatabase* Database() const { return database; }
    uint32_t ConstValue() const { return const_value; }
    // The stamp and the pin count are read atomically: other threads change
    // them without the pool's lock.
    uint64_t LRUStamp() const { return __atomic_load_n(&lru_stamp, __ATOMIC_RELAXED); }
    int32_t Pins() const { return __atomic_load_n(&pins, __ATOMIC_ACQUIRE); }
    bool OnStampedQueue() const { return lru_linked != 0; }
    ITilePool* Pool() const { return pool; }

private:
    friend class ITileControl;
    friend class ITileManager;
    friend class IPictureDatabase;
    friend class TilePin;
    friend class ScanLineIter;
    friend struct TileTestAccess;

    // Takes the tile off the recently stamped queue if it is on it.
    void LeaveLRUQueue();
    // Names the cell at the column and row of the database as the tile's
    // owner, with that cell's rectangle in picture pixels.
    void SetCell(ITileControl* cell, IPictureDatabase* db, int column, int row);

    Zantiq::Orvella::Utility::queue list_link; // place in the manager's tile list
    ITileControl* control;    // cell holding the tile; null when free
    Zantiq::Orvella::Utility::queue lru_link; // place in the manager's recently stamped queue
    int32_t lru_linked;       // 1 while on that queue
    ITile* lru_tile;          // always this tile
    uint32_t flags;
    uint64_t lru_stamp;       // time of last use; 0 when never stamped since freed
    IPictureDatabase* database;
    int16_t top, left, bottom, right; // the cell's rectangle in picture pixels
    uint32_t const_value;
    unsigned int* data;       // kTileWords words, page-aligned, owned
    int32_t pins = 0;         // runs copying into or out of the tile now; never evicted while > 0
    ITilePool* pool;          // the pool that lent the tile; null for none
};

// One grid cell of a picture database.
class ITileControl {
public:
    // Reduced copies for zoomed-out display, by view scale.
    enum cache_type : int {
        cache_half = 0,      // 1/2: 120 x 120 pixels
        cache_quarter = 1,   // 1/4: 60 x 60
        cache_eighth = 2,    // 1/8: 30 x 30
        cache_sixteenth = 3, // 1/16: 15 x 15
    };
    static constexpr int kCacheTypes = 4;
    // Bytes of the cache buffer of each type.
    static constexpr int kCacheBytes[kCacheTypes] = {57600, 14400, 3600, 900};

    ITileControl();
    ~ITileControl();
    ITileControl(const ITileControl&) = delete;
    // Copies bounds, tile, flags, const_value and swap_pos; never the caches
    // (its own are freed and marked stale).
    ITileControl& operator=(const ITileControl& other);

    // tile, flags, const_value and swap_pos to 0, caches freed; bounds kept.
    void Clear();
    // The attached tile (may be null). With keepCaches false every cache is
    // first marked stale: a caller that may write asks with false.
    ITile* RGetTile(bool keepCaches);
    void RCopyBounds(const ITileControl& other);
    void RSwapBounds(ITileControl& other);
    // Records that the cell is about to change through its own tile: the
    // control loses CTL_CONST and CTL_ALIASED, the tile becomes dirty and
    // stops being constant.
    void DirtyTile(ITile* tile);

    // Gives the cache buffer of the type, allocating it when absent; true when
    // its content must be (re)computed.
    bool GetCacheTile(cache_type type, void*& buffer);
    void ValidateCache(cache_type type);
    void DisposeCache();
    int GetCacheMemoryAllocated() const;
    void GetTileUseCounts(int* counts);
    static int GetTotalCacheMemoryAllocated();
    static int GetCacheCount(unsigned long* count);

    // Lets undo keep current's saved pixels by taking over its swap slot;
    // false (nothing changed) when the swap file is closed, a control is lost
    // or a write fails.
    static bool alias_tile_for_undo(ITileControl* current, ITileControl* undo);
    // Gives the slot back; false when the swap file is closed or current is
    // not aliased.
    static bool unalias_tile_for_undo(ITileControl* current, ITileControl* undo);
    // Discards the cell's tile (unwritten) and its swap slot.
    void cleanse_undo_tile();
    // Reports a pending swap-file creation error (code 603) to the host once.
    static void checkTempFileError();

    // Gives a tile just taken from the tile manager to this cell: the cell
    // holds it, the tile names the cell, and the tile's flags are cleared.
    void AttachTile(ITile* tile);
    // Makes a cell that holds neither a tile nor a swap slot one constant
    // value (flags CTL_CONST alone).
    void SetConstant(uint32_t value);
    // Makes such a cell `value` but within the patch (flags CTL_PATCH alone).
    void SetPatch(uint32_t value, std::shared_ptr<const TilePatch> words);

    // Read-only views of the cell's state.
    uint32_t Flags() const { return flags; }
    uint32_t ConstValue() const { return const_value; }
    ITile* Tile() const { return tile; }
    int64_t SwapPos() const { return swap_pos; }
    // Alpha bounds (which 0) or data bounds (which 1); see kTileBoundsWhole.
    uint32_t Bounds(int which) const { return bounds[which]; }
    const void* Cache(cache_type type) const { return cache[type]; }
    // The cell's patch while it has CTL_PATCH, else null.
    const TilePatch* Patch() const { return patch.get(); }
    bool CacheStale(cache_type type) const { return cache_stale[type] != 0; }
    // Whether the cache of the type is made and current, read in acquire order after
    // ValidateCache's release: a thread that finds it ready sees the pixels it holds.
    bool CacheReady(cache_type type) const {
        return __atomic_load_n(&cache_stale[type], __ATOMIC_ACQUIRE) == 0 && cache[type] != nullptr;
    }
    bool Loading() const { return loading != 0; }
    // A stamp that moves on whenever the cell's pixels may have changed (a writer takes its
    // tile, it becomes constant, takes a tile, is copied, cleared or swapped) but not when its
    // tile is only saved, released or read back in, and is never the same for two cells made
    // one after the other: views that keep pixels made from the cell compare it.
    uint64_t ChangeStamp() const { return __atomic_load_n(&change_stamp, __ATOMIC_RELAXED); }
    // Whether the cell's tile is off the cell while it is being saved.
    bool Writing() const { return writing != 0; }

private:
    friend class ITile;
    friend class ITileManager;
    friend class IPictureDatabase;
    friend struct TileTestAccess;

    uint32_t bounds[2];       // alpha bounds, data bounds
    ITile* tile;
    uint32_t flags;
    uint32_t const_value;
    int64_t swap_pos;         // byte position of the slot; 0 = none
    void* cache[kCacheTypes];
    unsigned char cache_stale[kCacheTypes];
    // Set while a load reads the cell's saved pixels outside the load lock;
    // other loads of the cell wait for it. Read and written under that lock.
    uint8_t loading = 0;
    // Set while an eviction or a flush saves the cell's tile outside the pool
    // lock: the tile is off the cell meanwhile, and loads of the cell and
    // operations that take its tile wait. Read and written under the pool lock.
    uint8_t writing = 0;
    uint64_t change_stamp;
    // The words a CTL_PATCH cell holds; a tile attached to the cell and not
    // dirty holds the same.
    std::shared_ptr<const TilePatch> patch;

    void MarkCachesStale();
    // The stamp moves on (NewChangeStamp: to one no cell has had).
    void StepChangeStamp() { __atomic_store_n(&change_stamp, change_stamp + 1, __ATOMIC_RELAXED); }
    void NewChangeStamp();
    // Gives the cell's tile back to the pool (free, at the front of the list)
    // and frees the caches, once no save of it is in progress; under the
    // pool lock, so that no eviction chooses the tile meanwhile.
    void ReleaseTile();
};

} // namespace Zantiq::Orvella::RIP
