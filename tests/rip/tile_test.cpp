// Tests of tiles and tile controls: free tiles, use stamps, dirtying, the
// reduced-copy caches, copying controls and the text dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tile_store_fixture.h"
#include "tile_test_access.h"
#include "tile_store_probe.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace {

// Exercises single tiles and tile controls without building a picture database. Tiles come from
// the shared ITileManager instance through a probe, controls live on the stack, and TileTestAccess
// sets flags and fields by hand where a test needs a particular state. The constant list and the
// stamped queue belong to the manager and are checked by exact counts, so the tests rely on both
// being empty at the start, and each tile a test allocates is freed before it ends.
class TileTest : public TileStoreTest {};

// Compares addresses along the whole list, so it tells whether this very tile is listed, not one
// with an equal value.
bool Listed(RIP::TileStoreProbe manager, RIP::ITile* tile) {
    for (RIP::ITile* t : manager->ConstTiles())
        if (t == tile) return true;
    return false;
}

TEST_F(TileTest, NewTileIsFreeUnstampedAndOwnsItsBuffer) {
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    RIP::ITile* tile = manager->AllocTile();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->Flags(), RIP::TILE_FREE);
    EXPECT_EQ(tile->LRUStamp(), 0u);
    EXPECT_EQ(tile->OnStampedQueue(), 0);
    // The back pointer is set from the start, before the tile has been on a queue.
    EXPECT_EQ(RIP::TileTestAccess::lru_tile(tile), tile);
    EXPECT_EQ(tile->Control(), nullptr);
    EXPECT_EQ(tile->Database(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(tile->Data()) % 4096, 0u);
    EXPECT_EQ(manager->get_n_tiles(), 0u); // AllocTile neither lists nor counts
    // The whole buffer is usable.
    tile->Data()[0] = 1;
    tile->Data()[RIP::kTileWords - 1] = 2;
    manager->FreeTile(tile);
    // Nothing is asserted: freeing null passes by returning.
    manager->FreeTile(nullptr);
}

TEST_F(TileTest, StampingQueuesOnceAndKeepsPlace) {
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    RIP::ITile* a = manager->AllocTile();
    RIP::ITile* b = manager->AllocTile();
    a->UpdateLRUTime();
    b->UpdateLRUTime();
    // The newest stamp goes to the front.
    EXPECT_EQ(manager->LRUQueueHead()->next, &RIP::TileTestAccess::lru_link(b));
    // The queue is circular through its head, so with two entries next is the newest (b) and prev
    // the oldest (a).
    EXPECT_EQ(manager->LRUQueueHead()->prev, &RIP::TileTestAccess::lru_link(a));
    uint64_t first = a->LRUStamp();
    EXPECT_NE(first, 0u);
    a->UpdateLRUTime();
    // Equal stamps are accepted, as the two calls may come too close together to differ.
    EXPECT_GE(a->LRUStamp(), first);
    // Stamping a tile that is already queued renews its stamp but does not move it: a stays at the
    // back behind b, so queue order is not strictly stamp order.
    EXPECT_EQ(manager->LRUQueueHead()->prev, &RIP::TileTestAccess::lru_link(a));
    EXPECT_EQ(countqueue(manager->LRUQueueHead()), 2);
    // Stamp-free queueing leaves the stamp alone; init_tile takes it off.
    a->init_tile();
    EXPECT_EQ(a->LRUStamp(), 0u);
    EXPECT_EQ(a->OnStampedQueue(), 0);
    a->UpdateLRUTimeList();
    EXPECT_EQ(a->LRUStamp(), 0u);
    // Being queued does not imply a stamp: a is on the queue here with stamp 0.
    EXPECT_EQ(a->OnStampedQueue(), 1);
    manager->FreeTile(a);
    manager->FreeTile(b);
    EXPECT_EQ(countqueue(manager->LRUQueueHead()), 0);
}

TEST_F(TileTest, DirtyTileOnConstantTileLeavesTheConstantList) {
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    RIP::ITile* tile = manager->AllocTile();
    RIP::ITileControl control;
    // Set by hand so that one DirtyTile call shows which flags go and which stay: the constant and
    // aliased flags are cleared, the slot flag survives.
    RIP::TileTestAccess::flags(control) = RIP::CTL_CONST | RIP::CTL_ALIASED | RIP::CTL_SLOT;
    RIP::TileTestAccess::flags(tile) = RIP::TILE_CONST;
    manager->UpdateConstiness(tile);
    manager->UpdateConstiness(tile); // listed once only
    ASSERT_EQ(manager->ConstTiles().size(), 1u);
    // The tile also trades its constant flag for the dirty one, and has to leave the manager's
    // list, which would otherwise still offer it as a constant tile.
    control.DirtyTile(tile);
    EXPECT_EQ(control.Flags(), RIP::CTL_SLOT);
    EXPECT_EQ(tile->Flags(), RIP::TILE_DIRTY);
    EXPECT_FALSE(Listed(manager, tile));
    // A freed constant tile leaves the list too.
    RIP::TileTestAccess::flags(tile) = RIP::TILE_CONST;
    manager->UpdateConstiness(tile);
    // Resetting the tile must unlist it as well, not just clear its flags.
    tile->init_tile();
    EXPECT_FALSE(Listed(manager, tile));
    manager->FreeTile(tile);
}

// GetCacheTile returns true when the caller has to fill the buffer and false when its content is
// still good. It keeps returning true, with the same buffer, until ValidateCache is called, so a
// caller validates only after filling.
TEST_F(TileTest, CacheProtocol) {
    RIP::ITileControl control;
    void* buffer = nullptr;
    EXPECT_TRUE(control.GetCacheTile(RIP::ITileControl::cache_quarter, buffer));
    ASSERT_NE(buffer, nullptr);
    std::memset(buffer, 0xAB, 14400); // the table's size is usable
    void* again = nullptr;
    EXPECT_TRUE(control.GetCacheTile(RIP::ITileControl::cache_quarter, again)); // still stale
    EXPECT_EQ(again, buffer);
    control.ValidateCache(RIP::ITileControl::cache_quarter);
    EXPECT_FALSE(control.GetCacheTile(RIP::ITileControl::cache_quarter, again));
    EXPECT_EQ(control.RGetTile(true), nullptr); // keeps the caches valid
    EXPECT_FALSE(control.GetCacheTile(RIP::ITileControl::cache_quarter, again));
    // Passing false marks the caches stale even though there is no tile to return. The buffer
    // itself is kept, as the unchanged address below shows.
    EXPECT_EQ(control.RGetTile(false), nullptr); // no tile, caches still stale
    EXPECT_TRUE(control.GetCacheTile(RIP::ITileControl::cache_quarter, again));
    EXPECT_EQ(again, buffer);
    control.ValidateCache(RIP::ITileControl::cache_quarter);
    control.DisposeCache();
    EXPECT_EQ(control.GetCacheMemoryAllocated(), 0);
    EXPECT_TRUE(control.GetCacheTile(RIP::ITileControl::cache_quarter, again));
}

TEST_F(TileTest, CacheMemoryCountsEveryType) {
    RIP::ITileControl control;
    void* buffer;
    // Each size is a quarter of the one before: 57600, 14400, 3600 and 900 bytes, 76500 together.
    // Buffers are allocated on first request, so the total grows by one size per round.
    const int expected[] = {57600, 57600 + 14400, 57600 + 14400 + 3600, 76500};
    for (int type = 0; type < 4; ++type) {
        control.GetCacheTile(RIP::ITileControl::cache_type(type), buffer);
        EXPECT_EQ(control.GetCacheMemoryAllocated(), expected[type]);
    }
    // Filled with 7 so that a zero sum proves the call wrote the counts.
    int counts[4] = {7, 7, 7, 7};
    control.GetTileUseCounts(counts);
    EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3], 0);
    unsigned long n = 5;
    EXPECT_EQ(RIP::ITileControl::GetCacheCount(&n), 0);
    // The count is left as it was: the call does not write through its pointer.
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(RIP::ITileControl::GetTotalCacheMemoryAllocated(), 0);
}

TEST_F(TileTest, ClearAssignAndBounds) {
    RIP::ITileControl a;
    EXPECT_EQ(a.Bounds(0), RIP::kTileBoundsWhole);
    EXPECT_EQ(a.Bounds(1), RIP::kTileBoundsWhole);
    RIP::TileTestAccess::bounds(a)[0] = 0x01020304;
    RIP::TileTestAccess::bounds(a)[1] = 0x05060708;
    RIP::TileTestAccess::flags(a) = RIP::CTL_SLOT | RIP::CTL_CONST;
    RIP::TileTestAccess::const_value(a) = 0x11223344;
    RIP::TileTestAccess::swap_pos(a) = 230400;
    void* buffer;
    a.GetCacheTile(RIP::ITileControl::cache_half, buffer);

    RIP::ITileControl b;
    // Gives b a valid cache of its own, so that the assignment has something to free and to mark
    // stale.
    b.GetCacheTile(RIP::ITileControl::cache_sixteenth, buffer);
    b.ValidateCache(RIP::ITileControl::cache_sixteenth);
    b = a;
    EXPECT_EQ(b.Bounds(0), 0x01020304u);
    EXPECT_EQ(b.Bounds(1), 0x05060708u);
    EXPECT_EQ(b.Flags(), RIP::CTL_SLOT | RIP::CTL_CONST);
    EXPECT_EQ(b.ConstValue(), 0x11223344u);
    EXPECT_EQ(b.SwapPos(), 230400);
    EXPECT_EQ(b.GetCacheMemoryAllocated(), 0); // caches never copied, own ones freed
    EXPECT_TRUE(b.CacheStale(RIP::ITileControl::cache_sixteenth));

    a.Clear();
    EXPECT_EQ(a.Flags(), 0u);
    EXPECT_EQ(a.ConstValue(), 0u);
    EXPECT_EQ(a.SwapPos(), 0);
    EXPECT_EQ(a.GetCacheMemoryAllocated(), 0);
    EXPECT_EQ(a.Bounds(0), 0x01020304u); // kept

    RIP::ITileControl c;
    // c starts with the whole-tile bounds, so after the exchange a holds those and c holds a's old
    // ones.
    c.RSwapBounds(a);
    EXPECT_EQ(c.Bounds(1), 0x05060708u);
    EXPECT_EQ(a.Bounds(1), RIP::kTileBoundsWhole);
    a.RCopyBounds(c);
    EXPECT_EQ(a.Bounds(0), 0x01020304u);
}

TEST_F(TileTest, TextDump) {
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    RIP::ITile* tile = manager->AllocTile();
    EXPECT_EQ(tile->GetDataAsText(240, 240, false), "No Tile Control!");

    RIP::ITileControl control;
    RIP::TileTestAccess::control(tile) = &control;
    RIP::TileTestAccess::flags(control) = RIP::CTL_CONST;
    // Set on the tile while the constant flag is set on the control: the dump decides by the
    // control's flag but prints the tile's value.
    RIP::TileTestAccess::const_value(tile) = 0xFF000000;
    EXPECT_EQ(tile->GetDataAsText(3, 3, true), "Const tile, const value = ff000000\n");

    RIP::TileTestAccess::flags(control) = 0;
    std::memset(tile->Data(), 0, RIP::kTileBytes);
    EXPECT_EQ(tile->GetDataAsText(240, 1, true), "7008\n");

    tile->Data()[0] = 0xA;
    tile->Data()[1] = 0x10;
    // Rows are 240 words apart, so this is the first pixel of the second row, printed as ff00 in
    // hexadecimal.
    tile->Data()[240] = 0xFF00;
    EXPECT_EQ(tile->GetDataAsText(2, 2, false), "a 10 \nff00 0 \n");
    std::string wide = tile->GetDataAsText(31, 1, false);
    EXPECT_EQ(wide.substr(0, 4), "a 10");
    // A line break after each thirtieth column, then one after the row.
    EXPECT_EQ(wide.substr(wide.size() - 6), "0 \n0 \n");

    // Kept so that the tile goes back to the manager with the buffer it was allocated with.
    unsigned int* saved = tile->Data();
    RIP::TileTestAccess::data(tile) = nullptr;
    EXPECT_EQ(tile->GetDataAsText(1, 1, false), "No Data!");
    RIP::TileTestAccess::data(tile) = saved;
    // The control is a local of this test, so the tile is detached from it before being freed.
    RIP::TileTestAccess::control(tile) = nullptr;
    manager->FreeTile(tile);
}

} // namespace
