// Defocus and motion blur of the mask and picture blocks: sidebearings, the passes' exact
// values, the split of a size into passes, edge rules, small and empty blocks, and the
// buffer handling of the motion blur.
#include "utility/pixel_blocks.h"

#include "support/pixel16_words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

constexpr int kPixel = 65536;

using orvella_test::px16;

// A block of the given class owning w x h pixels, filled by a deterministic generator.
template <class Block> struct BlurBlock {
    using E = typename Block::element_type;
    BlurBlock(int w, int h) : rect(0, 0, h, w), block(&rect) {}
    E& at(int x, int y) { return block.Row(y)[x]; }
    void randomise(uint32_t seed, uint32_t mask = 0xFFFFFFFFu) {
        for (int y = 0; y < block.height; ++y)
            for (int x = 0; x < block.width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                at(x, y) = E((seed ^ (seed >> 13)) & mask);
            }
    }
    void copyFrom(BlurBlock& other) { other.block.Copy(&block); }
    bool sameAs(BlurBlock& other) {
        for (int y = 0; y < block.height; ++y)
            for (int x = 0; x < block.width; ++x)
                if (uint32_t(at(x, y)) != uint32_t(other.at(x, y))) return false;
        return true;
    }
    Utility::CRect rect;
    Block block;
};

using BlurMask = BlurBlock<Utility::CMask8>;
using BlurPic = BlurBlock<Utility::CPicture>;
using BlurPic16 = BlurBlock<Utility::CPicture16>;

TEST(BlockBlur, Sidebearings) {
    EXPECT_EQ(Utility::CMask8::DefocusSidebearing(0), 0);
    EXPECT_EQ(Utility::CMask8::DefocusSidebearing(kPixel), 2);
    EXPECT_EQ(Utility::CPicture::DefocusSidebearing(4 * kPixel), 6);
    EXPECT_EQ(Utility::CPicture16::DefocusSidebearing(0x7FFFFFFF), 40960); // no overflow in 1.25 r

    struct Case {
        int length, angle;
        short horizontal, vertical;
    };
    const Case cases[] = {{8 * kPixel, 0, 11, 1},
                          {8 * kPixel, 102944, 1, 11},
                          {0, 5000, 0, 0},
                          {8 * kPixel, 205887, 11, 1}};
    for (const Case& c : cases) {
        short h = -1, v = -1;
        Utility::CMask8::MotionBlurSidebearing(c.length, c.angle, &h, &v);
        EXPECT_EQ(h, c.horizontal) << c.length << " " << c.angle;
        EXPECT_EQ(v, c.vertical) << c.length << " " << c.angle;
    }
}

TEST(BlockBlur, DefocusOfASinglePointByOneFullPass) {
    BlurMask m(7, 7);
    m.block.Fill(0);
    m.at(3, 3) = 255;
    m.block.Defocus(2 * kPixel);
    const int expected[3][3] = {{15, 31, 15}, {31, 63, 31}, {15, 31, 15}};
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            const bool near = std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1;
            EXPECT_EQ(m.at(x, y), near ? expected[y - 2][x - 2] : 0) << x << "," << y;
        }
}

TEST(BlockBlur, RadiiOfOnePixelOrLessChangeNothing) {
    for (int radius : {kPixel, kPixel / 2, 1, -kPixel, 0}) {
        BlurMask m(9, 6), before(9, 6);
        m.randomise(7);
        before.copyFrom(m);
        m.block.Defocus(radius);
        EXPECT_TRUE(m.sameAs(before)) << radius;
    }
}

TEST(BlockBlur, ThreePixelsSplitIntoAFullPassAndAMixedStepTwoPass) {
    BlurMask m(12, 10), manual(12, 10), scratch(12, 10);
    m.randomise(11);
    manual.copyFrom(m);
    m.block.Defocus(3 * kPixel);
    manual.block.DefocusConvolution(&scratch.block, 1);
    manual.block.InterpolatedDefocusConvolution(&scratch.block, 2, 38336);
    EXPECT_TRUE(m.sameAs(manual));
    // A different fraction gives a different result: the split is pinned.
    BlurMask other(12, 10);
    other.randomise(11);
    other.block.DefocusConvolution(&scratch.block, 1);
    other.block.InterpolatedDefocusConvolution(&scratch.block, 2, 38400);
    EXPECT_FALSE(m.sameAs(other));
}

TEST(BlockBlur, MixedDefocusPassMovesEachChannelByTheFraction) {
    // Each channel: p + floor((k - p) x fraction / 65536), k being the plain pass's value;
    // rows longer than the mixing runs included.
    struct Case {
        int width, fraction;
    };
    for (const Case c :
         {Case{19, 1}, Case{19, 20000}, Case{19, 32768}, Case{300, 65535}, Case{600, 40000}}) {
        BlurPic p(c.width, 5), plain(c.width, 5), scratch(c.width, 5), before(c.width, 5);
        p.randomise(uint32_t(c.fraction + c.width));
        plain.copyFrom(p);
        before.copyFrom(p);
        plain.block.DefocusConvolution(&scratch.block, 2);
        p.block.InterpolatedDefocusConvolution(&scratch.block, 2, c.fraction);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int shift = 0; shift < 32; shift += 8) {
                    const int v = int((before.at(x, y).value >> shift) & 0xFF);
                    const int k = int((plain.at(x, y).value >> shift) & 0xFF);
                    const int expected =
                        v + int(std::floor((k - v) * double(c.fraction) / 65536.0));
                    ASSERT_EQ(int((p.at(x, y).value >> shift) & 0xFF), expected)
                        << c.fraction << " " << x << "," << y << " byte " << shift / 8;
                }
    }
}

TEST(BlockBlur, OpaquePictureEdgesBecomeTransparent) {
    BlurPic p(6, 5);
    p.block.Fill(CPixel(0x00FFFFFF));
    p.block.Defocus(2 * kPixel);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const int edges = (x == 0 || x == 5) + (y == 0 || y == 4);
            const unsigned mask = edges == 2 ? 111 : edges == 1 ? 63 : 0;
            EXPECT_EQ(p.at(x, y).mask(), mask) << x << "," << y;
        }
    // Colour beyond the edge is black: 255 -> 191 on an edge, 143 in a corner.
    EXPECT_EQ(p.at(2, 0).value, 0x3FBFBFBFu);
    EXPECT_EQ(p.at(0, 0).value, 0x6F8F8F8Fu);
    EXPECT_EQ(p.at(2, 2).value, 0x00FFFFFFu);
}

TEST(BlockBlur, Picture16DefocusKeepsFlagsOnlyWhereAllTapsArePresent) {
    // One pass at step 1: an absent pixel clears the flags of its 3 x 3 neighbourhood, and
    // beyond the edge counts as absent.
    BlurPic16 p(9, 9);
    p.block.Fill(px16(1, 31, 31, 31));
    p.at(4, 4) = px16(0, 31, 31, 31);
    p.block.Defocus(2 * kPixel);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const bool edge = x == 0 || x == 8 || y == 0 || y == 8;
            const bool nearHole = std::abs(x - 4) <= 1 && std::abs(y - 4) <= 1;
            EXPECT_EQ(p.at(x, y) >> 15, (edge || nearHole) ? 0 : 1) << x << "," << y;
        }
    EXPECT_EQ(p.at(2, 0), px16(0, 23, 23, 23)); // (0 + 62 + 31) >> 2 on both axes
    EXPECT_EQ(p.at(4, 4), px16(0, 31, 31, 31));
}

TEST(BlockBlur, BlocksSmallerThanTheStepReadNothingOutside) {
    // Taps beyond the block contribute the outside value, whatever the step: a lone 255
    // loses three quarters per pass (255 -> 63 -> 15 -> 3 over steps 1, 2 and 4).
    BlurMask one(1, 1);
    one.at(0, 0) = 255;
    one.block.Defocus(8 * kPixel);
    EXPECT_EQ(one.at(0, 0), 3);

    BlurMask thin(3, 1), scratch(3, 1);
    thin.at(0, 0) = 100;
    thin.at(1, 0) = 200;
    thin.at(2, 0) = 40;
    thin.block.DefocusConvolution(&scratch.block, 2); // vertical halves, then taps 2 apart
    EXPECT_EQ(scratch.at(1, 0), 100);
    EXPECT_EQ(thin.at(0, 0), (0 + 2 * 50 + 20) >> 2);
    EXPECT_EQ(thin.at(1, 0), (0 + 2 * 100 + 0) >> 2);
    EXPECT_EQ(thin.at(2, 0), (50 + 2 * 20 + 0) >> 2);

    // A large radius on small pictures of every class, and a scratch too small to use.
    BlurPic p(3, 2);
    p.randomise(3);
    p.block.Defocus(300 * kPixel);
    p.block.MotionBlur(300 * kPixel, 40000);
    BlurPic16 q(2, 3);
    q.randomise(5, 0xFFFF);
    q.block.Defocus(0x7FFFFFFF);
    q.block.MotionBlur(0x7FFFFFFF, -3000000);
    BlurMask small(2, 2), big(4, 4);
    big.randomise(9);
    BlurMask before(4, 4);
    before.copyFrom(big);
    big.block.DefocusConvolution(&small.block, 1);
    big.block.MotionBlurConvolution(&small.block, 1, 0);
    EXPECT_TRUE(big.sameAs(before));
}

TEST(BlockBlur, EmptyBlocksAreLeftAlone) {
    Utility::CRect flat(0, 0, 0, 5), none(0, 0, 0, 0);
    Utility::CMask8 a(&flat);
    Utility::CPicture b(&none);
    Utility::CPicture16 c(&flat);
    Utility::CMask8 d;
    a.Defocus(4 * kPixel);
    a.MotionBlur(4 * kPixel, 0);
    b.Defocus(4 * kPixel);
    b.MotionBlur(4 * kPixel, 0);
    c.Defocus(4 * kPixel);
    c.MotionBlur(4 * kPixel, 0);
    d.Defocus(4 * kPixel);
    d.MotionBlur(4 * kPixel, 0);
    EXPECT_EQ(a.GetSymmetricSumInterpolated(0, 0, 0, 0), 0);
    EXPECT_EQ(b.GetSymmetricSumInterpolated(0, 0, 0, 0).value, 0u);
}

TEST(BlockBlur, NoScratchMemoryLeavesTheBlockUnchanged) {
    // A view claiming more pixels than one allocation can hold: the scratch and the second
    // buffer cannot be obtained, so nothing is read or written.
    uint32_t memory[4] = {1, 2, 3, 4};
    Utility::TKvoPixelBucket d{};
    d.pixels = memory;
    d.width = d.height = 32767;
    d.rowBytes = 4 * 32767;
    d.bitsPerPixel = d.depth = 32;
    d.bytesPerPixel = 4;
    d.topDown = 1;
    d.valid = 1;
    Utility::CPicture view(&d);
    view.Defocus(3 * kPixel);
    view.MotionBlur(3 * kPixel, 0);
    EXPECT_EQ(view.pixels, static_cast<void*>(memory));
    EXPECT_EQ(memory[0], 1u);
    EXPECT_EQ(memory[3], 4u);
}

// The direction of a pass as the blur forms it: 16.16 cosine and sine, ties to even.
void passDirection(int angle, int& cf, int& sf) {
    const double a = double(float(angle) * 0x1p-16f);
    cf = int(std::nearbyint(std::cos(a) * 65536.0));
    sf = int(std::nearbyint(std::sin(a) * 65536.0));
}

// Each channel of a pass: (sum + 2 x value) >> 2 from the sampler's sum (the mask) or
// (average + value) >> 1 (the pictures), mixed by fraction when one is given.
int passChannel(int sumOrAverage, int v, bool isMask, int fraction) {
    const int k = isMask ? (sumOrAverage + 2 * v) >> 2 : (sumOrAverage + v) >> 1;
    return fraction < 0 ? k : v + int(std::floor((k - v) * double(fraction) / 65536.0));
}

template <class Block>
void checkPassAgainstSampler(uint32_t wordMask, const int (&fields)[4][2], int channels) {
    struct Pass {
        short step;
        int angle, fraction;
    };
    const Pass passes[] = {{1, 0, -1},       {2, 30000, -1},   {4, -70000, -1}, {8, 205887, 20000},
                           {0, 1234, 50000}, {16, 400000, -1}, {32, 90000, 1},  {2, -102944, 40000},
                           {3, 205887, -1}}; // weights of 65536
    for (const Pass& pass : passes) {
        SCOPED_TRACE(testing::Message() << "step " << pass.step << " angle " << pass.angle);
        BlurBlock<Block> src(23, 17), dst(23, 17);
        src.randomise(uint32_t(pass.step * 7 + 1), wordMask);
        if (pass.fraction < 0)
            src.block.MotionBlurConvolution(&dst.block, pass.step, pass.angle);
        else
            src.block.InterpolatedMotionBlurConvolution(&dst.block, pass.step, pass.angle,
                                                        pass.fraction);
        int cf, sf;
        passDirection(pass.angle, cf, sf);
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x) {
                const uint32_t g = uint32_t(src.block.GetSymmetricSumInterpolated(
                    short(x), short(y), cf * pass.step, sf * pass.step));
                const uint32_t v = uint32_t(src.at(x, y));
                uint32_t expected = 0;
                for (int c = 0; c < channels; ++c) {
                    const int shift = fields[c][0], mask = fields[c][1];
                    const int gc = channels == 1 ? int(g) : int((g >> shift) & uint32_t(mask));
                    const int k = passChannel(gc, int((v >> shift) & uint32_t(mask)), channels == 1,
                                              pass.fraction);
                    expected |= uint32_t(k) << shift;
                }
                ASSERT_EQ(uint32_t(dst.at(x, y)), expected) << x << "," << y;
            }
    }
}

TEST(BlockBlur, MotionPassesEqualTheSymmetricSamplerEverywhere) {
    // The passes take a fast route away from the edges; every pixel must still follow the
    // sampler's edge rules and the pass formula.
    const int maskFields[4][2] = {{0, 0xFF}};
    const int pictureFields[4][2] = {{0, 0xFF}, {8, 0xFF}, {16, 0xFF}, {24, 0xFF}};
    const int picture16Fields[4][2] = {{0, 0x1F}, {5, 0x1F}, {10, 0x1F}, {15, 1}};
    {
        SCOPED_TRACE("mask");
        checkPassAgainstSampler<Utility::CMask8>(0xFF, maskFields, 1);
    }
    {
        SCOPED_TRACE("picture");
        checkPassAgainstSampler<Utility::CPicture>(0xFFFFFFFF, pictureFields, 4);
    }
    {
        SCOPED_TRACE("picture16");
        checkPassAgainstSampler<Utility::CPicture16>(0xFFFF, picture16Fields, 4);
    }
}

TEST(BlockBlur, SymmetricSamplerEdgeRules) {
    BlurMask m(4, 4);
    m.block.Fill(100);
    // B's top-left lies left of the mask: only A counts.
    EXPECT_EQ(m.block.GetSymmetricSumInterpolated(0, 0, 0x18000, 0), 100);
    EXPECT_EQ(m.block.GetSymmetricSumInterpolated(1, 1, 0x8000, 0x8000), 200);
    // Both blocks outside.
    EXPECT_EQ(m.block.GetSymmetricSumInterpolated(0, 0, 10 * kPixel, 0), 0);

    // Pictures: B clamped reads transparent, and so do A's repeated lower pixels on the last
    // row; the colour stays that of the pixels read.
    BlurPic p(4, 1);
    p.block.Fill(CPixel(0x00FFFFFF));
    EXPECT_EQ(p.block.GetSymmetricSumInterpolated(0, 0, 0, 0).value, 0x7FFFFFFFu);
    BlurPic tall(4, 3);
    tall.block.Fill(CPixel(0x00FFFFFF));
    EXPECT_EQ(tall.block.GetSymmetricSumInterpolated(1, 1, 0, 0).value, 0x00FFFFFFu);
    BlurPic16 q(4, 3);
    q.block.Fill(px16(1, 31, 31, 31));
    EXPECT_EQ(q.block.GetSymmetricSumInterpolated(1, 1, 0, 0), px16(1, 31, 31, 31));
    EXPECT_EQ(q.block.GetSymmetricSumInterpolated(0, 1, 0, 0), px16(0, 31, 31, 31));
}

TEST(BlockBlur, HorizontalMotionKeepsRowsIndependent) {
    BlurMask a(20, 8), b(20, 8);
    a.randomise(21);
    b.copyFrom(a);
    for (int x = 0; x < 20; ++x)
        b.at(x, 3) = uint8_t(255 - b.at(x, 3));
    a.block.MotionBlur(5 * kPixel, 0);
    b.block.MotionBlur(5 * kPixel, 0);
    for (int y = 0; y < 8; ++y) {
        if (y == 3) continue;
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(a.at(x, y), b.at(x, y)) << x << "," << y;
    }
}

TEST(BlockBlur, MotionShorterThanAPixelKeepsTheInterior) {
    BlurMask m(10, 9), before(10, 9);
    m.randomise(31);
    before.copyFrom(m);
    m.block.MotionBlur(45000, 12345);
    bool edgeChanged = false;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 10; ++x) {
            if (x > 0 && y > 0 && x < 9 && y < 8)
                EXPECT_EQ(m.at(x, y), before.at(x, y)) << x << "," << y;
            else
                edgeChanged = edgeChanged || m.at(x, y) != before.at(x, y);
        }
    EXPECT_TRUE(edgeChanged);
}

TEST(BlockBlur, MotionBlurIsItsPassesWhateverTheBlocksMemory) {
    const int angle = 40000, length = 3 * kPixel; // one full pass and a step-2 pass mixed by 38336
    BlurPic manual(14, 11), tmp(14, 11);
    manual.randomise(41);
    manual.block.MotionBlurConvolution(&tmp.block, 1, angle);
    tmp.block.InterpolatedMotionBlurConvolution(&manual.block, 2, angle, 38336);

    // An owning, packed, top-down picture may take a new buffer.
    BlurPic owned(14, 11);
    owned.randomise(41);
    owned.block.MotionBlur(length, angle);
    EXPECT_TRUE(owned.sameAs(manual));

    // A bottom-up view with spare bytes keeps its memory; nothing outside it is touched.
    const int rowWords = 16;
    std::vector<uint32_t> memory(size_t(rowWords) * 11, 0xDEADBEEF);
    Utility::TKvoPixelBucket d{};
    d.pixels = memory.data();
    d.rowBytes = rowWords * 4;
    d.width = 14;
    d.height = 11;
    d.bitsPerPixel = d.depth = 32;
    d.bytesPerPixel = 4;
    d.topDown = 0;
    d.valid = 1;
    Utility::CPicture view(&d);
    BlurPic seed(14, 11);
    seed.randomise(41);
    seed.block.Copy(&view);
    view.MotionBlur(length, angle);
    EXPECT_EQ(view.pixels, static_cast<void*>(memory.data()));
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 14; ++x)
            ASSERT_EQ(view.Row(y)[x].value, manual.at(x, y).value) << x << "," << y;
        for (int x = 14; x < rowWords; ++x)
            EXPECT_EQ(view.Row(y)[x].value, 0xDEADBEEFu);
    }
}

} // namespace
