// Tests of the picture database's grid: creation and value ranges, the tile
// load protocol for constant, stored and resident cells, the detached tile at
// an unaligned corner, resizing, releasing and flushing to the swap file.
#include <gtest/gtest.h>

#include <omp.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <set>

#include "picture_database_support.h"
#include "tile_test_access.h"
#include "tile_store_probe.h"
#include "workers_within.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace {

struct GridCase {
    short width, height;
    int across, down;
};

TEST_F(PictureDatabaseTest, GridCoversWholeTiles) {
    const GridCase cases[] = {
        {241, 240, 2, 1}, {240, 240, 1, 1}, {1, 1, 1, 1}, {480, 481, 2, 3}, {4096, 4096, 18, 18},
    };
    for (const GridCase& c : cases) {
        DatabasePtr db = MakeDatabase(c.width, c.height, 0xFF000000);
        ASSERT_EQ(db->IsValid(), 1);
        EXPECT_EQ(db->TilesAcross(), c.across) << c.width;
        EXPECT_EQ(db->TilesDown(), c.down) << c.height;
        EXPECT_EQ(db->Parent(), nullptr);
        EXPECT_EQ(db->Child(), nullptr);
        for (int i = 0; i < RIP::DatabaseProbe(db)->cell_count(); ++i) {
            EXPECT_EQ(db->Cell(i).Flags(), RIP::CTL_CONST);
            EXPECT_EQ(db->Cell(i).ConstValue(), 0xFF000000u);
        }
    }
}

struct RangeCase {
    RIP::tile_data_type type;
    double low, high, wantLow, wantHigh;
};

TEST_F(PictureDatabaseTest, RangeDefaultsByType) {
    const RangeCase cases[] = {
        {RIP::tile_data_float, 0, 0, -3.4028234663852886e38, 3.4028234663852886e38},
        {RIP::tile_data_float, 1e-33, -1e-33, -3.4028234663852886e38, 3.4028234663852886e38},
        {RIP::tile_data_float, 0, 1, 0, 1},
        {RIP::tile_data_pixels, 0, 0, 0, 0},
        {RIP::tile_data_int32, 0, 0, -2147483647.0, 2147483647.0},
        {RIP::tile_data_wet_oil, 0, 0, 0, 0},
    };
    for (const RangeCase& c : cases) {
        DatabasePtr db = MakeDatabase(100, 100, 0, c.type, c.low, c.high);
        EXPECT_EQ(db->ValueMin(), c.wantLow) << int(c.type);
        EXPECT_EQ(db->ValueMax(), c.wantHigh) << int(c.type);
    }
    // The float range is exactly the largest float.
    DatabasePtr floats = MakeDatabase(10, 10, 0, RIP::tile_data_float, 0, 0);
    EXPECT_EQ(floats->ValueMax(), double(FLT_MAX));
    // The second form copies type, fill value and range from its model.
    DatabasePtr model = MakeDatabase(10, 10, 0x12345678, RIP::tile_data_float, 0, 1);
    DatabasePtr copy(new RIP::IPictureDatabase());
    ASSERT_EQ(copy->new_database(500, 10, model.get()), 1);
    EXPECT_EQ(copy->DataType(), RIP::tile_data_float);
    EXPECT_EQ(copy->FillValue(), 0x12345678u);
    EXPECT_EQ(copy->ValueMax(), 1.0);
    EXPECT_EQ(copy->TilesAcross(), 3);
}

TEST_F(PictureDatabaseTest, FreshDatabaseReadsFillWithoutTiles) {
    RIP::TileStoreProbe manager = StartedManager(64);
    DatabasePtr db = MakeDatabase(700, 500, 0xFF000000);
    std::vector<unsigned int> row(700, 0);
    EXPECT_EQ(db->pb_get(499, 0, 700, row.data()), RIP::PixelStatus::done);
    for (unsigned int word : row) ASSERT_EQ(word, 0xFF000000u);
    EXPECT_EQ(db->GetPixel(250, 650), 0xFF000000u);
    EXPECT_EQ(manager->get_n_tiles(), 0u);
    EXPECT_EQ(AttachedTiles(*db), 0);
}

TEST_F(PictureDatabaseTest, ConstantCellStaysConstantForReadsOnly) {
    StartedManager(64);
    DatabasePtr db = MakeDatabase(480, 240, 0x11223344);
    RIP::ITile* read = db->load_tile(0, 0, false, false, false);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(db->Cell(0).Flags() & RIP::CTL_CONST);
    EXPECT_TRUE(read->Flags() & RIP::TILE_CONST);
    EXPECT_FALSE(read->Flags() & RIP::TILE_DIRTY);
    EXPECT_EQ(read->Database(), db.get());
    EXPECT_EQ(read->Control(), &db->Cell(0));
    EXPECT_EQ(read->Data()[RIP::kTileWords - 1], 0x11223344u);

    RIP::ITile* written = db->load_tile(1, 0, true, false, false);
    ASSERT_NE(written, nullptr);
    EXPECT_FALSE(db->Cell(1).Flags() & RIP::CTL_CONST);
    EXPECT_TRUE(written->Flags() & RIP::TILE_DIRTY);
    EXPECT_FALSE(written->Flags() & RIP::TILE_CONST);
    for (int i = 0; i < RIP::kTileWords; ++i) ASSERT_EQ(written->Data()[i], 0x11223344u);
    EXPECT_EQ(RIP::TileTestAccess::left(written), 240);
    EXPECT_EQ(RIP::TileTestAccess::right(written), 480);
    EXPECT_EQ(RIP::TileTestAccess::top(written), 0);
    EXPECT_EQ(RIP::TileTestAccess::bottom(written), 240);
}

TEST_F(PictureDatabaseTest, ConstantReadReusesTileHoldingTheValue) {
    RIP::TileStoreProbe manager = StartedManager(64);
    DatabasePtr a = MakeDatabase(240, 240, 0x0000FF00);
    DatabasePtr b = MakeDatabase(240, 240, 0x0000FF00);
    RIP::ITile* first = a->load_tile(0, 0, false, false, false);
    ASSERT_NE(first, nullptr);
    RIP::ITile* second = b->load_tile(0, 0, false, false, false);
    EXPECT_EQ(second, first);
    EXPECT_EQ(a->Cell(0).Tile(), nullptr);
    EXPECT_EQ(b->Cell(0).Tile(), first);
    EXPECT_EQ(manager->get_n_tiles(), 1u);
    EXPECT_TRUE(a->Cell(0).Flags() & RIP::CTL_CONST);
}

TEST_F(PictureDatabaseTest, LoadRefusesOutsideGridAndInvalidDatabase) {
    StartedManager(64);
    DatabasePtr db = MakeDatabase(480, 480, 0);
    EXPECT_EQ(db->load_tile(2, 0, false, false, false), nullptr);
    EXPECT_EQ(db->load_tile(0, 2, true, false, false), nullptr);
    EXPECT_EQ(db->load_tile(-1, 0, false, false, false), nullptr);
    RIP::IPictureDatabase invalid;
    EXPECT_EQ(invalid.load_tile(0, 0, false, false, false), nullptr);
    EXPECT_EQ(invalid.GetPixel(0, 0), 0u);
}

// Writes the pattern into every pixel of the database and returns it.
std::vector<unsigned int> FillWithPattern(RIP::IPictureDatabase& db, unsigned int round = 0) {
    const int w = RIP::kTileSize * db.TilesAcross(), h = RIP::kTileSize * db.TilesDown();
    std::vector<unsigned int> image(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) image[size_t(y) * w + x] = PixelWord(x, y, round);
        EXPECT_EQ(db.pb_put(short(y), 0, short(w), image.data() + size_t(y) * w), RIP::PixelStatus::done);
    }
    return image;
}

TEST_F(PictureDatabaseTest, UnalignedTileTakesTheSquareFromFourTiles) {
    StartedManager(64);
    DatabasePtr db = MakeDatabase(480, 480, 0xFF000000);
    std::vector<unsigned int> image = FillWithPattern(*db);
    const int w = 480;

    Rect aligned{240, 240, 480, 480};
    EXPECT_EQ(RIP::DatabaseProbe(db)->load_unaligned_tile(aligned, false), db->Cell(3).Tile());

    struct Corner {
        short top, left;
    };
    for (Corner corner : {Corner{240, 240}, Corner{-10, -10}, Corner{100, 37}, Corner{239, 1},
                          Corner{300, 400}}) {
        Rect rect{corner.top, corner.left, short(corner.top + 240), short(corner.left + 240)};
        RIP::ITile* tile = RIP::DatabaseProbe(db)->load_unaligned_tile(rect, true);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->Control(), nullptr);
        EXPECT_TRUE(tile->Flags() & RIP::TILE_SCRATCH);
        EXPECT_FALSE(tile->Flags() & RIP::TILE_LOCKED);
        int bad = 0;
        for (int r = 0; r < 240; ++r) {
            for (int c = 0; c < 240; ++c) {
                int x = corner.left + c, y = corner.top + r;
                unsigned int want = (x < 0 || y < 0 || x >= w || y >= 480) ? 0xFF000000u
                                                                         : image[size_t(y) * w + x];
                bad += tile->Data()[r * 240 + c] != want;
            }
        }
        EXPECT_EQ(bad, 0) << corner.top << "," << corner.left;
    }
}

TEST_F(PictureDatabaseTest, UnalignedUniformSquareIsConstant) {
    StartedManager(64);
    DatabasePtr db = MakeDatabase(480, 480, 0x7F010203);
    Rect rect{-100, 50, 140, 290};
    RIP::ITile* tile = RIP::DatabaseProbe(db)->load_unaligned_tile(rect, false);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->Flags() & RIP::TILE_CONST);
    EXPECT_EQ(tile->ConstValue(), 0x7F010203u);
    EXPECT_EQ(AttachedTiles(*db), 0); // constant cells are read without loading
}

TEST_F(PictureDatabaseTest, ResizeMovesCellsAndReleasesWhatIsCutOff) {
    RIP::TileStoreProbe manager = StartedManager(64);
    DatabasePtr db = MakeDatabase(480, 240, 0xFF000000);
    std::vector<unsigned int> image = FillWithPattern(*db);
    RIP::ITile* second = db->Cell(1).Tile();
    ASSERT_NE(second, nullptr);

    ASSERT_EQ(db->resize_database(0, 1, 0, 0), 1);
    ASSERT_EQ(db->TilesAcross(), 3);
    EXPECT_EQ(db->Cell(0).Flags(), RIP::CTL_CONST);
    EXPECT_EQ(db->Cell(0).Tile(), nullptr);
    EXPECT_EQ(db->Cell(2).Tile(), second);
    EXPECT_EQ(second->Control(), &db->Cell(2));
    EXPECT_EQ(RIP::TileTestAccess::left(second), 480);
    EXPECT_EQ(RIP::TileTestAccess::right(second), 720);
    for (int y = 0; y < 240; y += 7)
        for (int x = 0; x < 480; x += 5)
            ASSERT_EQ(db->GetPixel(short(y), short(x + 240)), image[size_t(y) * 480 + x]);

    // A one-row grid cannot lose its row.
    EXPECT_EQ(db->resize_database(-1, 0, 0, 0), 0);
    EXPECT_EQ(db->TilesDown(), 1);
    EXPECT_EQ(db->Cell(2).Tile(), second);

    // Cutting the right column frees its tile and puts it first for reuse.
    ASSERT_EQ(db->resize_database(0, 0, 0, -1), 1);
    EXPECT_EQ(db->TilesAcross(), 2);
    EXPECT_TRUE(second->Flags() & RIP::TILE_FREE);
    EXPECT_EQ(RIP::ITile::FromListLink(manager->TileListHead()->next), second);
    EXPECT_EQ(db->GetPixel(0, 240), image[0]);
}

TEST_F(PictureDatabaseTest, InvalidDatabaseIsLeftToItsOwner) {
    RIP::IPictureDatabase* db = new RIP::IPictureDatabase();
    EXPECT_EQ(db->new_database(0, 100, 0, RIP::tile_data_pixels, 0, 0), 0);
    EXPECT_EQ(db->IsValid(), 0);
    db->dispose_database(); // does nothing: the record is still ours
    EXPECT_EQ(db->IsValid(), 0);
    delete db;
}

TEST_F(PictureDatabaseTest, FreeAndClearMakeCellsConstantAgain) {
    RIP::TileStoreProbe manager = StartedManager(64);
    ASSERT_TRUE(manager->open_temp_file());
    DatabasePtr db = MakeDatabase(480, 480, 0xFF000000);
    FillWithPattern(*db);
    // Cell 0 to the swap file, cell 3 constant at another value.
    ASSERT_TRUE(manager->flush_tile(db->Cell(0).Tile(), true));
    ASSERT_TRUE(db->Cell(0).Flags() & RIP::CTL_SLOT);
    db->Cell(3).cleanse_undo_tile();
    RIP::TileTestAccess::flags(db->Cell(3)) = RIP::CTL_CONST;
    RIP::TileTestAccess::const_value(db->Cell(3)) = 5;

    RIP::DatabaseProbe(db)->ClearTiles();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(db->Cell(i).Flags(), RIP::CTL_CONST) << i;
        EXPECT_EQ(db->Cell(i).ConstValue(), 0xFF000000u) << i;
        EXPECT_EQ(db->Cell(i).Tile(), nullptr) << i;
        EXPECT_EQ(db->Cell(i).SwapPos(), 0) << i;
    }
    FillWithPattern(*db, 1);
    RIP::ITile* tile = db->Cell(2).Tile();
    db->free_database();
    EXPECT_TRUE(tile->Flags() & RIP::TILE_FREE);
    EXPECT_EQ(db->GetPixel(300, 300), 0xFF000000u);
    EXPECT_EQ(AttachedTiles(*db), 0);
    EXPECT_EQ(db->IsValid(), 1);
}

// Clearing a block of cells (clipped to the grid) makes exactly those
// constant at the fill and gives their tiles back; the others keep their words.
TEST_F(PictureDatabaseTest, ClearingABlockOfCellsLeavesTheRest) {
    RIP::TileStoreProbe manager = StartedManager(64);
    struct Case {
        int firstRow, lastRow, firstColumn, lastColumn;
        bool cleared[3][3];
    };
    const Case cases[] = {
        {1, 1, -4, 99, {{false, false, false}, {true, true, true}, {false, false, false}}},
        {-1, 7, 2, 2, {{false, false, true}, {false, false, true}, {false, false, true}}},
        {0, 1, 0, 1, {{true, true, false}, {true, true, false}, {false, false, false}}},
        {2, 1, 0, 2, {{false, false, false}, {false, false, false}, {false, false, false}}},
    };
    for (const Case& c : cases) {
        DatabasePtr db = MakeDatabase(720, 720, 0xFF000000);
        const std::vector<unsigned int> image = FillWithPattern(*db);
        const int freeBefore = manager->free_tiles();
        db->ClearTiles(c.firstRow, c.lastRow, c.firstColumn, c.lastColumn);
        int cleared = 0;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) {
                const RIP::ITileControl& cell = db->Cell(row * 3 + column);
                const short y = short(row * RIP::kTileSize + 17), x = short(column * RIP::kTileSize + 5);
                if (c.cleared[row][column]) {
                    ++cleared;
                    EXPECT_EQ(cell.Flags(), RIP::CTL_CONST) << row << "," << column;
                    EXPECT_EQ(cell.Tile(), nullptr) << row << "," << column;
                    EXPECT_EQ(db->GetPixel(y, x), 0xFF000000u) << row << "," << column;
                } else {
                    EXPECT_NE(cell.Tile(), nullptr) << row << "," << column;
                    EXPECT_EQ(db->GetPixel(y, x), image[size_t(y) * 720 + size_t(x)]) << row << "," << column;
                }
            }
        EXPECT_EQ(manager->free_tiles(), freeBefore + cleared) << c.firstRow << " " << c.firstColumn;
    }
}

// A cell whose tile holds one word throughout becomes that constant and its
// tile goes back to the pool; a mixed, a pinned or an already constant cell,
// and the cells of other rows and columns, stay as they were.
TEST_F(PictureDatabaseTest, UniformCellsOfATileRowBecomeConstant) {
    RIP::TileStoreProbe manager = StartedManager(64);
    DatabasePtr db = MakeDatabase(1200, 480, 0xFF000000);
    std::vector<unsigned int> row(1200);
    // Row of cells 0: flat 0x123, flat fill, mixed, flat 0x456 (pinned
    // below), untouched; row of cells 1: flat 0x789.
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 1200; ++x) {
            const int cell = x / RIP::kTileSize;
            unsigned int v = 0x789;
            if (y < RIP::kTileSize) {
                const unsigned int firsts[] = {0x123, 0xFF000000u, unsigned(x * 7 + y), 0x456, 0xFF000000u};
                v = firsts[cell];
            }
            row[size_t(x)] = v;
        }
        const int count = y < RIP::kTileSize ? 4 * RIP::kTileSize : 1200;
        ASSERT_EQ(db->pb_put(short(y), 0, short(count), row.data()), RIP::PixelStatus::done);
    }
    RIP::TilePin held = db->RunTile(3, 0, false);
    ASSERT_TRUE(held);
    const int freeBefore = manager->free_tiles();
    EXPECT_EQ(db->KeepUniformCellsConstant(0, -3, 99), 2);
    struct Expect {
        int column, row;
        bool constant;
        unsigned int word;
    };
    const Expect expects[] = {
        {0, 0, true, 0x123},  {1, 0, true, 0xFF000000u}, {2, 0, false, 2 * RIP::kTileSize * 7 + 5},
        {3, 0, false, 0x456}, {4, 0, true, 0xFF000000u}, {0, 1, false, 0x789},
    };
    for (const Expect& e : expects) {
        const RIP::ITileControl& cell = db->Cell(e.row * db->TilesAcross() + e.column);
        EXPECT_EQ((cell.Flags() & RIP::CTL_CONST) != 0, e.constant) << e.column << "," << e.row;
        EXPECT_EQ(cell.Tile() == nullptr, e.constant) << e.column << "," << e.row;
        EXPECT_EQ(db->GetPixel(short(e.row * RIP::kTileSize + 5), short(e.column * RIP::kTileSize)), e.word)
            << e.column << "," << e.row;
    }
    EXPECT_EQ(manager->free_tiles(), freeBefore + 2);
    held.reset();
    EXPECT_EQ(db->KeepUniformCellsConstant(0, 0, 4), 1); // the one pinned before
    EXPECT_EQ(db->KeepUniformCellsConstant(5, 0, 4), 0); // beyond the grid
}

// A cell whose tile differs from the fill value only within a rectangle of
// at most a quarter of a tile keeps that rectangle alone and gives its tile
// back; every word reads back as it was, and a write makes the cell its
// tile's again. A larger rectangle, a flat cell, a pinned cell and a cell in
// the swap file are left or made constant as they are.
TEST_F(PictureDatabaseTest, SmallCellsAreKeptAsTheirPatchesAndReadBackWhole) {
    const unsigned int fill = 0xFF000000u;
    const struct {
        const char* what;
        int top, left, bottom, right; // the painted rectangle in the cell
        bool pinned, saved;
        uint32_t flags;               // of the cell afterwards
    } cases[] = {
        {"a pixel at the first corner", 0, 0, 1, 1, false, false, RIP::CTL_PATCH},
        {"a pixel at the last corner", 239, 239, 240, 240, false, false, RIP::CTL_PATCH},
        {"a whole row", 17, 0, 18, 240, false, false, RIP::CTL_PATCH},
        {"a whole column", 0, 200, 240, 201, false, false, RIP::CTL_PATCH},
        {"a quarter of the tile", 60, 60, 180, 180, false, false, RIP::CTL_PATCH},
        {"a little more than a quarter", 60, 60, 181, 180, false, false, 0},
        {"nothing but the fill", 0, 0, 0, 0, false, false, RIP::CTL_CONST},
        {"a pixel, its tile pinned", 5, 5, 6, 6, true, false, 0},
        {"a pixel, its tile in the swap file", 5, 5, 6, 6, false, true, RIP::CTL_SLOT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetStore();
        RIP::TileStoreProbe manager = StartedManager(64);
        ASSERT_TRUE(manager->open_temp_file());
        DatabasePtr db = MakeDatabase(240, 240, fill);
        std::vector<unsigned int> image(size_t(RIP::kTileWords), fill);
        // The fill is written too, so that the cell holds a tile whatever the rectangle.
        ASSERT_EQ(db->pb_put(0, 0, 1, &fill), RIP::PixelStatus::done);
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x) {
                image[size_t(y) * RIP::kTileSize + size_t(x)] = PixelWord(x, y);
                ASSERT_EQ(db->pb_put(short(y), short(x), 1, &image[size_t(y) * RIP::kTileSize + size_t(x)]),
                          RIP::PixelStatus::done);
            }
        if (c.saved) ASSERT_TRUE(manager->flush_tile(db->Cell(0).Tile(), false));
        RIP::TilePin pin;
        if (c.pinned) pin = db->RunTile(0, 0, false);
        const int free = manager->free_tiles();
        const bool changes = c.flags == RIP::CTL_PATCH || c.flags == RIP::CTL_CONST;
        EXPECT_EQ(db->KeepSmallCellsAsPatches(), changes ? 1 : 0);
        pin.reset();
        const RIP::ITileControl& cell = db->Cell(0);
        EXPECT_EQ(cell.Flags(), c.flags);
        EXPECT_EQ(cell.Tile() == nullptr, changes);
        EXPECT_EQ(manager->free_tiles(), free + (changes ? 1 : 0));
        if (c.flags == RIP::CTL_PATCH) {
            ASSERT_NE(cell.Patch(), nullptr);
            EXPECT_EQ(cell.Patch()->top, c.top);
            EXPECT_EQ(cell.Patch()->left, c.left);
            EXPECT_EQ(cell.Patch()->bottom, c.bottom);
            EXPECT_EQ(cell.Patch()->right, c.right);
            EXPECT_EQ(cell.Patch()->words.size(), size_t(c.bottom - c.top) * size_t(c.right - c.left));
        }
        EXPECT_EQ(Mismatches(*db, image), 0);
        // Read, the cell keeps its patch beside the tile filled from it.
        EXPECT_EQ(cell.Flags(), c.flags);
        // Written, it is its tile's.
        const unsigned int paint = 0x00ABCDEFu;
        ASSERT_EQ(db->pb_put(100, 100, 1, &paint), RIP::PixelStatus::done);
        image[size_t(100) * RIP::kTileSize + 100] = paint;
        EXPECT_EQ(cell.Flags() & (RIP::CTL_PATCH | RIP::CTL_CONST), 0u);
        EXPECT_EQ(cell.Patch(), nullptr);
        ASSERT_NE(cell.Tile(), nullptr);
        EXPECT_EQ(Mismatches(*db, image), 0);
        // And saved and read in again, it holds the same.
        ASSERT_TRUE(manager->flush_tile(cell.Tile(), true));
        EXPECT_EQ(Mismatches(*db, image), 0);
    }
}

// Reading many patched cells fills a tile for each, of which the pool keeps
// a bounded number with their cells; each cell reads back the same whenever.
TEST_F(PictureDatabaseTest, TilesFilledFromPatchesForReadingAreKeptToABoundedNumber) {
    RIP::TileStoreProbe manager = StartedManager(4096);
    const int count = int(RIP::kMostPatchTiles) * 3;
    std::vector<DatabasePtr> dbs;
    for (int i = 0; i < count; ++i) {
        dbs.push_back(MakeDatabase(240, 240, 0));
        const unsigned int word = PixelWord(i, 0);
        ASSERT_EQ(dbs.back()->pb_put(short(i % 240), short(i / 240), 1, &word), RIP::PixelStatus::done);
        ASSERT_EQ(dbs.back()->KeepSmallCellsAsPatches(), 1);
    }
    const auto attached = [&] {
        int n = 0;
        for (const DatabasePtr& db : dbs) n += AttachedTiles(*db);
        return n;
    };
    EXPECT_EQ(attached(), 0);
    const unsigned pool = manager->get_n_tiles();
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < count; ++i) {
            unsigned int word = 1;
            ASSERT_EQ(dbs[size_t(i)]->pb_get(short(i % 240), short(i / 240), 1, &word), RIP::PixelStatus::done);
            ASSERT_EQ(word, PixelWord(i, 0)) << pass << ": " << i;
            ASSERT_LE(attached(), int(RIP::kMostPatchTiles + RIP::kPatchFillsBetweenCounts)) << pass << ": " << i;
        }
    // The pool grew by those it keeps, not by a tile a cell.
    EXPECT_LE(manager->get_n_tiles(), pool + RIP::kMostPatchTiles + RIP::kPatchFillsBetweenCounts);
    for (const DatabasePtr& db : dbs) EXPECT_TRUE(db->Cell(0).Flags() & RIP::CTL_PATCH);
}

TEST_F(PictureDatabaseTest, FlushWritesOnlyDatabasesAsLargeAsThePool) {
    RIP::TileStoreProbe manager = StartedManager(64);
    ASSERT_TRUE(manager->open_temp_file());
    // Eight tiles in the pool.
    std::vector<RIP::ITile*> grabbed;
    for (int i = 0; i < 8; ++i) grabbed.push_back(manager->grab_tile());
    for (RIP::ITile* tile : grabbed) manager->ungrab_tile(tile);
    ASSERT_EQ(manager->get_n_tiles(), 8u);

    DatabasePtr small = MakeDatabase(480, 480, 0);
    FillWithPattern(*small);
    small->flush_database();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(small->Cell(i).Tile()->Flags() & RIP::TILE_DIRTY);

    DatabasePtr large = MakeDatabase(960, 480, 0); // 8 cells, as many as the tiles
    small->free_database();
    std::vector<unsigned int> image = FillWithPattern(*large);
    ASSERT_EQ(manager->get_n_tiles(), 8u);
    large->flush_database();
    std::set<long long> slots;
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(large->Cell(i).Tile()->Flags() & RIP::TILE_DIRTY);
        EXPECT_TRUE(large->Cell(i).Flags() & RIP::CTL_SLOT);
        slots.insert(large->Cell(i).SwapPos());
    }
    EXPECT_EQ(slots.size(), 8u);
    EXPECT_EQ(Mismatches(*large, image), 0);
}

TEST_F(PictureDatabaseTest, ParallelLoadsOfOneStoredCellAttachOneTile) {
    RIP::TileStoreProbe manager = StartedManager(64);
    DatabasePtr db = MakeDatabase(240, 240, 0);
    std::vector<unsigned int> image = FillWithPattern(*db);
    ASSERT_TRUE(manager->flush_tile(db->Cell(0).Tile(), true));
    ASSERT_EQ(db->Cell(0).Tile(), nullptr);

    std::vector<RIP::ITile*> seen(32, nullptr);
#pragma omp parallel for num_threads(8)
    for (int i = 0; i < 32; ++i) seen[size_t(i)] = db->load_tile(0, 0, false, false, false);
    for (RIP::ITile* tile : seen) EXPECT_EQ(tile, db->Cell(0).Tile());
    EXPECT_EQ(Mismatches(*db, image), 0);
}

// Loads of one stored cell that cannot be read back: every load, the one that
// read and the ones that waited for it, answers null; the cell keeps no tile
// and no tile of the pool stays pinned.
TEST_F(PictureDatabaseTest, ParallelLoadsOfAnUnreadableCellAllFail) {
    RIP::TileStoreProbe manager = StartedManager(64);
    DatabasePtr db = MakeDatabase(480, 240, 0);
    FillWithPattern(*db);
    ASSERT_TRUE(manager->flush_tile(db->Cell(0).Tile(), true));
    RIP::TileServerController::getInstance()->disconnect();

    std::vector<RIP::ITile*> seen(32, reinterpret_cast<RIP::ITile*>(1));
#pragma omp parallel for num_threads(8)
    for (int i = 0; i < 32; ++i) seen[size_t(i)] = db->load_tile(0, 0, false, false, false);
    for (RIP::ITile* tile : seen) EXPECT_EQ(tile, nullptr);
    EXPECT_EQ(db->Cell(0).Tile(), nullptr);
    int pinned = 0;
    for (Utility::queue* link = manager->TileListHead()->next; link != manager->TileListHead(); link = link->next)
        pinned += RIP::ITile::FromListLink(link)->Pins() != 0;
    EXPECT_EQ(pinned, 0);
    // The other cell, still in memory, is read as before.
    std::vector<unsigned int> row(240);
    EXPECT_EQ(db->pb_get(5, 240, 240, row.data()), RIP::PixelStatus::done);
    EXPECT_EQ(db->pb_get(5, 0, 240, row.data()), RIP::PixelStatus::failed);
}

// Many threads, more than there are processors, read four-by-four blocks of a
// picture at once (as interpolating brushes read it), while some write the
// same pixels back into another part of it, so that a budget smaller than the picture evicts dirty
// tiles and reads cells back from the swap file meanwhile. The reads see the
// picture's pixels and end in good time: a lock whose waiters queue behind one
// that the scheduler has put aside would take minutes.
TEST_F(PictureDatabaseTest, CrowdedBlockReadsSeeThePixelsAndEndInTime) {
    struct Case {
        const char* what;
        unsigned budget;  // tiles
        int writerEvery;  // every n-th thread writes; 0 for none
        int blocks;       // blocks each thread reads or writes
    } cases[] = {
        {"resident", 64, 0, 16000},
        {"swapping", 6, 4, 2000},
    };
    const int threads = CrowdedThreadCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetStore();
        StartedManager(c.budget);
        DatabasePtr db = MakeDatabase(960, 960, 0);
        std::vector<unsigned int> image = FillWithPattern(*db);
        std::atomic<long> wrong{0}, failed{0};
        const auto work = [&](int thread, const std::atomic<bool>& stop) {
            const bool writer = c.writerEvery > 0 && thread % c.writerEvery == 0;
            const int band = c.writerEvery > 0 ? 960 / ((threads + c.writerEvery - 1) / c.writerEvery) : 0;
            unsigned int block[16];
            uint32_t at = uint32_t(thread) * 2654435761u + 1;
            for (int i = 0; i < c.blocks && !stop; ++i) {
                at = at * 1664525u + 1013904223u;
                // Writers keep to the upper half, each to its own band of
                // columns; readers keep to the lower half.
                int x = int((at >> 8) % 957);
                if (writer) x = band * (thread / c.writerEvery) + int((at >> 8) % unsigned(band - 3));
                const int y = int((at >> 20) % 477) + (writer ? 0 : 480);
                const Rect area{int16_t(y), int16_t(x), int16_t(y + 4), int16_t(x + 4)};
                if (writer) {
                    for (int k = 0; k < 16; ++k) block[k] = image[size_t(y + k / 4) * 960 + size_t(x + k % 4)];
                    if (db->pb_put_rect(area, block) != RIP::PixelStatus::done) ++failed;
                    continue;
                }
                if (db->pb_get_rect(area, block) != RIP::PixelStatus::done) ++failed;
                for (int k = 0; k < 16; ++k) wrong += block[k] != image[size_t(y + k / 4) * 960 + size_t(x + k % 4)];
            }
        };
        const bool inTime = RunOnWorkersWithin(threads, std::chrono::seconds(20), work);
        EXPECT_TRUE(inTime) << threads << " threads did not end within the limit";
        EXPECT_EQ(failed.load(), 0);
        EXPECT_EQ(wrong.load(), 0);
        EXPECT_EQ(Mismatches(*db, image), 0);
    }
}

TEST_F(PictureDatabaseTest, ComparisonOrdersSlotsFromLastToFirst) {
    RIP::ITileControl a, b;
    RIP::TileTestAccess::swap_pos(a) = 230400 * 3;
    RIP::TileTestAccess::swap_pos(b) = 230400;
    EXPECT_TRUE(RIP::TileStoreProbe::comp_tile_da(&a, &b));
    EXPECT_FALSE(RIP::TileStoreProbe::comp_tile_da(&b, &a));
    EXPECT_FALSE(RIP::TileStoreProbe::comp_tile_da(&a, &a));
}

} // namespace
