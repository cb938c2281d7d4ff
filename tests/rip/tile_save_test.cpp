// Tests of saving tiles outside the pool lock: an eviction's write and the
// idle-time writer leave other threads' loads free to go on, a load of the
// cell being written waits for its pixels, and failed writes (evictions,
// database flushes, the idle writer) are reported and lose no tile. Writes are
// slowed down or made to fail through the tile server's write gate.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "picture_database_support.h"
#include "rip/tile_server.h"
#include "tile_store_probe.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace {

using namespace std::chrono_literals;

// Long enough for any load on a loaded machine; reached only when a load is
// held up by a write on another thread.
constexpr auto kPatience = 20s;

// Installs a gate on every tile write for the life of the object. The writes
// chosen by `chosen` (counted from 0) are held until Open(), or fail at once.
class GatedWrites {
public:
    enum class Action { hold, fail };

    GatedWrites(Action action, int chosen) : mAction(action), mChosen(chosen) {
        mEntered = mEnteredPromise.get_future().share();
        mRelease = mReleasePromise.get_future().share();
        RIP::TileServerController::getInstance()->SetWriteGate([this](unsigned long long) {
            const int n = mWrites.fetch_add(1);
            if (n != mChosen && mChosen >= 0) return true;
            if (mAction == Action::fail) return false;
            if (n == mChosen) mEnteredPromise.set_value();
            mRelease.wait();
            return true;
        });
    }
    ~GatedWrites() {
        Open();
        RIP::TileServerController::getInstance()->SetWriteGate(nullptr);
    }
    GatedWrites(const GatedWrites&) = delete;
    GatedWrites& operator=(const GatedWrites&) = delete;

    // Whether the held write has started (within the patience).
    bool Held() const { return mEntered.wait_for(kPatience) == std::future_status::ready; }
    void Open() {
        if (!mOpened.exchange(true)) mReleasePromise.set_value();
    }
    int Writes() const { return mWrites.load(); }

private:
    Action mAction;
    int mChosen;
    std::atomic<int> mWrites{0};
    std::atomic<bool> mOpened{false};
    std::promise<void> mEnteredPromise, mReleasePromise;
    std::shared_future<void> mEntered, mRelease;
};

class TileSaveTest : public PictureDatabaseTest {
protected:
    static constexpr unsigned kBudget = 4;
    static constexpr unsigned kFill = 0xFF000000;

    // A row of eight cells; cells 0 to 3 written with their patterns and
    // dirty, filling the budget, cell 0 the least recently used.
    void SetUp() override {
        PictureDatabaseTest::SetUp();
        manager = StartedManager(kBudget);
        db = MakeDatabase(short(8 * RIP::kTileSize), short(RIP::kTileSize), kFill);
        for (int cell = 0; cell < 4; ++cell) ASSERT_TRUE(WriteCell(cell));
        ASSERT_EQ(manager->get_n_tiles(), kBudget);
    }

    void TearDown() override {
        db.reset();
        PictureDatabaseTest::TearDown();
    }

    bool WriteCell(int cell) {
        RIP::TilePin pin = db->RunTile(cell, 0, true);
        if (!pin) return false;
        FillPattern(pin.get(), cell);
        return true;
    }

    // Words of the cell that differ from its pattern, or from the fill for
    // cells never written; -1 when the cell cannot be loaded.
    int CellMismatches(int cell) {
        RIP::TilePin pin = db->RunTile(cell, 0, false);
        if (!pin) return -1;
        if (cell <= 4) return PatternMismatches(pin.get(), cell);
        int bad = 0;
        for (int i = 0; i < RIP::kTileWords; ++i) bad += pin->Data()[i] != kFill;
        return bad;
    }

    RIP::TileStoreProbe manager = nullptr;
    DatabasePtr db;
};

// While one thread's eviction write is held, another thread loads a resident
// cell and a cell that needs a tile of its own (a second eviction, written at
// the same time); both finish before the first write does.
TEST_F(TileSaveTest, LoadsGoOnWhileAnEvictionWrites) {
    // Futures before the gate: the gate opens before they are waited for.
    std::future<bool> evictor, others;
    GatedWrites gate(GatedWrites::Action::hold, 0);
    evictor = std::async(std::launch::async, [&] { return WriteCell(4); }); // evicts cell 0
    ASSERT_TRUE(gate.Held());
    EXPECT_EQ(db->Cell(0).Tile(), nullptr);
    EXPECT_TRUE(db->Cell(0).Writing());

    others = std::async(std::launch::async, [&] {
        const bool resident = CellMismatches(3) == 0;
        const bool fresh = CellMismatches(5) == 0; // evicts another cell meanwhile
        return resident && fresh;
    });
    const bool finished = others.wait_for(kPatience) == std::future_status::ready;
    EXPECT_TRUE(finished) << "loads waited for another thread's eviction write";
    gate.Open();
    ASSERT_TRUE(evictor.get());
    EXPECT_TRUE(others.get());
    EXPECT_GE(gate.Writes(), 2);
    EXPECT_FALSE(db->Cell(0).Writing());

    for (int cell = 0; cell < 6; ++cell) EXPECT_EQ(CellMismatches(cell), 0) << cell;
    EXPECT_FALSE(manager->GetDiskError());
}

// A load of the cell whose tile is being written waits for the write and
// then reads the saved pixels, never the slot before they reach it.
TEST_F(TileSaveTest, ALoadOfTheCellBeingWrittenWaitsForItsPixels) {
    std::future<bool> evictor;
    std::future<int> reader;
    GatedWrites gate(GatedWrites::Action::hold, 0);
    evictor = std::async(std::launch::async, [&] { return WriteCell(4); });
    ASSERT_TRUE(gate.Held());
    reader = std::async(std::launch::async, [&] { return CellMismatches(0); });
    EXPECT_EQ(reader.wait_for(50ms), std::future_status::timeout);
    gate.Open();
    EXPECT_TRUE(evictor.get());
    ASSERT_EQ(reader.wait_for(kPatience), std::future_status::ready);
    EXPECT_EQ(reader.get(), 0);
}

// The idle-time writer chooses under the pool lock and writes outside it:
// loads on another thread finish while its write is held.
TEST_F(TileSaveTest, IdleWriterLeavesLoadsFree) {
    ASSERT_TRUE(manager->open_temp_file());
    std::future<bool> idle, loads;
    GatedWrites gate(GatedWrites::Action::hold, 0);
    idle = std::async(std::launch::async, [&] { return manager->write_dirty_buffer(); });
    ASSERT_TRUE(gate.Held());
    loads = std::async(std::launch::async, [&] { return CellMismatches(1) == 0 && CellMismatches(2) == 0; });
    EXPECT_EQ(loads.wait_for(kPatience), std::future_status::ready) << "loads waited for the idle writer";
    gate.Open();
    EXPECT_TRUE(idle.get());
    EXPECT_TRUE(loads.get());
    // The oldest tile was written and stays with its cell, clean.
    ASSERT_NE(db->Cell(0).Tile(), nullptr);
    EXPECT_FALSE(db->Cell(0).Tile()->Flags() & RIP::TILE_DIRTY);
    EXPECT_EQ(CellMismatches(0), 0);
}

// A failed eviction write: the load that needed the tile fails, the error is
// raised, and the tile stays with its cell, dirty and whole; once writes work
// again every cell reads back.
TEST_F(TileSaveTest, FailedEvictionWriteKeepsTheTile) {
    {
        GatedWrites gate(GatedWrites::Action::fail, 0);
        EXPECT_FALSE(WriteCell(4));
        EXPECT_TRUE(manager->GetDiskError());
        ASSERT_NE(db->Cell(0).Tile(), nullptr);
        EXPECT_TRUE(db->Cell(0).Tile()->Flags() & RIP::TILE_DIRTY);
        EXPECT_FALSE(db->Cell(0).Writing());
        EXPECT_EQ(PatternMismatches(db->Cell(0).Tile(), 0), 0);
    }
    manager->SetDiskError(false);
    ASSERT_TRUE(WriteCell(4));
    for (int cell = 0; cell < 5; ++cell) EXPECT_EQ(CellMismatches(cell), 0) << cell;
    EXPECT_FALSE(manager->GetDiskError());
}

// Writes that fail in a flush or in the idle writer are reported as failures;
// the tiles stay dirty in memory and a later flush writes them.
TEST_F(TileSaveTest, FailedFlushAndIdleWritesAreReported) {
    ASSERT_TRUE(manager->open_temp_file());
    auto dirtyCells = [&] {
        int n = 0;
        for (int cell = 0; cell < 4; ++cell)
            n += db->Cell(cell).Tile() && (db->Cell(cell).Tile()->Flags() & RIP::TILE_DIRTY);
        return n;
    };
    {
        GatedWrites gate(GatedWrites::Action::fail, 1);
        EXPECT_FALSE(db->flush_database());
        EXPECT_EQ(dirtyCells(), 1);
        EXPECT_TRUE(manager->GetDiskError());
    }
    manager->SetDiskError(false);
    {
        GatedWrites gate(GatedWrites::Action::fail, -1); // every write fails
        EXPECT_FALSE(manager->write_dirty_buffer());
        EXPECT_EQ(dirtyCells(), 1);
    }
    manager->SetDiskError(false);
    EXPECT_TRUE(db->flush_database());
    EXPECT_EQ(dirtyCells(), 0);
    for (int cell = 0; cell < 4; ++cell) EXPECT_EQ(CellMismatches(cell), 0) << cell;
}

} // namespace
