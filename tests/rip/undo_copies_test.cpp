// Tests of undo copies: saving cells by aliasing their swap slots, by copying
// and by touching a tile before its first change; reading the state before
// the change; undo and redo by exchanging cells; and ending the aliasing.
#include <gtest/gtest.h>

#include "picture_database_support.h"
#include "tile_test_access.h"
#include "tile_store_probe.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace {

constexpr unsigned int kEmptyPixel = 0xFF000000;

std::vector<unsigned int> Paint(RIP::IPictureDatabase& db, int x0, int y0, int x1, int y1,
                                std::vector<unsigned int> image, unsigned int round) {
    const int w = RIP::kTileSize * db.TilesAcross();
    for (int y = y0; y < y1; ++y) {
        unsigned int* row = image.data() + size_t(y) * w;
        for (int x = x0; x < x1; ++x) row[x] = PixelWord(x, y, round);
        EXPECT_EQ(db.pb_put(short(y), short(x0), short(x1 - x0), row + x0), RIP::PixelStatus::done);
    }
    return image;
}

// The whole database as the undo copy remembers it before the change.
std::vector<unsigned int> ReadBefore(RIP::IPictureDatabase& undo, RIP::IPictureDatabase& live) {
    const int w = RIP::kTileSize * live.TilesAcross(), h = RIP::kTileSize * live.TilesDown();
    std::vector<unsigned int> image(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(undo.pb_get_combined(&live, short(y), 0, short(w), image.data() + size_t(y) * w),
                  RIP::PixelStatus::done);
    return image;
}

enum class SaveMode { kAlias, kCopy, kTouch };

struct UndoCase {
    const char* what;
    SaveMode mode;
    unsigned budget;
    bool patched = false; // each cell's pixels a small rectangle kept as its patch
};

// A rectangle of 20 by 30 pixels in each cell of the database, placed
// differently in each, each cell kept as a patch once painted (before a
// small pool would write its tile to the swap file).
std::vector<unsigned int> PaintPatches(RIP::IPictureDatabase& db, std::vector<unsigned int> image) {
    int patched = 0;
    for (int row = 0; row < db.TilesDown(); ++row)
        for (int column = 0; column < db.TilesAcross(); ++column) {
            const int x = column * RIP::kTileSize + (column * 97 + row * 31) % 220;
            const int y = row * RIP::kTileSize + (row * 89 + column * 53) % 210;
            image = Paint(db, x, y, x + 20, y + 30, image, 3);
            patched += db.KeepSmallCellsAsPatches();
        }
    EXPECT_EQ(patched, db.TilesAcross() * db.TilesDown());
    EXPECT_EQ(AttachedTiles(db), 0);
    return image;
}

TEST_F(PictureDatabaseTest, UndoAndRedoRestoreEveryPixel) {
    const UndoCase cases[] = {
        {"aliasing", SaveMode::kAlias, 256},      {"copying", SaveMode::kCopy, 256},
        {"touching", SaveMode::kTouch, 256},      {"aliasing, swapping", SaveMode::kAlias, 8},
        {"copying, swapping", SaveMode::kCopy, 8}, {"touching, swapping", SaveMode::kTouch, 8},
        {"aliasing patches", SaveMode::kAlias, 256, true}, {"copying patches", SaveMode::kCopy, 256, true},
        {"touching patches", SaveMode::kTouch, 256, true}, {"aliasing patches, swapping", SaveMode::kAlias, 8, true},
        {"touching patches, swapping", SaveMode::kTouch, 8, true},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResetStore();
        RIP::TileStoreProbe manager = StartedManager(c.budget);
        ASSERT_TRUE(manager->open_temp_file());
        const int w = 1200, h = 960; // 5 by 4 cells
        DatabasePtr live = MakeDatabase(w, h, kEmptyPixel);
        std::vector<unsigned int> before =
            c.patched ? PaintPatches(*live, std::vector<unsigned int>(size_t(w) * h, kEmptyPixel))
                      : Paint(*live, 0, 0, w, h, std::vector<unsigned int>(size_t(w) * h), 0);
        DatabasePtr undo(new RIP::IPictureDatabase());
        ASSERT_EQ(undo->new_database(short(w), short(h), live.get()), 1);

        // Save tile rows 1 to 2, columns 1 to 3, then change pixels inside them.
        if (c.mode == SaveMode::kTouch) {
            for (int row = 1; row <= 2; ++row)
                for (int column = 1; column <= 3; ++column) live->TouchTile(undo.get(), short(column), short(row));
        } else {
            ASSERT_TRUE(live->alias_db(c.mode == SaveMode::kAlias, undo.get(), 1, 1, 2, 3));
        }
        EXPECT_EQ(live->Parent(), c.mode == SaveMode::kAlias ? undo.get() : nullptr);
        EXPECT_EQ(undo->Child(), c.mode == SaveMode::kTouch ? nullptr : live.get());
        EXPECT_EQ(Mismatches(*live, before), 0);
        std::vector<unsigned int> after = Paint(*live, 250, 300, 950, 700, before, 1);
        EXPECT_EQ(Mismatches(*live, after), 0);
        EXPECT_EQ(ReadBefore(*undo, *live), before);

        // Undo, redo, undo again.
        Rect rect{32767, 32767, -32767, -32767};
        live->SwapTileArrays(undo.get(), false, rect);
        EXPECT_EQ(rect.top, 240);
        EXPECT_EQ(rect.left, 240);
        EXPECT_EQ(rect.bottom, 720);
        EXPECT_EQ(rect.right, 960);
        EXPECT_EQ(Mismatches(*live, before), 0);
        live->SwapTileArrays(undo.get(), false, rect);
        EXPECT_EQ(Mismatches(*live, after), 0);
        live->SwapTileArrays(undo.get(), false, rect);
        EXPECT_EQ(Mismatches(*live, before), 0);
        live->SwapTileArrays(undo.get(), false, rect);

        EXPECT_EQ(undo->cleanup_aliased_pdb(), 0);
        EXPECT_EQ(live->Parent(), nullptr);
        undo.reset();
        EXPECT_EQ(Mismatches(*live, after), 0);
        EXPECT_FALSE(manager->GetDiskError());
        live.reset();
    }
}

TEST_F(PictureDatabaseTest, AliasedCellSharesTheSlotUntilItsFirstWrite) {
    RIP::TileStoreProbe manager = StartedManager(64);
    ASSERT_TRUE(manager->open_temp_file());
    DatabasePtr live = MakeDatabase(240, 240, kEmptyPixel);
    std::vector<unsigned int> before = Paint(*live, 0, 0, 240, 240, std::vector<unsigned int>(RIP::kTileWords), 0);
    DatabasePtr undo(new RIP::IPictureDatabase());
    undo->new_database(240, 240, live.get());

    ASSERT_TRUE(live->alias_db(true, undo.get(), 0, 0, 0, 0));
    RIP::ITileControl& cell = live->Cell(0);
    RIP::ITileControl& saved = undo->Cell(0);
    EXPECT_TRUE(cell.Flags() & RIP::CTL_ALIASED);
    EXPECT_TRUE(saved.Flags() & RIP::CTL_SAVED);
    EXPECT_TRUE(saved.Flags() & RIP::CTL_SLOT);
    EXPECT_FALSE(cell.Flags() & RIP::CTL_SLOT);
    EXPECT_EQ(Mismatches(*live, before), 0);

    // Evicted and reloaded while aliased, the cell reads the undo copy's slot.
    ASSERT_TRUE(manager->flush_tile(cell.Tile(), true));
    ASSERT_EQ(cell.Tile(), nullptr);
    EXPECT_EQ(Mismatches(*live, before), 0);
    EXPECT_TRUE(cell.Flags() & RIP::CTL_ALIASED);

    // The first write ends the aliasing; the undo copy keeps the old pixels.
    std::vector<unsigned int> after = Paint(*live, 10, 10, 20, 20, before, 1);
    EXPECT_FALSE(cell.Flags() & RIP::CTL_ALIASED);
    EXPECT_EQ(Mismatches(*undo, before), 0);
    EXPECT_EQ(Mismatches(*live, after), 0);
    // Its next save takes a slot of its own.
    ASSERT_TRUE(manager->flush_tile(cell.Tile(), true));
    EXPECT_TRUE(cell.Flags() & RIP::CTL_SLOT);
    EXPECT_NE(cell.SwapPos(), saved.SwapPos());
    EXPECT_EQ(Mismatches(*live, after), 0);
    EXPECT_EQ(Mismatches(*undo, before), 0);
}

// Exchanges made while a copy is aliased (undo and redo before the aliasing
// ends) keep every cell's words: a cell written since its save exchanges its
// pixels with the copy, one not written (its words in the copy's slot, or a
// constant) holds the same words as the copy and keeps them, and ending the
// aliasing gives it its slot back, after any number of exchanges; an undo
// copy saved from it afterwards reads the same words.
TEST_F(PictureDatabaseTest, ExchangesWhileAliasedKeepEveryCellsWords) {
    for (const bool constant : {false, true})
        for (int swaps = 0; swaps < 4; ++swaps) {
            SCOPED_TRACE(testing::Message() << (constant ? "constant cell, " : "painted cell, ") << swaps << " exchanges");
            ResetStore();
            RIP::TileStoreProbe manager = StartedManager(64);
            ASSERT_TRUE(manager->open_temp_file());
            const int w = 480, h = 240; // 2 cells
            DatabasePtr live = MakeDatabase(w, h, kEmptyPixel);
            std::vector<unsigned int> before(size_t(w) * h, kEmptyPixel);
            before = Paint(*live, 0, 0, constant ? 240 : 480, 240, before, 0);
            // Written out, so that the never-written cell keeps its words in a slot.
            for (int i = 0; i < 2; ++i)
                if (RIP::ITile* tile = live->Cell(i).Tile()) ASSERT_TRUE(manager->flush_tile(tile, true));
            DatabasePtr undo(new RIP::IPictureDatabase());
            ASSERT_EQ(undo->new_database(short(w), short(h), live.get()), 1);
            ASSERT_TRUE(live->alias_db(true, undo.get(), 0, 0, 0, 1));
            ASSERT_TRUE(live->Cell(1).Flags() & RIP::CTL_ALIASED);
            const std::vector<unsigned int> after = Paint(*live, 5, 5, 30, 30, before, 1); // cell 0 only
            Rect rect{32767, 32767, -32767, -32767};
            for (int i = 0; i < swaps; ++i) {
                live->SwapTileArrays(undo.get(), false, rect);
                EXPECT_EQ(Mismatches(*live, i % 2 == 0 ? before : after), 0) << "after exchange " << i + 1;
            }
            if (swaps > 0) EXPECT_EQ(rect.right, 240) << "only the written cell changes";
            EXPECT_EQ(undo->cleanup_aliased_pdb(), 0);
            const std::vector<unsigned int>& shown = swaps % 2 ? before : after;
            EXPECT_EQ(Mismatches(*live, shown), 0);
            const RIP::ITileControl& cell = live->Cell(1);
            EXPECT_TRUE(cell.Tile() != nullptr || (cell.Flags() & (RIP::CTL_SLOT | RIP::CTL_CONST)))
                << "the never-written cell holds its words";
            undo.reset();
            // Written out and read back; then saved into a new undo copy.
            for (int i = 0; i < 2; ++i)
                if (RIP::ITile* tile = live->Cell(i).Tile()) ASSERT_TRUE(manager->flush_tile(tile, true));
            EXPECT_EQ(Mismatches(*live, shown), 0);
            DatabasePtr next(new RIP::IPictureDatabase());
            ASSERT_EQ(next->new_database(short(w), short(h), live.get()), 1);
            ASSERT_TRUE(live->alias_db(true, next.get(), 0, 0, 0, 1));
            EXPECT_EQ(ReadBefore(*next, *live), shown);
            EXPECT_EQ(next->cleanup_aliased_pdb(), 0);
            EXPECT_FALSE(manager->GetDiskError());
        }
}

TEST_F(PictureDatabaseTest, AliasingNeedsTheSwapFile) {
    StartedManager(64); // no tile has been written out yet: the file is not open
    DatabasePtr live = MakeDatabase(240, 240, kEmptyPixel);
    DatabasePtr undo(new RIP::IPictureDatabase());
    undo->new_database(240, 240, live.get());
    EXPECT_FALSE(live->alias_db(true, undo.get(), 0, 0, 0, 0));
    EXPECT_FALSE(undo->Cell(0).Flags() & RIP::CTL_SAVED);
    EXPECT_FALSE(live->Cell(0).Flags() & RIP::CTL_ALIASED);
    // Copying saves outside the grid fail at that cell.
    EXPECT_FALSE(live->alias_db(false, undo.get(), 0, 0, 0, 1));
    EXPECT_TRUE(undo->Cell(0).Flags() & RIP::CTL_SAVED);
}

TEST_F(PictureDatabaseTest, CleanupGivesSlotsBackToTheLiveDatabase) {
    RIP::TileStoreProbe manager = StartedManager(64);
    ASSERT_TRUE(manager->open_temp_file());
    DatabasePtr live = MakeDatabase(480, 240, kEmptyPixel);
    std::vector<unsigned int> before = Paint(*live, 0, 0, 480, 240, std::vector<unsigned int>(2 * RIP::kTileWords), 0);
    DatabasePtr undo(new RIP::IPictureDatabase());
    undo->new_database(480, 240, live.get());
    ASSERT_TRUE(live->alias_db(true, undo.get(), 0, 0, 0, 1));
    const long long slot = undo->Cell(1).SwapPos();
    std::vector<unsigned int> after = Paint(*live, 0, 0, 5, 5, before, 1); // cell 0 no longer aliased

    EXPECT_EQ(undo->cleanup_aliased_pdb(), 0);
    EXPECT_EQ(live->Parent(), nullptr);
    EXPECT_FALSE(live->Cell(1).Flags() & RIP::CTL_ALIASED);
    EXPECT_EQ(live->Cell(1).SwapPos(), slot);
    EXPECT_TRUE(live->Cell(1).Flags() & RIP::CTL_SLOT);
    EXPECT_FALSE(undo->Cell(1).Flags() & RIP::CTL_SAVED);
    EXPECT_TRUE(undo->Cell(0).Flags() & RIP::CTL_SAVED);
    undo.reset();
    // The live cell reads its pixels from the slot it got back.
    ASSERT_TRUE(manager->flush_tile(live->Cell(1).Tile(), true));
    EXPECT_EQ(Mismatches(*live, after), 0);
    // A second cleanup finds nothing to do.
    DatabasePtr copy(new RIP::IPictureDatabase());
    copy->new_database(480, 240, live.get());
    ASSERT_TRUE(live->alias_db(false, copy.get(), 0, 0, 0, 1));
    EXPECT_EQ(copy->cleanup_aliased_pdb(), 0);
    EXPECT_EQ(live->Parent(), nullptr);
}

TEST_F(PictureDatabaseTest, TouchTileCopiesOnlyBeforeTheFirstChange) {
    StartedManager(64);
    DatabasePtr live = MakeDatabase(480, 480, kEmptyPixel);
    std::vector<unsigned int> before = Paint(*live, 0, 0, 480, 480, std::vector<unsigned int>(4 * RIP::kTileWords), 0);
    DatabasePtr undo(new RIP::IPictureDatabase());
    undo->new_database(480, 480, live.get());
    live->TouchTile(undo.get(), 1, 1);
    std::vector<unsigned int> after = Paint(*live, 240, 240, 480, 480, before, 1);
    live->TouchTile(undo.get(), 1, 1); // already saved: nothing is copied
    EXPECT_EQ(ReadBefore(*undo, *live), before);
    EXPECT_EQ(Mismatches(*live, after), 0);
    live->TouchTile(undo.get(), 2, 0); // outside the grid: nothing
    live->TouchTile(nullptr, 0, 0);
    int saved = 0;
    for (int i = 0; i < 4; ++i) saved += (undo->Cell(i).Flags() & RIP::CTL_SAVED) != 0;
    EXPECT_EQ(saved, 1);
}

// A brush touches each cell it paints once for every dab, holding its tile meanwhile: the
// cell is saved before its first change only, and the tile is marked written at every touch,
// whether the cell was saved already or not, and whether its tile is held or not.
TEST_F(PictureDatabaseTest, TouchTileSavesOnceAndMarksTheTileWrittenEveryTime) {
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "not held");
        ResetStore();
        StartedManager(64);
        DatabasePtr live = MakeDatabase(480, 480, kEmptyPixel);
        const std::vector<unsigned int> before =
            Paint(*live, 0, 0, 480, 480, std::vector<unsigned int>(4 * RIP::kTileWords), 0);
        DatabasePtr undo(new RIP::IPictureDatabase());
        undo->new_database(480, 480, live.get());
        RIP::ITile* tile = live->load_tile(1, 1, false, false, false);
        ASSERT_NE(tile, nullptr);
        if (held) tile->Lock();
        std::vector<unsigned int> after = before;
        for (unsigned round = 1; round <= 3; ++round) {
            RIP::TileTestAccess::flags(tile) &= ~RIP::TILE_DIRTY;
            live->TouchTile(undo.get(), 1, 1);
            EXPECT_EQ(live->Cell(3).RGetTile(true), tile) << "round " << round;
            EXPECT_NE(RIP::TileTestAccess::flags(tile) & RIP::TILE_DIRTY, 0u) << "round " << round;
            EXPECT_NE(undo->Cell(3).Flags() & RIP::CTL_SAVED, 0u) << "round " << round;
            after = Paint(*live, 240, 240, 480, 480, after, round);
        }
        EXPECT_EQ(ReadBefore(*undo, *live), before);
        EXPECT_EQ(Mismatches(*live, after), 0);
        if (held) tile->Unlock();
    }
}

// A constant cell is saved as its constant, whether it has a tile attached or not: the undo
// copy takes no tile and copies nothing, and undo gives the live cell its constant back. An
// undo cell that already holds a tile is copied into as before.
TEST_F(PictureDatabaseTest, ConstantCellsAreSavedAsTheirConstant) {
    struct Case {
        const char* what;
        SaveMode mode;
        bool undo_holds_tiles;
    } cases[] = {
        {"touching", SaveMode::kTouch, false},
        {"copying", SaveMode::kCopy, false},
        {"touching into undo cells with tiles", SaveMode::kTouch, true},
        {"copying into undo cells with tiles", SaveMode::kCopy, true},
    };
    constexpr unsigned int kWhite = 0x00FFFFFF, kBlue = 0x00336699;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetStore();
        StartedManager(64);
        // Three cells: constant white without a tile, constant blue, constant white read
        // (a constant tile attached, the cell still constant).
        DatabasePtr live = MakeDatabase(720, 240, kWhite);
        live->Cell(1).SetConstant(kBlue);
        ASSERT_NE(RIP::DatabaseProbe(live)->load_tile_read_only(2, 0), nullptr);
        ASSERT_TRUE(live->Cell(2).Flags() & RIP::CTL_CONST);
        const std::vector<unsigned int> before = ReadAll(*live);
        DatabasePtr undo(new RIP::IPictureDatabase());
        ASSERT_EQ(undo->new_database(720, 240, live.get()), 1);
        if (c.undo_holds_tiles) {
            for (short column = 0; column < 3; ++column) ASSERT_NE(RIP::DatabaseProbe(undo)->load_tile_read_only(column, 0), nullptr);
        }

        if (c.mode == SaveMode::kTouch) {
            for (short column = 0; column < 3; ++column) live->TouchTile(undo.get(), column, 0);
        } else {
            ASSERT_TRUE(live->alias_db(false, undo.get(), 0, 0, 0, 2));
        }
        const unsigned int values[3] = {kWhite, kBlue, kWhite};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const RIP::ITileControl& saved = undo->Cell(i);
            EXPECT_TRUE(saved.Flags() & RIP::CTL_SAVED);
            if (!c.undo_holds_tiles) {
                EXPECT_EQ(saved.Tile(), nullptr);
                EXPECT_TRUE(saved.Flags() & RIP::CTL_CONST);
                EXPECT_EQ(saved.ConstValue(), values[i]);
            }
        }
        if (!c.undo_holds_tiles) {
            EXPECT_EQ(AttachedTiles(*undo), 0);
        }

        const std::vector<unsigned int> after = Paint(*live, 100, 50, 700, 60, before, 1);
        EXPECT_EQ(ReadBefore(*undo, *live), before);
        Rect rect{32767, 32767, -32767, -32767};
        live->SwapTileArrays(undo.get(), false, rect);
        EXPECT_EQ(Mismatches(*live, before), 0);
        if (!c.undo_holds_tiles) {
            for (int i = 0; i < 3; ++i) EXPECT_TRUE(live->Cell(i).Flags() & RIP::CTL_CONST) << i;
        }
        live->SwapTileArrays(undo.get(), false, rect);
        EXPECT_EQ(Mismatches(*live, after), 0);
        live->SwapTileArrays(undo.get(), false, rect);
        EXPECT_EQ(Mismatches(*live, before), 0);
    }
}

TEST_F(PictureDatabaseTest, CombinedReadTakesSavedTilesFromTheUndoCopy) {
    StartedManager(64);
    DatabasePtr live = MakeDatabase(720, 240, kEmptyPixel);
    std::vector<unsigned int> before = Paint(*live, 0, 0, 720, 240, std::vector<unsigned int>(3 * RIP::kTileWords), 0);
    DatabasePtr undo(new RIP::IPictureDatabase());
    undo->new_database(720, 240, live.get());
    live->TouchTile(undo.get(), 1, 0);
    std::vector<unsigned int> after = Paint(*live, 0, 100, 720, 101, before, 1);
    std::vector<unsigned int> row(600);
    EXPECT_EQ(undo->pb_get_combined(live.get(), 100, 60, 600, row.data()), RIP::PixelStatus::done);
    for (int i = 0; i < 600; ++i) {
        const int x = 60 + i;
        const auto& source = (x >= 240 && x < 480) ? before : after;
        ASSERT_EQ(row[size_t(i)], source[size_t(100) * 720 + x]) << x;
    }
}

TEST_F(PictureDatabaseTest, UndoneRectCoversTheSavedCells) {
    StartedManager(64);
    DatabasePtr live = MakeDatabase(720, 720, kEmptyPixel);
    DatabasePtr undo(new RIP::IPictureDatabase());
    undo->new_database(720, 720, live.get());
    Rect none = RIP::DatabaseProbe(undo)->GetUndoneRect();
    EXPECT_EQ(none.top, 32767);
    EXPECT_EQ(none.left, 32767);
    EXPECT_EQ(none.bottom, -32767);
    EXPECT_EQ(none.right, -32767);

    ASSERT_TRUE(live->alias_db(false, undo.get(), 1, 0, 1, 0));
    live->TouchTile(undo.get(), 2, 2);
    Rect some = RIP::DatabaseProbe(undo)->GetUndoneRect();
    EXPECT_EQ(some.top, 240);
    EXPECT_EQ(some.left, 0);
    EXPECT_EQ(some.bottom, 720);
    EXPECT_EQ(some.right, 720);

    // Mask databases count 960 mask columns per tile column.
    Rect rect{32767, 32767, -32767, -32767};
    live->SwapTileArrays(undo.get(), true, rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 2880);
    EXPECT_EQ(rect.top, 240);
    EXPECT_EQ(rect.bottom, 720);
}

TEST_F(PictureDatabaseTest, SwappingIdentitiesRepointsTiles) {
    StartedManager(64);
    DatabasePtr a = MakeDatabase(480, 240, kEmptyPixel);
    DatabasePtr b = MakeDatabase(240, 480, 0x01010101);
    Paint(*a, 0, 0, 240, 240, std::vector<unsigned int>(2 * RIP::kTileWords), 0);
    RIP::ITile* tile = a->Cell(0).Tile();
    RIP::TileTestAccess::bounds(a->Cell(0))[1] = 0x01020304;
    RIP::DatabaseProbe(a)->swap_tile_identities(0, 0, b.get(), 0, 1);
    EXPECT_EQ(b->Cell(1).Tile(), tile);
    EXPECT_EQ(tile->Control(), &b->Cell(1));
    EXPECT_EQ(tile->Database(), b.get());
    EXPECT_EQ(RIP::TileTestAccess::top(tile), 240);
    EXPECT_EQ(RIP::TileTestAccess::left(tile), 0);
    EXPECT_EQ(b->Cell(1).Bounds(1), 0x01020304u);
    EXPECT_TRUE(a->Cell(0).Flags() & RIP::CTL_CONST);
    EXPECT_EQ(a->Cell(0).ConstValue(), 0x01010101u);
    EXPECT_FALSE(b->Cell(1).Flags() & RIP::CTL_CONST);
    EXPECT_EQ(b->GetPixel(240, 0), PixelWord(0, 0, 0));
    EXPECT_EQ(a->GetPixel(0, 0), 0x01010101u);
}

} // namespace
