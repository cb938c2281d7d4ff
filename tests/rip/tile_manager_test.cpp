// Tests of the tile pool: the budget, handing out, reusing and evicting
// tiles, scratch tiles, batch reservation, trimming and the stamp order.
#include <gtest/gtest.h>

#include <vector>

#include <omp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "rip/grabbed_tiles.h"
#include "support/two_processors.h"
#include "tile_store_fixture.h"
#include "utility/tile_memory.h"
#include "tile_test_access.h"
#include "tile_store_probe.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace {

class TileManagerTest : public TileStoreTest {
protected:
    // A tile of the pool attached, clean and stamped, to the control.
    static RIP::ITile* Attach(RIP::TileStoreProbe manager, RIP::ITileControl& control) {
        RIP::ITile* tile = manager->get_free_tile(RIP::gft_any, 0);
        if (tile == nullptr) return nullptr;
        control.AttachTile(tile);
        tile->UpdateLRUTime();
        return tile;
    }

    static std::vector<RIP::ITile*> ListOrder(RIP::TileStoreProbe manager) {
        std::vector<RIP::ITile*> order;
        for (Utility::queue* link = manager->TileListHead()->next; link != manager->TileListHead(); link = link->next)
            order.push_back(RIP::ITile::FromListLink(link));
        return order;
    }
};

struct BudgetCase {
    long long megabytes;
    int percent;
    unsigned tiles;
};

TEST(TileBudget, FiguresOfTheBudget) {
    const BudgetCase cases[] = {
        {512, 75, 72},       {1024, 75, 1219},    {2048, 75, 4712},  {4096, 75, 11700},
        {8192, 75, 25674},   {16384, 75, 53624},  {16384, 100, 72257},
        {0, 75, 72},         {100000, 0, 72},     {100000, -5, 72},
    };
    for (const BudgetCase& c : cases)
        EXPECT_EQ(RIP::ComputeMaxTiles(c.megabytes, c.percent), c.tiles) << c.megabytes << " MB at " << c.percent;
}

// A process whose address space is limited (ulimit -v) draws its budget
// from that limit, not from a machine's larger memory: tiles past it could
// never be had, and asking for them would fail instead of evicting.
TEST(TileBudget, AnAddressSpaceLimitBoundsTheMemoryTheBudgetIsDrawnFrom) {
    const struct {
        long long physical;
        unsigned long long limit;
        long long usable;
    } cases[] = {
        {23000, 4ULL << 30, 4096}, {2000, 4ULL << 30, 2000}, {23000, (4ULL << 30) + 1048575, 4096},
        {23000, 1048575, 0},       {23000, ~0ULL, 23000},    {0, 4ULL << 30, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RIP::MemoryWithinAddressLimit(c.physical, c.limit), c.usable) << c.physical << " " << c.limit;
    // This process, limited in a child of its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const struct rlimit limit {4ULL << 30, 4ULL << 30};
        const bool limited = setrlimit(RLIMIT_AS, &limit) == 0;
        _exit(limited && RIP::UsableMemoryMegabytes() == std::min<long long>(4096, RIP::PhysicalMemoryMegabytes()) &&
                      RIP::ComputeMaxTiles(RIP::UsableMemoryMegabytes(), 75) <= 11700
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(TileManagerTest, BudgetIsComputedOnceFromPhysicalMemory) {
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    EXPECT_EQ(manager->GetMaxTiles(), 8u);
    EXPECT_EQ(manager->GetTotalMemForApp(), 8u * 230504u);
    EXPECT_EQ(manager->GetDesiredFreeMem(), 5000000u);
    EXPECT_EQ(RIP::HostInfoStorage::gSystemReservedMemory, 0);
    ASSERT_GT(RIP::PhysicalMemoryMegabytes(), 0);

    manager->SetPhysicalMemoryUsage(60);
    unsigned budget = RIP::ComputeMaxTiles(RIP::UsableMemoryMegabytes(), 60);
    EXPECT_EQ(manager->GetMaxTiles(), budget);
    EXPECT_EQ(RIP::HostInfoStorage::gSystemReservedMemory, 524288000);
    EXPECT_TRUE(manager->HasSlotMap());
    EXPECT_TRUE(manager->init_tiles()); // later calls do nothing

    manager->SetPhysicalMemoryUsage(10);
    EXPECT_EQ(manager->GetMemoryPercent(), 10);
    EXPECT_EQ(manager->GetMaxTiles(), budget);
    EXPECT_EQ(manager->GetFreeMem(), (unsigned long long)budget * 230504u);
}

TEST_F(TileManagerTest, LaterPercentageTrimsAPoolAboveTheBudget) {
    RIP::TileStoreProbe manager = StartedManager(10);
    std::vector<RIP::ITileControl> controls(10);
    for (RIP::ITileControl& control : controls) ASSERT_NE(Attach(manager, control), nullptr);
    manager->SetMaxTiles(4);
    manager->SetPhysicalMemoryUsage(50);
    EXPECT_EQ(manager->get_n_tiles(), 4u);
    int detached = 0;
    for (RIP::ITileControl& control : controls) detached += control.Tile() == nullptr;
    EXPECT_EQ(detached, 6);
}

TEST_F(TileManagerTest, FirstRequestsOnAnEmptyPool) {
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    EXPECT_EQ(manager->get_free_tile(RIP::gft_reuse, 0), nullptr);
    EXPECT_EQ(manager->get_free_tile(RIP::gft_const, 0), nullptr);
    RIP::ITile* tile = manager->get_free_tile(RIP::gft_any, 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(manager->get_n_tiles(), 1u);
    EXPECT_EQ(tile->Flags(), RIP::TILE_FREE);
    // A fresh free tile is reused before the pool grows.
    EXPECT_EQ(manager->get_free_tile(RIP::gft_any_too, 0), tile);
    EXPECT_EQ(manager->get_n_tiles(), 1u);
}

TEST_F(TileManagerTest, PoolGrowsToTheBudgetThenEvictsTheOldest) {
    RIP::TileStoreProbe manager = RIP::ITileManager::instance(); // budget 8
    std::vector<RIP::ITileControl> controls(9);
    std::vector<RIP::ITile*> tiles;
    for (int i = 0; i < 8; ++i) tiles.push_back(Attach(manager, controls[size_t(i)]));
    EXPECT_EQ(manager->get_n_tiles(), 8u);
    // Tile 0 is used again, so tile 1 is now the least recently used.
    tiles[0]->UpdateLRUTime();
    RIP::ITile* evicted = Attach(manager, controls[8]);
    EXPECT_EQ(evicted, tiles[1]);
    EXPECT_EQ(controls[1].Tile(), nullptr);
    EXPECT_EQ(manager->get_n_tiles(), 8u);
}

TEST_F(TileManagerTest, LockedAndKeptTilesAreNeverEvicted) {
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    std::vector<RIP::ITileControl> controls(8);
    for (int i = 0; i < 8; ++i) {
        RIP::ITile* tile = Attach(manager, controls[size_t(i)]);
        RIP::TileTestAccess::flags(tile) |= (i % 2) ? RIP::TILE_LOCKED : RIP::TILE_KEEP;
    }
    EXPECT_EQ(manager->get_free_tile(RIP::gft_any, 0), nullptr);
    EXPECT_EQ(manager->grab_tile(), nullptr);
    EXPECT_EQ(manager->get_free_tile(RIP::gft_reuse, 0), nullptr);
    for (RIP::ITileControl& control : controls) EXPECT_NE(control.Tile(), nullptr);
    for (RIP::ITileControl& control : controls) RIP::TileTestAccess::flags(control.Tile()) = 0;
}

TEST_F(TileManagerTest, ConstantTileRequest) {
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    RIP::ITileControl owner;
    RIP::ITile* tile = Attach(manager, owner);
    Utility::longfilllong(tile->Data(), RIP::kTileWords, int(0xFF000000));
    RIP::TileTestAccess::flags(tile) = RIP::TILE_CONST;
    RIP::TileTestAccess::const_value(tile) = 0xFF000000;
    manager->UpdateConstiness(tile);
    RIP::TileTestAccess::flags(owner) = RIP::CTL_CONST;
    RIP::TileTestAccess::const_value(owner) = 0xFF000000;

    // No constant tile holds the value: null, even with budget to spare.
    EXPECT_EQ(manager->get_free_tile(RIP::gft_const, 0x12345678), nullptr);
    RIP::TileTestAccess::flags(tile) |= RIP::TILE_LOCKED;
    EXPECT_EQ(manager->get_free_tile(RIP::gft_const, 0xFF000000), nullptr);
    RIP::TileTestAccess::flags(tile) &= ~RIP::TILE_LOCKED;

    RIP::ITile* found = manager->get_free_tile(RIP::gft_const, 0xFF000000);
    ASSERT_EQ(found, tile);
    EXPECT_EQ(owner.Tile(), nullptr);
    EXPECT_EQ(found->Flags(), RIP::TILE_FREE);
    EXPECT_TRUE(manager->ConstTiles().empty());
    EXPECT_EQ(found->Data()[0], 0xFF000000u);
    EXPECT_EQ(found->Data()[RIP::kTileWords - 1], 0xFF000000u);
    EXPECT_EQ(manager->get_n_tiles(), 1u);
}

TEST_F(TileManagerTest, GrabbedTileIsLockedAndHandedBackFirst) {
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    std::vector<RIP::ITileControl> controls(3);
    for (RIP::ITileControl& control : controls) Attach(manager, control);
    RIP::ITile* grabbed = manager->grab_tile();
    ASSERT_NE(grabbed, nullptr);
    EXPECT_EQ(grabbed->Flags() & (RIP::TILE_GRABBED | RIP::TILE_LOCKED), RIP::TILE_GRABBED | RIP::TILE_LOCKED);
    EXPECT_EQ(manager->locked_tiles(), 1);
    manager->ungrab_tile(grabbed);
    manager->ungrab_tile(nullptr);
    EXPECT_EQ(grabbed->Flags(), RIP::TILE_FREE);
    EXPECT_EQ(manager->get_free_tile(RIP::gft_any, 0), grabbed);
}

TEST_F(TileManagerTest, ScratchOfEveryThreadIsHeldBesideTheBudget) {
    // Three threads' scratch beside a budget of 8 tiles: the smallest budget
    // on a machine of many cores is the same case.
    struct ThreadCount {
        int before = omp_get_max_threads();
        ThreadCount() { omp_set_num_threads(3); }
        ~ThreadCount() { omp_set_num_threads(before); }
    } threeThreads;
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    const int allowance = 3 * RIP::kScratchTilesPerThread;
    std::vector<RIP::ITile*> scratch;
    for (int i = 0; i < allowance; ++i) {
        scratch.push_back(manager->grab_tile());
        ASSERT_NE(scratch.back(), nullptr) << i;
    }
    // The pictures still have the whole budget, and no more.
    std::vector<RIP::ITileControl> controls(9);
    for (int i = 0; i < 8; ++i) ASSERT_NE(Attach(manager, controls[size_t(i)]), nullptr);
    EXPECT_EQ(manager->get_n_tiles(), unsigned(allowance + 8));
    for (int i = 0; i < 8; ++i) EXPECT_NE(controls[size_t(i)].Tile(), nullptr);
    EXPECT_EQ(manager->GetFreeMem(), 0u);
    ASSERT_NE(Attach(manager, controls[8]), nullptr);
    EXPECT_EQ(controls[0].Tile(), nullptr); // the oldest went
    EXPECT_EQ(manager->get_n_tiles(), unsigned(allowance + 8));
    // A grab beyond the allowance comes out of the budget.
    scratch.push_back(manager->grab_tile());
    ASSERT_NE(scratch.back(), nullptr);
    EXPECT_EQ(manager->get_n_tiles(), unsigned(allowance + 8));
    EXPECT_EQ(controls[1].Tile(), nullptr);
    // Handed back, the pool is within the budget again.
    for (RIP::ITile* tile : scratch) manager->ungrab_tile(tile);
    EXPECT_EQ(manager->get_n_tiles(), 8u);
    EXPECT_EQ(manager->locked_tiles(), 0);
}

// A holder of one grabbed tile that notes, in a shared log, when it gives the
// tile back and whether the manager still existed then.
class LoggingTileHolder final : public RIP::IGrabbedTileHolder {
public:
    LoggingTileHolder(int name, std::vector<int>& log) : mName(name), mLog(log) {}
    void hold(RIP::ITile* tile) { mTile = tile; }
    void give_back_grabbed_tiles() override {
        mLog.push_back(RIP::ITileManager::existing() != nullptr ? mName : -mName);
        if (mTile) RIP::ITileManager::existing()->ungrab_tile(mTile);
        mTile = nullptr;
    }

private:
    int mName;
    std::vector<int>& mLog;
    RIP::ITile* mTile = nullptr;
};

TEST_F(TileManagerTest, HoldersGiveBackGrabbedTilesInTheirOrderBeforeThePoolGoes) {
    std::vector<int> log;
    LoggingTileHolder first(1, log), second(2, log), ended(3, log);
    RIP::GrabbedTileRegistration firstRegistration(first);
    {
        RIP::GrabbedTileRegistration endedRegistration(ended);
    }
    RIP::GrabbedTileRegistration secondRegistration(second);
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    first.hold(manager->grab_tile());
    second.hold(manager->grab_tile());
    ASSERT_EQ(manager->locked_tiles(), 2);

    RIP::ITileManager::finalize();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    // Finishing without a manager asks nobody.
    RIP::ITileManager::finalize();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST_F(TileManagerTest, FreeMemKeepsTheLastTile) {
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    std::vector<RIP::ITileControl> controls(4);
    for (RIP::ITileControl& control : controls) Attach(manager, control);
    EXPECT_EQ(manager->free_mem(-1), 0);
    EXPECT_EQ(manager->get_n_tiles(), 4u);
    EXPECT_EQ(manager->free_mem(0), 0);
    EXPECT_EQ(manager->free_mem(1), 230504);
    EXPECT_EQ(manager->get_n_tiles(), 3u);
    EXPECT_EQ(manager->free_mem(230504 * 100LL), 2 * 230504);
    EXPECT_EQ(manager->get_n_tiles(), 1u);
    EXPECT_EQ(manager->free_mem(1), 0);
    int attached = 0;
    for (RIP::ITileControl& control : controls) attached += control.Tile() != nullptr;
    EXPECT_EQ(attached, 1);
}

TEST_F(TileManagerTest, MemoryPrep) {
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    EXPECT_TRUE(manager->memory_prep(1ull << 40)); // no tiles at all
    std::vector<RIP::ITileControl> controls(8);
    for (RIP::ITileControl& control : controls) Attach(manager, control);
    EXPECT_TRUE(manager->memory_prep(0));
    EXPECT_TRUE(manager->memory_prep(2 * 230504));
    EXPECT_EQ(manager->get_n_tiles(), 6u);
    EXPECT_TRUE(manager->memory_prep(2 * 230504)); // already free
    EXPECT_EQ(manager->get_n_tiles(), 6u);
    // The last tile stays, so a request for everything fails.
    EXPECT_FALSE(manager->memory_prep(100 * 230504));
    EXPECT_EQ(manager->get_n_tiles(), 1u);
}

TEST_F(TileManagerTest, RegisteredAsTheUtilityLibraryTileManager) {
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    EXPECT_EQ(RegisteredTileManager(), static_cast<Zantiq::Orvella::Utility::IMemoryPreparer*>(manager));
    std::vector<RIP::ITileControl> controls(8);
    for (RIP::ITileControl& control : controls) Attach(manager, control);
    EXPECT_TRUE(Zantiq::Orvella::Utility::TileMemoryPrep(3 * 230504));
    EXPECT_EQ(manager->get_n_tiles(), 5u);
    RIP::ITileManager::finalize();
    EXPECT_EQ(RegisteredTileManager(), nullptr);
    for (RIP::ITileControl& control : controls) RIP::TileTestAccess::tile(control) = nullptr;
}

// With a second processor for the thread that makes them (on one, none are
// made and the growth takes new slots as it comes).
TEST_F(TileManagerTest, TilesMadeAheadServeTheGrowthAndAreMadeAgain) {
    const orvella_test::TwoProcessors two;
    const unsigned ahead = two.Have() ? 30u : 0u;
    RIP::TileStoreProbe manager = StartedManager(400);
    manager->KeepTilesAhead(30);
    ASSERT_TRUE(manager->WaitForTilesAhead(30.0));
    EXPECT_EQ(manager->TilesAhead(), ahead);
    EXPECT_EQ(manager->get_n_tiles(), ahead); // counted against the budget
    EXPECT_EQ(manager->free_tiles(), int(ahead));
    EXPECT_EQ(manager->memory_free_tiles(), int(ahead));
    // Requests that would grow the pool take them: no slot is handed out
    // while they are taken (the thread makes them again only afterwards).
    std::vector<RIP::ITileControl> controls(20);
    const uint64_t slots = manager->TileMemory().SlotsHandedOut();
    for (RIP::ITileControl& control : controls) {
        RIP::ITile* tile = Attach(manager, control);
        ASSERT_NE(tile, nullptr);
        EXPECT_NE(tile->Data(), nullptr);
    }
    EXPECT_EQ(manager->AheadTaken(), two.Have() ? 20u : 0u);
    ASSERT_TRUE(manager->WaitForTilesAhead(30.0));
    EXPECT_EQ(manager->TilesAhead(), ahead);
    EXPECT_EQ(manager->get_n_tiles(), 20u + ahead);
    EXPECT_EQ(manager->TileMemory().SlotsHandedOut(), slots + 20);
    RIP::ITileControl again;
    if (two.Have()) {
        // A tile handed back is reused before a tile made ahead.
        controls[0].cleanse_undo_tile();
        ASSERT_NE(Attach(manager, again), nullptr);
        EXPECT_EQ(manager->AheadTaken(), 20u);
        // Trimming frees the tiles made ahead first, and they are not made
        // again until they are taken.
        EXPECT_EQ(manager->free_mem(10 * 230504LL), 10 * 230504LL);
        EXPECT_EQ(manager->TilesAhead(), 20u);
        for (RIP::ITileControl& control : controls) EXPECT_EQ(control.Tile() != nullptr, &control != &controls[0]);
        ASSERT_TRUE(manager->WaitForTilesAhead(30.0));
        EXPECT_EQ(manager->TilesAhead(), 20u);
        // A smaller request leaves the number as it is.
        manager->KeepTilesAhead(5);
        ASSERT_TRUE(manager->WaitForTilesAhead(30.0));
        EXPECT_EQ(manager->TilesAhead(), 20u);
    }
    for (RIP::ITileControl* control : {&again}) RIP::TileTestAccess::tile(*control) = nullptr;
    for (RIP::ITileControl& control : controls) RIP::TileTestAccess::tile(control) = nullptr;
}

// A thread that may run on one processor only asks in vain: a second thread
// would take turns with it on that core, so tiles are made as they are
// needed; with a second processor allowed (where the machine has one), the
// next request is served.
TEST_F(TileManagerTest, NoTilesAreMadeAheadOnOneCore) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    RIP::TileStoreProbe manager = StartedManager(400);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    manager->KeepTilesAhead(30);
    const bool idle = manager->WaitForTilesAhead(30.0);
    const unsigned ahead = manager->TilesAhead();
    const double seconds = manager->AheadSeconds();
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_TRUE(idle);
    EXPECT_EQ(ahead, 0u);
    EXPECT_EQ(seconds, 0.0); // no thread was started
    // A tile is still had when asked for.
    RIP::ITileControl control;
    ASSERT_NE(Attach(manager, control), nullptr);
    const orvella_test::TwoProcessors two;
    manager->KeepTilesAhead(30);
    ASSERT_TRUE(manager->WaitForTilesAhead(30.0));
    EXPECT_EQ(manager->TilesAhead(), two.Have() ? 30u : 0u);
    RIP::TileTestAccess::tile(control) = nullptr;
}

TEST_F(TileManagerTest, TilesMadeAheadKeepToAQuarterOfTheBudget) {
    const orvella_test::TwoProcessors two;
    RIP::TileStoreProbe manager = StartedManager(40);
    manager->KeepTilesAhead(1000);
    ASSERT_TRUE(manager->WaitForTilesAhead(30.0));
    EXPECT_EQ(manager->TilesAhead(), two.Have() ? 10u : 0u);
    // Nor beyond the budget: a pool at its budget makes none.
    RIP::ITileManager::finalize();
    manager = StartedManager(12);
    std::vector<RIP::ITileControl> controls(12);
    for (RIP::ITileControl& control : controls) ASSERT_NE(Attach(manager, control), nullptr);
    manager->KeepTilesAhead(3);
    ASSERT_TRUE(manager->WaitForTilesAhead(30.0));
    EXPECT_EQ(manager->TilesAhead(), 0u);
    EXPECT_EQ(manager->get_n_tiles(), 12u);
    for (RIP::ITileControl& control : controls) RIP::TileTestAccess::tile(control) = nullptr;
}

// A picture of 16382 x 16382 asks for two of its layers' tiles (9,522); the
// pool keeps no more than its fixed amount ready beside it, whatever the
// budget holds (on one processor, none).
TEST_F(TileManagerTest, TilesMadeAheadKeepToAFixedAmountWhateverThePictureAsks) {
    const orvella_test::TwoProcessors two;
    const unsigned most = two.Have() ? RIP::kMostTilesAhead : 0u;
    RIP::TileStoreProbe manager = StartedManager(40000);
    manager->KeepTilesAhead(2 * 69 * 69);
    ASSERT_EQ(manager->AheadTarget(), most);
    ASSERT_TRUE(manager->WaitForTilesAhead(60.0));
    EXPECT_EQ(manager->TilesAhead(), most);
    EXPECT_LE(uint64_t(manager->get_n_tiles()) * RIP::kTileBudgetBytes, uint64_t(64) << 20);
}

// Threads the system cannot start (stacks larger than the address space)
// leave the pool without tiles made ahead: the request throws nothing, and
// one made when threads can be had again is served (where a second processor
// lets one be started).
TEST_F(TileManagerTest, AThreadTheSystemCannotGiveMakesNoTilesAheadAndEndsNothing) {
    const orvella_test::TwoProcessors two;
    RIP::TileStoreProbe manager = StartedManager(400);
    pthread_attr_t before, huge;
    ASSERT_EQ(pthread_getattr_default_np(&before), 0);
    ASSERT_EQ(pthread_attr_init(&huge), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&huge, size_t(1) << 46), 0);
    ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
    bool threw = false;
    try {
        manager->KeepTilesAhead(20);
    } catch (...) {
        threw = true;
    }
    ASSERT_EQ(pthread_setattr_default_np(&before), 0);
    pthread_attr_destroy(&huge);
    pthread_attr_destroy(&before);
    EXPECT_FALSE(threw);
    ASSERT_TRUE(manager->WaitForTilesAhead(30.0));
    EXPECT_EQ(manager->TilesAhead(), 0u);
    EXPECT_EQ(manager->get_n_tiles(), 0u);
    manager->KeepTilesAhead(20);
    ASSERT_TRUE(manager->WaitForTilesAhead(30.0));
    EXPECT_EQ(manager->TilesAhead(), two.Have() ? 20u : 0u);
}

TEST_F(TileManagerTest, ReservePagesLimits) {
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    manager->SetMaxTiles(300);
    manager->virtual_reserve_pages(1);
    EXPECT_EQ(manager->get_n_tiles(), 0u);
    manager->virtual_reserve_pages(1000);
    EXPECT_EQ(manager->get_n_tiles(), 136u);
    EXPECT_EQ(manager->memory_free_tiles(), 136);
    EXPECT_EQ(manager->free_tiles(), 136);
    EXPECT_EQ(manager->locked_tiles(), 0);
}

TEST_F(TileManagerTest, ReservedTilesAreFreeUnlockedAtTheFront) {
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    manager->SetMaxTiles(10);
    std::vector<RIP::ITileControl> controls(10);
    for (RIP::ITileControl& control : controls) Attach(manager, control);
    // 10 tiles and a request of 5 would leave fewer than 8: cut to 2.
    manager->virtual_reserve_pages(5);
    EXPECT_EQ(manager->memory_free_tiles(), 2);
    std::vector<RIP::ITile*> order = ListOrder(manager);
    ASSERT_EQ(order.size(), 10u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(order[size_t(i)]->Flags(), RIP::TILE_FREE);
        EXPECT_EQ(order[size_t(i)]->LRUStamp(), 0u);
    }
    // The next requests take them without evicting anything else.
    RIP::ITile* a = manager->get_free_tile(RIP::gft_any, 0);
    EXPECT_TRUE(a == order[0] || a == order[1]);
    EXPECT_EQ(manager->memory_free_tiles(), 2);
}

TEST_F(TileManagerTest, DrainPutsRecentlyStampedTilesAtTheTail) {
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    manager->SetMaxTiles(20);
    std::vector<RIP::ITileControl> controls(6);
    std::vector<RIP::ITile*> tiles;
    for (RIP::ITileControl& control : controls) tiles.push_back(Attach(manager, control));
    manager->get_free_tile(RIP::gft_any, 0); // drains the stamps of attaching
    // Stamp four tiles in a chosen order with chosen times.
    struct Stamp {
        int tile;
        uint64_t stamp;
    };
    const Stamp stamps[] = {{2, 500}, {3, 0}, {4, 900}, {5, 700}};
    for (const Stamp& s : stamps) {
        RIP::TileTestAccess::lru_stamp(tiles[size_t(s.tile)]) = s.stamp;
        tiles[size_t(s.tile)]->UpdateLRUTimeList();
    }
    // This request drains them, then adds a new tile at the very tail.
    RIP::ITile* added = manager->get_free_tile(RIP::gft_any, 0);
    ASSERT_NE(added, nullptr);
    std::vector<RIP::ITile*> order = ListOrder(manager);
    ASSERT_EQ(order.size(), 8u);
    EXPECT_EQ(order[7], added);
    // Unstamped first, then from the latest stamp to the earliest.
    EXPECT_EQ(order[3], tiles[3]);
    EXPECT_EQ(order[4], tiles[4]);
    EXPECT_EQ(order[5], tiles[5]);
    EXPECT_EQ(order[6], tiles[2]);
    EXPECT_EQ(countqueue(manager->LRUQueueHead()), 0);
}

TEST_F(TileManagerTest, CountsOfTheMemoryDialog) {
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    std::vector<RIP::ITileControl> controls(4);
    std::vector<RIP::ITile*> tiles;
    for (RIP::ITileControl& control : controls) tiles.push_back(Attach(manager, control));
    RIP::TileTestAccess::flags(tiles[0]) |= RIP::TILE_LOCKED;
    RIP::ITile* grabbed = manager->grab_tile(); // the fifth tile
    ASSERT_NE(grabbed, nullptr);
    tiles[3]->init_tile();
    RIP::TileTestAccess::tile(controls[3]) = nullptr;
    RIP::RIPInfo info{int32_t(manager->get_n_tiles()), manager->locked_tiles(), manager->free_tiles()};
    EXPECT_EQ(info.n_tiles, 5);
    EXPECT_EQ(info.locked_tiles, 2);
    EXPECT_EQ(info.free_tiles, 1);
    RIP::TileTestAccess::flags(tiles[0]) &= ~RIP::TILE_LOCKED;
}

struct SortItem {
    Utility::queue link;
    int key;
    int order;
};

int CompareItems(Utility::queue* a, Utility::queue* b) {
    int ka = reinterpret_cast<SortItem*>(a)->key, kb = reinterpret_cast<SortItem*>(b)->key;
    return ka < kb ? -1 : (ka == kb ? 0 : 1);
}

TEST(TileQueueSort, StableMergeSortOfACircularQueue) {
    for (int n : {0, 1, 2, 3, 7, 64, 65}) {
        std::vector<SortItem> items(static_cast<size_t>(n));
        Utility::queue head;
        initqueue(&head);
        for (int i = 0; i < n; ++i) {
            items[size_t(i)].key = (i * 7919) % 5;
            items[size_t(i)].order = i;
            insqueue(head.prev, &items[size_t(i)].link);
        }
        RIP::queue_mergesort(&head, CompareItems, &head);
        ASSERT_EQ(countqueue(&head), n);
        const SortItem* previous = nullptr;
        for (Utility::queue* e = head.next; e != &head; e = e->next) {
            const SortItem* item = reinterpret_cast<SortItem*>(e);
            EXPECT_EQ(e->next->prev, e);
            if (previous) {
                EXPECT_LE(previous->key, item->key);
                if (previous->key == item->key) {
                    EXPECT_LT(previous->order, item->order);
                }
            }
            previous = item;
        }
    }
    EXPECT_EQ(RIP::getNumElements("anything"), 2);
}

} // namespace
