// Block copies between tile stores: straight and mirrored on either axis
// across tile edges, the runs a caller lays over something, and rows that
// cannot be read; blocks read in place.
#include <set>
#include <tuple>
#include <vector>

#include "picture_fixture.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

class TileBlockCopy : public PictureTest {
protected:
    // A store whose every word names its place: (x, y) holds top byte
    // `top(x, y)` over colour x + 1024 y.
    template <class Top>
    RIP::IPictureDatabase* Numbered(int width, int height, Top top) {
        RIP::IPictureDatabase* db = tile_store::create(short(width), short(height), 0xFF000000u, RIP::tile_data_pixels, 0, 0);
        EXPECT_TRUE(tile_store::live(db));
        std::vector<unsigned int> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) row[size_t(x)] = Word(x, y, top(x, y));
            EXPECT_TRUE(tile_store::put_row(db, y, 0, width, row.data()));
        }
        mStores.push_back(db);
        return db;
    }
    static unsigned int Word(int x, int y, unsigned int top) { return top << 24 | unsigned(x + 1024 * y); }
    RIP::IPictureDatabase* Blank(int width, int height, unsigned int fill) {
        RIP::IPictureDatabase* db = tile_store::create(short(width), short(height), fill, RIP::tile_data_pixels, 0, 0);
        EXPECT_TRUE(tile_store::live(db));
        mStores.push_back(db);
        return db;
    }
    static std::vector<unsigned int> Rows(RIP::IPictureDatabase* db, int width, int height) {
        std::vector<unsigned int> out(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            EXPECT_TRUE(tile_store::get_row(db, y, 0, width, out.data() + size_t(y) * size_t(width)));
        return out;
    }
    void TearDown() override {
        for (RIP::IPictureDatabase* db : mStores) tile_store::dispose(db);
        PictureTest::TearDown();
    }
    std::vector<RIP::IPictureDatabase*> mStores;
};

TEST_F(TileBlockCopy, EachWordLandsOnItsPlaceStraightOrMirroredAcrossTileEdges) {
    // A 410 x 250 block from (97, 113) to (150, 200): both blocks straddle
    // tile edges at different offsets, so every target tile takes its words
    // from pieces of up to four source tiles.
    constexpr int kSourceW = 600, kSourceH = 500, kTargetW = 700, kTargetH = 520;
    constexpr int kRow = 113, kColumn = 97, kRows = 250, kWidth = 410, kToRow = 200, kToColumn = 150;
    constexpr unsigned int kFill = 0xFF00ABCDu;
    RIP::IPictureDatabase* from = Numbered(kSourceW, kSourceH, [](int x, int y) { return unsigned(x + y) & 0xFFu; });
    struct Case {
        bool mirror_x, mirror_y;
    };
    for (const Case k : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "mirror x " << k.mirror_x << ", y " << k.mirror_y);
        RIP::IPictureDatabase* to = Blank(kTargetW, kTargetH, kFill);
        ASSERT_TRUE(tile_store::copy_block(from, kRow, kColumn, kRows, kWidth, to, kToRow, kToColumn, k.mirror_x,
                                           k.mirror_y, 0xFF000000u));
        const std::vector<unsigned int> got = Rows(to, kTargetW, kTargetH);
        int wrong = 0;
        for (int y = 0; y < kTargetH; ++y)
            for (int x = 0; x < kTargetW; ++x) {
                const int i = x - kToColumn, j = y - kToRow;
                unsigned int want = kFill;
                if (i >= 0 && i < kWidth && j >= 0 && j < kRows) {
                    const int sx = kColumn + (k.mirror_x ? kWidth - 1 - i : i);
                    const int sy = kRow + (k.mirror_y ? kRows - 1 - j : j);
                    want = Word(sx, sy, unsigned(sx + sy) & 0xFFu);
                }
                if (got[size_t(y) * kTargetW + size_t(x)] != want && ++wrong <= 3)
                    ADD_FAILURE() << "(" << x << ", " << y << ") holds " << std::hex
                                  << got[size_t(y) * kTargetW + size_t(x)] << ", not " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(TileBlockCopy, ABlockReadInPlaceHandsOnEachWordOnceTileByTile) {
    // Numbered words over part of the store, the rest constant cells at the
    // fill; blocks at tile corners, straddling tile edges and of one word.
    constexpr int kW = 600, kH = 500;
    constexpr unsigned int kFill = 0xFF00ABCDu;
    RIP::IPictureDatabase* db = Blank(kW, kH, kFill);
    std::vector<unsigned int> row(kW);
    for (int y = 100; y < 300; ++y) {
        for (int x = 0; x < kW; ++x) row[size_t(x)] = Word(x, y, 7);
        ASSERT_TRUE(tile_store::put_row(db, y, 200, 300, row.data() + 200));
    }
    const std::vector<unsigned int> all = Rows(db, kW, kH);
    const struct {
        int row, column, rows, width;
    } blocks[] = {{0, 0, kH, kW}, {113, 97, 250, 410}, {240, 240, 240, 240}, {239, 479, 2, 2}, {499, 599, 1, 1}, {5, 5, 0, 9}};
    for (const auto& b : blocks) {
        SCOPED_TRACE(testing::Message() << b.rows << " x " << b.width << " at " << b.row << ", " << b.column);
        std::vector<unsigned int> got(size_t(b.rows) * size_t(b.width), 0);
        std::vector<int> visits(got.size(), 0);
        // Each piece lies in one tile; a tile's pieces come together, its rows in order.
        int lastTile = -1, lastRow = -1;
        std::set<int> tilesDone;
        ASSERT_TRUE(tile_store::read_rows(db, b.row, b.column, b.rows, b.width,
                                          [&](const unsigned int* words, int r, int pos, int count) {
                                              const int x = b.column + pos, y = b.row + r;
                                              EXPECT_EQ(x / RIP::kTileSize, (x + count - 1) / RIP::kTileSize);
                                              const int tile = (y / RIP::kTileSize) * 100 + x / RIP::kTileSize;
                                              if (tile != lastTile) {
                                                  EXPECT_TRUE(tilesDone.insert(tile).second) << "tile " << tile;
                                                  lastTile = tile;
                                              } else {
                                                  EXPECT_EQ(r, lastRow + 1);
                                              }
                                              lastRow = r;
                                              for (int i = 0; i < count; ++i) {
                                                  got[size_t(r) * size_t(b.width) + size_t(pos + i)] = words[i];
                                                  ++visits[size_t(r) * size_t(b.width) + size_t(pos + i)];
                                              }
                                          }));
        int wrong = 0;
        for (int j = 0; j < b.rows; ++j)
            for (int i = 0; i < b.width; ++i) {
                const size_t at = size_t(j) * size_t(b.width) + size_t(i);
                const unsigned int want = all[size_t(b.row + j) * kW + size_t(b.column + i)];
                if ((got[at] != want || visits[at] != 1) && ++wrong <= 3)
                    ADD_FAILURE() << "(" << b.column + i << ", " << b.row + j << ") " << std::hex << got[at]
                                  << ", not " << want << std::dec << ", visited " << visits[at];
            }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_FALSE(tile_store::read_rows(nullptr, 0, 0, 1, 1, [](const unsigned int*, int, int, int) {}));
}

TEST_F(TileBlockCopy, TheCallerSeesExactlyTheRunsThatAreNotAllOpaque) {
    // Opaque words but for a few transparent ones in two target tile
    // columns: each run handed on holds one of them, and each is handed on.
    const std::set<std::pair<int, int>> transparent{{5, 3}, {250, 3}, {251, 40}, {300, 241}};
    RIP::IPictureDatabase* from = Numbered(400, 300, [&](int x, int y) {
        return transparent.count({x, y}) != 0 ? 0x80u : 0u;
    });
    RIP::IPictureDatabase* to = Blank(400, 300, 0xFF000000u);
    struct Seen {
        const std::set<std::pair<int, int>>& transparent;
        std::vector<std::tuple<int, int, int>> runs;
        bool words_written = true;
    } seen{transparent, {}, true};
    const tile_store::LandedRun landed = [](void* context, int row, int column, unsigned int* words, int count) {
        auto* s = static_cast<Seen*>(context);
        s->runs.emplace_back(row, column, count);
        // The run holds the words already copied where they go.
        for (int i = 0; i < count; ++i)
            s->words_written = s->words_written &&
                               words[i] == Word(column + i, row, s->transparent.count({column + i, row}) ? 0x80u : 0u);
    };
    ASSERT_TRUE(tile_store::copy_block(from, 0, 0, 300, 400, to, 0, 0, false, false, 0xFF000000u, landed, &seen));
    std::set<std::pair<int, int>> covered;
    for (const auto& [row, column, count] : seen.runs) {
        bool holds = false;
        for (int x = column; x < column + count; ++x) holds = holds || transparent.count({x, row}) != 0;
        EXPECT_TRUE(holds) << "the run at (" << column << ", " << row << ") is opaque";
        for (int x = column; x < column + count; ++x)
            if (transparent.count({x, row}) != 0) covered.insert({x, row});
    }
    EXPECT_EQ(covered, transparent);
    EXPECT_TRUE(seen.words_written);
    EXPECT_EQ(Rows(to, 400, 300), Rows(from, 400, 300)) << "the words themselves are copied as they are";
}

TEST_F(TileBlockCopy, RowsThatCannotBeReadAreWrittenAsTheGivenWordAndReported) {
    // A store that was never set up serves no row: the block lands as the
    // given word, straight or mirrored, across tile edges, and the copy says
    // it did not get its words; nothing outside the block is written.
    RIP::IPictureDatabase* from = new RIP::IPictureDatabase();
    mStores.push_back(from);
    constexpr unsigned int kUnread = 0xFF000000u, kFill = 0x00123456u;
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "straight");
        RIP::IPictureDatabase* to = Blank(500, 300, kFill);
        EXPECT_FALSE(tile_store::copy_block(from, 0, 0, 250, 300, to, 30, 100, mirrored, mirrored, kUnread));
        const std::vector<unsigned int> got = Rows(to, 500, 300);
        int wrong = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 500; ++x) {
                const bool inside = y >= 30 && y < 280 && x >= 100 && x < 400;
                wrong += got[size_t(y) * 500 + size_t(x)] != (inside ? kUnread : kFill);
            }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
