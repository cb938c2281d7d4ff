// Tests of the pixel runs of a picture database: rows and columns across tile
// edges and at the grid's bounds, reads outside the grid, transparency and
// colour writes, packed masks, rectangles, spans into tile memory, the swap
// file under a small budget, and writers on parallel threads.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>

#include <sys/stat.h>

#include "picture_database_support.h"
#include "tile_store_probe.h"
#include "tile_test_access.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace {

constexpr unsigned int kEmptyRun = 0xFF000000;

// A 720 by 480 database (3 by 2 tiles) and the image it should hold.
class PixelRunTest : public PictureDatabaseTest {
protected:
    void SetUp() override {
        PictureDatabaseTest::SetUp();
        manager = StartedManager(256);
        db = MakeDatabase(720, 480, kEmptyRun);
        image.assign(size_t(kW) * kH, kEmptyRun);
    }
    void TearDown() override {
        db.reset();
        PictureDatabaseTest::TearDown();
    }
    unsigned int& At(int x, int y) { return image[size_t(y) * kW + x]; }

    static constexpr int kW = 720, kH = 480;
    RIP::TileStoreProbe manager = nullptr;
    DatabasePtr db;
    std::vector<unsigned int> image;
};

struct RunCase {
    const char* what;
    short row, column, count;
};

const RunCase kRowRuns[] = {
    {"inside one tile", 5, 10, 20},
    {"across one edge", 239, 235, 10},
    {"across two edges", 240, 100, 500},
    {"from the left bound", 0, 0, 240},
    {"to the right bound", 479, 480, 240},
    {"the whole row", 250, 0, 720},
    {"the last pixel", 479, 719, 1},
    {"one word each side of an edge", 100, 479, 2},
};

TEST_F(PixelRunTest, RowRunsAreExactAtEveryEdge) {
    unsigned int round = 1;
    for (const RunCase& c : kRowRuns) {
        std::vector<unsigned int> words(size_t(c.count));
        for (int i = 0; i < c.count; ++i) At(c.column + i, c.row) = words[size_t(i)] = PixelWord(c.column + i, c.row, round);
        EXPECT_EQ(db->pb_put(c.row, c.column, c.count, words.data()), RIP::PixelStatus::done);
        std::vector<unsigned int> back(size_t(c.count) + 2, 0xABABABAB);
        EXPECT_EQ(db->pb_get(c.row, c.column, c.count, back.data() + 1), RIP::PixelStatus::done);
        EXPECT_EQ(back.front(), 0xABABABABu) << c.what;
        EXPECT_EQ(back.back(), 0xABABABABu) << c.what;
        EXPECT_TRUE(std::equal(words.begin(), words.end(), back.begin() + 1)) << c.what;
        EXPECT_EQ(Mismatches(*db, image), 0) << c.what;
        ++round;
    }
}

TEST_F(PixelRunTest, ColumnRunsAreExactAtEveryEdge) {
    const RunCase runs[] = {
        {"inside one tile", 10, 5, 20},       {"across the edge", 235, 239, 10},
        {"the whole column", 0, 719, 480},   {"from the top bound", 0, 240, 240},
        {"to the bottom bound", 240, 0, 240}, {"the last pixel", 479, 719, 1},
    };
    unsigned int round = 1;
    for (const RunCase& c : runs) {
        std::vector<unsigned int> words(size_t(c.count));
        for (int i = 0; i < c.count; ++i) At(c.column, c.row + i) = words[size_t(i)] = PixelWord(c.column, c.row + i, round);
        EXPECT_EQ(db->pb_put_column(c.row, c.column, c.count, words.data()), RIP::PixelStatus::done);
        std::vector<unsigned int> back(size_t(c.count), 0);
        EXPECT_EQ(db->pb_get_column(c.row, c.column, c.count, back.data()), RIP::PixelStatus::done);
        EXPECT_EQ(back, words) << c.what;
        EXPECT_EQ(Mismatches(*db, image), 0) << c.what;
        ++round;
    }
}

TEST_F(PixelRunTest, RunAcrossAnEdgeSplitsBetweenTiles) {
    std::vector<unsigned int> words(10);
    for (int i = 0; i < 10; ++i) words[size_t(i)] = 100u + unsigned(i);
    EXPECT_EQ(db->pb_put(7, 235, 10, words.data()), RIP::PixelStatus::done);
    RIP::ITile* left = db->Cell(0).Tile();
    RIP::ITile* right = db->Cell(1).Tile();
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(left->Data()[7 * 240 + 235 + i], 100u + unsigned(i));
        EXPECT_EQ(right->Data()[7 * 240 + i], 105u + unsigned(i));
    }
    EXPECT_EQ(db->Cell(2).Tile(), nullptr);
    EXPECT_EQ(db->Cell(3).Tile(), nullptr);
}

TEST_F(PixelRunTest, PutOutsideTheGridWritesNothing) {
    std::vector<unsigned int> words(800, 0x01020304);
    const RunCase rejected[] = {
        {"one past the right bound", 0, 480, 241}, {"a negative column", 0, -1, 10},
        {"a negative row", -1, 0, 10},             {"the row below the grid", 480, 0, 10},
        {"a negative count", 0, 0, -1},
    };
    for (const RunCase& c : rejected) {
        // Refused as a whole, and the caller is told.
        EXPECT_EQ(db->pb_put(c.row, c.column, c.count, words.data()), RIP::PixelStatus::failed) << c.what;
        EXPECT_EQ(AttachedTiles(*db), 0) << c.what;
    }
    EXPECT_EQ(db->pb_put(0, 0, 10, nullptr), RIP::PixelStatus::failed);
    EXPECT_EQ(Mismatches(*db, image), 0);
}

TEST_F(PixelRunTest, AlphaAndColourWritesKeepTheOtherPart) {
    std::vector<unsigned int> base(300), src(300);
    for (int i = 0; i < 300; ++i) {
        base[size_t(i)] = PixelWord(i, 0);
        src[size_t(i)] = PixelWord(i, 1);
    }
    EXPECT_EQ(db->pb_put(3, 100, 300, base.data()), RIP::PixelStatus::done);
    EXPECT_EQ(db->pb_put_alpha(3, 100, 300, src.data()), RIP::PixelStatus::done);
    EXPECT_EQ(db->pb_put(4, 100, 300, base.data()), RIP::PixelStatus::done);
    EXPECT_EQ(db->pb_put_nomask(4, 100, 300, src.data()), RIP::PixelStatus::done);
    std::vector<unsigned int> alpha(300), colour(300);
    EXPECT_EQ(db->pb_get(3, 100, 300, alpha.data()), RIP::PixelStatus::done);
    EXPECT_EQ(db->pb_get(4, 100, 300, colour.data()), RIP::PixelStatus::done);
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(alpha[size_t(i)], (src[size_t(i)] & 0xFF000000u) | (base[size_t(i)] & 0x00FFFFFFu));
        ASSERT_EQ(colour[size_t(i)], (base[size_t(i)] & 0xFF000000u) | (src[size_t(i)] & 0x00FFFFFFu));
    }
    // On a constant cell the kept part is the constant's.
    unsigned int one = 0x00ABCDEF;
    EXPECT_EQ(db->pb_put_alpha(300, 300, 1, &one), RIP::PixelStatus::done);
    EXPECT_EQ(db->GetPixel(300, 300), 0x00000000u);
}

TEST_F(PixelRunTest, ExtendedReadsGiveFillOutsideTheGrid) {
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) At(x, y) = PixelWord(x, y);
        EXPECT_EQ(db->pb_put(short(y), 0, kW, &At(0, y)), RIP::PixelStatus::done);
    }
    auto expected = [&](int x, int y) {
        return (x < 0 || y < 0 || x >= kW || y >= kH) ? kEmptyRun : At(x, y);
    };
    struct Case {
        short row, column, count;
    };
    const Case cases[] = {{0, -5, 10},  {10, 715, 10}, {-1, 0, 50},   {480, 0, 50},
                          {30, -5, 730}, {30, 800, 5},  {30, -20, 10}, {479, 0, 720}};
    for (const Case& c : cases) {
        std::vector<unsigned int> row(size_t(c.count)), column(size_t(c.count));
        EXPECT_EQ(db->pb_get_extended(c.row, c.column, c.count, row.data()), RIP::PixelStatus::done);
        // The column form, with rows and columns exchanged.
        EXPECT_EQ(db->pb_get_column_extended(c.column, c.row, c.count, column.data()), RIP::PixelStatus::done);
        for (int i = 0; i < c.count; ++i) {
            ASSERT_EQ(row[size_t(i)], expected(c.column + i, c.row)) << c.row << "," << c.column << " " << i;
            ASSERT_EQ(column[size_t(i)], expected(c.row, c.column + i)) << c.row << "," << c.column << " " << i;
        }
    }
}

TEST_F(PixelRunTest, RectanglesCopyOnlyTheirPartInsideTheGrid) {
    std::vector<unsigned int> src(size_t(300) * 200);
    for (size_t i = 0; i < src.size(); ++i) src[i] = PatternWord(3, int(i));
    Rect rect{-50, 600, 150, 900}; // 200 rows, 300 columns, partly outside
    EXPECT_EQ(db->pb_put_rect(rect, src.data()), RIP::PixelStatus::done);
    for (int y = 0; y < 150; ++y)
        for (int x = 600; x < 720; ++x) At(x, y) = src[size_t(y + 50) * 300 + size_t(x - 600)];
    EXPECT_EQ(Mismatches(*db, image), 0);

    std::vector<unsigned int> back(src.size(), 0x5A5A5A5A);
    EXPECT_EQ(db->pb_get_rect(rect, back.data()), RIP::PixelStatus::done);
    for (int r = 0; r < 200; ++r) {
        for (int c = 0; c < 300; ++c) {
            int y = r - 50, x = c + 600;
            unsigned int want = (y < 0 || x >= kW) ? 0x5A5A5A5Au : src[size_t(r) * 300 + size_t(c)];
            ASSERT_EQ(back[size_t(r) * 300 + size_t(c)], want) << r << "," << c;
        }
    }
    // A rectangle wholly outside does nothing.
    Rect outside{0, 800, 10, 900};
    EXPECT_EQ(db->pb_get_rect(outside, back.data()), RIP::PixelStatus::done);
    EXPECT_EQ(back[0], 0x5A5A5A5Au);
}

// A rectangle whose words are produced in place: each word inside the grid is
// produced once, told its row and place in the rectangle, and the words
// around it, in the tiles it covers in part, stay as they were.
TEST_F(PixelRunTest, ProducedRectanglesSetEachWordInsideTheGridOnce) {
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) At(x, y) = PixelWord(x, y, 5);
    for (int y = 0; y < kH; ++y) ASSERT_EQ(db->pb_put(short(y), 0, short(kW), &image[size_t(y) * kW]), RIP::PixelStatus::done);
    const Rect rects[] = {
        {-50, 600, 150, 900},                                 // past the top and the right
        {10, 17, 470, 703},                                   // inside, over six tiles in part
        {0, 0, int16_t(RIP::kTileSize), int16_t(2 * RIP::kTileSize)},   // two tiles whole
    };
    for (const Rect& rect : rects) {
        SCOPED_TRACE(testing::Message() << rect.top << "," << rect.left << " to " << rect.bottom << "," << rect.right);
        const int width = rect.right - rect.left;
        const auto word = [&](int r, int c) { return 0x01000000u | uint32_t(r * width + c); };
        std::vector<int> times(size_t(rect.bottom - rect.top) * size_t(width), 0);
        struct Context {
            std::vector<int>* times;
            int width;
        } context{&times, width};
        EXPECT_EQ(db->pb_produce_rect(
                      rect,
                      [](void* c, unsigned int* words, int r, int pos, int len) {
                          auto* k = static_cast<Context*>(c);
                          for (int i = 0; i < len; ++i) {
                              words[i] = 0x01000000u | uint32_t(r * k->width + pos + i);
                              ++(*k->times)[size_t(r) * size_t(k->width) + size_t(pos + i)];
                          }
                      },
                      &context),
                  RIP::PixelStatus::done);
        for (int r = 0; r < rect.bottom - rect.top; ++r)
            for (int c = 0; c < width; ++c) {
                const int y = rect.top + r, x = rect.left + c;
                const bool inside = y >= 0 && y < kH && x >= 0 && x < kW;
                ASSERT_EQ(times[size_t(r) * size_t(width) + size_t(c)], inside ? 1 : 0) << r << "," << c;
                if (inside) At(x, y) = word(r, c);
            }
        EXPECT_EQ(Mismatches(*db, image), 0);
    }
}

// A rectangle that covers a tile whole takes a tile without filling it or
// reading its saved pixels back: here cell (0, 0) says its pixels are saved
// but has no slot to read them from, so every write that needs them fails,
// and only writes that replace the whole cell land.
TEST_F(PixelRunTest, RectanglesReplaceWholeTilesWithoutReadingThem) {
    RIP::ITileControl& cell = db->Cell(0);
    RIP::TileTestAccess::flags(cell) = 0;
    RIP::TileTestAccess::swap_pos(cell) = 0;
    std::vector<unsigned int> src(size_t(RIP::kTileSize) * 300);
    for (size_t i = 0; i < src.size(); ++i) src[i] = PatternWord(4, int(i));
    // Part of the cell: its other pixels would have to be read.
    EXPECT_EQ(db->pb_put_rect(Rect{0, 0, 100, 300}, src.data()), RIP::PixelStatus::failed);
    // All of it (and part of the next cell, which is constant and filled).
    EXPECT_EQ(db->pb_put_rect(Rect{0, 0, int16_t(RIP::kTileSize), 300}, src.data()), RIP::PixelStatus::done);
    for (int y = 0; y < RIP::kTileSize; ++y)
        for (int x = 0; x < 300; ++x) At(x, y) = src[size_t(y) * 300 + size_t(x)];
    EXPECT_EQ(Mismatches(*db, image), 0);
    EXPECT_FALSE(cell.Flags() & RIP::CTL_CONST);
}

// ---------------------------------------------------------------- packed masks

TEST_F(PixelRunTest, MaskReadSetsOneByteOfEachWord) {
    // A mask value of 0x40 read through channel 3 with invert gives 0xBF.
    DatabasePtr mask = MakeDatabase(short((2000 + 3) / 4), 300, 0xFFFFFFFF);
    unsigned int in = 0x40000000;
    EXPECT_EQ(mask->pb_put_mask(5, 1000, 1, &in, 3, false), RIP::PixelStatus::done);
    unsigned int out = 0x00123456;
    EXPECT_EQ(mask->pb_get_mask(5, 1000, 1, &out, 3, true), RIP::PixelStatus::done);
    EXPECT_EQ(out, 0xBF123456u);
    // A constant cell gives its lowest byte.
    out = 0x11223344;
    EXPECT_EQ(mask->pb_get_mask(5, 0, 1, &out, 0, false), RIP::PixelStatus::done);
    EXPECT_EQ(out, 0x112233FFu);
}

TEST_F(PixelRunTest, MaskRunsRoundTripAcrossTileEdges) {
    DatabasePtr mask = MakeDatabase(short((2000 + 3) / 4), 300, 0xFFFFFFFF); // 3 by 2 tiles
    ASSERT_EQ(mask->TilesAcross(), 3);
    const int count = 1100; // mask columns 900 to 1999: across the edge at 960 and 1920
    std::vector<unsigned int> words(count);
    std::vector<unsigned char> bytes(count);
    for (int i = 0; i < count; ++i) {
        words[size_t(i)] = PatternWord(9, i);
        bytes[size_t(i)] = (unsigned char)words[size_t(i)];
    }
    EXPECT_EQ(mask->pb_put_mask(239, 900, count, words.data(), 0, false), RIP::PixelStatus::done);
    std::vector<unsigned char> packed(count);
    EXPECT_EQ(mask->pb_get_mask_packed(239, 900, count, packed.data(), false), RIP::PixelStatus::done);
    EXPECT_EQ(packed, bytes);
    EXPECT_EQ(mask->pb_get_mask_packed(239, 900, count, packed.data(), true), RIP::PixelStatus::done);
    for (int i = 0; i < count; ++i) ASSERT_EQ(packed[size_t(i)], (unsigned char)~bytes[size_t(i)]);
    // Mask byte (x, y) lies at byte (y mod 240) * 960 + x mod 960 of its tile.
    const unsigned char* tile1 = reinterpret_cast<unsigned char*>(mask->Cell(1).Tile()->Data());
    EXPECT_EQ(tile1[239 * 960 + 0], bytes[60]);
    EXPECT_EQ(mask->GetMaskPixel(239, 1000), unsigned(bytes[100]) << 24);

    // Written inverted through channel 3, read back inverted: the same values.
    std::vector<unsigned int> shifted(count), back(count, 0);
    for (int i = 0; i < count; ++i) shifted[size_t(i)] = unsigned(bytes[size_t(i)]) << 24;
    EXPECT_EQ(mask->pb_put_mask(240, 900, count, shifted.data(), 3, true), RIP::PixelStatus::done);
    EXPECT_EQ(mask->pb_get_mask(240, 900, count, back.data(), 3, true), RIP::PixelStatus::done);
    EXPECT_EQ(back, shifted);

    // Packed writes and the column forms.
    EXPECT_EQ(mask->pb_put_mask_packed(10, 950, 20, bytes.data()), RIP::PixelStatus::done);
    std::vector<unsigned char> some(20);
    EXPECT_EQ(mask->pb_get_mask_packed(10, 950, 20, some.data(), false), RIP::PixelStatus::done);
    EXPECT_TRUE(std::equal(some.begin(), some.end(), bytes.begin()));
    std::vector<unsigned int> column(300, 0);
    EXPECT_EQ(mask->pb_put_mask_column(0, 1919, 300, words.data(), 1), RIP::PixelStatus::done);
    EXPECT_EQ(mask->pb_get_mask_column(0, 1919, 300, column.data(), 2), RIP::PixelStatus::done);
    for (int i = 0; i < 300; ++i) ASSERT_EQ((column[size_t(i)] >> 16) & 0xFF, (words[size_t(i)] >> 8) & 0xFF);
}

TEST_F(PixelRunTest, PackedMaskReadChecksItsBounds) {
    DatabasePtr mask = MakeDatabase(240, 240, 0xFFFFFFFF); // 960 mask columns
    std::vector<unsigned char> out(10, 7);
    EXPECT_EQ(mask->pb_get_mask_packed(0, 955, 10, out.data(), false), RIP::PixelStatus::failed);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(mask->pb_get_mask_packed(240, 0, 10, out.data(), false), RIP::PixelStatus::failed);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(mask->pb_get_mask_packed(0, 950, 10, out.data(), false), RIP::PixelStatus::done);
    EXPECT_EQ(out[0], 0xFF);
}

TEST_F(PixelRunTest, MaskPixelOfAConstantCellTakesTheByteOfItsColumn) {
    DatabasePtr mask = MakeDatabase(240, 240, 0x44332211);
    EXPECT_EQ(mask->GetMaskPixel(0, 6), 0x33000000u);
    EXPECT_EQ(mask->GetMaskPixel(0, 4), 0x11000000u);
    EXPECT_EQ(mask->GetMaskPixel(0, 7), 0x44000000u);
}

// The mask runs read a constant cell as its pixels read one by one: the
// byte of each column (a tile whose words are alike is kept as such a cell
// even where its four columns differ), from any first column, inverted too.
TEST_F(PixelRunTest, MaskRunsOfAConstantCellTakeTheByteOfEachColumn) {
    DatabasePtr mask = MakeDatabase(240, 240, 0x44332211);
    const unsigned char bytes[4] = {0x11, 0x22, 0x33, 0x44};
    for (const short first : {0, 1, 6, 957}) {
        SCOPED_TRACE(first);
        const short count = short(std::min(9, 960 - first));
        const size_t n = size_t(count);
        std::vector<unsigned char> packed(n), inverted(n);
        std::vector<unsigned int> words(n, 0xAB000000u);
        ASSERT_EQ(mask->pb_get_mask_packed(3, first, count, packed.data(), false), RIP::PixelStatus::done);
        ASSERT_EQ(mask->pb_get_mask_packed(3, first, count, inverted.data(), true), RIP::PixelStatus::done);
        ASSERT_EQ(mask->pb_get_mask(3, first, count, words.data(), 3, false), RIP::PixelStatus::done);
        for (int i = 0; i < count; ++i) {
            const unsigned char want = bytes[(first + i) % 4];
            EXPECT_EQ(packed[size_t(i)], want) << "column " << first + i;
            EXPECT_EQ(inverted[size_t(i)], want ^ 0xFF) << "column " << first + i;
            EXPECT_EQ(words[size_t(i)], unsigned(want) << 24) << "column " << first + i;
            EXPECT_EQ(mask->GetMaskPixel(3, short(first + i)), unsigned(want) << 24);
        }
        std::vector<unsigned int> down(5, 0u);
        ASSERT_EQ(mask->pb_get_mask_column(1, first, 5, down.data(), 3), RIP::PixelStatus::done);
        for (unsigned int w : down) EXPECT_EQ(w, unsigned(bytes[first % 4]) << 24);
    }
    // A cell of one value throughout reads as that value.
    DatabasePtr even = MakeDatabase(240, 240, 0x5A5A5A5A);
    std::vector<unsigned char> row(960);
    ASSERT_EQ(even->pb_get_mask_packed(0, 0, 960, row.data(), false), RIP::PixelStatus::done);
    EXPECT_EQ(std::count(row.begin(), row.end(), 0x5A), 960);
}

TEST_F(PixelRunTest, InvertMaskDatabaseInvertsTheTopLeftBlock) {
    DatabasePtr mask = MakeDatabase(500, 300, 0x00000000); // 1920 by 480 mask values
    EXPECT_EQ(mask->invert_mask_database(250, 1000), RIP::PixelStatus::done);
    std::vector<unsigned char> row(1920);
    for (int y : {0, 239, 240, 249, 250}) {
        EXPECT_EQ(mask->pb_get_mask_packed(short(y), 0, 1920, row.data(), false), RIP::PixelStatus::done);
        for (int x = 0; x < 1920; ++x) {
            unsigned char want = (y < 250 && x < 1000) ? 0xFF : 0x00;
            ASSERT_EQ(row[size_t(x)], want) << y << "," << x;
        }
    }
    // Width 0 changes nothing.
    DatabasePtr other = MakeDatabase(240, 240, 0x01010101);
    EXPECT_EQ(other->invert_mask_database(10, 0), RIP::PixelStatus::done);
    EXPECT_EQ(other->GetMaskPixel(0, 0), 0x01000000u);
}

// ---------------------------------------------------------------- spans into tiles

TEST_F(PixelRunTest, ScanlineBelowTheGridIsOneFilledSpan) {
    std::vector<unsigned int> buffer(50, 0);
    RIP::ScanLineIter iter;
    EXPECT_EQ(db->pb_get_scanline(480, 0, 50, buffer.data(), iter), RIP::PixelStatus::done);
    ASSERT_EQ(iter.span_count, 1);
    EXPECT_EQ(iter.span_begin[0], buffer.data());
    EXPECT_EQ(iter.span_end[0], buffer.data() + 50);
    EXPECT_EQ(iter.cur, buffer.data());
    EXPECT_EQ(iter.cur_end, buffer.data() + 50);
    EXPECT_EQ(iter.pinned_tiles[0], nullptr);
    for (unsigned int word : buffer) ASSERT_EQ(word, kEmptyRun);
}

TEST_F(PixelRunTest, ScanlinePointsIntoPinnedTiles) {
    std::vector<unsigned int> buffer(500, 0);
    RIP::ScanLineIter iter;
    EXPECT_EQ(db->pb_get_scanline(30, 100, 500, buffer.data(), iter), RIP::PixelStatus::done);
    ASSERT_EQ(iter.span_count, 3);
    const long lengths[] = {140, 240, 120};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(iter.span_end[s] - iter.span_begin[s], lengths[s]);
        RIP::ITile* tile = iter.pinned_tiles[s];
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tile->Flags() & RIP::TILE_LOCKED);
        EXPECT_EQ(tile, db->Cell(s).Tile());
        // Constant cells were made real for writing through the spans.
        EXPECT_FALSE(db->Cell(s).Flags() & RIP::CTL_CONST);
    }
    EXPECT_EQ(iter.pinned_tiles[3], nullptr);
    EXPECT_EQ(iter.span_begin[0], db->Cell(0).Tile()->Data() + 30 * 240 + 100);

    // Writing through the spans reaches the database.
    int i = 0;
    for (int s = 0; s < iter.span_count; ++s)
        for (unsigned int* p = iter.span_begin[s]; p < iter.span_end[s]; ++p) *p = At(100 + i, 30) = PixelWord(100 + i, 30), ++i;
    EXPECT_EQ(Mismatches(*db, image), 0);

    // Stepping: [] looks one span ahead, += moves through the spans.
    EXPECT_EQ(iter[139], iter.span_begin[0] + 139);
    EXPECT_EQ(iter[140], iter.span_begin[1]);
    EXPECT_EQ(*iter(0), *reinterpret_cast<float*>(iter.span_begin[0]));
    iter += 150;
    EXPECT_EQ(iter.span_index, 1);
    EXPECT_EQ(iter.cur, iter.span_begin[1] + 10);
    EXPECT_EQ(*iter[0], PixelWord(250, 30));
    iter += 350;
    EXPECT_EQ(iter.span_index, 3);
    unsigned int* dummy = iter[0];
    EXPECT_EQ(iter[5], dummy);

    // Using the iterator again unpins the tiles it held.
    RIP::ITile* first = iter.pinned_tiles[0];
    EXPECT_EQ(db->pb_get_scanline(479, 0, 10, buffer.data(), iter), RIP::PixelStatus::done);
    EXPECT_FALSE(first->Flags() & RIP::TILE_LOCKED);
    iter.ReleaseTiles();
    EXPECT_FALSE(db->Cell(3).Tile()->Flags() & RIP::TILE_LOCKED);
}

TEST_F(PixelRunTest, ScanlineFillsWhatLiesOutsideTheGrid) {
    for (int x = 0; x < 240; ++x) At(x, 0) = PixelWord(x, 0);
    EXPECT_EQ(db->pb_put(0, 0, 240, &At(0, 0)), RIP::PixelStatus::done);
    std::vector<unsigned int> buffer(740, 0);
    RIP::ScanLineIter iter;
    EXPECT_EQ(db->pb_get_scanline(0, -10, 740, buffer.data(), iter), RIP::PixelStatus::done);
    // Leading fill, three tiles, trailing fill.
    ASSERT_EQ(iter.span_count, 5);
    EXPECT_EQ(iter.span_begin[0], buffer.data());
    EXPECT_EQ(iter.span_end[0], buffer.data() + 10);
    EXPECT_EQ(iter.span_begin[4], buffer.data() + 730);
    EXPECT_EQ(iter.span_end[4], buffer.data() + 740);
    EXPECT_EQ(buffer[9], kEmptyRun);
    EXPECT_EQ(buffer[735], kEmptyRun);
    std::vector<unsigned int> seen;
    for (int s = 0; s < iter.span_count; ++s) seen.insert(seen.end(), iter.span_begin[s], iter.span_end[s]);
    ASSERT_EQ(seen.size(), 740u);
    for (int i = 0; i < 740; ++i) {
        int x = i - 10;
        ASSERT_EQ(seen[size_t(i)], (x < 0 || x >= kW) ? kEmptyRun : At(x, 0)) << i;
    }

    // All of it left of the grid: one span of fill.
    EXPECT_EQ(db->pb_get_scanline(0, -100, 50, buffer.data(), iter), RIP::PixelStatus::done);
    EXPECT_EQ(iter.span_count, 1);
    EXPECT_EQ(iter.span_end[0] - iter.span_begin[0], 50);
}

TEST_F(PixelRunTest, ScanlineIteratorGrowsOntoTheHeapForLongRuns) {
    DatabasePtr wide = MakeDatabase(6000, 240, kEmptyRun);
    std::vector<unsigned int> buffer(6000);
    RIP::ScanLineIter iter;
    iter.Init(4);
    EXPECT_FALSE(iter.on_heap);
    EXPECT_EQ(wide->pb_get_scanline(0, 0, 6000, buffer.data(), iter), RIP::PixelStatus::done);
    EXPECT_TRUE(iter.on_heap);
    EXPECT_GE(iter.capacity, 27u);
    EXPECT_EQ(iter.span_count, 25);
    EXPECT_EQ(wide->pb_get_scanline(0, 0, 4000, buffer.data(), iter), RIP::PixelStatus::done); // keeps its arrays
    EXPECT_EQ(iter.span_count, 17);
}

// ---------------------------------------------------------------- swapping and threads

TEST_F(PictureDatabaseTest, SwapFileHoldsADatabaseLargerThanTheBudget) {
    RIP::TileStoreProbe manager = StartedManager(8);
    DatabasePtr db = MakeDatabase(2400, 1200, kEmptyRun); // 50 cells
    const int w = 2400, h = 1200;
    std::vector<unsigned int> image(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        unsigned int* row = image.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x) row[x] = PixelWord(x, y);
        EXPECT_EQ(db->pb_put(short(y), 0, short(w), row), RIP::PixelStatus::done);
    }
    EXPECT_LE(manager->get_n_tiles(), 8u);
    EXPECT_LE(AttachedTiles(*db), 8);
    EXPECT_GE(manager->SlotCount(), 43);
    struct stat info {};
    ASSERT_EQ(stat(manager->SwapFilePath().c_str(), &info), 0);
    EXPECT_GE(info.st_size, 42LL * RIP::kTileBytes);

    // Read back by columns, so that every tile goes out and comes back again.
    long bad = 0;
    std::vector<unsigned int> column(h);
    for (int x = 0; x < w; x += 7) {
        EXPECT_EQ(db->pb_get_column(0, short(x), short(h), column.data()), RIP::PixelStatus::done);
        const unsigned int* read = column.data();
        const unsigned int* want = image.data() + x;
        for (int y = 0; y < h; ++y) bad += read[y] != want[size_t(y) * w];
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(Mismatches(*db, image), 0);
    // With room to grow, reads of rows reserve their tiles ahead first.
    manager->SetMaxTiles(32);
    EXPECT_EQ(Mismatches(*db, image), 0);
    EXPECT_GT(manager->get_n_tiles(), 8u);
    EXPECT_FALSE(manager->GetDiskError());
    EXPECT_FALSE(manager->GetTempFileOverflow());
}

// Mask values in stripes four columns wide repeat in every word: each tile
// the budget sends to the swap file is kept as one constant word, and the
// rows read back are the stripes written.
TEST_F(PictureDatabaseTest, StripedMaskTilesSwappedOutReadBackAsWritten) {
    RIP::TileStoreProbe manager = StartedManager(4);
    ASSERT_NE(manager, nullptr);
    const short words = 1200, h = 720, columns = 4 * words; // 5 by 3 cells
    DatabasePtr mask = MakeDatabase(words, h, 0);
    std::vector<unsigned char> row(static_cast<size_t>(columns));
    for (size_t x = 0; x < row.size(); ++x) row[x] = (unsigned char)(x % 4 == 1 ? 0xFF : x % 4 * 40);
    for (short y = 0; y < h; ++y) ASSERT_EQ(mask->pb_put_mask_packed(y, 0, columns, row.data()), RIP::PixelStatus::done);
    EXPECT_LE(AttachedTiles(*mask), 4) << "the cells went to the swap file";
    std::vector<unsigned char> back(row.size());
    long bad = 0;
    for (short y = 0; y < h; y += 13) {
        ASSERT_EQ(mask->pb_get_mask_packed(y, 0, columns, back.data(), false), RIP::PixelStatus::done);
        for (size_t x = 0; x < row.size(); ++x) bad += back[x] != row[x];
    }
    EXPECT_EQ(bad, 0);
}

TEST_F(PictureDatabaseTest, ParallelWritersFillEveryPixel) {
    StartedManager(256);
    const int w = 1440, h = 1200; // 6 by 5 cells
    DatabasePtr db = MakeDatabase(w, h, kEmptyRun);
    const int cells = RIP::DatabaseProbe(db)->cell_count();
    // Each worker writes whole cells, row by row, with runs of its own.
#pragma omp parallel for num_threads(4) schedule(dynamic)
    for (int cell = 0; cell < cells; ++cell) {
        const int left = (cell % 6) * 240, top = (cell / 6) * 240;
        std::vector<unsigned int> run(240);
        for (int y = top; y < top + 240; ++y) {
            for (int x = 0; x < 240; ++x) run[size_t(x)] = PixelWord(left + x, y, 5);
            EXPECT_EQ(db->pb_put(short(y), short(left), 240, run.data()), RIP::PixelStatus::done);
        }
    }
    // And rectangles straddling cells, written by rows from parallel workers.
#pragma omp parallel for num_threads(4)
    for (int y = 100; y < 1100; ++y) {
        std::vector<unsigned int> run(1000);
        for (int x = 0; x < 1000; ++x) run[size_t(x)] = PixelWord(200 + x, y, 6);
        Rect rect{short(y), 200, short(y + 1), 1200};
        EXPECT_EQ(db->pb_put_rect(rect, run.data()), RIP::PixelStatus::done);
    }
    std::vector<unsigned int> image(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image[size_t(y) * w + x] =
                (y >= 100 && y < 1100 && x >= 200 && x < 1200) ? PixelWord(x, y, 6) : PixelWord(x, y, 5);
    EXPECT_EQ(Mismatches(*db, image), 0);
    // Parallel readers see the same.
    long bad = 0;
#pragma omp parallel for num_threads(4) reduction(+ : bad)
    for (int y = 0; y < h; ++y) {
        std::vector<unsigned int> row(w);
        EXPECT_EQ(db->pb_get(short(y), 0, short(w), row.data()), RIP::PixelStatus::done);
        for (int x = 0; x < w; ++x) bad += row[size_t(x)] != image[size_t(y) * w + x];
    }
    EXPECT_EQ(bad, 0);
}

TEST_F(PictureDatabaseTest, ParallelWritersSwapThroughASmallBudget) {
    RIP::TileStoreProbe manager = StartedManager(16);
    const int w = 1440, h = 1200; // 30 cells, almost twice the budget
    DatabasePtr db = MakeDatabase(w, h, kEmptyRun);
    const int cells = RIP::DatabaseProbe(db)->cell_count();
#pragma omp parallel for num_threads(4) schedule(dynamic)
    for (int cell = 0; cell < cells; ++cell) {
        const int left = (cell % 6) * 240, top = (cell / 6) * 240;
        std::vector<unsigned int> run(240);
        for (int y = top; y < top + 240; ++y) {
            for (int x = 0; x < 240; ++x) run[size_t(x)] = PixelWord(left + x, y, 7);
            EXPECT_EQ(db->pb_put(short(y), short(left), 240, run.data()), RIP::PixelStatus::done);
        }
    }
    EXPECT_LE(manager->get_n_tiles(), 16u);
    EXPECT_GT(manager->SlotCount(), 1);
    // Every cell read back on parallel workers, each through its own cells.
    long bad = 0;
#pragma omp parallel for num_threads(4) schedule(dynamic) reduction(+ : bad)
    for (int cell = 0; cell < cells; ++cell) {
        const int left = (cell % 6) * 240, top = (cell / 6) * 240;
        std::vector<unsigned int> run(240);
        for (int y = top; y < top + 240; ++y) {
            EXPECT_EQ(db->pb_get(short(y), short(left), 240, run.data()), RIP::PixelStatus::done);
            for (int x = 0; x < 240; ++x) bad += run[size_t(x)] != PixelWord(left + x, y, 7);
        }
    }
    EXPECT_EQ(bad, 0);
    EXPECT_FALSE(manager->GetDiskError());
}

// Eight writers share a pool of two tiles, so nearly every run waits for a
// tile another writer holds. Every row is written once, by one writer, in runs
// across cell edges; a run either lands or reports that it failed.
TEST_F(PictureDatabaseTest, TinyBudgetParallelWritersLoseNoPixel) {
    RIP::TileStoreProbe manager = StartedManager(2);
    const int w = 1440, h = 720; // 18 cells
    DatabasePtr db = MakeDatabase(w, h, kEmptyRun);
    std::vector<unsigned char> failed(static_cast<size_t>(h), 0);
#pragma omp parallel for num_threads(8) schedule(dynamic)
    for (int y = 0; y < h; ++y) {
        std::vector<unsigned int> run(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x) run[size_t(x)] = PixelWord(x, y, 9);
        // Runs of 300 start at another offset on every row, so most straddle two cells.
        bool ok = true;
        for (int x = 0; x < w; x += 300) {
            const int n = std::min(300, w - x);
            ok = db->pb_put(short(y), short(x), short(n), run.data() + x) == RIP::PixelStatus::done && ok;
        }
        failed[size_t(y)] = ok ? 0 : 1;
    }
    EXPECT_LE(manager->get_n_tiles(), 2u);
    // Every row that reported success holds every pixel written.
    long bad = 0, failures = 0;
    std::vector<unsigned int> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        failures += failed[size_t(y)];
        if (failed[size_t(y)]) continue;
        EXPECT_EQ(db->pb_get(short(y), 0, short(w), row.data()), RIP::PixelStatus::done);
        for (int x = 0; x < w; ++x) bad += row[size_t(x)] != PixelWord(x, y, 9);
    }
    EXPECT_EQ(bad, 0);
    // With a working swap file nothing has to fail: a writer waits for a tile.
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(manager->GetDiskError());
}

// Without a swap file to evict to, the runs that need a tile no one can give
// up report it, and the runs that report success are all there.
TEST_F(PictureDatabaseTest, RunsThatCannotGetATileReportIt) {
    StartedManager(2);
    const int w = 960, h = 240; // 4 cells in one row
    DatabasePtr db = MakeDatabase(w, h, kEmptyRun);
    RIP::TileServerController::getInstance()->disconnect(); // no dirty tile can go out
    std::vector<unsigned int> run(static_cast<size_t>(w));
    int done = 0, failed = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) run[size_t(x)] = PixelWord(x, y, 3);
        const bool ok = db->pb_put(short(y), 0, short(w), run.data()) == RIP::PixelStatus::done;
        (ok ? done : failed) += 1;
    }
    // Two cells fit in the pool; the other two cannot be had.
    EXPECT_EQ(failed, h);
    EXPECT_EQ(done, 0);
    // What did land is readable; what did not is reported again on reading.
    std::vector<unsigned int> part(240);
    for (int y = 0; y < h; y += 60) {
        EXPECT_EQ(db->pb_get(short(y), 0, 240, part.data()), RIP::PixelStatus::done);
        for (int x = 0; x < 240; ++x) EXPECT_EQ(part[size_t(x)], PixelWord(x, y, 3)) << x << "," << y;
    }
    std::vector<unsigned int> block(size_t(10) * 960, 0x01010101);
    EXPECT_EQ(db->pb_put_rect(Rect{0, 0, 10, 960}, block.data()), RIP::PixelStatus::failed);
    EXPECT_EQ(db->invert_mask_database(10, 960 * 4), RIP::PixelStatus::failed);
}

// A cell whose saved pixels cannot be read back is reported, not read as
// whatever the tile held before.
TEST_F(PictureDatabaseTest, ReadsOfCellsThatCannotBeLoadedReportIt) {
    RIP::TileStoreProbe manager = StartedManager(2);
    const int w = 960, h = 240; // 4 cells, twice the budget
    DatabasePtr db = MakeDatabase(w, h, kEmptyRun);
    std::vector<unsigned int> run(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) run[size_t(x)] = PixelWord(x, y, 4);
        ASSERT_EQ(db->pb_put(short(y), 0, short(w), run.data()), RIP::PixelStatus::done);
    }
    // The first cells went to the swap file; the last two are in the pool.
    ASSERT_EQ(db->Cell(0).Tile(), nullptr);
    RIP::TileServerController::getInstance()->disconnect();
    std::vector<unsigned int> part(240, 0x5A5A5A5A);
    EXPECT_EQ(db->pb_get(7, 0, 240, part.data()), RIP::PixelStatus::failed);
    EXPECT_EQ(part[0], 0x5A5A5A5Au); // left alone
    EXPECT_EQ(db->pb_get_column(0, 5, 240, part.data()), RIP::PixelStatus::failed);
    EXPECT_EQ(db->pb_get_rect(Rect{0, 0, 1, 240}, part.data()), RIP::PixelStatus::failed);
    EXPECT_TRUE(manager->GetDiskError());
}

} // namespace
