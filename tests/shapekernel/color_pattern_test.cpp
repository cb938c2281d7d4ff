// The colour pattern: tiled and stretched lookups (inside the block on every
// side), centring, copying, the packed form both ways with truncated and
// hostile input, and the named solid patterns.
#include "shapekernel/color_pattern.h"

#include <gtest/gtest.h>

#include <vector>

namespace Utility = Zantiq::Orvella::Utility;
namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace color_pattern_cases {

// A block whose pixel at (row, column) is row * 16 + column.
void Number(ShapeKernel::CColorPattern& p) {
    // Pixels are stored row by row. Up to 16 columns, each value is unique and shows its place:
    // 0x21 is row 2, column 1.
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) p.pixels[y * p.Width() + x] = CPixel(uint32_t(y * 16 + x));
}

// `h` picks the column and `v` the row, the reverse of AllocPattern, which takes the height first.
uint32_t At(const ShapeKernel::CColorPattern& p, short h, short v) {
    CPixel c = 0;
    p.GetColor(h, v, c);
    return c.value;
}

TEST(ColorPattern, TiledLookupsStayInsideTheBlock) {
    ShapeKernel::CColorPattern p;
    p.mode = ShapeKernel::CColorPattern::kTiled;
    ASSERT_TRUE(p.AllocPattern(4, 4));
    Number(p);
    EXPECT_EQ(At(p, 5, 6), 2u * 16 + 1) << "row 2, column 1";
    // C++ `%` keeps the sign, so -1 % 4 is -1 and would index before the block. The lookup has to
    // wrap to 3 instead; likewise -4 gives column 0 and -5 gives row 3.
    EXPECT_EQ(At(p, -1, -1), 3u * 16 + 3) << "left of and above the block the tiling goes on";
    EXPECT_EQ(At(p, -4, -5), 3u * 16 + 0);
    EXPECT_EQ(At(p, -32768, 32767), 3u * 16 + 0);

    const ShapeKernel::CColorPatternWithOffset view(p);
    ShapeKernel::CColorPatternWithOffset moved(p);
    // The offset is added to the position asked for: 0 becomes column 5, row 6, which wraps to
    // column 1, row 2. The view without an offset reads row 0, where column 5 wraps to 1.
    moved.SetOffset(5, 6);
    CPixel c = 0;
    moved.GetColor(0, c);
    EXPECT_EQ(c.value, 2u * 16 + 1);
    view.GetColor(5, c);
    EXPECT_EQ(c.value, 1u) << "offsets start at 0";
}

TEST(ColorPattern, StretchedLookupsClampToTheBlock) {
    ShapeKernel::CColorPattern p;
    p.mode = 2;
    ASSERT_TRUE(p.AllocPattern(10, 10));
    Number(p);
    // The rectangle is 100 wide and 50 high over a 10 x 10 block, so column = h * 10 / 100 and row
    // = v * 10 / 50. Position (99, 49) gives 9 and 9; (50, 25) gives 5 and 5.
    p.SetTextRect(Utility::CRect(0, 0, 50, 100)); // top, left, bottom, right
    EXPECT_EQ(At(p, 99, 49), 9u * 16 + 9);
    EXPECT_EQ(At(p, 150, 80), 9u * 16 + 9) << "clamped";
    EXPECT_EQ(At(p, -20, -20), 0u);
    EXPECT_EQ(At(p, 50, 25), 5u * 16 + 5);
    // Zero extents leave nothing to divide by, so this case needs its own answer.
    p.SetTextRect(Utility::CRect(0, 0, 0, 0));
    EXPECT_EQ(At(p, 7, 7), 0u) << "an empty text rectangle reads the first pixel";

    ShapeKernel::CColorPattern empty;
    empty.mode = ShapeKernel::CColorPattern::kTiled;
    empty.colour = 0x00123456;
    EXPECT_EQ(At(empty, 3, 3), 0x00123456u) << "a block without pixels reads the colour";
}

TEST(ColorPattern, CentringAndCopying) {
    ShapeKernel::CColorPattern p;
    ASSERT_TRUE(p.AllocPattern(5, 7)); // height 5, width 7
    // The halves are truncated and the size is kept: height 5 runs from -2 to 3, width 7 from -3
    // to 4.
    p.CenterBounds();
    EXPECT_EQ(p.bounds.top, -2);
    EXPECT_EQ(p.bounds.left, -3);
    EXPECT_EQ(p.bounds.bottom, 3);
    EXPECT_EQ(p.bounds.right, 4);

    p.mode = ShapeKernel::CColorPattern::kTiled;
    p.colour = 0x00ABCDEF;
    Number(p);
    p.SetTextRect(Utility::CRect(1, 2, 3, 4));
    ShapeKernel::CColorPattern copy;
    ASSERT_TRUE(copy.Clone(p));
    EXPECT_EQ(copy.mode, ShapeKernel::CColorPattern::kTiled);
    EXPECT_EQ(copy.bounds.left, -3);
    // The copy must have its own pixel block, so that changing or freeing one pattern leaves the
    // other intact.
    EXPECT_NE(copy.pixels, p.pixels);
    EXPECT_EQ(At(copy, 0, 0), At(p, 0, 0));
    EXPECT_EQ(copy.text_rect.right, 0) << "the text rectangle is not copied";
}

TEST(ColorPattern, PackedFormRoundTrips) {
    ShapeKernel::CColorPattern solid(0, 10, 20, 30);
    // One mode byte, then the four bytes of the colour, highest first.
    ASSERT_EQ(solid.GetPackedSize(), 5);
    std::vector<char> bytes(5);
    char* out = bytes.data();
    solid.PackData(out);
    EXPECT_EQ(out - bytes.data(), 5);
    EXPECT_EQ(bytes, (std::vector<char>{0, 0, 10, 20, 30}));

    ShapeKernel::CColorPattern tiled;
    tiled.mode = ShapeKernel::CColorPattern::kTiled;
    ASSERT_TRUE(tiled.AllocPattern(3, 2)); // 2 wide, 3 high
    Number(tiled);
    // One mode byte, four extents of two bytes each and 3 * 2 pixels of four bytes: 1 + 8 + 24 =
    // 33.
    ASSERT_EQ(tiled.GetPackedSize(), 33);
    bytes.assign(33, 0);
    out = bytes.data();
    tiled.PackData(out);
    EXPECT_EQ(out - bytes.data(), 33);

    ShapeKernel::CColorPattern back;
    const char* in = bytes.data();
    ASSERT_TRUE(back.UnpackData(in, bytes.size()));
    // UnpackData moves the read position past exactly what it used, so packed items can follow one
    // another.
    EXPECT_EQ(in - bytes.data(), 33);
    EXPECT_EQ(back.mode, ShapeKernel::CColorPattern::kTiled);
    EXPECT_EQ(back.Height(), 3);
    EXPECT_EQ(back.Width(), 2);
    EXPECT_EQ(At(back, 1, 2), 2u * 16 + 1);

    bytes[0] = char(0xFF);
    in = bytes.data();
    ASSERT_TRUE(back.UnpackData(in, bytes.size()));
    EXPECT_EQ(back.mode, -1) << "the mode byte is sign-extended";
    std::vector<char> again(33);
    out = again.data();
    back.PackData(out);
    EXPECT_EQ(static_cast<unsigned char>(again[0]), 0xFF);
}

TEST(ColorPattern, ShortOrHostilePackedFormsAreRefusedWithoutReadingPastThem) {
    ShapeKernel::CColorPattern tiled;
    tiled.mode = ShapeKernel::CColorPattern::kTiled;
    ASSERT_TRUE(tiled.AllocPattern(3, 2));
    Number(tiled);
    std::vector<char> bytes(33);
    char* out = bytes.data();
    tiled.PackData(out);

    // The cuts fall before the mode, after it, inside the extents, one byte short of the 9-byte
    // head, right after the head, and one byte short of the last pixel.
    for (size_t cut : {0u, 1u, 4u, 8u, 9u, 32u}) {
        ShapeKernel::CColorPattern p(0, 1, 2, 3);
        const char* in = bytes.data();
        EXPECT_FALSE(p.UnpackData(in, cut)) << cut << " bytes";
        EXPECT_EQ(in, bytes.data()) << "the read position stays";
        EXPECT_EQ(p.colour.value, 0x00010203u) << "nothing changed";
    }
    // A head that names a block of 32767 x 32767 pixels over nine bytes.
    const char huge[9] = {1, 0, 0, 0, 0, 0x7F, char(0xFF), 0x7F, char(0xFF)};
    // The pixels would take 32767 * 32767 * 4 = 4,294,705,156 bytes, more than a signed 32-bit
    // size can hold. The block must be refused before anything is allocated, so `pixels` stays
    // null.
    ShapeKernel::CColorPattern p;
    const char* in = huge;
    EXPECT_FALSE(p.UnpackData(in, sizeof huge));
    EXPECT_EQ(p.pixels, nullptr);
    // Inverted extents name no pixels: the head alone is the pattern.
    const char inverted[9] = {1, 0, 5, 0, 5, 0, 0, 0, 0};
    in = inverted;
    ASSERT_TRUE(p.UnpackData(in, sizeof inverted));
    EXPECT_EQ(in, inverted + 9);
    // Both extents are 0 - 5 = -5, and their product is a positive 25. The sign of each has to be
    // checked, not just that of the product.
    EXPECT_EQ(p.PixelCount(), 0);
    EXPECT_EQ(p.GetPackedSize(), 9);
}

TEST(ColorPattern, NamedSolidPatterns) {
    // The selection colour is the one here with a top byte of 0xFF; the two below have 0 there.
    EXPECT_EQ(ShapeKernel::kSelectionDisplayColor().colour.value, 0xFF008080u);
    EXPECT_EQ(ShapeKernel::kDarkBlue().colour.value, 0x00A4A4E0u);
    EXPECT_EQ(ShapeKernel::kPatLightGray().colour.value, 0x00D0D0D0u);
    EXPECT_EQ(ShapeKernel::kPatRed().mode, ShapeKernel::CColorPattern::kSolid);
    EXPECT_EQ(ShapeKernel::kPatRed().pixels, nullptr);
}

} // namespace color_pattern_cases
