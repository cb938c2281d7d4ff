// Custom Tile's pixel work: brick joints on picture positions, the square
// lattice centred in the rectangle, whole-rectangle tiles, regions too big
// for one pass's span table, the smoothing rules, and a rectangle reaching
// past the picture addressed at the same pixels as one inside it.
#include "imaging_fixture.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "imaging/custom_tile.h"
#include "selection/flood_fill.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;
namespace Sf = Zantiq::Orvella::Imaging::SeedFillUtility;

// Lets the selection code's flood_fill walk a custom tile region. The two region types are
// separate, so each question and each found span is passed straight on to the wrapped region.
class CustomTileWalkForTest : public Zantiq::Orvella::Selection::FloodRegion {
public:
    explicit CustomTileWalkForTest(Im::CustomTileFloodRegion& r) : mRegion(r) {}
    bool is_interior(int x, int y) override { return mRegion.is_interior(x, y); }
    void span(int l, int r, int y) override { mRegion.span(l, r, y); }

private:
    // Held by reference and not owned. The walk exists for a single fill, so the region passed to
    // that fill outlives it.
    Im::CustomTileFloodRegion& mRegion;
};

// Shared set-up for the tests below: it wires the tile code to a real flood fill and an in-memory
// picture, and gives them a reference average and a printable form of a grout row.
class CustomTileTest : public ImagingTest {
protected:
    // Access that writes straight into the database and takes the source
    // values from `values` (a plane of the picture's size).
    Im::CustomTileAccess Access(RIP::IPictureDatabase* db, int width, const std::vector<uint8_t>* values = nullptr) {
        // The callbacks keep the bare pointers `db` and `values`, so both must outlive the access.
        // Progress is left unset here; only the stop test fills it in.
        Im::CustomTileAccess a;
        a.seedFill = [](int x, int y, Im::CustomTileFloodRegion& region) {
            CustomTileWalkForTest walk(region);
            return Zantiq::Orvella::Selection::flood_fill(x, y, walk);
        };
        // Rows go through the call that keeps the mask, because tests compare the top byte of
        // pixels before and after a run.
        a.write = [db](int row, int column, int count, uint32_t* pixels) {
            return tile_store::put_row_keep_mask(db, row, column, count, pixels);
        };
        // Row and column are picture positions, so the plane is indexed by the picture's width and
        // not the rectangle's: in a picture 3 wide, row 2, column 1 reads entry 7. Without a plane
        // each value is 255, which the clone tests below use for tile, with 0 for grout.
        a.values = [values, width](int row, int column, int count, const uint32_t*, uint8_t* out) {
            for (int i = 0; i < count; ++i)
                out[i] = values != nullptr ? (*values)[size_t(row) * size_t(width) + size_t(column + i)] : 255;
            return true;
        };
        return a;
    }
    // Sizes are narrowed to 16 bits, so a test picture may not exceed 32767 either way; the
    // tallest here is 6000 rows.
    static Sf::SeedFillPicture Picture(RIP::IPictureDatabase* db, int width, int height) {
        return Sf::SeedFillPicture{int16_t(width), int16_t(height), false, 0, 0, db};
    }
    // One row of the bit image as text, `#` for grout and `.` for tile, so that a failed lattice
    // check shows the whole row.
    static std::string Mask(const Im::CustomTileBits& bits, int y) {
        std::string s;
        for (int x = 0; x < bits.width; ++x) s += bits.grout(x, y) ? '#' : '.';
        return s;
    }
    // The reference mean over the half-open range from `from` to `to`, which must not be empty
    // since its length is the divisor. Each channel is cut down, not rounded, and the mask byte is
    // left out, so the result has 0 on top.
    static uint32_t Average(const Image& img, size_t from, size_t to) {
        uint64_t r = 0, g = 0, b = 0;
        for (size_t i = from; i < to; ++i) {
            r += (img[i] >> 16) & 0xFF;
            g += (img[i] >> 8) & 0xFF;
            b += img[i] & 0xFF;
        }
        const uint64_t n = to - from;
        return uint32_t(r / n) << 16 | uint32_t(g / n) << 8 | uint32_t(b / n);
    }
};

TEST_F(CustomTileTest, BrickJointsSitOnPictureRowsAndColumns) {
    RIP::IPictureDatabase* db = Database(40, 20, Noise(40, 20, 1, false));
    Im::CustomTileSettings s;
    s.selection = Im::kCustomTileBricks;
    Im::CustomTileBits whole, shifted;
    // Rect lists top, left, bottom, right, so this is 20 rows by 40 columns, the reverse of the
    // width and height order given to Picture.
    ASSERT_EQ(Im::custom_tile_draw_grout(Picture(db, 40, 20), Rect{0, 0, 20, 40}, s, Access(db, 40), whole),
              Im::CustomTileResult::done);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Every sixth row is a joint all the way across. Between them the upright joints move
            // half a brick from course to course: row 1 has them at columns 0, 12, 24 and 36, row
            // 7 at 6, 18 and 30.
            const bool joint = y % 6 == 0 || (y % 12 < 6 ? x % 12 == 0 : x % 12 == 6);
            EXPECT_EQ(whole.grout(x, y), joint) << x << "," << y;
        }
    }
    // A rectangle elsewhere, even one starting above and left of the picture,
    // keeps the joints where the picture has them.
    for (const Rect r : {Rect{5, 7, 19, 33}, Rect{-7, -5, 13, 30}}) {
        SCOPED_TRACE(r.left);
        ASSERT_EQ(Im::custom_tile_draw_grout(Picture(db, 40, 20), r, s, Access(db, 40), shifted),
                  Im::CustomTileResult::done);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                // The remainder of a negative number is negative in C++, so 12 is added and the
                // remainder taken again: row -7 gives -7, then 5, the same place in the pattern as
                // row 5.
                const int py = ((y % 12) + 12) % 12, px = ((x % 12) + 12) % 12;
                const bool joint = py % 6 == 0 || (py < 6 ? px == 0 : px == 6);
                // The bit image counts from the rectangle's own corner while the joints count from
                // the picture's. With top -7, picture row -6 is bit row 1 and must be a full
                // joint.
                ASSERT_EQ(shifted.grout(x - r.left, y - r.top), joint) << x << "," << y;
            }
    }
}

TEST_F(CustomTileTest, SquaresOfScaleTenCrossAtTheMiddleElevenPixelsApart) {
    RIP::IPictureDatabase* db = Database(60, 50, Noise(60, 50, 2, false));
    Im::CustomTileSettings s;
    s.selection = 2;
    s.scale = 10;
    Im::CustomTileBits bits;
    ASSERT_EQ(Im::custom_tile_draw_grout(Picture(db, 60, 50), Rect{0, 0, 50, 60}, s, Access(db, 60), bits),
              Im::CustomTileResult::done);
    // Lines through column 30 and row 25, and every 11 pixels from them.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x) {
            // Adding 66, a multiple of 11, keeps the left side of the remainder positive without
            // moving the lines. Columns 8, 19, 30, 41 and 52 and rows 3, 14, 25, 36 and 47 are
            // grout.
            const bool line = (x - 30 + 66) % 11 == 0 || (y - 25 + 66) % 11 == 0;
            EXPECT_EQ(bits.grout(x, y), line) << x << "," << y << "\n" << Mask(bits, y);
        }
}

TEST_F(CustomTileTest, EveryShapeLatticeReachesEveryCornerOfTheRectangle) {
    // The lattice is walked from the middle: each quarter of the rectangle,
    // however the shapes are turned and sized, gets its grout and its tiles.
    const int w = 150, h = 110;
    RIP::IPictureDatabase* db = Database(w, h, Noise(w, h, 6, false));
    for (int shape = Im::kCustomTileFirstShape; shape <= Im::kCustomTileLastShape; ++shape)
        for (const double angle : {0.0, 33.0, 90.0, 180.0})
            for (const int scale : {1, 10, 40}) {
                SCOPED_TRACE(testing::Message() << "shape " << shape << " angle " << angle << " scale " << scale);
                Im::CustomTileSettings s;
                s.selection = shape;
                s.angle = angle;
                s.scale = scale;
                Im::CustomTileBits bits;
                ASSERT_EQ(Im::custom_tile_draw_grout(Picture(db, w, h), Rect{0, 0, int16_t(h), int16_t(w)}, s,
                                                     Access(db, w), bits),
                          Im::CustomTileResult::done);
                // Both sides are even, so the four quarters of 75 by 55 pixels cover the rectangle
                // exactly. A lattice walk that ended early would leave a quarter all grout or all
                // tile.
                for (const auto& [x0, y0] : {std::pair{0, 0}, std::pair{w / 2, 0}, std::pair{0, h / 2},
                                             std::pair{w / 2, h / 2}}) {
                    int grout = 0;
                    for (int y = y0; y < y0 + h / 2; ++y)
                        for (int x = x0; x < x0 + w / 2; ++x) grout += bits.grout(x, y) ? 1 : 0;
                    EXPECT_GT(grout, 0) << "quarter at " << x0 << "," << y0;
                    // Strictly fewer than all 4125 pixels, so at least one pixel of the quarter
                    // belongs to a tile.
                    EXPECT_LT(grout, (w / 2) * (h / 2)) << "quarter at " << x0 << "," << y0;
                }
            }
}

TEST_F(CustomTileTest, WithoutGroutTheRectangleBecomesOneTileOfItsAverage) {
    const int w = 23, h = 17;
    const Image before = Noise(w, h, 3, true);
    // A high value at every pixel, so the selections that read values find no grout either.
    const std::vector<uint8_t> high(size_t(w) * size_t(h), 200);
    const struct {
        int selection;
        int thickness;
    } cases[] = {{9, 1}, {10, 5}, {-3, 4}, {Im::kCustomTilePaperGrain, 1}, {Im::kCustomTileFirstChannel + 2, 3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.selection);
        RIP::IPictureDatabase* db = Database(w, h, before);
        Im::CustomTileSettings s;
        s.selection = k.selection;
        s.groutThickness = k.thickness;
        // Grout is switched on and bright red, so a single pixel wrongly taken for grout would
        // differ from the mean.
        s.useGrout = true;
        s.groutColour = 0x00FF0000u;
        ASSERT_EQ(Im::custom_tile_rect(Picture(db, w, h), Rect{0, 0, int16_t(h), int16_t(w)}, s,
                                       Access(db, w, &high)),
                  Im::CustomTileResult::done);
        const Image after = Read(db, w, h);
        const uint32_t mean = Average(before, 0, before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            ASSERT_EQ(after[i] & 0x00FFFFFFu, mean) << i;
            // The expected mean holds no mask byte, so the top byte is checked separately against
            // the pixel's own earlier one.
            ASSERT_EQ(after[i] >> 24, before[i] >> 24) << "each pixel keeps its mask byte";
        }
    }
}

TEST_F(CustomTileTest, ARegionOfManyThousandRowsTakesTheSameAverageAsASmallOne) {
    // Two columns of 6000 rows split by a grout column: each is one tile of
    // more runs than one pass keeps.
    const int w = 3, h = 6000;
    Image before(size_t(w) * size_t(h));
    std::vector<uint8_t> values(before.size(), 255);
    for (int y = 0; y < h; ++y) {
        // The colours change from row to row, so an average over only some of the runs would be
        // likely to differ. Over all 6000 rows the left red sums to 747276, which gives 124, and
        // the blue to 35979, which gives 5; rounding would have given 125 and 6.
        before[size_t(y * w)] = uint32_t(y % 251) << 16 | uint32_t(y % 13);
        before[size_t(y * w + 1)] = 0x00777777u;
        before[size_t(y * w + 2)] = uint32_t(y % 7) << 8;
        // Value 0 turns the middle column into grout, which keeps the two outer columns from
        // joining into one tile.
        values[size_t(y * w + 1)] = 0;
    }
    RIP::IPictureDatabase* db = Database(w, h, before);
    Im::CustomTileSettings s;
    s.selection = Im::kCustomTileCloneLuminance;
    s.useGrout = false;
    // No smoothing: with the grout colour off, a pass would draw the middle column towards the
    // tiles beside it, and it is checked below for its old colour.
    s.blurPasses = 0;
    ASSERT_EQ(Im::custom_tile_rect(Picture(db, w, h), Rect{0, 0, int16_t(h), int16_t(w)}, s, Access(db, w, &values)),
              Im::CustomTileResult::done);
    const Image after = Read(db, w, h);
    // Average takes one unbroken range, so each column is first gathered out of the row-ordered
    // picture.
    Image left(static_cast<size_t>(h)), right(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        left[size_t(y)] = before[size_t(y * w)];
        right[size_t(y)] = before[size_t(y * w + 2)];
    }
    for (int y = 0; y < h; ++y) {
        ASSERT_EQ(after[size_t(y * w)], Average(left, 0, left.size())) << y;
        ASSERT_EQ(after[size_t(y * w + 1)], 0x00777777u) << "grout without its colour stays";
        ASSERT_EQ(after[size_t(y * w + 2)], Average(right, 0, right.size())) << y;
    }
}

TEST_F(CustomTileTest, SmoothingSoftensTheGroutByItsRules) {
    // Tiles of colour A (columns 0-3) and B (columns 7-10) and three grout
    // columns between them, of colour G unless the grout colour paints them.
    const int w = 11, h = 9;
    const uint32_t A = 0x00C86432u, B = 0x00204080u, G = 0x00505050u, grout = 0x000A0A0Au;
    Image before(size_t(w) * size_t(h));
    std::vector<uint8_t> values(before.size(), 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            before[size_t(y * w + x)] = x < 4 ? A : x > 6 ? B : G;
            if (x >= 4 && x <= 6) values[size_t(y * w + x)] = 0;
        }
    // The 3 x 3 weights of radius 1: 255 at the centre, 127 beside, 74 across.
    const auto mix = [](uint32_t tile, uint32_t other) {
        // For a grout pixel beside a tile, one column of the window is tile, weighing 74 + 127 +
        // 74 = 275, and the other two are grout, 784 of the total 1059. Red 200 against grout 10
        // gives 62840 / 1059, cut down to 59.
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8)
            out |= ((((tile >> shift) & 0xFF) * 275 + ((other >> shift) & 0xFF) * 784) / 1059) << shift;
        return out;
    };
    // With the grout colour off, column 4 sees tile only in column 3 and becomes A, while column 5
    // has no tile within radius 1 and stays G. With it on, column 5 sees nothing but grout and
    // stays as painted.
    const struct {
        bool useGrout;
        uint32_t left, middle, right; // columns 4, 5 and 6 of a middle row
    } cases[] = {
        {false, A, G, B},                                 // only tile neighbours count
        {true, mix(A, grout), grout, mix(B, grout)},      // the whole window counts
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.useGrout);
        RIP::IPictureDatabase* db = Database(w, h, before);
        Im::CustomTileSettings s;
        s.selection = Im::kCustomTileCloneLuminance;
        s.useGrout = k.useGrout;
        s.groutColour = grout;
        s.blurRadius = 1;
        // A single pass, because a second would start from the softened columns 4 and 6 and column
        // 5 would no longer match the simple expected values.
        s.blurPasses = 1;
        ASSERT_EQ(Im::custom_tile_rect(Picture(db, w, h), Rect{0, 0, int16_t(h), int16_t(w)}, s,
                                       Access(db, w, &values)),
                  Im::CustomTileResult::done);
        const Image after = Read(db, w, h);
        // Row 4 of nine, far enough from the top and bottom that the 3 x 3 window lies wholly
        // inside the picture.
        const size_t row = size_t(4 * w);
        // Tile pixels next to the grout keep their exact colour: smoothing changes the grout side
        // only.
        EXPECT_EQ(after[row + 3], A);
        EXPECT_EQ(after[row + 4], k.left);
        EXPECT_EQ(after[row + 5], k.middle);
        EXPECT_EQ(after[row + 6], k.right);
        EXPECT_EQ(after[row + 7], B);
    }
}

TEST_F(CustomTileTest, ARectangleReachingPastThePictureChangesItAsItsPartInside) {
    // Bricks are fixed to the picture and beyond it everything counts as
    // grout, so the part inside gives the same pixels; the bit image of the
    // whole rectangle must be read at the pixels the passes write.
    const int w = 37, h = 29;
    const Image before = Noise(w, h, 4, true);
    const struct {
        const char* name;
        Rect rect;
    } cases[] = {
        {"above and left", Rect{-5, -9, 20, 25}},
        {"below and right", Rect{10, 13, 40, 50}},
        {"all round", Rect{-3, -11, 35, 44}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Im::CustomTileSettings s;
        s.selection = Im::kCustomTileBricks;
        s.brickWidth = 7;
        s.brickHeight = 5;
        s.groutColour = 0x00101010u;
        // The second pass works on what the first wrote, so a pixel addressed wrongly once would
        // spread further.
        s.blurPasses = 2;
        RIP::IPictureDatabase* past = Database(w, h, before);
        RIP::IPictureDatabase* inside = Database(w, h, before);
        // The same rectangle cut to the picture: top -5, left -9 become 0, 0, and bottom 40, right
        // 50 become 29, 37.
        const Rect clipped{int16_t(std::max<int>(k.rect.top, 0)), int16_t(std::max<int>(k.rect.left, 0)),
                           int16_t(std::min<int>(k.rect.bottom, h)), int16_t(std::min<int>(k.rect.right, w))};
        ASSERT_EQ(Im::custom_tile_rect(Picture(past, w, h), k.rect, s, Access(past, w)), Im::CustomTileResult::done);
        ASSERT_EQ(Im::custom_tile_rect(Picture(inside, w, h), clipped, s, Access(inside, w)),
                  Im::CustomTileResult::done);
        const Image a = Read(past, w, h), b = Read(inside, w, h);
        // Whole pixels are compared, mask byte included, and also those outside the rectangle,
        // which neither run may treat differently.
        for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "pixel " << i % w << "," << i / w;
        // Two runs that both did nothing would agree as well, so the picture must also have
        // changed.
        EXPECT_NE(a, before);
    }
}

TEST_F(CustomTileTest, AStopEndsTheRun) {
    const int w = 20, h = 20;
    RIP::IPictureDatabase* db = Database(w, h, Noise(w, h, 5, false));
    Im::CustomTileSettings s;
    s.selection = Im::kCustomTileBricks;
    Im::CustomTileAccess a = Access(db, w);
    int calls = 0;
    // Returning true asks for the stop. It is given only in the tile step, once `done` reaches 3,
    // and the counter is captured by reference so that it can be read after the run.
    a.progress = [&](Im::CustomTileStep step, int done, int) {
        ++calls;
        return step == Im::CustomTileStep::tiles && done == 3;
    };
    EXPECT_EQ(Im::custom_tile_rect(Picture(db, w, h), Rect{0, 0, 20, 20}, s, a), Im::CustomTileResult::cancelled);
    // The call that asks for the stop is the fourth and must be the last; any later report, from
    // another tile row or from smoothing, would raise the count.
    EXPECT_EQ(calls, 4) << "no smoothing after the stop";
}

} // namespace
} // namespace imaging_test
