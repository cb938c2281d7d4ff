// Tests of a database's data bounds: the boxes measured into a tile's control, the edge
// searches on one side of a tile, the rectangle of non-blank tiles, the fill of the grid beyond
// the picture's size (exact at tile edges and at the grid's end) and the text dump.
#include "rip/orvella_rip.h"
#include "rip/picture_database.h"
#include "rip/tile_manager.h"

#include "tile_store_fixture.h"
#include "utility/simd_level.h"

#include <gtest/gtest.h>

#include <vector>
#include "tile_test_access.h"
#include "tile_store_probe.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace {

// Puts known words into a tile that otherwise holds the fill value, then compares the boxes and
// edges the database reports with positions worked out by hand. Each tile's control keeps two
// boxes, Bounds(0) for words whose top byte differs from the fill and Bounds(1) for words that
// differ at all. Measuring writes these boxes; an edge search reads the stored data box of a clean
// tile and scans the pixels of a dirty one or when a rescan is asked for. Many tests therefore set
// the dirty flag or plant stale boxes by hand to show which source answered. The later tests work
// on whole grids of tiles.
class DatabaseBoundsTest : public TileStoreTest {
protected:
    // The manager must be running before a test makes a database, because loading a tile takes it
    // from the manager's pool.
    void SetUp() override {
        TileStoreTest::SetUp();
        StartedManager(64);
    }
    // Databases go first: their tiles belong to the manager that the base fixture then takes down.
    void TearDown() override {
        for (RIP::IPictureDatabase* db : mDatabases) db->dispose_database();
        TileStoreTest::TearDown();
    }

    // Every database made here is remembered and disposed of in TearDown. A test that disposes of
    // one itself must also take it off the list, or it would be released twice.
    RIP::IPictureDatabase* Make(short width, short height, unsigned int fill) {
        RIP::IPictureDatabase* db = RIP::IRIP::CreatePictureDatabase(width, height, fill, RIP::tile_data_pixels, 0, 0);
        mDatabases.push_back(db);
        return db;
    }

    // Tile (0, 0) loaded for writing, every word at the fill value, with the given words set.
    struct Word {
        int row, column;
        unsigned int value;
    };
    static RIP::ITile* WrittenTile(RIP::IPictureDatabase* db, std::vector<Word> words) {
        // Loading for writing marks the tile dirty, which the measuring and edge tests depend on.
        // A failed load gives null, so callers have to check the result.
        RIP::ITile* tile = db->load_tile(0, 0, true, false, false);
        if (tile == nullptr) return nullptr;
        // Words lie row by row, 240 to a row, so row 10, column 20 is word 2420.
        for (const Word& w : words) tile->Data()[w.row * RIP::kTileSize + w.column] = w.value;
        return tile;
    }

    std::vector<RIP::IPictureDatabase*> mDatabases;
};

// Packs a box with inclusive edges into one word, one byte per edge from the top byte down: B(10,
// 20, 10, 20) is 0x0A140A14, a box of a single word.
constexpr uint32_t B(int top, int left, int bottom, int right) {
    return uint32_t(top) << 24 | uint32_t(left) << 16 | uint32_t(bottom) << 8 | uint32_t(right);
}
// The empty box has 255 in all four bytes, beyond the last row and column, 239. The whole tile is
// B(0, 0, 239, 239), since 0xEF is 239.
constexpr uint32_t kEmpty = 0xFFFFFFFF, kWhole = 0x0000EFEF;
// Top byte 0xFF and colour 0, so 0xFF000001 differs from it in colour only and 0x00000000 in the
// top byte only.
constexpr unsigned int kFill = 0xFF000000;

TEST_F(DatabaseBoundsTest, MeasuredBoxesOfADirtyTile) {
    struct Case {
        const char* name;
        std::vector<Word> words;
        RIP::FindTileDataBoundsMode mode;
        uint32_t alpha, data;
    };
    // The mode decides what is measured. kBoundsDataAndAlpha measures both boxes, kBoundsDataOnly
    // measures the data box and stores it as the alpha box too, and kBoundsAlphaOnly measures the
    // alpha box and sets the data box to the whole tile. In "two words" the box joins the smallest
    // and largest positions of both: rows 5 to 100, columns 3 to 200.
    const Case cases[] = {
        {"all fill", {}, RIP::kBoundsDataAndAlpha, kEmpty, kEmpty},
        {"all fill, mode 0", {}, RIP::kBoundsDataOnly, kEmpty, kEmpty},
        {"colour only, mode 2", {{10, 20, 0xFF000001}}, RIP::kBoundsDataAndAlpha, kEmpty, B(10, 20, 10, 20)},
        {"colour only, mode 0", {{10, 20, 0xFF000001}}, RIP::kBoundsDataOnly, B(10, 20, 10, 20),
         B(10, 20, 10, 20)},
        {"colour only, mode 1", {{10, 20, 0xFF000001}}, RIP::kBoundsAlphaOnly, kEmpty, kWhole},
        {"alpha, mode 1", {{10, 20, 0x00000000}}, RIP::kBoundsAlphaOnly, B(10, 20, 10, 20), kWhole},
        {"corners", {{0, 0, 0}, {239, 239, 0}}, RIP::kBoundsDataAndAlpha, kWhole, kWhole},
        {"last row, first column", {{239, 0, 0xFE000000}}, RIP::kBoundsDataAndAlpha, B(239, 0, 239, 0),
         B(239, 0, 239, 0)},
        {"first row, last column", {{0, 239, 0x7F000000}}, RIP::kBoundsDataAndAlpha, B(0, 239, 0, 239),
         B(0, 239, 0, 239)},
        {"two words", {{5, 200, 0xFF000001}, {100, 3, 0xFF010000}}, RIP::kBoundsDataAndAlpha, kEmpty,
         B(5, 3, 100, 200)},
        // Alpha box inside the data box.
        {"mixed", {{5, 200, 0xFF000001}, {100, 3, 0xFF010000}, {50, 60, 0x00FFFFFF}, {70, 40, 0x10000000}},
         RIP::kBoundsDataAndAlpha, B(50, 40, 70, 60), B(5, 3, 100, 200)},
    };
    RIP::IPictureDatabase* db = Make(240, 240, kFill);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the tile of the previous case, so that the next load starts from the fill value
        // and earlier words cannot widen the box.
        db->free_database();
        RIP::ITile* tile = WrittenTile(db, c.words);
        ASSERT_NE(tile, nullptr);
        // Modes 0 and 1 skip a clean tile, so without the dirty flag those cases would compare
        // boxes that were never measured.
        ASSERT_NE(tile->Flags() & RIP::TILE_DIRTY, 0u);
        RIP::DatabaseProbe(db)->FindTileDataBounds(tile, c.mode);
        EXPECT_EQ(db->Cell(0).Bounds(0), c.alpha);
        EXPECT_EQ(db->Cell(0).Bounds(1), c.data);
    }
}

TEST_F(DatabaseBoundsTest, ConstantCleanAndMissingTiles) {
    RIP::IPictureDatabase* db = Make(240, 240, kFill);
    // The words stay at the fill value throughout the constant cases, so a whole-tile box can come
    // only from the constant value, not from a scan.
    RIP::ITile* tile = WrittenTile(db, {});
    ASSERT_NE(tile, nullptr);
    struct Case {
        unsigned int value;
        uint32_t alpha, data;
    };
    // A constant tile is either blank or full. 0xFF0000FF shares its top byte with the fill, so
    // just the data box is whole; the last two values differ in the top byte, so both boxes are.
    // Unlike with scanned words, mode 0 keeps the two boxes apart here.
    const Case cases[] = {
        {kFill, kEmpty, kEmpty},
        {0xFF0000FF, kEmpty, kWhole}, // the fill is the value with its colour cleared
        {0x00000000, kWhole, kWhole},
        {0x80000000, kWhole, kWhole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        RIP::TileTestAccess::flags(tile) = RIP::TILE_DIRTY | RIP::TILE_CONST;
        RIP::TileTestAccess::const_value(tile) = c.value;
        RIP::DatabaseProbe(db)->FindTileDataBounds(tile, RIP::kBoundsDataOnly);
        EXPECT_EQ(db->Cell(0).Bounds(0), c.alpha);
        EXPECT_EQ(db->Cell(0).Bounds(1), c.data);
    }

    // A clean tile is measured only by mode 2.
    RIP::TileTestAccess::flags(tile) = 0;
    // Changes a word without marking the tile dirty, so the stored boxes and the pixels disagree
    // from here on.
    tile->Data()[7 * RIP::kTileSize + 9] = 0;
    // A box that no scan of this tile would give, so any measurement shows up as a change.
    RIP::TileTestAccess::bounds(db->Cell(0))[0] = RIP::TileTestAccess::bounds(db->Cell(0))[1] = 0x01020304;
    RIP::DatabaseProbe(db)->FindTileDataBounds(tile, RIP::kBoundsDataOnly);
    RIP::DatabaseProbe(db)->FindTileDataBounds(tile, RIP::kBoundsAlphaOnly);
    EXPECT_EQ(db->Cell(0).Bounds(1), 0x01020304u);
    RIP::DatabaseProbe(db)->FindTileDataBounds(tile, RIP::kBoundsDataAndAlpha);
    // The word at row 7, column 9 is 0, which differs from the fill in its top byte, so it falls
    // into both boxes.
    EXPECT_EQ(db->Cell(0).Bounds(0), B(7, 9, 7, 9));
    EXPECT_EQ(db->Cell(0).Bounds(1), B(7, 9, 7, 9));
    RIP::TileTestAccess::flags(tile) |= RIP::TILE_DIRTY;

    // No tile or no control: nothing happens.
    RIP::DatabaseProbe(db)->FindTileDataBounds(nullptr, RIP::kBoundsDataAndAlpha);
    RIP::ITileControl* control = tile->Control();
    // Taken off its control, the tile has nowhere to store boxes and no fill value to compare
    // with; the calls must return without touching anything.
    RIP::TileTestAccess::control(tile) = nullptr;
    RIP::DatabaseProbe(db)->FindTileDataBounds(tile, RIP::kBoundsDataAndAlpha);
    unsigned char position = 100;
    EXPECT_FALSE(db->FindTileFullEdge(tile, RIP::kEdgeTop, position, true));
    EXPECT_FALSE(db->FindTileAlphaEdge(nullptr, RIP::kEdgeTop, position, true));
    // Put back before TearDown disposes of the database the tile belongs to.
    RIP::TileTestAccess::control(tile) = control;
}

TEST_F(DatabaseBoundsTest, BoundsMeasuredWhenTheSwapFileSavesATile) {
    // Start-up installs the measure that the swap file code calls; before it, the fixture's own
    // hosts object stands in that place.
    ASSERT_TRUE(RIP::IRIP::init());
    RIP::IPictureDatabase* db = Make(240, 240, kFill);
    RIP::ITile* tile = WrittenTile(db, {{30, 40, 0xFF123456}, {31, 41, 0x00000000}});
    ASSERT_NE(tile, nullptr);
    // Nothing here calls the measuring function directly: the boxes checked below must come from
    // saving the tile.
    ASSERT_TRUE(RIP::TileStoreProbe(RIP::ITileManager::instance())->write_tile(tile, tile->Control()));
    // Only the word 0 at row 31, column 41 changes the top byte. The data box also takes in the
    // colour-only word at row 30, column 40.
    EXPECT_EQ(db->Cell(0).Bounds(0), B(31, 41, 31, 41));
    EXPECT_EQ(db->Cell(0).Bounds(1), B(30, 40, 31, 41));
    // This fixture does not release the combine slots itself, so the test that called init does.
    RIP::IRIP::FinalizeFloatCombine();
}

TEST_F(DatabaseBoundsTest, EdgeFromStoredBounds) {
    RIP::IPictureDatabase* db = Make(240, 240, kFill);
    RIP::ITile* tile = WrittenTile(db, {});
    ASSERT_NE(tile, nullptr);
    RIP::TileTestAccess::flags(tile) &= ~RIP::TILE_DIRTY; // clean: the stored data bounds answer
    // The position goes in as the limit of the search and comes out as the edge if one is found;
    // otherwise it must keep its value.
    struct Case {
        uint32_t bounds;
        RIP::FindTileDataBoundsEdge edge;
        unsigned char position;
        bool found;
        unsigned char after;
    };
    // Top and left are found when the stored edge is at or before the position, bottom and right
    // when it is at or after it. From 239 the top edge 12 is found; from 5 it lies beyond the
    // limit and 5 stays. The empty box needs a test of its own, because its bottom byte 255 would
    // otherwise pass as an edge after 0. An edge code outside the four finds nothing.
    const Case cases[] = {
        {B(12, 30, 200, 220), RIP::kEdgeTop, 239, true, 12},
        {B(12, 30, 200, 220), RIP::kEdgeTop, 12, true, 12},
        {B(12, 30, 200, 220), RIP::kEdgeTop, 5, false, 5},
        {B(12, 30, 200, 220), RIP::kEdgeLeft, 31, true, 30},
        {B(12, 30, 200, 220), RIP::kEdgeLeft, 29, false, 29},
        {B(12, 30, 200, 220), RIP::kEdgeBottom, 0, true, 200},
        {B(12, 30, 200, 220), RIP::kEdgeBottom, 200, true, 200},
        {B(12, 30, 200, 220), RIP::kEdgeBottom, 201, false, 201},
        {B(12, 30, 200, 220), RIP::kEdgeRight, 219, true, 220},
        {B(12, 30, 200, 220), RIP::kEdgeRight, 221, false, 221},
        {kEmpty, RIP::kEdgeTop, 239, false, 239},
        {kEmpty, RIP::kEdgeBottom, 0, false, 0},
        {kEmpty, RIP::kEdgeRight, 0, false, 0},
        {B(12, 30, 200, 220), RIP::FindTileDataBoundsEdge(4), 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.edge << " from " << int(c.position));
        // The alpha box is left empty on purpose: the alpha search gives the same answers as the
        // full one, which shows that on a clean tile both read the data box.
        RIP::TileTestAccess::bounds(db->Cell(0))[0] = kEmpty;
        RIP::TileTestAccess::bounds(db->Cell(0))[1] = c.bounds;
        for (bool alpha : {false, true}) {
            unsigned char position = c.position;
            bool found = alpha ? db->FindTileAlphaEdge(tile, c.edge, position, false)
                               : db->FindTileFullEdge(tile, c.edge, position, false);
            EXPECT_EQ(found, c.found);
            EXPECT_EQ(position, c.after);
        }
    }
}

TEST_F(DatabaseBoundsTest, EdgeFromThePixels) {
    RIP::IPictureDatabase* db = Make(240, 240, kFill);
    // Colour-only words at rows 20 and 180, columns 15 and 225; one alpha word at (100, 120).
    RIP::ITile* tile = WrittenTile(db, {{20, 225, 0xFF000001}, {180, 15, 0xFF000001}, {100, 120, 0x00000000}});
    ASSERT_NE(tile, nullptr);
    RIP::TileTestAccess::bounds(db->Cell(0))[1] = kEmpty; // stale stored bounds are not used
    struct Case {
        bool alpha;
        RIP::FindTileDataBoundsEdge edge;
        unsigned char position;
        bool found;
        unsigned char after;
    };
    // Top and left search from the tile's start up to the position, bottom and right from the
    // position to the tile's end, both including the position itself. Row 20 is therefore found
    // from 20 but not from 19, and row 180 from 180 but not from 181. A bottom search from 240 has
    // no rows left. The alpha searches skip the two colour-only words and stop at row 100, column
    // 120.
    const Case cases[] = {
        {false, RIP::kEdgeTop, 239, true, 20},    {false, RIP::kEdgeTop, 20, true, 20},
        {false, RIP::kEdgeTop, 19, false, 19},    {false, RIP::kEdgeLeft, 239, true, 15},
        {false, RIP::kEdgeBottom, 0, true, 180},  {false, RIP::kEdgeBottom, 180, true, 180},
        {false, RIP::kEdgeBottom, 181, false, 181}, {false, RIP::kEdgeRight, 0, true, 225},
        {false, RIP::kEdgeRight, 239, false, 239}, {false, RIP::kEdgeBottom, 240, false, 240},
        {false, RIP::kEdgeTop, 255, true, 20},    // beyond the tile: the whole tile is searched
        {true, RIP::kEdgeTop, 239, true, 100},    {true, RIP::kEdgeLeft, 239, true, 120},
        {true, RIP::kEdgeBottom, 0, true, 100},   {true, RIP::kEdgeRight, 0, true, 120},
        {true, RIP::kEdgeTop, 99, false, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.alpha ? "alpha " : "full ") << c.edge << " from "
                                        << int(c.position));
        unsigned char position = c.position;
        bool found = c.alpha ? db->FindTileAlphaEdge(tile, c.edge, position, false)
                             : db->FindTileFullEdge(tile, c.edge, position, false);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(position, c.after);
    }
    // A tile whose words differ in colour only: no alpha edge on any side,
    // the full edges at the words.
    RIP::IPictureDatabase* colours = Make(240, 240, kFill);
    RIP::ITile* plain = WrittenTile(colours, {{20, 225, 0xFF000001}, {180, 15, 0xFF000001}});
    ASSERT_NE(plain, nullptr);
    RIP::TileTestAccess::bounds(colours->Cell(0))[1] = kEmpty;
    for (RIP::FindTileDataBoundsEdge edge : {RIP::kEdgeLeft, RIP::kEdgeRight, RIP::kEdgeTop, RIP::kEdgeBottom}) {
        SCOPED_TRACE(edge);
        // Each search starts at the far end, so that the whole tile is in range and a failure
        // means there is no such word, not that it lay outside the limit.
        unsigned char position = edge == RIP::kEdgeLeft || edge == RIP::kEdgeTop ? 239 : 0;
        EXPECT_FALSE(colours->FindTileAlphaEdge(plain, edge, position, false));
        EXPECT_EQ(position, edge == RIP::kEdgeLeft || edge == RIP::kEdgeTop ? 239 : 0);
    }
    unsigned char left = 239, right = 0;
    EXPECT_TRUE(colours->FindTileFullEdge(plain, RIP::kEdgeLeft, left, false));
    EXPECT_TRUE(colours->FindTileFullEdge(plain, RIP::kEdgeRight, right, false));
    EXPECT_EQ(left, 15);
    EXPECT_EQ(right, 225);
    // A clean tile searches its pixels when asked to rescan.
    RIP::TileTestAccess::flags(tile) &= ~RIP::TILE_DIRTY;
    unsigned char position = 239;
    EXPECT_FALSE(db->FindTileFullEdge(tile, RIP::kEdgeTop, position, false));
    EXPECT_TRUE(db->FindTileFullEdge(tile, RIP::kEdgeTop, position, true));
    EXPECT_EQ(position, 20);
    RIP::TileTestAccess::flags(tile) |= RIP::TILE_DIRTY;
}

// One word of data anywhere in a tile, at the ends of the vector steps
// and between them, is found on every side and measured into the same box
// by every instruction-set form of the scan.
TEST_F(DatabaseBoundsTest, EveryFormFindsASingleWordAnywhere) {
    namespace simd = Zantiq::Orvella::Utility::simd;
    const simd::Level was = simd::active_level();
    RIP::IPictureDatabase* db = Make(240, 240, kFill);
    // Columns on both sides of multiples of 8, 16 and 32, counted from the start of the row and,
    // with 223, 224, 231 and 232, from its end. A scan that skips or repeats a lane, or drops the
    // last words, would miss one of them.
    const int places[] = {0, 1, 3, 7, 8, 15, 16, 31, 32, 100, 223, 224, 231, 232, 238, 239};
    for (const simd::Level form : {simd::Level::scalar, simd::Level::sse2, simd::Level::avx2}) {
        // The levels are compared by their order, so forms above what the processor supports are
        // passed over instead of run.
        if (int(form) > int(simd::detected_level())) continue;
        simd::set_active_level(form);
        for (const bool alpha : {false, true})
            for (const int row : {0, 117, 239})
                for (const int column : places) {
                    SCOPED_TRACE(testing::Message() << simd::level_name(form) << (alpha ? " alpha" : " full")
                                                    << " word at " << row << ", " << column);
                    // A word left from the previous place would give a second position, so each
                    // place starts from a fresh tile.
                    db->free_database();
                    // 0x7F000000 differs from the fill in the top byte and 0xFF000001 in colour
                    // only, so each search is given the kind of word it looks for.
                    RIP::ITile* tile = WrittenTile(db, {{row, column, alpha ? 0x7F000000u : 0xFF000001u}});
                    ASSERT_NE(tile, nullptr);
                    // With a single word all four sides must meet at it: top and bottom at its
                    // row, left and right at its column. Each search starts at the opposite side
                    // of the tile and so has to cross everything in between.
                    const struct {
                        RIP::FindTileDataBoundsEdge edge;
                        unsigned char from;
                        int expected;
                    } sides[] = {{RIP::kEdgeTop, 239, row},
                                 {RIP::kEdgeLeft, 239, column},
                                 {RIP::kEdgeBottom, 0, row},
                                 {RIP::kEdgeRight, 0, column}};
                    for (const auto& side : sides) {
                        unsigned char position = side.from;
                        EXPECT_TRUE(alpha ? db->FindTileAlphaEdge(tile, side.edge, position, true)
                                          : db->FindTileFullEdge(tile, side.edge, position, true))
                            << side.edge;
                        EXPECT_EQ(position, side.expected) << side.edge;
                    }
                    RIP::DatabaseProbe(db)->FindTileDataBounds(tile, RIP::kBoundsDataAndAlpha);
                    EXPECT_EQ(db->Cell(0).Bounds(1), B(row, column, row, column));
                    // A colour-only word must leave the alpha box empty in every form, even though
                    // the data box finds it.
                    EXPECT_EQ(db->Cell(0).Bounds(0), alpha ? B(row, column, row, column) : kEmpty);
                }
    }
    // The level applies to the whole process, so it is set back for the tests that follow.
    simd::set_active_level(was);
}

TEST_F(DatabaseBoundsTest, RectangleOfNonBlankTiles) {
    RIP::IPictureDatabase* db = Make(720, 480, kFill); // 3 by 2 tiles
    int top, left, bottom, right;
    ASSERT_TRUE(db->FindDatabaseTileBounds(top, left, bottom, right, 0xFFFFFFFF));
    // The rectangle is given in tiles with inclusive ends. With nothing found it stays inside out:
    // top and left at the grid's size, 2 rows and 3 columns, and bottom and right at -1.
    EXPECT_EQ(std::vector<int>({top, left, bottom, right}), std::vector<int>({2, 3, -1, -1}));

    unsigned int word = 0x00FFFFFF;
    // Arguments are row, then column: column 300 falls into tile column 300 / 240 = 1.
    EXPECT_EQ(db->pb_put(10, 300, 1, &word), RIP::PixelStatus::done); // tile column 1, row 0
    ASSERT_TRUE(db->FindDatabaseTileBounds(top, left, bottom, right, 0xFFFFFFFF));
    EXPECT_EQ(std::vector<int>({top, left, bottom, right}), std::vector<int>({0, 1, 0, 1}));
    EXPECT_NE(db->Cell(1).Flags() & RIP::CTL_CONST, RIP::CTL_CONST);

    // A constant cell differing only in masked-out bits counts as blank; a loaded tile never
    // does.
    db->free_database();
    // Cells are numbered row by row, so cell 5 is 1 * 3 + 2. Its value differs from the fill only
    // in the colour bits, which the mask 0xFF000000 leaves out and the full mask compares.
    RIP::TileTestAccess::const_value(db->Cell(5)) = 0xFF00FF00; // column 2, row 1
    db->FindDatabaseTileBounds(top, left, bottom, right, 0xFF000000);
    EXPECT_EQ(std::vector<int>({top, left, bottom, right}), std::vector<int>({2, 3, -1, -1}));
    db->FindDatabaseTileBounds(top, left, bottom, right, 0xFFFFFFFF);
    EXPECT_EQ(std::vector<int>({top, left, bottom, right}), std::vector<int>({1, 2, 1, 2}));
    // Made blank again, so that the next rectangle can come from cell 3 alone.
    RIP::TileTestAccess::const_value(db->Cell(5)) = kFill;
    ASSERT_NE(db->load_tile(0, 1, false, false, false), nullptr);
    // The words of this tile still equal the fill, but without the constant flag the cell counts
    // as not blank: the search looks at flags and constant values, not at pixels. Column 0, row 1
    // is cell 3.
    RIP::TileTestAccess::flags(db->Cell(3)) &= ~RIP::CTL_CONST;
    db->FindDatabaseTileBounds(top, left, bottom, right, 0xFFFFFFFF);
    EXPECT_EQ(std::vector<int>({top, left, bottom, right}), std::vector<int>({1, 0, 1, 0}));
    RIP::TileTestAccess::flags(db->Cell(3)) |= RIP::CTL_CONST;
}

TEST_F(DatabaseBoundsTest, BorderFillIsExactAtTileEdges) {
    struct Case {
        short gridWidth, gridHeight; // database size in pixels
        short width, height;         // picture size
    };
    // The sizes lie on a tile edge (240, 480), one pixel beside it (239, 241, 479, 481) and inside
    // a tile (300). A size of 0 or below makes every pixel extra, and a width of 600 in a grid of
    // 480 leaves no extra columns.
    const Case cases[] = {
        {480, 480, 300, 300}, {480, 480, 480, 480}, {480, 480, 240, 240}, {480, 480, 239, 241},
        {480, 480, 0, 0},     {480, 480, 480, 0},   {480, 480, 1, 480},   {480, 480, 479, 479},
        {720, 240, 481, 240}, {241, 241, 241, 241}, {480, 480, 600, 100}, {480, 480, -5, 480},
    };
    const unsigned int value = 0x00808080;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " in " << c.gridWidth
                                        << " x " << c.gridHeight);
        RIP::IPictureDatabase* db = Make(c.gridWidth, c.gridHeight, kFill);
        db->FillExtraData(c.width, c.height, value);
        // The whole grid is checked, not only the database's own size: a width of 241 takes two
        // tiles, so columns 241 to 479 exist as well and must be filled.
        const int W = RIP::kTileSize * db->TilesAcross(), H = RIP::kTileSize * db->TilesDown();
        int wrong = 0;
        std::vector<unsigned int> row(static_cast<size_t>(W));
        for (int y = 0; y < H; ++y) {
            EXPECT_EQ(db->pb_get(short(y), 0, short(W), row.data()), RIP::PixelStatus::done);
            for (int x = 0; x < W; ++x) {
                // A pixel is extra when it lies past either edge, so the strip on the right, the
                // strip below and the corner between them all count.
                unsigned int expected = x >= c.width || y >= c.height ? value : kFill;
                // Counted instead of checked one by one, so that a wrong edge gives one failure
                // per case and not thousands.
                wrong += row[size_t(x)] != expected;
            }
        }
        EXPECT_EQ(wrong, 0);
        // Tiles wholly inside the picture are never loaded.
        for (int r = 0; r < db->TilesDown(); ++r)
            for (int col = 0; col < db->TilesAcross(); ++col) {
                if (RIP::kTileSize * (col + 1) <= c.width && RIP::kTileSize * (r + 1) <= c.height) {
                    // Constant must be the only flag set. Every row has been read by now, so this
                    // also shows that reading a constant cell does not load its tile.
                    EXPECT_EQ(db->Cell(r * db->TilesAcross() + col).Flags(), RIP::CTL_CONST);
                }
            }
        db->dispose_database();
        // Make added this database last, so removing the last entry keeps TearDown from disposing
        // of it a second time.
        mDatabases.pop_back();
    }
}

TEST_F(DatabaseBoundsTest, TextDump) {
    RIP::IPictureDatabase* db = Make(240, 240, kFill);
    unsigned int word = 0x00ABCDEF;
    EXPECT_EQ(db->pb_put(3, 4, 1, &word), RIP::PixelStatus::done);
    const std::string text = db->GetDataAsText(100, 50, false);
    RIP::ITile* tile = db->load_tile(0, 0, false, false, false);
    ASSERT_NE(tile, nullptr);
    // The tile's own dump is the reference: the database adds only a heading, with the tile's
    // column before its row.
    EXPECT_EQ(text, "Tile: 0,0\n" + tile->GetDataAsText(100, 50, false));
    EXPECT_EQ(db->GetDataAsText(100, 50, true), "Tile: 0,0\n" + tile->GetDataAsText(100, 50, true));

    // Tiles by rows then columns, each cut to the picture; a tile not loaded is named.
    RIP::IPictureDatabase* wide = Make(720, 480, kFill);
    EXPECT_EQ(wide->pb_put(0, 250, 1, &word), RIP::PixelStatus::done);
    // 300 by 200 pixels reach two of the six tiles: the first is cut to 240 by 200, the second to
    // the remaining 300 - 240 = 60 columns. The other four must not appear.
    const std::string dump = wide->GetDataAsText(300, 200, true);
    RIP::ITile* second = wide->load_tile(1, 0, false, false, false);
    RIP::ITile* first = wide->load_tile(0, 0, false, false, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(dump, "Tile: 0,0\n" + first->GetDataAsText(240, 200, true) + "Tile: 1,0\n" +
                        second->GetDataAsText(60, 200, true));
    // With every tile of the pool held elsewhere, no tile can be loaded and
    // each is named as such.
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    // Kept so that the pool can have its normal limit back at the end.
    const unsigned budget = manager->GetMaxTiles();
    // The limit is set just above the present number of tiles, so the loop below runs out soon
    // instead of grabbing the whole budget.
    manager->SetMaxTiles(manager->get_n_tiles() + 1);
    std::vector<RIP::ITile*> held;
    while (RIP::ITile* t = manager->grab_tile()) held.push_back(t);
    // Making a database takes no tile from the pool, so this works even now that all of them are
    // held.
    RIP::IPictureDatabase* unloaded = Make(720, 480, kFill);
    EXPECT_EQ(unloaded->GetDataAsText(300, 200, false), "Tile: 0,0\nNull Tile!Tile: 1,0\nNull Tile!");
    // Grabbed tiles stay out of use until they are handed back, which has to happen before the
    // fixture takes the manager down.
    for (RIP::ITile* t : held) manager->ungrab_tile(t);
    manager->SetMaxTiles(budget);
}

} // namespace
