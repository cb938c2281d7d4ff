// The seed-fill helpers: bit rows and their transfers into pixels, the square
// dilation against a plain reference, the weight table, wrapped pixel fetch,
// the sliding row window, the affine transforms and the tile outline shapes.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/seed_fill_utility.h"
#include "imaging_fixture.h"
#include "platform/classic/mac_types.h"
#include "rip/picture_database.h"

namespace imaging_test {
namespace {

namespace Sf = Zantiq::Orvella::Imaging::SeedFillUtility;

TEST(SeedFillBits, BytesPerRowAndSingleBits) {
    // One bit per pixel, rounded up to whole bytes: width 9 needs 2 bytes, and widths of zero or
    // less need none. INT_MAX is the case where adding 7 before dividing by 8 would overflow an
    // int; the right result is 2147483647 / 8 rounded up, 268435456.
    const struct {
        int width, bytes;
    } rows[] = {{-7, 0}, {0, 0}, {1, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}, {INT_MAX, 268435456}};
    for (const auto& r : rows)
        EXPECT_EQ(Sf::getBPL(r.width), r.bytes) << r.width;

    // Bits run from the most significant down, so x = 0 sets 0x80 and x = 7 sets 0x01, together
    // 0x81. In the second byte x = 8 and x = 13 give 0x80 + 0x04 = 0x84, and x = 23 is the lowest
    // bit of the third.
    uint8_t row[3] = {0, 0, 0};
    for (int x : {0, 7, 8, 13, 23})
        Sf::setBit(row, x);
    Sf::setBit(row, -1); // refused, not written before the row
    Sf::setBit(nullptr, 3);
    EXPECT_EQ(row[0], 0x81);
    EXPECT_EQ(row[1], 0x84);
    EXPECT_EQ(row[2], 0x01);
    std::string seen;
    // Adding the result to '0' relies on isBitSet returning exactly 0 or 1, not the masked bit
    // value.
    for (int x = 0; x < 24; ++x)
        seen += char('0' + Sf::isBitSet(row, x));
    EXPECT_EQ(seen, "100000011000010000000001");
    // Reading at -8 must give 0 without touching memory, since dividing by 8 would lead to the
    // byte in front of the row.
    EXPECT_EQ(Sf::isBitSet(row, -8), 0);
    EXPECT_EQ(Sf::isBitSet(nullptr, 0), 0);
}

TEST(SeedFillBits, TopByteTransfersKeepTheColour) {
    // The source pixels carry different top bytes on purpose: they must not influence the result,
    // which comes from the three colour bytes alone.
    const std::vector<uint32_t> source = {0xAA102030u, 0x00FFFFFFu, 0xFF000000u, 0x12FF0000u};
    const std::vector<uint32_t> start = {0x11223344u, 0xFF000000u, 0x00ABCDEFu, 0x7F010203u};

    std::vector<uint32_t> p = start;
    // Only the top byte of each target pixel is replaced. The source's 0xFF000000 is black despite
    // its full top byte, so the third pixel gets 0.
    Sf::setAlphaBasedOnLum(p.data(), 4, source.data());
    // (R + 2G + B) >> 2 of the source: (16 + 64 + 48) / 4, 1020 / 4, 0, 255 / 4.
    EXPECT_EQ(p, (std::vector<uint32_t>{0x20223344u, 0xFF000000u, 0x00ABCDEFu, 0x3F010203u}));

    p = start;
    const uint8_t bytes[4] = {0, 1, 128, 255};
    // Bytes go into the top byte unscaled, so 128 becomes 0x80, and the low 24 bits stay as they
    // were.
    Sf::setAlphaFromBytes(p.data(), 4, bytes);
    EXPECT_EQ(p, (std::vector<uint32_t>{0x00223344u, 0x01000000u, 0x80ABCDEFu, 0xFF010203u}));

    p = start;
    const uint8_t bits[1] = {0xA0}; // pixels 0 and 2 closed
    // A set bit gives a top byte of 0 and a clear bit gives 0xFF. 0xA0 is 1010 in its upper half,
    // so pixels 0 and 2 become 0 while 1 and 3 become 0xFF.
    Sf::setAlphaBasedOnBit(p.data(), 4, bits);
    EXPECT_EQ(p, (std::vector<uint32_t>{0x00223344u, 0xFF000000u, 0x00ABCDEFu, 0xFF010203u}));

    // Null pointers and counts that are not positive change nothing.
    p = start;
    // Each call has just one bad argument. Since p is not reset in between, the single comparison
    // at the end catches a write by whichever of them made it.
    Sf::setAlphaBasedOnLum(p.data(), 4, nullptr);
    Sf::setAlphaBasedOnLum(p.data(), 0, source.data());
    Sf::setAlphaFromBytes(p.data(), -3, bytes);
    Sf::setAlphaFromBytes(nullptr, 4, bytes);
    Sf::setAlphaBasedOnBit(p.data(), -1, bits);
    Sf::setAlphaBasedOnBit(p.data(), 4, nullptr);
    EXPECT_EQ(p, start);
}

// A bit image of width x height as one '#'/'.' string per row.
struct SeedFillBitPicture {
    int width, height, bpl;
    // Must stay declared after bpl: members are initialised in declaration order, and the size of
    // this vector is computed from bpl. The vector starts zeroed, so a new picture is empty.
    std::vector<uint8_t> bits;
    SeedFillBitPicture(int w, int h)
        : width(w), height(h), bpl(Sf::getBPL(w)), bits(size_t(bpl) * size_t(h)) {}
    // There is no upper bound check here, because setBit sees only a row pointer and x. Callers
    // must keep x and y inside the picture.
    void set(int x, int y) { Sf::setBit(bits.data() + size_t(y) * bpl, x); }
    bool at(int x, int y) const { return Sf::isBitSet(bits.data() + size_t(y) * bpl, x) != 0; }
    // Shows only the first width bits of each row, so whatever lies in the padding bits of the
    // last byte does not affect comparisons.
    std::string text() const {
        std::string s;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                s += at(x, y) ? '#' : '.';
            s += '\n';
        }
        return s;
    }
};

// A thickness t reaches (t - 1) / 2 pixels left and up and t / 2 right and down. Even sizes
// therefore lean right and down: thickness 2 at (2, 1) covers columns 2 to 3 and rows 1 to 2, and
// thickness 4 covers columns 1 to 4 and rows 0 to 3.
TEST(SeedFillDilation, SinglePixelsBecomeSquares) {
    const struct {
        int thickness, x, y;
        const char* expected;
    } cases[] = {
        {2, 2, 1, ".....\n..##.\n..##.\n.....\n"},
        {3, 2, 1, ".###.\n.###.\n.###.\n.....\n"},
        {4, 2, 1, ".####\n.####\n.####\n.####\n"},
        // At the border a bit grows only inwards.
        {3, 0, 0, "##...\n##...\n.....\n.....\n"},
        {3, 4, 3, ".....\n.....\n...##\n...##\n"},
        {1, 2, 1, ".....\n..#..\n.....\n.....\n"},
    };
    for (const auto& c : cases) {
        // Growing works in place, so each case needs a fresh picture.
        SeedFillBitPicture picture(5, 4);
        picture.set(c.x, c.y);
        EXPECT_TRUE(
            Sf::growBitImageSquare(picture.bits.data(), picture.height, picture.bpl, c.thickness));
        EXPECT_EQ(picture.text(), c.expected) << "thickness " << c.thickness;
    }
}

TEST(SeedFillDilation, MatchesThePlainSquareOnRandomImagesAcrossByteEdges) {
    // The fixed seed makes the same pictures on each run, as the standard defines this generator's
    // output exactly.
    std::mt19937 random(156);
    // The sizes lie on both sides of a byte's eight bits, and 40 is larger than the picture in
    // both directions, so one set pixel near the middle can reach every edge.
    for (int thickness : {2, 3, 4, 5, 8, 9, 17, 40}) {
        const int width = 29, height = 23; // four bytes a row, the last one partly used
        SeedFillBitPicture picture(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (random() % 23 == 0) picture.set(x, y);
        // The reference has to read the pixels as they were before growing, and the call below
        // overwrites them.
        const SeedFillBitPicture input = picture;
        ASSERT_TRUE(Sf::growBitImageSquare(picture.bits.data(), height, picture.bpl, thickness));
        // The two reaches plus the pixel itself add up to the thickness: 8 gives 3 + 1 + 4, and 5
        // gives 2 + 1 + 2.
        const int before = (thickness - 1) / 2, after = thickness / 2;
        SeedFillBitPicture expected(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int dy = -before; dy <= after; ++dy)
                    for (int dx = -before; dx <= after; ++dx) {
                        // Works backwards from the output: (x, y) is set if an input pixel at (x -
                        // dx, y - dy) would reach it. The bounds test must come before at(), which
                        // does no checking of its own.
                        const int sx = x - dx, sy = y - dy;
                        if (sx >= 0 && sy >= 0 && sx < width && sy < height && input.at(sx, sy))
                            expected.set(x, y);
                    }
        EXPECT_EQ(picture.text(), expected.text()) << "thickness " << thickness;
    }
}

TEST(SeedFillDilation, RefusesBadSizesAndTakesAHugeThicknessAtOnce) {
    // A width of 8 fills its one byte per row exactly, so the calls below can pass 2 rows of 1
    // byte and no padding bits are involved.
    SeedFillBitPicture picture(8, 2);
    picture.set(3, 1);
    const std::vector<uint8_t> before = picture.bits;
    EXPECT_FALSE(Sf::growBitImageSquare(nullptr, 2, 1, 3));
    EXPECT_FALSE(Sf::growBitImageSquare(picture.bits.data(), -1, 1, 3));
    EXPECT_FALSE(Sf::growBitImageSquare(picture.bits.data(), 2, -1, 3));
    EXPECT_FALSE(Sf::growBitImageSquare(picture.bits.data(), 2, 1, 0));
    // At INT_MIN even thickness - 1 would overflow, so the refusal has to come before any
    // arithmetic on it.
    EXPECT_FALSE(Sf::growBitImageSquare(picture.bits.data(), 2, 1, INT_MIN));
    EXPECT_EQ(picture.bits, before);
    // Zero rows is a valid request with nothing to do, unlike the negative count refused above.
    EXPECT_TRUE(Sf::growBitImageSquare(picture.bits.data(), 0, 1, 3));
    // A thickness from a script line far past the image covers it all.
    EXPECT_TRUE(Sf::growBitImageSquare(picture.bits.data(), 2, 1, INT_MAX));
    EXPECT_EQ(picture.text(), "########\n########\n");
}

// The weight is scale * (1 - distance / (radius + 1)), cut down to a whole number. For radius 1
// and scale 255, a side neighbour gets 255 * (1 - 1 / 2) = 127.5, stored as 127, and a corner gets
// 255 * (1 - 1.4142 / 2) = 74.7, stored as 74.
TEST(SeedFillWeights, FallsLinearlyToZeroPastTheRadius) {
    uint8_t table[9];
    ASSERT_TRUE(Sf::setupWeightTable(table, 1, 255));
    EXPECT_EQ(std::vector<uint8_t>(table, table + 9),
              (std::vector<uint8_t>{74, 127, 74, 127, 255, 127, 74, 127, 74}));

    // Radius 2 makes a 5 x 5 table stored row by row, so index 12 is the centre, 0 a corner, 2
    // lies two rows above the centre and 7 one row above it.
    std::vector<uint8_t> big(25, 0xEE);
    ASSERT_TRUE(Sf::setupWeightTable(big.data(), 2, 100));
    EXPECT_EQ(big[12], 100);
    EXPECT_EQ(big[0], 5);  // 1 - sqrt(8) / 3 = 0.057
    EXPECT_EQ(big[2], 33); // 1 - 2 / 3
    EXPECT_EQ(big[7], 66); // 1 - 1 / 3

    // Radius 0 succeeds but writes nothing, not even a centre weight. The vector is shared with
    // the refused calls below and compared once at the end.
    std::vector<uint8_t> untouched(9, 0xEE);
    EXPECT_TRUE(Sf::setupWeightTable(untouched.data(), 0, 255));
    // Used as an index into the two arrays below, not as a radius or scale. The pairs are (-1,
    // 255), (maximum + 1, 255), (1, 256) and (1, -1), each with one value out of range; a scale
    // has to fit in a byte.
    for (int radius_scale : {0, 1, 2, 3}) {
        const int radius[] = {-1, Sf::kMaxWeightRadius + 1, 1, 1};
        const int scale[] = {255, 255, 256, -1};
        EXPECT_FALSE(
            Sf::setupWeightTable(untouched.data(), radius[radius_scale], scale[radius_scale]));
    }
    EXPECT_FALSE(Sf::setupWeightTable(nullptr, 1, 255));
    EXPECT_EQ(untouched, std::vector<uint8_t>(9, 0xEE));
}

class SeedFillPictureTest : public ImagingTest {
protected:
    // Width and height differ so that swapped coordinates show up, and both stay below 256 so that
    // x and y each fit in their own byte of a pixel: (5, 3) is 0xFF000305.
    static constexpr int kW = 20, kH = 10;
    // Each pixel names its own position.
    static uint32_t At(int x, int y) { return 0xFF000000u | uint32_t(y) << 8 | uint32_t(x); }
    // Leaves the pattern flag and the wrap fields for the tests to set.
    Sf::SeedFillPicture Picture() {
        Image pixels(size_t(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                pixels[size_t(y) * kW + x] = At(x, y);
        Sf::SeedFillPicture picture;
        picture.width = kW;
        picture.height = kH;
        picture.target = Database(kW, kH, pixels);
        return picture;
    }
};

TEST_F(SeedFillPictureTest, PixelFetchFollowsTheWrapRules) {
    // Without the pattern flag, coordinates are clamped to the nearest edge and kind and offset do
    // not matter. With it, kind 1 is a plain remainder, kind 2 also moves x by offset for each
    // tile row, and kind 3 moves y by offset for each tile column. For kind 3 with offset 4, (25,
    // 2) lies in tile column 1, so it becomes x = 5 and y = 2 + 4 = 6.
    const struct {
        bool pattern;
        int16_t kind, offset, x, y;
        int rx, ry;
    } cases[] = {
        {false, 1, 0, -5, kH + 3, 0, kH - 1},
        {false, 2, 9, 25, -30000, kW - 1, 0},
        {true, 1, 0, -1, -1, kW - 1, kH - 1},
        {true, 1, 0, 41, 23, 1, 3},
        {true, 2, 10, 3, -1, kW - 7, kH - 1},
        {true, 2, 10, 3, 12, 13, 2},
        {true, 3, 4, 25, 2, 5, 6},
        {true, 3, 4, -1, 0, kW - 1, 6},
        {true, 3, -3, 45, 1, 5, 5},
        // Extreme positions and offsets from a script line stay in the picture.
        {true, 2, 32767, 32767, -32768, 8, 2},
        {true, 3, -32768, -32768, 32767, 12, 9},
        // Another kind leaves the coordinates alone.
        {true, 7, 5, 4, 6, 4, 6},
    };
    Sf::SeedFillPicture picture = Picture();
    // The tile number must round towards minus infinity and the product needs more than 16 bits.
    // In the first extreme case y = -32768 lies in tile row -3277, leaving y = 2, and x = 32767 -
    // 3277 * 32767 reduces to 8 modulo 20.
    for (const auto& c : cases) {
        picture.pattern = c.pattern;
        picture.wrap_kind = c.kind;
        picture.wrap_offset = c.offset;
        // Copies, because wrapCoordinates writes its results over them, while loadPixel below is
        // given the original position and wraps it itself.
        int16_t x = c.x, y = c.y;
        ASSERT_TRUE(Sf::wrapCoordinates(picture, x, y));
        EXPECT_EQ(x, c.rx) << c.kind << " at " << c.x << ", " << c.y;
        EXPECT_EQ(y, c.ry) << c.kind << " at " << c.x << ", " << c.y;
        uint32_t pixel = 0;
        ASSERT_TRUE(Sf::loadPixel(picture, c.x, c.y, pixel));
        EXPECT_EQ(pixel, At(c.rx, c.ry));
    }
}

TEST_F(SeedFillPictureTest, PixelFetchRefusesWhatIsNotInAPicture) {
    Sf::SeedFillPicture picture = Picture();
    // A marker value: refused fetches must leave the output alone, which the last line of the test
    // confirms.
    uint32_t pixel = 0x12345678u;
    picture.pattern = true;
    picture.wrap_kind = 9;
    EXPECT_FALSE(Sf::loadPixel(picture, -1, 3, pixel)); // left outside by an unknown kind
    // Turning the pattern off makes the position (1, 1) valid again, so the missing database is
    // the only reason left for the next refusal.
    picture.pattern = false;
    Sf::SeedFillPicture noDatabase = picture;
    noDatabase.target = nullptr;
    EXPECT_FALSE(Sf::loadPixel(noDatabase, 1, 1, pixel));
    // Neither clamping nor a remainder has a meaning for a width of zero or less, so the call must
    // fail first and leave x as it was.
    for (int16_t size : {int16_t(0), int16_t(-4)}) {
        Sf::SeedFillPicture empty = picture;
        empty.width = size;
        int16_t x = 3, y = 3;
        EXPECT_FALSE(Sf::wrapCoordinates(empty, x, y));
        EXPECT_EQ(x, 3);
        EXPECT_FALSE(Sf::loadPixel(empty, 0, 0, pixel));
    }
    EXPECT_EQ(pixel, 0x12345678u);
}

TEST_F(SeedFillPictureTest, WindowFillsRowsOutsideThePictureAndSlidesDown) {
    const Sf::SeedFillPicture picture = Picture();
    const uint32_t fill = 0x00ABCDEFu;
    std::unique_ptr<Sf::Prefetch> window;
    // Reaching past the left and right edges as well as above the top.
    const Rect rect{-2, -3, 5, kW + 2};
    // Rect lists top, left, bottom, right. The window takes its top and its columns from the
    // rectangle, but its height from the row argument: 5 rows from -2, ending before row 3,
    // although the rectangle reaches down to 5. The columns run from -3 up to 22, hence a width of
    // 25.
    ASSERT_TRUE(Sf::Prefetch::create(picture, picture.target, rect, 5, fill, window));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->firstRow(), -2);
    EXPECT_EQ(window->endRow(), 3);
    EXPECT_EQ(window->width(), kW + 5);
    EXPECT_EQ(window->rowCount(), 5);
    EXPECT_EQ(window->database(), picture.target);
    // Run again after each slide, so rows that were kept are tested along with the newly loaded
    // one. A failed ASSERT leaves only this lambda, not the whole test.
    const auto check = [&](const std::string& when) {
        for (int y = window->firstRow(); y < window->endRow(); ++y)
            for (int x = window->left(); x < window->right(); ++x) {
                ASSERT_TRUE(window->contains(x, y));
                const uint32_t expected = y >= 0 && y < kH && x >= 0 && x < kW ? At(x, y) : fill;
                ASSERT_EQ(window->pixel(x, y), expected) << when << ": " << x << ", " << y;
                ASSERT_EQ(window->row(y)[x - window->left()], expected);
            }
        // The right and end limits are exclusive, so these positions are the first ones outside;
        // row() answers with null for rows not held.
        EXPECT_FALSE(window->contains(window->left() - 1, window->firstRow()));
        EXPECT_FALSE(window->contains(window->right(), window->firstRow()));
        EXPECT_FALSE(window->contains(window->left(), window->endRow()));
        EXPECT_EQ(window->row(window->firstRow() - 1), nullptr);
        EXPECT_EQ(window->row(window->endRow()), nullptr);
    };
    check("created");
    // Through the picture and past its bottom, one row at a time.
    for (int step = 0; step < kH + 2; ++step) {
        ASSERT_TRUE(window->advancePrefetch());
        check("after " + std::to_string(step + 1) + " slides");
    }
    // Twelve slides from row -2 end at row 10, where the whole window lies below the picture and
    // holds only the fill colour.
    EXPECT_EQ(window->firstRow(), kH);
}

TEST_F(SeedFillPictureTest, WindowRefusesBadRequestsAndEmptiesItsHolder) {
    const Sf::SeedFillPicture picture = Picture();
    Sf::SeedFillPicture noDatabase = picture;
    noDatabase.target = nullptr;
    Sf::SeedFillPicture empty = picture;
    empty.height = 0;
    // All but the last two cases use a valid picture and fail on the rectangle or the row count
    // alone. Starting at 32760 with 9 rows would end at 32769, one past what 16-bit row numbers
    // allow.
    const struct {
        const Sf::SeedFillPicture* picture;
        Rect rect;
        int rows;
    } cases[] = {
        {&picture, Rect{0, 0, 4, 0}, 4},          // no columns
        {&picture, Rect{0, 5, 4, 2}, 4},          // right before left
        {&picture, Rect{0, -32768, 4, 32767}, 4}, // wider than a row can be read
        {&picture, Rect{0, 0, 4, 4}, 0},          // no rows
        {&picture, Rect{0, 0, 4, 4}, -5},         //
        {&picture, Rect{32760, 0, 4, 4}, 9},      // ending past the last row
        {&picture, Rect{0, 0, 4, 4}, INT_MAX},    //
        {&noDatabase, Rect{0, 0, 4, 4}, 4},       //
        {&empty, Rect{0, 0, 4, 4}, 4},            //
    };
    for (const auto& c : cases) {
        std::unique_ptr<Sf::Prefetch> holder;
        // The holder is filled first so that a null afterwards proves the failed call emptied it.
        // This call also shows that a null second argument is accepted, so it is not what causes
        // the refusals.
        ASSERT_TRUE(Sf::Prefetch::create(picture, nullptr, Rect{0, 0, 2, 2}, 2, 0, holder));
        EXPECT_FALSE(Sf::Prefetch::create(*c.picture, nullptr, c.rect, c.rows, 0, holder))
            << c.rect.top << ", " << c.rect.left << ", " << c.rect.right << " x " << c.rows;
        EXPECT_EQ(holder, nullptr);
    }
    // The last rows a window can hold, and no slide past them.
    std::unique_ptr<Sf::Prefetch> last;
    // Eight rows from 32760 end exactly at 32768, with 32767 as the last row. They are far below
    // the 10-row picture, so each pixel is the fill value 7.
    ASSERT_TRUE(Sf::Prefetch::create(picture, nullptr, Rect{32760, 0, 32767, 4}, 8, 7u, last));
    EXPECT_EQ(last->pixel(3, 32767), 7u);
    // A refused slide must leave the window where it was, as the next two lines check.
    EXPECT_FALSE(last->advancePrefetch());
    EXPECT_EQ(last->firstRow(), 32760);
    EXPECT_EQ(last->endRow(), 32768);
}

// The tolerance is needed because sines and cosines of angles such as 90 degrees are not exact in
// floating point.
void ExpectSeedFillPoint(const Sf::DPoint& p, double x, double y, const std::string& what) {
    EXPECT_NEAR(p.x, x, 1e-12) << what;
    EXPECT_NEAR(p.y, y, 1e-12) << what;
}

TEST(SeedFillGeometry, TransformsComposeInOrderAndMayWriteInPlace) {
    Sf::Lxf rotate = Sf::kLxfIdentity;
    Sf::lxfBuildRotate(rotate, 90.0);
    Sf::DPoint p{1.0, 0.0};
    // Input and output are the same point, so both results must be worked out before either
    // coordinate is overwritten.
    Sf::lxfDpoint(rotate, p, p);
    ExpectSeedFillPoint(p, 0.0, 1.0, "rotated by 90 degrees");

    // A move then a scale then a rotation by 30 degrees, against the steps
    // applied one after another.
    Sf::Lxf move{1, 0, 0, 1, 5, -2};
    Sf::Lxf scale = Sf::kLxfIdentity;
    // The scale differs in x and y so that it does not commute with the 30 degree turn; a wrong
    // order of composition then gives a different point.
    Sf::lxfScale(scale, 2.0, 3.0);
    Sf::Lxf turn = Sf::kLxfIdentity;
    Sf::lxfBuildRotate(turn, 30.0);
    Sf::Lxf all = move;
    // lxfLxf applies its first operand first. The start (1.5, -4) moves to (6.5, -6) and scales to
    // (13, -18) before turning; scaling first would have given (8, -14). Here the output is also
    // the first operand.
    Sf::lxfLxf(all, scale, all);
    Sf::lxfLxf(all, turn, all);
    const Sf::DPoint start{1.5, -4.0};
    Sf::DPoint stepwise;
    Sf::lxfDpoint(move, start, stepwise);
    Sf::lxfDpoint(scale, stepwise, stepwise);
    Sf::lxfDpoint(turn, stepwise, stepwise);
    Sf::DPoint once;
    Sf::lxfDpoint(all, start, once);
    ExpectSeedFillPoint(once, stepwise.x, stepwise.y, "composed");
    // The second operand may be the output too; the order still holds.
    Sf::Lxf other = turn;
    Sf::lxfLxf(scale, other, other);
    Sf::DPoint a, b;
    Sf::lxfDpoint(other, start, a);
    Sf::lxfDpoint(scale, start, b);
    Sf::lxfDpoint(turn, b, b);
    ExpectSeedFillPoint(a, b.x, b.y, "composed into the second");

    Sf::DPoint q;
    // Polar angles run the opposite way to lxfBuildRotate: 90 degrees at distance 2 from (1, 1)
    // goes to y = -1, whereas the rotation above took (1, 0) to positive y.
    Sf::dpointPolar(Sf::DPoint{1, 1}, q, 2.0, 90.0);
    ExpectSeedFillPoint(q, 1.0, -1.0, "polar");
    Sf::dpointMid(Sf::DPoint{1, 2}, Sf::DPoint{4, -6}, q);
    ExpectSeedFillPoint(q, 2.5, -2.0, "mid");
    // Subtracts the second point from the first, (2.5 - 0.5, -2 - 1), and writes over its own
    // first operand.
    Sf::dpointDiff(q, Sf::DPoint{0.5, 1}, q);
    ExpectSeedFillPoint(q, 2.0, -3.0, "difference");
}

double SeedFillLength(double x, double y) {
    return std::hypot(x, y);
}

TEST(SeedFillShapes, EveryShapeHasItsCountsLatticeAndValidSegments) {
    // The height of an equilateral triangle with unit sides, about 0.866. The dodecagon lattices
    // use it too: 3 + 2h is 3 + sqrt 3, about 4.732.
    const double h = std::sqrt(3.0) / 2.0;
    const struct {
        const char* name;
        std::function<void(std::unique_ptr<Sf::VShape>&)> build;
        int points, segments;
        double ux, uy, vx, vy, base;
    } shapes[] = {
        {"square", Sf::buildSquareVshape, 3, 2, 1, 0, 0, 1, 1},
        {"hexagon", Sf::buildHexVshape, 4, 3, 2 * h, 0, h, 1.5, 2},
        {"triangle", Sf::buildTriangleVshape, 3, 3, 1, 0, 0.5, h, 3},
        {"cross", Sf::buildCrossVshape, 12, 12, 3, 1, -1, 3, 1},
        {"dodecagons", Sf::build1264Vshape, 18, 18, 3 + 2 * h, 0, -1.5 - h, 1.5 + 3 * h, 1},
        {"cut dodecagons", Sf::build12s64Vshape, 24, 21, 3 + 2 * h, 0, -1.5 - h, 1.5 + 3 * h, 1},
    };
    // Shared by all the shapes, so from the second round on each builder receives a holder that is
    // already full.
    std::unique_ptr<Sf::VShape> holder;
    for (const auto& s : shapes) {
        s.build(holder);
        ASSERT_NE(holder, nullptr) << s.name;
        const Sf::VShape& shape = *holder;
        EXPECT_EQ(shape.pointCount, s.points) << s.name;
        EXPECT_EQ(shape.segmentCount, s.segments) << s.name;
        // The counts are stored separately from the vectors and the two must agree.
        ASSERT_EQ(shape.points.size(), size_t(s.points)) << s.name;
        ASSERT_EQ(shape.segments.size(), size_t(s.segments)) << s.name;
        EXPECT_NEAR(shape.ux, s.ux, 1e-12) << s.name;
        EXPECT_NEAR(shape.uy, s.uy, 1e-12) << s.name;
        EXPECT_NEAR(shape.vx, s.vx, 1e-12) << s.name;
        EXPECT_NEAR(shape.vy, s.vy, 1e-12) << s.name;
        EXPECT_EQ(shape.baseSize, s.base) << s.name;
        // Every segment joins two distinct points of the shape, each drawn once.
        for (size_t i = 0; i < shape.segments.size(); ++i) {
            const Sf::Segment& g = shape.segments[i];
            EXPECT_TRUE(g.first >= 0 && g.first < s.points && g.last >= 0 && g.last < s.points &&
                        g.first != g.last)
                << s.name << " segment " << i;
            // Compares with earlier segments in both directions, because a to b and b to a draw
            // the same line.
            for (size_t j = 0; j < i; ++j) {
                const Sf::Segment& o = shape.segments[j];
                EXPECT_FALSE((o.first == g.first && o.last == g.last) ||
                             (o.first == g.last && o.last == g.first))
                    << s.name << " segments " << j << " and " << i;
            }
        }
    }
}

TEST(SeedFillShapes, TheDodecagonTilingsMeetTheirLattice) {
    std::unique_ptr<Sf::VShape> holder;
    Sf::build12s64Vshape(holder);
    const Sf::VShape& shape = *holder;
    // Unit sides all round, the last closing on the first point, and unit spokes.
    for (const Sf::Segment& g : shape.segments) {
        // Segments starting at point 18 or later are the three diameters, which are longer than
        // one unit and are checked further down.
        if (g.first >= 18) continue;
        const Sf::DPoint& p = shape.points[size_t(g.first)];
        const Sf::DPoint& q = shape.points[size_t(g.last)];
        EXPECT_NEAR(SeedFillLength(p.x - q.x, p.y - q.y), 1.0, 1e-12) << g.first << "-" << g.last;
    }
    // The lattice vectors are 3 + sqrt 3 long and 120 degrees apart.
    EXPECT_NEAR(SeedFillLength(shape.ux, shape.uy), 3 + std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(SeedFillLength(shape.vx, shape.vy), 3 + std::sqrt(3.0), 1e-12);
    // The dot product over the product of the lengths: 4.732 * -2.366 / 22.39 = -0.5, the cosine
    // of 120 degrees.
    const double cosine =
        (shape.ux * shape.vx + shape.uy * shape.vy) / std::pow(3 + std::sqrt(3.0), 2);
    EXPECT_NEAR(cosine, -0.5, 1e-12);
    // The three diameters cross at the dodecagon's centre.
    for (int k = 18; k <= 20; ++k) {
        // Opposite ends are stored three apart, as 18 and 21, 19 and 22, 20 and 23. The common
        // midpoint is (0.5, 1.866), where 1.866 is the distance from the centre of a unit-sided
        // dodecagon to its sides.
        const Sf::DPoint& p = shape.points[size_t(k)];
        const Sf::DPoint& q = shape.points[size_t(k + 3)];
        ExpectSeedFillPoint(Sf::DPoint{(p.x + q.x) / 2, (p.y + q.y) / 2}, 0.5,
                            1 + std::sqrt(3.0) / 2, "diameter " + std::to_string(k));
    }
    // The uncut tiling is the same outline without the diameters.
    std::unique_ptr<Sf::VShape> uncut;
    // The comparison by index relies on both builders storing the 18 outline points first and in
    // the same order.
    Sf::build1264Vshape(uncut);
    for (int i = 0; i < 18; ++i)
        ExpectSeedFillPoint(uncut->points[size_t(i)], shape.points[size_t(i)].x,
                            shape.points[size_t(i)].y, "point " + std::to_string(i));
}

TEST(SeedFillShapes, ANewShapeReplacesTheHeldOneAndCountsAreChecked) {
    std::unique_ptr<Sf::VShape> holder;
    Sf::buildCrossVshape(holder);
    EXPECT_EQ(holder->pointCount, 12);
    // Going from a larger shape to a smaller one would reveal leftovers: 3 points must remain, not
    // 12.
    Sf::buildSquareVshape(holder);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->pointCount, 3);
    EXPECT_EQ(holder->points.size(), 3u);

    // The constructor sizes both vectors from its counts and leaves points, segments, lattice
    // vectors and base size at zero for a builder to fill in.
    const Sf::VShape blank(4, 2);
    EXPECT_EQ(blank.points.size(), 4u);
    EXPECT_EQ(blank.segments.size(), 2u);
    for (const Sf::DPoint& p : blank.points)
        ExpectSeedFillPoint(p, 0, 0, "blank point");
    for (const Sf::Segment& g : blank.segments)
        EXPECT_EQ(g.first + g.last, 0);
    EXPECT_EQ(blank.ux + blank.uy + blank.vx + blank.vy + blank.baseSize, 0.0);
    // Negative counts must be caught before they become vector sizes, where -1 would turn into a
    // huge unsigned number.
    EXPECT_THROW(Sf::VShape(-1, 2), std::invalid_argument);
    EXPECT_THROW(Sf::VShape(3, INT32_MIN), std::invalid_argument);
}

} // namespace
} // namespace imaging_test
