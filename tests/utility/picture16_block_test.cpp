// 16-bit picture block operations: fills, flags, overlays, kernel composites row by row,
// collapsing with a one-bit presence, flag extraction and gradient overlays.
#include "utility/pixel_blocks.h"

#include "support/pixel16_words.h"

#include <gtest/gtest.h>

#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using orvella_test::px16;

// An owning 16-bit picture of w x h pixels, all set to one word.
struct Pic16 {
    Pic16(int w, int h, Utility::Pixel16 value) : rect(0, 0, h, w), block(&rect) { block.Fill(value); }
    Utility::Pixel16& at(int x, int y) { return block.Row(y)[x]; }
    Utility::CRect rect;
    Utility::CPicture16 block;
};

struct Mask {
    Mask(int w, int h, unsigned char value) : rect(0, 0, h, w), block(&rect) { block.Fill(value); }
    unsigned char& at(int x, int y) { return block.Row(y)[x]; }
    Utility::CRect rect;
    Utility::CMask8 block;
};

TEST(Picture16Block, FillMaskSetsOrClearsEveryFlag) {
    Pic16 p(3, 2, px16(1, 4, 5, 6));
    p.at(1, 1) = px16(0, 7, 8, 9);
    p.block.FillMask(2);
    EXPECT_EQ(p.at(0, 0), px16(0, 4, 5, 6));
    EXPECT_EQ(p.at(1, 1), px16(0, 7, 8, 9));
    p.block.FillMask(1);
    EXPECT_EQ(p.at(2, 1), px16(1, 4, 5, 6));
    EXPECT_EQ(p.at(1, 1), px16(1, 7, 8, 9));
}

TEST(Picture16Block, FillStaysInsideAViewsRows) {
    std::vector<Utility::Pixel16> memory(4 * 3, 0xABAB);
    Utility::TKvoPixelBucket d{};
    d.pixels = memory.data();
    d.rowBytes = 8;
    d.width = 3;
    d.height = 3;
    d.bitsPerPixel = d.depth = 16;
    d.bytesPerPixel = 2;
    d.topDown = 0;
    d.valid = 1;
    Utility::CPicture16 view(&d);
    view.Fill(0x1234);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(memory[size_t(i)], i % 4 < 3 ? 0x1234 : 0xABAB) << i;
}

TEST(Picture16Block, OverlayMixesTheFieldsAndTakesTheColoursFlag) {
    struct Case {
        int opacity;
        Utility::Pixel16 expected;
    };
    // From (present, 0, 31, 10) toward the absent colour (31, 0, 10).
    const Case cases[] = {
        {65536, px16(0, 31, 0, 10)},   // the colour's fields exactly
        {0x20000, px16(0, 31, 0, 10)}, // limited to 65535
        {0x8000, px16(0, 16, 16, 10)}, // half-way, rounded up from 15.5 both ways
        {-5, px16(0, 0, 31, 10)},      // only the flag changes
    };
    for (const Case& c : cases) {
        Pic16 p(2, 2, px16(1, 0, 31, 10));
        p.block.Overlay(px16(0, 31, 0, 10), c.opacity);
        EXPECT_EQ(p.at(1, 1), c.expected) << c.opacity;
    }
    Pic16 q(1, 1, px16(0, 3, 3, 3));
    q.block.Overlay(px16(1, 3, 3, 3), 0x4000);
    EXPECT_EQ(q.at(0, 0), px16(1, 3, 3, 3));
}

TEST(Picture16Block, CompositesWalkMatchingRows) {
    // Row r of the source, mask and destination go together.
    Pic16 source(2, 2, px16(1, 31, 31, 31));
    source.at(0, 1) = px16(0, 31, 31, 31); // absent: no effect in the flag-gated kernels
    Mask mask(2, 2, 255);
    mask.at(1, 1) = 0;

    Pic16 a(2, 2, px16(0, 0, 0, 0));
    source.block.Composite8(&mask.block, &a.block, 0, 65536);
    EXPECT_EQ(a.at(0, 1), px16(0, 31, 31, 31)); // the mask decides, S written whole
    EXPECT_EQ(a.at(1, 1), px16(0, 0, 0, 0));

    Pic16 b(2, 2, px16(0, 0, 0, 0));
    source.block.Composite16(&b.block, 0, 65536);
    EXPECT_EQ(b.at(1, 1), px16(1, 31, 31, 31));
    EXPECT_EQ(b.at(0, 1), px16(0, 0, 0, 0));

    Pic16 c(2, 2, px16(0, 0, 0, 0));
    source.block.Composite16FlatColor(&c.block, 0, 65536, px16(1, 1, 2, 3));
    EXPECT_EQ(c.at(1, 0), px16(1, 1, 2, 3));
    EXPECT_EQ(c.at(0, 1), px16(0, 0, 0, 0));
}

TEST(Picture16Block, CollapseShadowPresenceFromCoverage) {
    const Utility::Pixel16 shadow = px16(0, 10, 20, 30);
    struct Case {
        unsigned char m;
        int opacity;
        Utility::Pixel16 before, after;
    };
    const Case cases[] = {
        {200, 65536, px16(0, 1, 1, 1), px16(1, 10, 20, 30)},   // absent: the colour, present
        {100, 65536, px16(0, 1, 1, 1), px16(0, 10, 20, 30)},   // a <= 127: the colour, absent
        {0, 65536, px16(0, 1, 1, 1), px16(0, 1, 1, 1)},        // a = 0: untouched
        {255, 65536, px16(1, 1, 1, 1), px16(1, 10, 20, 30)},   // a = 255 over present
        {255, 0x30000, px16(1, 1, 1, 1), px16(1, 10, 20, 30)}, // coverage limited to 255
        {128, 65536, px16(1, 0, 0, 31), px16(1, 5, 10, 30)},   // present: moved, stays present
    };
    for (const Case& c : cases) {
        Pic16 p(2, 1, c.before);
        Mask m(2, 1, c.m);
        p.block.CollapseShadow(&m.block, c.opacity, shadow);
        EXPECT_EQ(p.at(1, 0), c.after) << int(c.m) << " " << c.opacity;
    }
}

TEST(Picture16Block, CollapseProcMovesPresentPixelsAboutHalfWay) {
    // a = 128: 0 toward 31 gives 16, 31 toward 0 gives 15.
    Pic16 d(1, 1, px16(1, 0, 31, 0));
    Pic16 s(1, 1, px16(0, 31, 0, 31));
    Mask m(1, 1, 128);
    d.block.CollapseProc(&s.block, &m.block, 65536);
    EXPECT_EQ(d.at(0, 0), px16(1, 16, 15, 16));
}

TEST(Picture16Block, CollapseShadowCoversTheMasksSize) {
    Pic16 p(3, 3, px16(0, 0, 0, 0));
    Mask m(2, 2, 255);
    p.block.CollapseShadow(&m.block, 65536, px16(0, 1, 1, 1));
    EXPECT_EQ(p.at(1, 1), px16(1, 1, 1, 1));
    EXPECT_EQ(p.at(2, 1), px16(0, 0, 0, 0));
    EXPECT_EQ(p.at(1, 2), px16(0, 0, 0, 0));
}

TEST(Picture16Block, ExtractMaskReadsTheFlagOnly) {
    Pic16 p(2, 1, px16(1, 0, 0, 0));
    p.at(1, 0) = px16(0, 31, 31, 31);
    Mask m(2, 1, 7);
    p.block.ExtractMask(&m.block);
    EXPECT_EQ(m.at(0, 0), 255);
    EXPECT_EQ(m.at(1, 0), 0);
}

TEST(Picture16Block, GradationRampOnTheFieldsKeepsFlags) {
    // Direction 2 over 4 rows, start 0, end 1, linear: weights 256, 1024, 2304, 4096.
    Pic16 p(2, 4, px16(0, 0, 31, 0));
    p.at(1, 0) = px16(1, 0, 31, 0);
    p.block.OverlayGradation(px16(1, 31, 0, 31), 2, 0.0, 1.0, 0);
    const unsigned up[4] = {1, 7, 17, 31};    // floor(31 x w / 4096)
    const unsigned down[4] = {29, 23, 13, 0}; // 31 + floor(-31 x w / 4096)
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(p.at(0, r), px16(0, up[r], down[r], up[r])) << r;
    EXPECT_EQ(p.at(1, 0), px16(1, 1, 29, 1));
}

TEST(Picture16Block, GradationOverAnAreaMatchesThatPartOfTheWhole) {
    for (short direction = 0; direction < 4; ++direction) {
        SCOPED_TRACE(direction);
        Pic16 whole(6, 5, px16(1, 3, 20, 9));
        whole.block.OverlayGradation(px16(0, 31, 0, 17), direction, 0.2, 0.9, 1);
        // The area rows 1..3, columns 2..4 of the gradient rectangle.
        Utility::CRect gradient(10, 20, 15, 26), area(11, 22, 14, 25);
        Pic16 part(3, 3, px16(1, 3, 20, 9));
        part.block.OverlayGradation(px16(0, 31, 0, 17), direction, 0.2, 0.9, 1, area, gradient);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(part.at(x, y), whole.at(x + 2, y + 1)) << x << "," << y;
    }
}

TEST(Picture16Block, InterpolationFunctionIsThePictures) {
    for (short curve = 0; curve < 5; ++curve)
        EXPECT_EQ(Utility::CPicture16::InterpolationFunction(curve, 0.3),
                  Utility::CPicture::InterpolationFunction(curve, 0.3));
}

} // namespace
