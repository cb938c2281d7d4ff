// Tests of the one-pixel anti-aliased line: coverage across and along the
// line, the end weights that join a polyline, strength, clipping to the
// grown clip box and to the clip itself, row addressing of bottom-up
// pictures, and input that must draw nothing.
#include "utility/aa_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace aa_line_test {

constexpr uint32_t kPaper = 0x12FFFFFF; // white colour bytes, a mask byte to keep

// A black coverage v (0 to 256) blended over white: the byte it leaves.
int Grey(int v) {
    const int w = v <= 255 ? 257 * v : 65535;
    return 255 + ((-255 * w + 0x8000) >> 16);
}
uint32_t GreyPixel(int v) {
    const uint32_t g = uint32_t(Grey(v));
    return 0x12000000u | g << 16 | g << 8 | g;
}

// A picture of w x h white pixels with the whole picture as the clip.
struct Canvas {
    Canvas(int w, int h) : bounds(0, 0, h, w), picture(&bounds), clip(bounds) {
        picture.Fill(CPixel(kPaper));
        line.picture = &picture;
        line.clip = &clip;
    }
    uint32_t At(int x, int y) const { return picture.Row(y)[x].value; }
    int Changed() const {
        int n = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) n += At(x, y) != kPaper;
        return n;
    }
    Utility::CRect bounds;
    Utility::CPicture picture;
    Utility::CRect clip;
    Utility::CAALine line;
};

TEST(CAALine, HorizontalLinesCoverTheirRowWithEndWeights) {
    // Black lines along row 20 of a 40 x 40 picture; each case gives the
    // coverage expected in columns 9 to 12 and 28 to 31 of row 20.
    struct Case {
        const char* name;
        float x0, x1, strength;
        int left[4], right[4];
    };
    const Case cases[] = {
        {"whole pixels", 10.0f, 30.0f, 65536.0f, {0, 256, 256, 256}, {256, 256, 0, 0}},
        {"last point at half a column", 30.0f, 10.5f, 65536.0f, {0, 128, 256, 256}, {256, 256, 0, 0}},
        {"first point at half a column", 10.5f, 30.0f, 65536.0f, {0, 256, 256, 256}, {256, 256, 0, 0}},
        {"ends inside columns", 10.25f, 29.75f, 65536.0f, {0, 256, 256, 256}, {256, 192, 0, 0}},
        {"half strength", 10.0f, 30.0f, 32768.0f, {0, 128, 128, 128}, {128, 128, 0, 0}},
        {"strength past full", 10.0f, 30.0f, 100000.0f, {0, 256, 256, 256}, {256, 256, 0, 0}},
    };
    for (const Case& c : cases) {
        Canvas canvas(40, 40);
        canvas.line.LineTo(c.x0, 20.0f, c.x1, 20.0f, c.strength, 0x000000);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(canvas.At(9 + i, 20), GreyPixel(c.left[i])) << c.name << " column " << 9 + i;
            EXPECT_EQ(canvas.At(28 + i, 20), GreyPixel(c.right[i])) << c.name << " column " << 28 + i;
        }
        EXPECT_EQ(canvas.At(15, 19), kPaper) << c.name;
        EXPECT_EQ(canvas.At(15, 21), kPaper) << c.name;
    }
}

TEST(CAALine, PositionAcrossTheLineSplitsCoverageBetweenRows) {
    // A line at y covers the band from y to y + 1.
    struct Case {
        float y;
        int row19, row20, row21;
    };
    const Case cases[] = {{20.0f, 0, 256, 0}, {20.25f, 0, 192, 64}, {19.5f, 128, 128, 0}, {20.5f, 0, 128, 128}};
    for (const Case& c : cases) {
        Canvas canvas(40, 40);
        canvas.line.LineTo(5.0f, c.y, 35.0f, c.y, 65536.0f, 0x000000);
        EXPECT_EQ(canvas.At(15, 19), GreyPixel(c.row19)) << c.y;
        EXPECT_EQ(canvas.At(15, 20), GreyPixel(c.row20)) << c.y;
        EXPECT_EQ(canvas.At(15, 21), GreyPixel(c.row21)) << c.y;
        // The same line running down instead of across, in column 15.
        Canvas down(40, 40);
        down.line.LineTo(c.y, 5.0f, c.y, 35.0f, 65536.0f, 0x000000);
        EXPECT_EQ(down.At(19, 15), GreyPixel(c.row19)) << c.y;
        EXPECT_EQ(down.At(20, 15), GreyPixel(c.row20)) << c.y;
        EXPECT_EQ(down.At(21, 15), GreyPixel(c.row21)) << c.y;
    }
}

TEST(CAALine, PolylineJointsCoverLikeTheInsideOfTheLine) {
    // At half strength a pixel hit twice would come out darker; the joint
    // weight of the second line's first point makes the shared column equal
    // to the columns inside the segments.
    for (float strength : {65536.0f, 32768.0f, 20000.0f}) {
        Canvas canvas(40, 40);
        canvas.line.LineTo(0.5f, 20.0f, 10.5f, 20.0f, strength, 0x000000);
        canvas.line.LineTo(10.5f, 20.0f, 20.5f, 20.0f, strength, 0x000000);
        EXPECT_EQ(canvas.At(10, 20), canvas.At(5, 20)) << strength;
        EXPECT_EQ(canvas.At(10, 20), canvas.At(15, 20)) << strength;
        EXPECT_NE(canvas.At(10, 20), kPaper) << strength;
        // The polyline's last point covers half its column.
        EXPECT_NE(canvas.At(20, 20), canvas.At(15, 20)) << strength;
        EXPECT_NE(canvas.At(20, 20), kPaper) << strength;
    }
    // The exact values of the half-strength joint: 64 then 85 land on the
    // same byte as one pass of 128.
    Canvas canvas(40, 40);
    canvas.line.LineTo(0.5f, 20.0f, 10.5f, 20.0f, 32768.0f, 0x000000);
    EXPECT_EQ(canvas.At(10, 20), GreyPixel(64));
    canvas.line.LineTo(10.5f, 20.0f, 20.5f, 20.0f, 32768.0f, 0x000000);
    EXPECT_EQ(canvas.At(10, 20), GreyPixel(128));
}

TEST(CAALine, DiagonalLinesAreOnePixelThickAcrossTheirDirection) {
    struct Case {
        float x0, y0, x1, y1;
    };
    for (const Case& c : {Case{10, 10, 30, 30}, Case{10, 30, 30, 10}, Case{5, 10, 35, 25}, Case{12, 3, 20, 37}}) {
        Canvas canvas(40, 40);
        canvas.line.LineTo(c.x0, c.y0, c.x1, c.y1, 65536.0f, 0x000000);
        const bool steep = std::fabs(c.y1 - c.y0) >= std::fabs(c.x1 - c.x0);
        // Along the line's major axis, away from its ends, every column (or
        // row) holds two or three touched pixels whose coverages add up to
        // about the band's length across it (1 / cos of the angle).
        const double across = std::hypot(c.x1 - c.x0, c.y1 - c.y0) /
                              (steep ? std::fabs(c.y1 - c.y0) : std::fabs(c.x1 - c.x0));
        const int lo = int(steep ? std::min(c.y0, c.y1) : std::min(c.x0, c.x1)) + 1;
        const int hi = int(steep ? std::max(c.y0, c.y1) : std::max(c.x0, c.x1)) - 1;
        for (int m = lo; m < hi; ++m) {
            int touched = 0;
            double sum = 0.0;
            for (int n = 0; n < 40; ++n) {
                const uint32_t p = steep ? canvas.At(n, m) : canvas.At(m, n);
                if (p == kPaper) continue;
                ++touched;
                sum += (255 - int(p & 0xFF)) / 255.0;
            }
            EXPECT_GE(touched, 1) << m;
            EXPECT_LE(touched, 3) << m;
            EXPECT_NEAR(sum, across, 0.03) << c.x0 << "," << c.y0 << " at " << m;
        }
    }
}

TEST(CAALine, LinesThatDrawNothing) {
    struct Case {
        const char* name;
        float x0, y0, x1, y1, strength;
    };
    const Case cases[] = {
        {"zero length", 10, 10, 10, 10, 65536},
        {"strength zero", 10, 10, 30, 20, 0},
        {"negative strength", 10, 10, 30, 20, -65536},
        {"strength not a number", 10, 10, 30, 20, NAN},
        {"coordinate not a number", NAN, 10, 30, 20, 65536},
        {"infinite coordinate", 10, 10, INFINITY, 20, 65536},
        {"left of the grown clip", -50, 5, -3, 30, 65536},
        {"below the grown clip", 5, 43, 35, 60, 65536},
        {"past a corner", -20, 10, 10, -20, 65536},
    };
    for (const Case& c : cases) {
        Canvas canvas(40, 40);
        canvas.line.LineTo(c.x0, c.y0, c.x1, c.y1, c.strength, 0x000000);
        EXPECT_EQ(canvas.Changed(), 0) << c.name;
    }
    // Without a picture or a clip nothing happens either.
    Canvas canvas(40, 40);
    Utility::CAALine bare;
    bare.LineTo(0, 20, 40, 20, 65536, 0);
    bare.clip = &canvas.clip;
    bare.LineTo(0, 20, 40, 20, 65536, 0);
    EXPECT_EQ(canvas.Changed(), 0);
}

TEST(CAALine, ClipMovesEndsOntoTheGrownBox) {
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
        bool kept;
        float cx0, cy0, ct0, cx1, cy1, ct1;
    };
    // Clip rectangle 0..20 both ways; the grown box runs from -2 to 22.
    const Case cases[] = {
        {"inside", 1, 2, 15, 16, true, 1, 2, 0, 15, 16, 1},
        {"from the left", -18, 5, 2, 5, true, -2, 5, 0.8f, 2, 5, 1},
        {"out at the bottom", 10, 10, 10, 30, true, 10, 10, 0, 10, 22, 0.6f},
        {"through both sides", -38, 4, 62, 14, true, -2, 7.6f, 0.36f, 22, 10, 0.6f},
        {"wholly above", 0, -5, 20, -3, false, 0, 0, 0, 0, 0, 0},
        {"misses the corner", -10, 5, 5, -10, false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Utility::CRect clip(0, 0, 20, 20);
        Utility::CAALine line;
        line.clip = &clip;
        float x0 = c.x0, y0 = c.y0, t0 = 0, x1 = c.x1, y1 = c.y1, t1 = 1;
        ASSERT_EQ(line.Clip(x0, y0, t0, x1, y1, t1), c.kept) << c.name;
        if (!c.kept) continue;
        EXPECT_FLOAT_EQ(x0, c.cx0) << c.name;
        EXPECT_FLOAT_EQ(y0, c.cy0) << c.name;
        EXPECT_NEAR(t0, c.ct0, 1e-6) << c.name;
        EXPECT_FLOAT_EQ(x1, c.cx1) << c.name;
        EXPECT_FLOAT_EQ(y1, c.cy1) << c.name;
        EXPECT_NEAR(t1, c.ct1, 1e-6) << c.name;
    }
}

TEST(CAALine, NothingIsWrittenOutsideTheClipNorThePicture) {
    // Lines from far away into a clip of columns 10..30 and rows 5..25.
    Canvas canvas(40, 40);
    canvas.clip = Utility::CRect(5, 10, 25, 30);
    canvas.line.LineTo(-1e6f, 20.0f, 1e6f, 20.0f, 65536.0f, 0x000000);
    canvas.line.LineTo(20.0f, -1e9f, 20.0f, 1e9f, 65536.0f, 0x000000);
    canvas.line.LineTo(-1e9f, -1e9f, 1e9f, 1e9f, 65536.0f, 0x000000);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (x < 10 || x >= 30 || y < 5 || y >= 25) EXPECT_EQ(canvas.At(x, y), kPaper) << x << "," << y;
    EXPECT_EQ(canvas.At(10, 20), GreyPixel(256));
    EXPECT_EQ(canvas.At(29, 20), GreyPixel(256));
    EXPECT_EQ(canvas.At(20, 5), GreyPixel(256));
    // A clip reaching past the picture writes only the picture's pixels
    // (the address sanitizer watches the rows around it).
    Canvas small(16, 16);
    small.clip = Utility::CRect(-100, -100, 100, 100);
    small.line.LineTo(-90.0f, -80.0f, 95.0f, 90.0f, 65536.0f, 0x000000);
    small.line.LineTo(-90.0f, 15.6f, 95.0f, 15.6f, 65536.0f, 0x000000);
    small.line.LineTo(15.7f, -90.0f, 15.7f, 95.0f, 65536.0f, 0x000000);
    EXPECT_GT(small.Changed(), 0);
    // The mask byte of every pixel stays.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(small.At(x, y) >> 24, 0x12u);
}

TEST(CAALine, BottomUpPicturesAreAddressedFromTheTopRow) {
    // Four rows of four pixels, the top row last in memory.
    std::vector<uint32_t> memory(16, kPaper);
    Utility::TKvoPixelBucket d{};
    d.pixels = memory.data();
    d.width = 4;
    d.height = 4;
    d.rowBytes = d.rowContentBytes = 16;
    d.rowStep = -16;
    d.bitsPerPixel = d.depth = 32;
    d.bytesPerPixel = 4;
    d.topDown = 0;
    d.valid = 1;
    Utility::CPicture picture(&d);
    Utility::CRect clip(0, 0, 4, 4);
    Utility::CAALine line;
    line.picture = &picture;
    line.clip = &clip;
    line.LineTo(0.0f, 0.0f, 4.0f, 0.0f, 65536.0f, 0x00FF0000);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(memory[i], i >= 12 ? 0x12FF0000u : kPaper) << i;
}

} // namespace aa_line_test
