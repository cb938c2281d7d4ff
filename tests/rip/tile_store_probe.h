// Reach into the tile store's own operations for tests and benchmarks: the
// pool, the swap file and the grid operations that no other library calls are
// private to the store, and these probes forward to them. A TileStoreProbe
// stands where an ITileManager* would (manager->write_tile(...) reads the
// same); a DatabaseProbe does the same for a picture database.
#pragma once

#include <memory>
#include <utility>

#include "rip/picture_database.h"
#include "rip/tile_manager.h"

namespace Zantiq::Orvella::RIP {

// Each use expands to one const member template that passes its arguments on unchanged to the
// member of the same name in target, so a call through a probe reaches the store directly and
// takes no lock on the way. decltype(auto) keeps a returned reference a reference, and an empty or
// shorter argument list still lets the target's default arguments apply. Arguments are deduced
// first, so a literal 0 arrives as an int and cannot stand for a null pointer (write nullptr), and
// a braced list cannot be passed at all.
#define ORVELLA_STORE_PROBE(target, name)                                             \
    template <class... A> decltype(auto) name(A&&... args) const {                    \
        return target->name(std::forward<A>(args)...);                                \
    }

// Borrows the manager and copies freely, since it holds one pointer and releases nothing. The
// forwarders are const yet may call operations that change the store, because only the pointer is
// const here, not what it points to.
struct TileStoreProbe {
    // Not checked for null before a forwarder dereferences it.
    ITileManager* manager;

    // Left implicit so that "TileStoreProbe manager = ITileManager::instance()" compiles.
    TileStoreProbe(ITileManager* m) : manager(m) {}
    // Lets a probe be handed to a function that takes the manager pointer.
    operator ITileManager*() const { return manager; }
    // Returns the probe, not the manager, so that manager->write_tile(...) finds the forwarder
    // above instead of the manager's own member.
    const TileStoreProbe* operator->() const { return this; }

    // What every caller has.
    ORVELLA_STORE_PROBE(manager, SetPhysicalMemoryUsage)
    ORVELLA_STORE_PROBE(manager, GetTotalMemForApp)
    ORVELLA_STORE_PROBE(manager, GetDesiredFreeMem)
    ORVELLA_STORE_PROBE(manager, memory_prep)
    ORVELLA_STORE_PROBE(manager, get_n_tiles)
    ORVELLA_STORE_PROBE(manager, free_tiles)
    ORVELLA_STORE_PROBE(manager, locked_tiles)
    ORVELLA_STORE_PROBE(manager, grab_tile)
    ORVELLA_STORE_PROBE(manager, ungrab_tile)
    ORVELLA_STORE_PROBE(manager, SetTempFileName)
    ORVELLA_STORE_PROBE(manager, write_dirty_buffer)
    ORVELLA_STORE_PROBE(manager, GetTempFileOpen)
    ORVELLA_STORE_PROBE(manager, GetTempFileOverflow)
    ORVELLA_STORE_PROBE(manager, SetTempFileOverflow)
    ORVELLA_STORE_PROBE(manager, GetDiskError)
    ORVELLA_STORE_PROBE(manager, SetDiskError)
    ORVELLA_STORE_PROBE(manager, cleanupTiles)

    // The store's own.
    ORVELLA_STORE_PROBE(manager, init_tiles)
    ORVELLA_STORE_PROBE(manager, SetupMaximumTiles)
    ORVELLA_STORE_PROBE(manager, GetFreeMem)
    ORVELLA_STORE_PROBE(manager, free_mem)
    ORVELLA_STORE_PROBE(manager, get_free_tile)
    ORVELLA_STORE_PROBE(manager, TakePinnedTile)
    ORVELLA_STORE_PROBE(manager, virtual_reserve_pages)
    ORVELLA_STORE_PROBE(manager, AllocTile)
    ORVELLA_STORE_PROBE(manager, KeepTilesAhead)
    ORVELLA_STORE_PROBE(manager, TilesAhead)
    ORVELLA_STORE_PROBE(manager, AheadTarget)
    ORVELLA_STORE_PROBE(manager, WaitForTilesAhead)
    ORVELLA_STORE_PROBE(manager, AheadSeconds)
    ORVELLA_STORE_PROBE(manager, AheadMade)
    ORVELLA_STORE_PROBE(manager, AheadTaken)
    ORVELLA_STORE_PROBE(manager, FreeTile)
    ORVELLA_STORE_PROBE(manager, MoveToListFront)
    ORVELLA_STORE_PROBE(manager, MoveToListBack)
    ORVELLA_STORE_PROBE(manager, UpdateConstiness)
    ORVELLA_STORE_PROBE(manager, FindConstTile)
    ORVELLA_STORE_PROBE(manager, memory_free_tiles)
    ORVELLA_STORE_PROBE(manager, GetMaxTiles)
    ORVELLA_STORE_PROBE(manager, SetMaxTiles)
    ORVELLA_STORE_PROBE(manager, BudgetedTiles)
    ORVELLA_STORE_PROBE(manager, GetMemoryPercent)
    ORVELLA_STORE_PROBE(manager, generate_mac_swap_file_path)
    ORVELLA_STORE_PROBE(manager, getSwapFilePath)
    ORVELLA_STORE_PROBE(manager, open_temp_file)
    ORVELLA_STORE_PROBE(manager, close_temp_file)
    ORVELLA_STORE_PROBE(manager, expand_temp_file)
    ORVELLA_STORE_PROBE(manager, allocate_tile_in_temp_file)
    ORVELLA_STORE_PROBE(manager, free_tile_in_temp_file)
    ORVELLA_STORE_PROBE(manager, write_tile)
    ORVELLA_STORE_PROBE(manager, flush_tile)
    ORVELLA_STORE_PROBE(manager, read_tile)
    ORVELLA_STORE_PROBE(manager, SwapFilePath)
    ORVELLA_STORE_PROBE(manager, SwapFileName)
    ORVELLA_STORE_PROBE(manager, SwapFileIsOurs)
    ORVELLA_STORE_PROBE(manager, SlotCount)
    ORVELLA_STORE_PROBE(manager, SlotSize)
    ORVELLA_STORE_PROBE(manager, SlotMapCapacity)
    ORVELLA_STORE_PROBE(manager, HasSlotMap)
    ORVELLA_STORE_PROBE(manager, SlotInUse)
    ORVELLA_STORE_PROBE(manager, TileMemory)
    ORVELLA_STORE_PROBE(manager, TileListHead)
    ORVELLA_STORE_PROBE(manager, LRUQueueHead)
    ORVELLA_STORE_PROBE(manager, ConstTiles)

    static void LockTilesPool() { ITileManager::LockTilesPool(); }
    // Static like the call it makes, so it does not depend on which manager the probe holds.
    static void UnlockTilesPool() { ITileManager::UnlockTilesPool(); }
    // A plain function rather than a forwarding template, so its address can be passed to a sort
    // without deducing argument types. It forwards to the picture database's class, not to the
    // manager.
    static bool comp_tile_da(const ITileControl* a, const ITileControl* b) {
        return IPictureDatabase::comp_tile_da(a, b);
    }
};

// The picture database's operations that only the store itself calls.
struct DatabaseProbe {
    // Borrowed: the database must outlive the probe's last use.
    IPictureDatabase* db;

    DatabaseProbe(IPictureDatabase* d) : db(d) {}
    DatabaseProbe(IPictureDatabase& d) : db(&d) {}
    // Drops the const so that the forwarders can be called on a database seen through a const
    // reference. Changing it that way is valid only if the object itself was not created const.
    DatabaseProbe(const IPictureDatabase& d) : db(const_cast<IPictureDatabase*>(&d)) {}
    // Accepts a unique_ptr with whatever deleter it has, and takes only the raw pointer. Ownership
    // stays with the caller, so a probe kept past a reset() of that pointer would dangle.
    template <class D> DatabaseProbe(const std::unique_ptr<IPictureDatabase, D>& d) : db(d.get()) {}
    const DatabaseProbe* operator->() const { return this; }

    ORVELLA_STORE_PROBE(db, cell_count)
    ORVELLA_STORE_PROBE(db, init_database)
    ORVELLA_STORE_PROBE(db, ClearTiles)
    ORVELLA_STORE_PROBE(db, load_tile_read_only)
    ORVELLA_STORE_PROBE(db, load_unaligned_tile)
    ORVELLA_STORE_PROBE(db, swap_tile_identities)
    ORVELLA_STORE_PROBE(db, GetUndoneRect)
    ORVELLA_STORE_PROBE(db, FindTileDataBounds)
};

#undef ORVELLA_STORE_PROBE

} // namespace Zantiq::Orvella::RIP
