// The process-wide tile pool: lends tiles to the cells of picture databases
// within a memory budget drawn from physical memory, evicts the least recently
// used unlocked tile to the swap file when the budget is full, and keeps the
// swap file's slots.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include <sys/types.h>

#include "platform/core/registered.h"
#include "rip/store_locks.h"
#include "rip/tile.h"
#include "rip/tile_arena.h"
#include "utility/tile_memory.h"

struct HFSUniStr255;

namespace Zantiq::Orvella::RIP {

// Measures a tile's data bounds into its control when it is saved. The store's
// start-up registers the picture databases' measure; the default leaves the
// bounds alone.
class ITileBoundsMeasure {
public:
    virtual ~ITileBoundsMeasure() = default;
    virtual void MeasureSavedTile(ITile*) {}
};
using TileBoundsMeasure = Registered<ITileBoundsMeasure>;

// Budget charged for one tile: its pixel buffer and its record.
constexpr long long kTileBudgetBytes = 230504;
// Memory left to the system by the budget: 500 MiB.
constexpr long long kSystemReservedBytes = 524288000;
// The smallest budget in tiles and in bytes of tiles.
constexpr unsigned kMinimumTiles = 8;
constexpr long long kMinimumTileBytes = 16777216;
// Swap file growth step in slots, and the initial slot map size in bytes.
constexpr long long kSwapGrowthSlots = 251;
constexpr long long kInitialSlotMapBytes = 2000;
// The most tiles virtual_reserve_pages prepares at once.
constexpr int kMaxReservedTiles = 136;
// The most tiles made ahead (KeepTilesAhead): 64 MiB of them, what the first
// whole-layer operation of a picture of 3000 x 2000 takes. A larger picture's
// operation takes the rest as it goes, rather than the pool holding two more
// pictures' worth of idle tiles beside the picture.
constexpr unsigned kMostTilesAhead = unsigned((64LL << 20) / kTileBudgetBytes);
// The most tiles filled from patched cells for reading that stay with their
// cells (BoundPatchTiles), and how many such fills pass between two counts.
constexpr unsigned kMostPatchTiles = 256;
constexpr unsigned kPatchFillsBetweenCounts = 32;
// Grabbed tiles held beside the budget for each OpenMP thread: the display
// code's five run buffers and twelve position tiles (wet, marker and
// combination scratch) of a thread.
constexpr int kScratchTilesPerThread = 17;

// Request kinds of get_free_tile.
enum gft_types : int {
    gft_any = 0,      // a fresh tile, a new one under budget, else an eviction
    gft_reuse = 1,    // reuse only (shrinking the pool); never allocates
    gft_any_too = 2,  // as gft_any
    gft_const = 3,    // a constant tile already holding the value; never allocates
};

// Counts shown by the memory information dialog.
struct RIPInfo {
    int32_t n_tiles;
    int32_t locked_tiles;
    int32_t free_tiles;
};

// Tile budget for a physical memory size in megabytes and a percentage: the
// share less 500 MiB for the system, at least 16 MiB of tiles and 8 tiles.
unsigned ComputeMaxTiles(long long megabytes, int percent);
// Physical memory in megabytes.
long long PhysicalMemoryMegabytes();
// The memory a process may have: `megabytes` of physical memory, or less
// when its address space is limited to `addressLimit` bytes (tiles beyond
// the limit could never be had, so the budget is drawn from it).
long long MemoryWithinAddressLimit(long long megabytes, unsigned long long addressLimit);
// The same for this process: its physical memory within its address-space limit.
long long UsableMemoryMegabytes();

class ITileManager final : public Zantiq::Orvella::Utility::IMemoryPreparer, public ITilePool {
public:
    // The singleton, created on first use (and registered as the utility
    // library's tile manager).
    static ITileManager* instance();
    // The singleton if it exists; never creates it.
    static ITileManager* existing() { return __atomic_load_n(&m_instance, __ATOMIC_ACQUIRE); }
    // Finalizes the tile server and destroys the singleton. The registered
    // holders of grabbed tiles (rip/grabbed_tiles.h) give them back first,
    // while the pool still exists.
    static void finalize();

    ITileManager(const ITileManager&) = delete;
    ITileManager& operator=(const ITileManager&) = delete;

    // The budget, as the host and the memory dialog see it.
    void SetPhysicalMemoryUsage(int percent);
    unsigned long long GetTotalMemForApp() const;
    unsigned long long GetDesiredFreeMem() const;
    bool memory_prep(unsigned long long bytes) override;
    unsigned int get_n_tiles() const;
    int free_tiles();
    int locked_tiles();

    // A block for one pass's working copy of a picture, from the tiles'
    // arena (whole huge pages while they come quickly: TileArena::TakeBlock);
    // its data() is null when no memory can be had.
    ArenaBlock WorkingBlock(size_t bytes) { return ArenaBlock(tile_memory, bytes); }

    // Scratch tiles, handed back with ungrab_tile. Grabbed tiles up to
    // kScratchTilesPerThread for each OpenMP thread are held beside the
    // budget, not in it: the per-thread scratch the display code keeps for
    // the process would otherwise take the whole of a small budget on a
    // machine of many cores and leave the pictures no tile. Further grabbed
    // tiles come out of the budget. A handed-back tile beyond the pool's
    // limit goes back to the system.
    ITile* grab_tile();
    void ungrab_tile(ITile* tile);

    // Tiles made ahead: a thread of the pool's own keeps up to `tiles` new
    // tiles (at most a quarter of the budget and kMostTilesAhead) ready, their
    // pages already supplied by the system, and the pool takes one of them
    // wherever it would make a new tile; each one taken is made again in the background.
    // An opened document asks for what its first whole-layer operations will
    // need, so that they do not wait for the system's fresh pages. A request
    // only raises the number; tiles made ahead count against the budget and
    // are the first that trimming frees (the number then falls to those left).
    // Where the calling thread may run on one processor only, the request is
    // ignored: tiles are made as they are needed.
    void KeepTilesAhead(unsigned tiles);
    // Tiles made ahead and not yet taken.
    unsigned TilesAhead();

    // Told by each load that filled a tile from a patched cell for reading:
    // now and then, the pool counts the tiles of patched cells that hold
    // their patch (not written since), and beyond kMostPatchTiles gives the
    // least recently used of them back (to half as many), unless in use: a
    // composite of many small layers then keeps a bounded number of tiles.
    void BoundPatchTiles();

    // The swap file, as the host sees it: its name, the idle-time writer, the
    // error flags it polls and clears, and the shut-down.
    void SetTempFileName(const HFSUniStr255& name);
    bool write_dirty_buffer();
    bool GetTempFileOpen() const { return temp_file_open; }
    bool GetTempFileOverflow() const { return temp_file_overflow; }
    void SetTempFileOverflow(bool value) { temp_file_overflow = value; }
    bool GetDiskError() const { return disk_error; }
    void SetDiskError(bool value) { disk_error = value; }
    void cleanupTiles();

private:
    // The store's own classes work the pool and the swap file directly; tests
    // and benchmarks reach the same operations through TileStoreProbe.
    friend class ITile;
    friend class ITileControl;
    friend class IPictureDatabase;
    friend struct TileStoreProbe;

    ITileManager();
    ~ITileManager() override;

    // ------------------------------------------------ budget and pool
    bool init_tiles();
    void SetupMaximumTiles();
    unsigned long long GetFreeMem() const;
    long long free_mem(long long bytes);
    // A free tile detached from any cell (unpinned), or null.
    ITile* get_free_tile(gft_types kind, unsigned int value);
    // A tile as get_free_tile gives it, already pinned (pins 1) before any
    // other request can take it; null when none can be had. *busy (when
    // given) then tells whether a tile was passed over only because a copy
    // held it pinned: the request may wait for that copy to end and ask again.
    // A dirty tile evicted on the way is written outside the pool lock (its
    // cell marked as writing), so other threads' loads go on meanwhile. The
    // caller must not hold the pool lock.
    ITile* TakePinnedTile(gft_types kind, unsigned int value, bool* busy = nullptr);
    void virtual_reserve_pages(short count);
    ITile* AllocTile();
    void FreeTile(ITile* tile);
    // The tiles-ahead thread's loop; the number it keeps now (the request
    // within a quarter of the budget); whether it has one to make. The last
    // runs under ahead_lock.
    void MakeTilesAhead();
    unsigned AheadTarget() const;
    bool AheadWanted() const;
    // Waits until the tiles-ahead thread has nothing to make, at most
    // `seconds`; true when it is idle.
    bool WaitForTilesAhead(double seconds);
    // Stops the tiles-ahead thread and frees the tiles it made.
    void StopMakingAhead();
    // Processor seconds the tiles-ahead thread has used (0 before it starts);
    // the tiles it has made and the tiles the pool has taken from them.
    double AheadSeconds();
    uint64_t AheadMade() { return __atomic_load_n(&ahead_made, __ATOMIC_RELAXED); }
    uint64_t AheadTaken() { return __atomic_load_n(&ahead_taken, __ATOMIC_RELAXED); }
    // These two take the tilesPool section themselves.
    void MoveToListFront(ITile* tile);
    void MoveToListBack(ITile* tile);
    // Lists the tile on const_tiles exactly when it has TILE_CONST.
    void UpdateConstiness(ITile* tile) override;
    void QueueStamped(ITile* tile) override;
    ITile* FindConstTile(unsigned int value);
    int memory_free_tiles();
    // Makes a tile taken for a cell free again, unpinned, at the list front.
    void GiveBackPinned(ITile* tile);

    // The tilesPool section guards the order of tile_list, the choice of
    // eviction candidates and the cells' tile pointers as evictions see them.
    // It may be taken again by the thread holding it.
    static void LockTilesPool();
    static void UnlockTilesPool();

    // The budget in tiles, and its replacement (the pool shrinks to it as
    // tiles are asked for); the memory percentage it was computed from.
    unsigned int GetMaxTiles() const { return max_tiles; }
    void SetMaxTiles(unsigned int tiles) { max_tiles = tiles; }
    int GetMemoryPercent() const { return memory_percent; }

    // ------------------------------------------------ swap file
    bool generate_mac_swap_file_path();
    char* getSwapFilePath();
    bool open_temp_file(bool unused = false);
    bool close_temp_file();
    bool expand_temp_file(long long last);
    bool allocate_tile_in_temp_file(ITileControl* control);
    void free_tile_in_temp_file(ITileControl* control);
    bool write_tile(ITile* tile, ITileControl* control);
    bool flush_tile(ITile* tile, bool release);
    bool read_tile(ITile* tile, long long pos);

    // What saving a tile came to.
    enum class SaveOutcome { saved, failed, no_slot };
    // write_tile without asking the host to free slots: a save that finds no
    // slot says so, and the caller asks the host once nothing is marked as
    // writing (the host's answer may dispose of databases).
    SaveOutcome SaveTile(ITile* tile, ITileControl* control);
    // The host's free-memory callback, asked for slots when the file cannot
    // grow; true when it released something and a slot may now be had.
    bool AskHostForSlots();
    // Under the pool lock: takes an unpinned dirty tile off its cell for a
    // save outside the lock (the tile pinned, the cell marked as writing);
    // false when the tile is in use or its cell busy.
    bool BeginSave(ITile* tile);
    // Under the pool lock, after BeginSave and the save: a tile that was
    // saved and is to be released becomes free and stays pinned for the
    // caller; any other goes back to its cell (still dirty when its save
    // failed) unpinned. The cell's mark is cleared either way.
    void EndSave(ITile* tile, bool saved, bool release);
    // Saves a dirty tile of a cell outside the pool lock, without releasing
    // it; true when it was saved or needed no save. Asks the host for slots
    // when the file cannot grow.
    bool SaveAttached(ITileControl* control);

    // The swap file's full path ("" before it exists), and whether the path
    // still names the file this manager created.
    const std::string& SwapFilePath() const { return swap_file_path; }
    // The name the host gave the swap file (UTF-16; empty for the default).
    const std::u16string& SwapFileName() const { return swap_file_name; }
    bool SwapFileIsOurs() const;
    // Whether an open descriptor refers to the file this manager created.
    bool DescriptorIsSwapFile(int fd) const;
    // Removes the swap file when the path still names the file this manager
    // created; true when it was removed.
    bool RemoveOwnSwapFile();

    // What the swap file's bookkeeping holds, for checks: slots in the file,
    // bytes per slot, the slot map's size and one entry.
    long long SlotCount() const { return slot_count; }
    long long SlotSize() const { return slot_size; }
    long long SlotMapCapacity() const { return slot_map_capacity; }
    bool HasSlotMap() const { return slot_map != nullptr; }
    bool SlotInUse(long long slot) const {
        return slot_map && slot >= 0 && slot < slot_map_capacity && slot_map[slot] != 0;
    }

    // The pool's lists as they stand, for inspection: the tile list in
    // eviction order, the recently stamped queue and the constant tiles.
    Zantiq::Orvella::Utility::queue* TileListHead() { return &tile_list; }
    Zantiq::Orvella::Utility::queue* LRUQueueHead() { return &lru_queue; }
    std::vector<ITile*> ConstTiles();
    // The memory the tiles' buffers come from.
    TileArena& TileMemory() { return tile_memory; }

    void ComputeBudget();
    // The grabbed tiles held beside the budget; the pool's limit (the budget
    // and those); the tiles counted against the budget.
    long long ScratchBesideBudget() const;
    long long PoolLimit() const { return (long long)max_tiles + ScratchBesideBudget(); }
    long long BudgetedTiles() const { return (long long)n_tiles - ScratchBesideBudget(); }
    void DrainLRUQueue();
    // The first evictable tile of the list; *passedPinned tells whether a
    // tile evictable but for its pins was passed over.
    ITile* FirstEvictable(bool* passedPinned);
    void LinkAtTail(ITile* tile);
    bool OpenTempFileLocked();
    // Makes the swap file if needed and connects the disk client to it.
    bool ConnectSwapClient();
    bool ExpandTempFileLocked(long long last);
    // A free slot for the control, growing the file when none is free; false
    // when the file can neither be opened nor grown.
    bool TakeSlot(ITileControl* control);

    static ITileManager* m_instance;

    unsigned int max_tiles = kMinimumTiles;
    unsigned int n_tiles = 0;
    unsigned int grabbed_tiles = 0;    // grabbed and not yet handed back
    int memory_percent = 75;
    bool temp_file_open = false;
    bool temp_file_overflow = false;
    unsigned long long desired_free_mem = 5000000;
    Zantiq::Orvella::Utility::queue tile_list;
    std::vector<ITile*> const_tiles;
    Zantiq::Orvella::Utility::queue lru_queue;
    int fork_ref = -1;                 // read-only descriptor; -1 when closed
    long long slot_map_capacity = kInitialSlotMapBytes;
    unsigned char* slot_map = nullptr;
    long long slot_count = 0;
    long long slot_size = 0;
    bool disk_error = false;
    bool initialised = false;          // first-time initialisation has run
    std::unordered_set<ITile*> const_listed; // membership of const_tiles
    long long first_free_slot = 1;     // no free slot below this number
    std::u16string swap_file_name;
    std::string swap_file_path;
    bool swap_file_created = false;
    dev_t swap_file_dev = 0;
    ino_t swap_file_ino = 0;
    char swap_path_buffer[2048] = {};
    TileArena tile_memory;             // the tiles' pixel buffers
    // Tiles made ahead (counted in n_tiles, on no list until taken), under
    // the pool lock; their number is also kept where the thread reads it.
    std::vector<ITile*> made_ahead;
    unsigned ahead_count = 0;          // atomic reads and writes
    uint64_t ahead_made = 0, ahead_taken = 0; // atomic counts
    unsigned patch_fills = 0;          // loads filled from patches, under the pool lock
    std::mutex ahead_lock;             // the fields below
    std::condition_variable ahead_wake; // to the thread: a tile to make, or stop
    std::condition_variable ahead_idle; // from the thread: nothing to make
    unsigned ahead_wanted = 0;
    bool ahead_stop = false;
    bool ahead_making = false;
    std::thread ahead_maker;
};

// Order of two recently stamped queue entries: unstamped first, then from the
// latest stamp to the earliest.
int lruDirtyComparison(Zantiq::Orvella::Utility::queue* a, Zantiq::Orvella::Utility::queue* b);
// Stable merge sort of the circular queue at head; the sorted run is linked
// behind newHead.
void queue_mergesort(Zantiq::Orvella::Utility::queue* head,
                     int (*compare)(Zantiq::Orvella::Utility::queue*,
                                    Zantiq::Orvella::Utility::queue*),
                     Zantiq::Orvella::Utility::queue* newHead);
int getNumElements(const char* name);
// Converts zero-terminated Mac Roman text into a name record (at most 255 units).
void GetUnicodeString(const unsigned char* text, HFSUniStr255& name);

} // namespace Zantiq::Orvella::RIP
