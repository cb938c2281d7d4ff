// Sampling of the mask and picture blocks: whole-pixel reads, the bilinear readers' weights
// and edge rules, and positions outside the blocks.
#include "utility/pixel_blocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

constexpr uint32_t kBlack = 0x00000000;
constexpr uint32_t kWhite = 0x00FFFFFF;

constexpr Utility::Pixel16 samplePx16(unsigned flag, unsigned r, unsigned g, unsigned b) {
    return Utility::Pixel16((flag << 15) | (r << 10) | (g << 5) | b);
}

struct SampleMask {
    SampleMask(int w, int h) : rect(0, 0, h, w), block(&rect) { block.Fill(0); }
    unsigned char& at(int x, int y) { return block.Row(y)[x]; }
    Utility::CRect rect;
    Utility::CMask8 block;
};

struct SamplePic {
    SamplePic(int w, int h, uint32_t value) : rect(0, 0, h, w), block(&rect) {
        block.Fill(CPixel(value));
    }
    CPixel& at(int x, int y) { return block.Row(y)[x]; }
    Utility::CRect rect;
    Utility::CPicture block;
};

struct SamplePic16 {
    SamplePic16(int w, int h, Utility::Pixel16 value) : rect(0, 0, h, w), block(&rect) { block.Fill(value); }
    Utility::Pixel16& at(int x, int y) { return block.Row(y)[x]; }
    Utility::CRect rect;
    Utility::CPicture16 block;
};

Utility::CFixedPoint2 fixedPoint(double x, double y) {
    return Utility::CFixedPoint2(int(x * 65536), int(y * 65536));
}

TEST(MaskSampling, DirectAndFlooredReadsAreZeroOutside) {
    SampleMask m(3, 2);
    m.at(2, 1) = 9;
    m.at(1, 0) = 4;
    EXPECT_EQ(m.block.GetMPixelDirect(2, 1), 9);
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}})
        EXPECT_EQ(m.block.GetMPixelDirect(short(x), short(y)), 0);
    EXPECT_EQ(m.block.GetMPixel(1.9f, 0.2f), 4);
    EXPECT_EQ(m.block.GetMPixel(2.99f, 1.5f), 9);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto [x, y] : {std::pair{-0.1f, 0.0f},
                        {3.0f, 0.0f},
                        {0.0f, 2.0f},
                        {nan, 0.0f},
                        {0.0f, nan},
                        {1e9f, 1.0f}})
        EXPECT_EQ(m.block.GetMPixel(x, y), 0) << x << "," << y;
}

TEST(MaskSampling, InterpolatedWeightsAndRepeatedEdges) {
    SampleMask m(3, 2);
    m.at(1, 0) = 255;
    m.at(2, 0) = 60;
    EXPECT_EQ(m.block.GetMPixelInterpolated(0.5f, 0.0f), 127);
    // Half a pixel beyond the last column's centre: the last column repeats.
    EXPECT_EQ(m.block.GetMPixelInterpolated(2.5f, 0.0f), 60);
    // On the last row the lower pair repeats the upper one.
    m.at(0, 1) = 200;
    EXPECT_EQ(m.block.GetMPixelInterpolated(0.0f, 1.75f), 200);

    // p00 200, p10 0, p01 100, p11 50: left 150, right 25, 150 + floor(-62.5) = 87.
    SampleMask n(2, 2);
    n.at(0, 0) = 200;
    n.at(1, 0) = 0;
    n.at(0, 1) = 100;
    n.at(1, 1) = 50;
    EXPECT_EQ(n.block.GetMPixelInterpolated(0.5f, 0.5f), 87);
    EXPECT_EQ(n.block.GetMPixelInterpolated(1.0f, 1.0f), 50);
}

TEST(MaskSampling, InterpolatedIsZeroOutsideAndForEmptyMasks) {
    SampleMask m(2, 2);
    m.block.Fill(255);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto [x, y] :
         {std::pair{-0.01f, 0.0f}, {2.0f, 0.0f}, {0.0f, 2.0f}, {nan, 1.0f}, {1.0f, nan}})
        EXPECT_EQ(m.block.GetMPixelInterpolated(x, y), 0) << x << "," << y;
    EXPECT_EQ(m.block.GetMPixelInterpolated(1.99f, 1.99f), 255);
    Utility::CMask8 empty;
    EXPECT_EQ(empty.GetMPixelInterpolated(0.0f, 0.0f), 0);
    EXPECT_EQ(empty.GetMPixelDirect(0, 0), 0);
}

TEST(PictureSampling, FloatInterpolationWrapsAroundTheEdges) {
    SamplePic p(3, 2, kBlack);
    p.at(1, 0) = kWhite;
    p.at(2, 0) = kWhite;
    // Half-way between black and white: 127 in each colour byte, mask byte 0.
    EXPECT_EQ(p.block.GetPixelInterpolated(0.5f, 0.0f).value, 0x007F7F7Fu);
    // Right of the last column comes column 0: 255 + floor((-255 x 16383 + 16384) / 32768).
    EXPECT_EQ(p.block.GetPixelInterpolated(2.5f, 0.0f).value, 0x00808080u);
    // Below the last row comes row 0.
    EXPECT_EQ(p.block.GetPixelInterpolated(1.0f, 1.5f).value, 0x007F7F7Fu);
    // The mask byte is interpolated like the colour bytes.
    p.at(0, 1) = 0xFF000000;
    EXPECT_EQ(p.block.GetPixelInterpolated(0.0f, 0.5f).mask(), 127u);
    // Positions beyond the picture wrap the same way.
    EXPECT_EQ(p.block.GetPixelInterpolated(-0.5f, 0.0f).value,
              p.block.GetPixelInterpolated(2.5f, 0.0f).value);
    EXPECT_EQ(p.block.GetPixelInterpolated(4.0f, -1.0f).value, p.at(1, 1).value);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    p.block.GetPixelInterpolated(nan, 1e30f); // some pixel of the picture, no stray read
}

TEST(PictureSampling, DirectReadsTakeOutsidePositionsToTheEdge) {
    SamplePic p(3, 3, kBlack);
    p.at(0, 2) = 0x11223344;
    p.at(2, 0) = 0x55667788;
    EXPECT_EQ(p.block.GetPixelDirect(0, 2).value, 0x11223344u);
    EXPECT_EQ(p.block.GetPixel(0.7f, 2.2f).value, 0x11223344u);
    EXPECT_EQ(p.block.GetPixelDirect(-1, 5).value, 0x11223344u);
    EXPECT_EQ(p.block.GetPixel(9.0f, -4.0f).value, 0x55667788u);
    Utility::CPicture empty;
    EXPECT_EQ(empty.GetPixelDirect(0, 0).value, 0u);
}

// The per-byte rule of the 8-bit-weight reader, horizontally first.
uint32_t byteRule(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, int fx, int fy) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        const int a = int((p00 >> s) & 0xFF), b = int((p10 >> s) & 0xFF);
        const int c = int((p01 >> s) & 0xFF), d = int((p11 >> s) & 0xFF);
        const int top = a + int(std::floor((b - a) * fx / 256.0));
        const int bottom = c + int(std::floor((d - c) * fx / 256.0));
        out |= uint32_t(top + int(std::floor((bottom - top) * fy / 256.0))) << s;
    }
    return out;
}

TEST(PictureSampling, FixedPointReaderHasEightBitWeights) {
    SamplePic p(2, 2, kBlack);
    p.at(1, 0) = kWhite;
    Utility::CFixedPoint2 half = fixedPoint(0.5, 0.0);
    EXPECT_EQ(p.block.GetPixelInterpolated(half).value, 0x007F7F7Fu);

    // Two bytes per lane give the per-byte results, rising and falling bytes alike.
    const uint32_t words[][4] = {{0x00FF10A0, 0xFF00F005, 0x80808080, 0x7F01FE02},
                                 {0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0xF0E1D2C3}};
    for (const auto& w : words) {
        p.at(0, 0) = w[0];
        p.at(1, 0) = w[1];
        p.at(0, 1) = w[2];
        p.at(1, 1) = w[3];
        for (int fx : {0, 1, 77, 128, 255})
            for (int fy : {0, 3, 200, 255}) {
                Utility::CFixedPoint2 at((fx << 8) | 0x3F, (fy << 8) | 0xC1); // the low 8 bits are dropped
                EXPECT_EQ(p.block.GetPixelInterpolated(at).value,
                          byteRule(w[0], w[1], w[2], w[3], fx, fy))
                    << fx << "," << fy;
            }
    }
}

TEST(PictureSampling, FixedPointReadersRepeatEdgesAndClampOutsidePositions) {
    SamplePic p(2, 2, kBlack);
    p.at(1, 1) = kWhite;
    // On the last column and row every neighbour repeats the pixel itself.
    Utility::CFixedPoint2 corner = fixedPoint(1.75, 1.75);
    EXPECT_EQ(p.block.GetPixelInterpolated(corner).value, kWhite);
    EXPECT_EQ(p.block.QuickGetPixelInterpolated(corner).value, kWhite);
    Utility::CFixedPoint2 before(-3 * 65536 + 0x8000, -2 * 65536),
        beyond(9 * 65536 + 0x8000, 5 * 65536 + 0x8000);
    EXPECT_EQ(p.block.GetPixelInterpolated(before).value, kBlack);
    EXPECT_EQ(p.block.GetPixelInterpolated(beyond).value, kWhite);
    EXPECT_EQ(p.block.QuickGetPixelInterpolated(beyond).value, kWhite);
    Utility::CPicture empty;
    EXPECT_EQ(empty.GetPixelInterpolated(corner).value, 0u);
}

TEST(PictureSampling, QuickReaderHasQuarterWeights) {
    SamplePic p(2, 2, kBlack);
    p.at(1, 0) = kWhite;
    p.at(1, 1) = kWhite;
    Utility::CFixedPoint2 half = fixedPoint(0.5, 0.0);
    EXPECT_EQ(p.block.QuickGetPixelInterpolated(half).value, 0x007C7C7Cu); // 124
    // A white pixel next to a different one reads 252 at its own position.
    SamplePic lone(2, 2, kBlack);
    lone.at(0, 0) = kWhite;
    Utility::CFixedPoint2 own = fixedPoint(0.0, 0.0);
    EXPECT_EQ(lone.block.QuickGetPixelInterpolated(own).value, 0x00FCFCFCu);
    // Four equal neighbours give the pixel exactly, mask byte included.
    SamplePic q(2, 2, 0xFFFFFFFF);
    EXPECT_EQ(q.block.QuickGetPixelInterpolated(half).value, 0xFFFFFFFFu);
    // Three quarters of the way: qx = 3, (3 x 63 + 0) / 4 = 47, x 4 = 188.
    Utility::CFixedPoint2 threeQuarters = fixedPoint(0.75, 0.0);
    EXPECT_EQ(p.block.QuickGetPixelInterpolated(threeQuarters).value, 0x00BCBCBCu);
}

TEST(Picture16Sampling, FieldsAndFlagInterpolatedApart) {
    SamplePic16 p(2, 1, samplePx16(0, 0, 0, 0));
    p.at(1, 0) = samplePx16(1, 31, 31, 31);
    // 0.5: each field 15 (16383 / 32768 of 31, rounded), the flag still 0.
    EXPECT_EQ(p.block.GetPixelInterpolated(0.5f, 0.0f), samplePx16(0, 15, 15, 15));
    // 0.75: fields 23, the flag rounds up to 1.
    EXPECT_EQ(p.block.GetPixelInterpolated(0.75f, 0.0f), samplePx16(1, 23, 23, 23));
    // Right of the last column wraps to column 0.
    EXPECT_EQ(p.block.GetPixelInterpolated(1.5f, 0.0f), samplePx16(1, 16, 16, 16));
    EXPECT_EQ(p.block.GetPixelDirect(1, 0), samplePx16(1, 31, 31, 31));
    EXPECT_EQ(p.block.GetPixel(0.9f, 0.0f), samplePx16(0, 0, 0, 0));
    EXPECT_EQ(p.block.GetPixelDirect(7, -7), samplePx16(1, 31, 31, 31));
}

} // namespace
