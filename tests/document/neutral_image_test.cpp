/*
 * Checks the two layers that hold pixels: CNImageData32, a view of 32-bit words that scrolls,
 * copies and fills them, and CNImage_Cairo, an image with a pixel buffer and a cairo counterpart
 * used for drawing. The view tests number or flood the pixels and read the words back. The image
 * tests change pixels through Allocate, UpdateRect, Lock or Scroll, then read the buffer or draw
 * the image on a Surface. Pixel changes and the platform image must stay in step, which is what
 * Unlock and EndDefer see to.
 */
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

#include "document/neutral/neutral_cairo.h"
#include "document/neutral/neutral_image.h"
#include "surface_fixture.h"

namespace neutral_test {
namespace {

// A width x height view whose pixel (x, y) holds y * 100 + x.
struct Numbered {
    // The numbering makes a moved pixel tell where it came from: 203 is column 3 of row 2. This
    // holds while the width is at most 100.
    Numbered(int width, int height) : data(CNSize(float(width), float(height))) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) data.Row(y)[x] = uint32_t(y * 100 + x);
    }
    // Returns a copy of the row, so that a whole row can be compared with a vector.
    std::vector<uint32_t> Row(int y) const {
        const int w = int(data.Size().width);
        return std::vector<uint32_t>(data.Row(y), data.Row(y) + w);
    }
    CNImageData32 data;
};

// Scroll moves what stays inside and does not clear the rest: after 3 to the right the first three
// words still hold 0, 1, 2. The caller has to repaint that band. A shift of the full width or more
// leaves nothing to move, so the pixels stay as they are and the call still succeeds.
TEST(NeutralImageDataTest, ScrollMovesContentAndKeepsTheUncoveredBands) {
    Numbered n(10, 1);
    EXPECT_TRUE(n.data.Scroll(3, 0));
    EXPECT_EQ(n.Row(0), (std::vector<uint32_t>{0, 1, 2, 0, 1, 2, 3, 4, 5, 6}));
    // This starts from the row already scrolled: its words 4 to 9 move to the front, and the last
    // four places keep 3, 4, 5, 6.
    EXPECT_TRUE(n.data.Scroll(-4, 0));
    EXPECT_EQ(n.Row(0), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 3, 4, 5, 6}));
    Numbered far(10, 1);
    EXPECT_TRUE(far.data.Scroll(11, 0));
    EXPECT_EQ(far.Row(0), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    Numbered v(2, 4);
    // Copied top-down, row 0 would overwrite row 1 before row 1 had been moved, and all the rows
    // would end up as row 0.
    EXPECT_TRUE(v.data.Scroll(0, 1)); // down: rows copied bottom-up, none smeared
    EXPECT_EQ(v.Row(0), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(v.Row(1), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(v.Row(2), (std::vector<uint32_t>{100, 101}));
    EXPECT_EQ(v.Row(3), (std::vector<uint32_t>{200, 201}));
    EXPECT_TRUE(v.data.Scroll(0, -2));
    EXPECT_EQ(v.Row(0), (std::vector<uint32_t>{100, 101}));
    EXPECT_EQ(v.Row(1), (std::vector<uint32_t>{200, 201}));
}

// CopyRect either copies the whole rectangle or refuses it and writes nothing; it does not clip as
// UpdateRect does. The limits apply to source and destination alike: 3 + 3 = 6 just fits a width
// of 6, while 4 + 3 = 7 does not.
TEST(NeutralImageDataTest, CopyRectRefusesWhatWouldPassAnEdge) {
    Numbered source(6, 4);
    struct Case {
        CNRect from;
        CNPoint to;
        bool ok;
    };
    const Case cases[] = {
        {{0, 0, 3, 2}, {3, 2}, true},    // ends exactly at the right and bottom edges
        {{0, 0, 3, 2}, {4, 0}, false},   // one pixel past the right edge
        {{0, 0, 3, 2}, {0, 3}, false},   // one row past the bottom
        {{0, 0, 3, 2}, {-1, 0}, false},  // a negative destination
        {{4, 0, 3, 2}, {0, 0}, false},   // a source passing its own edge
        {{0, -1, 2, 2}, {0, 0}, false},
        {{0, 0, 0, 0}, {0, 0}, true},    // nothing to copy
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y);
        CNImageData32 dest(CNSize(6, 4));
        // 7 marks untouched pixels. It cannot come from the source, whose words in the first row
        // end at 5 and go on from 100 in the next.
        dest.SolidFill(7);
        EXPECT_EQ(dest.CopyRect(source.data, c.from, c.to), c.ok);
        if (!c.ok) {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 6; ++x) ASSERT_EQ(dest.Row(y)[x], 7u);
        }
    }
    CNImageData32 dest(CNSize(6, 4));
    dest.SolidFill(7);
    ASSERT_TRUE(dest.CopyRect(source.data, CNRect(1, 1, 2, 2), CNPoint(3, 2)));
    // Source (1, 1) goes to (3, 2) and source (2, 2) to (4, 3). The pixel left of the target must
    // keep its 7.
    EXPECT_EQ(dest.Row(2)[3], 101u);
    EXPECT_EQ(dest.Row(3)[4], 202u);
    EXPECT_EQ(dest.Row(2)[2], 7u);
    CNImageData32 empty;
    EXPECT_FALSE(dest.CopyRect(empty, CNRect(0, 0, 1, 1), CNPoint(0, 0)));
}

// The location picks what is written: 0 the whole word, 1 the three colours, 2 red, 3 green, 4
// blue, 5 alpha and 6 nothing. The other bytes keep the destination's 0x55 or 0x66, so for
// location 3 the word 0x11223344 contributes only its 0x33 and gives 0x55663366.
TEST(NeutralImageDataTest, PatternFillWritesTheChosenChannels) {
    CNBrushPattern pattern;
    pattern.Checkered(0x11223344u, 0xAABBCCDDu, 1);
    struct Case {
        int location;
        uint32_t at00, at10;
    };
    const Case cases[] = {
        {0, 0x11223344u, 0xAABBCCDDu}, {1, 0x55223344u, 0x55BBCCDDu}, {2, 0x55226666u, 0x55BB6666u},
        {3, 0x55663366u, 0x5566CC66u}, {4, 0x55666644u, 0x556666DDu}, {5, 0x11666666u, 0xAA666666u},
        {6, 0x55666666u, 0x55666666u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        // Nine columns are one more than the pattern's width, so that column 8 shows the repeat.
        CNImageData32 view(CNSize(9, 2));
        view.SolidFill(0x55666666u);
        view.PatternFill(pattern, c.location, false);
        EXPECT_EQ(view.Row(0)[0], c.at00);
        EXPECT_EQ(view.Row(0)[1], c.at10);
        EXPECT_EQ(view.Row(0)[8], c.at00); // the pattern repeats every 8 pixels
        EXPECT_EQ(view.Row(1)[0], c.at10);
    }
    // Blended, the pattern shows through the destination's alpha.
    CNImageData32 view(CNSize(1, 1));
    view.SolidFill(0x00123456u);
    view.PatternFill(pattern, 0, true);
    EXPECT_EQ(view.Row(0)[0], 0x00123456u); // transparent: keeps its colour
}

// The first colour counts by the second's alpha a and the second by 255 - a. With a = 128, red is
// (16 * 128 + 255 * 127) / 255 = 34433 / 255, cut to 135. At 255 the first colour replaces the
// second, at 0 the second stays.
TEST(NeutralImageDataTest, MixDestAlphaWeighsByTheDestinationsAlpha) {
    // Opaque red 16 over white at alpha 128.
    const uint32_t mixed = CNImageData32::MixDestAlpha(0xFF100000u, 0x80FFFFFFu);
    EXPECT_EQ(mixed >> 24, 191u);
    EXPECT_EQ((mixed >> 16) & 0xFF, 135u);
    EXPECT_EQ((mixed >> 8) & 0xFF, (0 * 128 + 255 * 127) / 255u);
    EXPECT_EQ(CNImageData32::MixDestAlpha(0xFF102030u, 0xFFFFFFFFu), 0xFF102030u);
    EXPECT_EQ(CNImageData32::MixDestAlpha(0xFF102030u, 0x00ABCDEFu), 0x00ABCDEFu);
}

TEST(NeutralImageDataTest, ViewsOfPatternsAndUpdates) {
    CNBrushPattern pattern;
    pattern.WipeTo(1);
    // The view works on the pattern's own 8 x 8 words, 8 * 4 = 32 bytes a row, so writing through
    // it changes the pattern, and the pattern has to outlive it.
    CNImageData32 view(pattern);
    EXPECT_EQ(view.Size(), CNSize(8, 8));
    EXPECT_EQ(view.RowBytes(), 32u);
    EXPECT_FALSE(view.OwnsPixels());
    view.SolidFill(9);
    EXPECT_EQ(pattern.Fetch(7, 7), 9u);
    // An update passing the edges is clipped to the view.
    const uint32_t src[4] = {1, 2, 3, 4};
    // The source is two rows of two words, 8 bytes apart. The rectangle covers columns -1 and 0
    // and rows 7 and 8, of which just (0, 7) lies in the view; it takes the second word of the
    // first row, 2.
    view.UpdateRect(CNRect(-1, 7, 2, 2), src, 8);
    EXPECT_EQ(pattern.Fetch(0, 7), 2u);
    EXPECT_EQ(pattern.Fetch(0, 6), 9u);
    view.Free();
    EXPECT_EQ(view.Pixels(), nullptr);
    EXPECT_EQ(pattern.Fetch(0, 7), 2u); // not owned: left alone
}

// ---- images

TEST(NeutralImageTest, AllocateKeepsPixelsOfTheSameTypeAndSize) {
    CNImage_Cairo image;
    ASSERT_TRUE(image.Allocate(nullptr, CNSize(16, 8), kImageRGB));
    EXPECT_EQ(image.RowBytes(), 64u);
    uint8_t* pixels = image.Pixels();
    // Sizes are compared with a small tolerance, so 16.00005 counts as 16 and the buffer stays
    // where it was. Pointers into it remain good in this case.
    EXPECT_TRUE(image.Allocate(nullptr, CNSize(16.00005f, 8), kImageRGB));
    EXPECT_EQ(image.Pixels(), pixels);
    EXPECT_TRUE(image.Allocate(nullptr, CNSize(16, 8), kImageARGB));
    EXPECT_EQ(image.Type(), kImageARGB);
    EXPECT_NE(image.PlatformImage(), nullptr);
    image.Free();
    EXPECT_EQ(image.Type(), kImageNone);
    EXPECT_EQ(image.Size(), CNSize(0, 0));
    EXPECT_EQ(image.PlatformImage(), nullptr);
    // Sizes that cannot be had are out of memory, and leave the image freed.
    ASSERT_TRUE(image.Allocate(nullptr, CNSize(4, 4), kImageRGB));
    // The old image is given up before the new size is refused, so a caller that catches the
    // exception has no pixels left to fall back on.
    EXPECT_THROW(image.Allocate(nullptr, CNSize(-1, 4), kImageRGB), std::bad_alloc);
    EXPECT_EQ(image.Type(), kImageNone);
    EXPECT_EQ(image.Pixels(), nullptr);
    EXPECT_THROW(image.Allocate(nullptr, CNSize(1e9f, 1e9f), kImageRGB), std::bad_alloc);
    // An empty view (a picture scrolled out of the window) still has an image.
    EXPECT_TRUE(image.Allocate(nullptr, CNSize(0, 0), kImageRGB));
    EXPECT_TRUE(image.Allocate(nullptr, CNSize(0, 12), kImageARGB));
}

TEST(NeutralImageTest, MasksTakeBitsAtTheirOffset) {
    CNImage_Cairo mask;
    // A mask has one bit per pixel, in rows of whole 32-bit words: 40 pixels take two words, or 8
    // bytes, and two rows take four words.
    std::vector<uint32_t> zero(2 * 2, 0);
    ASSERT_TRUE(mask.Allocate(nullptr, CNSize(40, 2), kImageMask, zero.data(), 8));
    EXPECT_EQ(mask.RowBytes(), 8u);
    const uint32_t ones[1] = {0xFFFFFFFFu};
    // Pixel 0 of a row is the highest bit of its first word. Pixels 30 to 34 therefore cross a
    // word boundary: the lowest two bits of word 0 give 0x00000003, the highest three of word 1
    // give 0xE0000000.
    ASSERT_TRUE(mask.UpdateRect(nullptr, CNRect(30, 0, 5, 1), ones, 4));
    const auto* row = reinterpret_cast<const uint32_t*>(mask.Pixels());
    EXPECT_EQ(row[0], 0x00000003u);
    // Bits 40 ... 63 of the row are padding, never written.
    EXPECT_EQ(row[1] & 0xFF000000u, 0xE0000000u);
    EXPECT_EQ(row[2], 0u); // the next row is untouched

    // Drawn, 0 shows black and 1 white.
    Surface s(40, 1, 0xFF808080u);
    // The surface starts out grey, so both black and white prove that the mask was drawn.
    s.ctx().DrawImage(&mask, CNPoint(0, 0), false);
    EXPECT_EQ(s.At(29, 0), kBlack);
    EXPECT_EQ(s.At(30, 0), kWhite);
    EXPECT_EQ(s.At(34, 0), kWhite);
    EXPECT_EQ(s.At(35, 0), kBlack);

    CNImageData32 view;
    // The token starts out non-null to show that a refused Lock clears it. Masks offer no 32-bit
    // view, and neither scroll nor copy rectangles.
    void* token = &view;
    EXPECT_FALSE(mask.Lock(view, true, &token));
    EXPECT_EQ(token, nullptr);
    EXPECT_EQ(view.Pixels(), nullptr);
    mask.Unlock(view, &token); // a null token: nothing
    EXPECT_FALSE(mask.Scroll(1, 0));
    EXPECT_FALSE(mask.CanCopyRect());
}

TEST(NeutralImageTest, DrawingHonoursStraightAlphaAndIgnoresTheTopByteOfRGB) {
    // Half-transparent pure red, not premultiplied, over white.
    const uint32_t straight[2] = {0x80FF0000u, 0x00FFFFFFu};
    CNImage_Cairo argb;
    ASSERT_TRUE(argb.Allocate(nullptr, CNSize(2, 1), kImageARGB, straight, 8));
    Surface s(4, 2);
    // The last argument chooses blending. Red at alpha 128 over white keeps red at 255 and leaves
    // 127 in green and blue, hence 0xFFFF7F7F.
    s.ctx().DrawImage(&argb, CNPoint(1, 1), true);
    EXPECT_EQ(s.At(1, 1), 0xFFFF7F7Fu);
    EXPECT_EQ(s.At(2, 1), kWhite); // transparent: nothing shows
    EXPECT_EQ(s.At(0, 1), kWhite);
    // Copied, the premultiplied pixel replaces the surface's.
    s.ctx().DrawImage(&argb, CNPoint(1, 0), false);
    // Cairo keeps its ARGB pixels premultiplied: red becomes 255 * 128 / 255 = 128, or 0x80, and
    // the fully transparent white becomes 0.
    EXPECT_EQ(s.At(1, 0), 0x80800000u);
    EXPECT_EQ(s.At(2, 0), 0u);

    // Type 1: the top byte is ignored, so the words show opaque.
    const uint32_t rgb[2] = {0x00123456u, 0x7F654321u};
    CNImage_Cairo image;
    ASSERT_TRUE(image.Allocate(nullptr, CNSize(2, 1), kImageRGB, rgb, 8));
    s.ctx().DrawImage(&image, CNPoint(2, 1), true);
    EXPECT_EQ(s.At(2, 1), 0xFF123456u);
    EXPECT_EQ(s.At(3, 1), 0xFF654321u);
    // An image of another kind, or one without pixels, draws nothing.
    CNImage_Cairo empty;
    s.Fill(kWhite);
    s.ctx().DrawImage(&empty, CNPoint(0, 0), false);
    s.ctx().DrawImage(nullptr, CNPoint(0, 0), false);
    EXPECT_EQ(s.InkBounds().width, 0);
    // After drawing, shapes composite source-over again.
    std::unique_ptr<CNBrush> half(CNBrush::Create(0x80000000u));
    // Drawing without blending replaces pixels. If that mode stayed on, the half-transparent fill
    // would leave 0x80000000 here instead of grey.
    s.ctx().DrawImage(&image, CNPoint(0, 0), false);
    s.ctx().SetBrush(half.get());
    s.ctx().FillRect(CNRect(3, 1, 1, 1));
    EXPECT_EQ(s.At(3, 1), 0xFF7F7F7Fu);
}

// While updates are deferred the words are written at once, but the platform image is dropped and
// stays null. It exists again only after EndDefer, so drawing has to wait until then.
TEST(NeutralImageTest, DeferredUpdatesRebuildOnceAtTheEnd) {
    CNImage_Cairo image;
    ASSERT_TRUE(image.Allocate(nullptr, CNSize(4, 1), kImageRGB));
    image.BeginDefer();
    const uint32_t red[2] = {0xFFFF0000u, 0xFFFF0000u};
    EXPECT_TRUE(image.UpdateRect(nullptr, CNRect(1, 0, 2, 1), red, 8));
    EXPECT_EQ(image.PlatformImage(), nullptr); // not rebuilt while deferred
    EXPECT_TRUE(image.EndDefer(nullptr));
    ASSERT_NE(image.PlatformImage(), nullptr);
    Surface s(4, 1);
    s.ctx().DrawImage(&image, CNPoint(0, 0), false);
    EXPECT_EQ(s.At(1, 0), 0xFFFF0000u);
    EXPECT_EQ(s.At(2, 0), 0xFFFF0000u);
}

// Lock points the view at the image's own words. Unlock clears both the view and the token and
// brings the platform image up to date, so the pixels must not be reached through the view
// afterwards.
TEST(NeutralImageTest, LockedPixelsShowAfterUnlock) {
    CNImage_Cairo image;
    ASSERT_TRUE(image.Allocate(nullptr, CNSize(3, 2), kImageARGB));
    CNImageData32 view;
    void* token = nullptr;
    ASSERT_TRUE(image.Lock(view, true, &token));
    EXPECT_NE(token, nullptr);
    EXPECT_EQ(view.Size(), CNSize(3, 2));
    view.SolidFill(0xFF00FF00u);
    image.Unlock(view, &token);
    EXPECT_EQ(token, nullptr);
    EXPECT_EQ(view.Pixels(), nullptr);
    Surface s(3, 2);
    s.ctx().DrawImage(&image, CNPoint(0, 0), true);
    EXPECT_EQ(s.At(2, 1), 0xFF00FF00u);
}

TEST(NeutralImageTest, CopiesAndScrollsBetweenImages) {
    std::vector<uint32_t> numbers(16);
    // Word i lies at column i % 4 of row i / 4, so (1, 1) holds 5 and (2, 2) holds 10.
    for (int i = 0; i < 16; ++i) numbers[size_t(i)] = 0xFF000000u | uint32_t(i);
    CNImage_Cairo a, b;
    ASSERT_TRUE(a.Allocate(nullptr, CNSize(4, 4), kImageRGB, numbers.data(), 16));
    ASSERT_TRUE(b.Allocate(nullptr, CNSize(4, 4), kImageARGB));
    // RGB and ARGB images can be copied into each other because both use 32-bit words; a mask as
    // the source is refused.
    EXPECT_TRUE(b.CopyRect(nullptr, &a, CNRect(1, 1, 2, 2), CNPoint(0, 0)));
    auto word = [](CNImage_Cairo& img, int x, int y) {
        return reinterpret_cast<uint32_t*>(img.Pixels() + size_t(y) * img.RowBytes())[x];
    };
    EXPECT_EQ(word(b, 0, 0), 0xFF000005u);
    EXPECT_EQ(word(b, 1, 1), 0xFF00000Au);
    CNImage_Cairo mask;
    ASSERT_TRUE(mask.Allocate(nullptr, CNSize(4, 4), kImageMask));
    EXPECT_FALSE(b.CopyRect(nullptr, &mask, CNRect(0, 0, 1, 1), CNPoint(0, 0)));
    EXPECT_TRUE(a.Scroll(0, 2));
    // Moved down by two, row 3 holds what was row 1, whose last word is 1 * 4 + 3 = 7.
    EXPECT_EQ(word(a, 3, 3), 0xFF000007u);
    CNImage_Cairo none;
    // An image without pixels has nothing to move, which counts as success, unlike the refusal for
    // a mask.
    EXPECT_TRUE(none.Scroll(5, 5));
    // The new object shares the class but not the pixel type or size: it is empty until allocated,
    // and the caller owns it.
    std::unique_ptr<CNImage> same(a.CreateOfSameType());
    EXPECT_NE(dynamic_cast<CNImage_Cairo*>(same.get()), nullptr);
    EXPECT_EQ(same->Type(), kImageNone);
}

} // namespace
} // namespace neutral_test
