// Carving mosaic tile outlines into a coverage plane: aligned and partly
// covered pixels, shared edges, clipping at the borders, outlines with many
// edges, and the refusals of a renderer that cannot draw.
#include "imaging_fixture.h"

#include "imaging/tile_outline.h"
#include "imaging/tile_outline_render.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace RIP = Zantiq::Orvella::RIP;

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// One pixel in the outline's fixed-point coordinates, so x = 10.25 is stored as 671744.
constexpr int32_t kRenderPx = 65536;
// The top byte is the mask, 255 where nothing has been carved; the low 24 bits are a colour that
// carving must leave as it is.
constexpr uint32_t kPlaneFill = 0xFF123456u;

// Builds a closed outline from corners in pixels. The first point is repeated at the end, so
// points holds one entry more than count, and the bounds are taken last because they need the
// finished points. The list must not be empty, since front() is read.
Im::TileOutline RenderOutline(const std::vector<std::pair<double, double>>& pts) {
    Im::TileOutline o;
    o.count = int16_t(pts.size());
    // Rounded, not cut off: 10.1 x 65536 = 661913.6 becomes 661914.
    for (auto [x, y] : pts) o.points.push_back({int32_t(std::lround(x * kRenderPx)), int32_t(std::lround(y * kRenderPx))});
    o.points.push_back(o.points.front());
    Im::tile_boundary_bounds(o);
    return o;
}

// Covered samples of a pixel whose mask started at 255.
int SamplesOf(uint32_t pixel) {
    const int m = int(pixel >> 24);
    // Each covered sample takes 16 off the mask, so 8 samples leave 127 and (255 - 127) / 16 = 8.
    // All 16 would give -1, which is held at 0; the division would then yield 15, hence the case
    // of its own.
    return m == 0 ? 16 : (255 - m) / 16;
}

class TileOutlineRenderTest : public ImagingTest {
protected:
    RIP::IPictureDatabase* Plane(int w, int h) { return Database(w, h, Image(size_t(w) * size_t(h), kPlaneFill)); }
};

TEST_F(TileOutlineRenderTest, AlignedSquareCoversItsPixelsExactly) {
    Im::TileOutlineRenderer r;
    ASSERT_TRUE(r.setup(40, 30));
    RIP::IPictureDatabase* plane = Plane(40, 30);
    Rect written{};
    ASSERT_EQ(r.render(*plane, RenderOutline({{10, 10}, {20, 10}, {20, 20}, {10, 20}}), written), 1);
    // Bottom and right are exclusive: the last row and column carved are 19.
    EXPECT_EQ(written.top, 10);
    EXPECT_EQ(written.left, 10);
    EXPECT_EQ(written.bottom, 20);
    EXPECT_EQ(written.right, 20);
    const Image out = Read(plane, 40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool in = x >= 10 && x < 20 && y >= 10 && y < 20;
            ASSERT_EQ(out[size_t(y * 40 + x)], in ? 0x00123456u : kPlaneFill) << x << "," << y;
        }
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(TileOutlineRenderTest, PartlyCoveredPixelsKeepTheirShare) {
    // Samples lie at 0, 1/4, 1/2 and 3/4 of a pixel, and one exactly on the left edge counts as
    // inside. From 10.25 three columns of four are in: 12 samples, mask 255 - 12 x 16 = 63.
    struct Case {
        double left;
        int samples; // of pixel column 10
        uint32_t mask;
    } cases[] = {
        {10.5, 8, 127},   // an edge on the pixel's vertical centre line
        {10.25, 12, 63},  // three of four columns of samples
        {10.75, 4, 191},
        {10.1, 12, 63},   // samples at 1/4, 1/2 and 3/4 are inside
    };
    for (const Case& c : cases) {
        Im::TileOutlineRenderer r;
        ASSERT_TRUE(r.setup(30, 30));
        RIP::IPictureDatabase* plane = Plane(30, 30);
        Rect written{};
        ASSERT_EQ(r.render(*plane, RenderOutline({{c.left, 10}, {20, 10}, {20, 20}, {c.left, 20}}), written), 1);
        const Image out = Read(plane, 30, 30);
        // Row 15 is well inside the square's height, so only the left edge decides the coverage
        // here.
        EXPECT_EQ(out[15 * 30 + 10] >> 24, c.mask) << c.left;
        EXPECT_EQ(SamplesOf(out[15 * 30 + 10]), c.samples) << c.left;
        EXPECT_EQ(out[15 * 30 + 10] & 0xFFFFFFu, kPlaneFill & 0xFFFFFFu);
        EXPECT_EQ(out[15 * 30 + 11] >> 24, 0u);
        // A partly covered column belongs to the written area as a whole.
        EXPECT_EQ(written.left, 10);
    }
}

TEST_F(TileOutlineRenderTest, OutlinesSharingAnEdgeSplitItsSamples) {
    Im::TileOutlineRenderer r;
    ASSERT_TRUE(r.setup(30, 30));
    // A square cut along its diagonal, then two shapes meeting in a sloping edge whose ends lie
    // off the sample grid.
    struct Pair {
        Im::TileOutline a, b;
    } pairs[] = {
        {RenderOutline({{10, 10}, {20, 10}, {20, 20}}), RenderOutline({{10, 10}, {20, 20}, {10, 20}})},
        {RenderOutline({{10.3, 10.1}, {15.6, 10.1}, {14.2, 20.7}, {10.3, 20.7}}),
         RenderOutline({{15.6, 10.1}, {20.9, 10.1}, {20.9, 20.7}, {14.2, 20.7}})},
    };
    for (const Pair& p : pairs) {
        // Each half gets its own plane, so that a sample claimed by both shows up as a sum above
        // 16.
        RIP::IPictureDatabase* pa = Plane(30, 30);
        RIP::IPictureDatabase* pb = Plane(30, 30);
        Rect written{};
        ASSERT_EQ(r.render(*pa, p.a, written), 1);
        ASSERT_EQ(r.render(*pb, p.b, written), 1);
        const Image a = Read(pa, 30, 30), b = Read(pb, 30, 30);
        for (size_t i = 0; i < a.size(); ++i) {
            const int x = int(i % 30), y = int(i / 30);
            // Inside the union away from its outer border every sample is covered once.
            if (x >= 11 && x < 20 && y >= 11 && y < 20) ASSERT_EQ(SamplesOf(a[i]) + SamplesOf(b[i]), 16) << x << "," << y;
            // On the outer border the sum may fall short of 16, but no sample may be counted
            // twice.
            ASSERT_LE(SamplesOf(a[i]) + SamplesOf(b[i]), 16) << x << "," << y;
        }
    }
}

TEST_F(TileOutlineRenderTest, EdgesPastTheBordersAreClipped) {
    Im::TileOutlineRenderer r;
    ASSERT_TRUE(r.setup(50, 20));
    struct Case {
        double x0, x1;
        int16_t left, right;
    } cases[] = {{-5, 5, 0, 5}, {45, 55, 45, 50}, {-10, 70, 0, 50}};
    for (const Case& c : cases) {
        RIP::IPictureDatabase* plane = Plane(50, 20);
        Rect written{};
        ASSERT_EQ(r.render(*plane, RenderOutline({{c.x0, -3}, {c.x1, -3}, {c.x1, 6}, {c.x0, 6}}), written), 1);
        EXPECT_EQ(written.left, c.left);
        EXPECT_EQ(written.right, c.right);
        EXPECT_EQ(written.top, 0);
        EXPECT_EQ(written.bottom, 6);
        const Image out = Read(plane, 50, 20);
        // Row 2 lies within the clipped height, rows 0 to 5.
        for (int x = 0; x < 50; ++x) EXPECT_EQ(out[size_t(2 * 50 + x)] >> 24, x >= c.left && x < c.right ? 0u : 255u);
    }
}

TEST_F(TileOutlineRenderTest, OutlinesOutsideThePlaneWriteNothing) {
    Im::TileOutlineRenderer r;
    ASSERT_TRUE(r.setup(20, 20));
    RIP::IPictureDatabase* plane = Plane(20, 20);
    // One outline beyond each side: right, left, above and below.
    const Im::TileOutline outside[] = {
        RenderOutline({{30, 2}, {40, 2}, {40, 8}}),
        RenderOutline({{-12, 2}, {-2, 2}, {-2, 8}}),
        RenderOutline({{2, -12}, {8, -12}, {8, -2}}),
        RenderOutline({{2, 22}, {8, 22}, {8, 28}}),
    };
    for (const Im::TileOutline& o : outside) {
        Rect written{1, 1, 1, 1};
        // Refused outlines return 0 too, so the result alone does not tell an empty drawing from a
        // failure.
        EXPECT_EQ(r.render(*plane, o, written), 0);
    }
    EXPECT_EQ(Read(plane, 20, 20), Image(400, kPlaneFill));
}

TEST_F(TileOutlineRenderTest, OutlinesWithManyEdgesAreDrawnWhole) {
    // 400 non-horizontal edges, four times what the first segment table holds.
    const int n = 400;
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * (i + 0.5) / n;
        pts.push_back({32 + 25 * std::cos(a), 32 + 25 * std::sin(a)});
    }
    Im::TileOutlineRenderer r;
    ASSERT_TRUE(r.setup(64, 64));
    RIP::IPictureDatabase* plane = Plane(64, 64);
    Rect written{};
    ASSERT_EQ(r.render(*plane, RenderOutline(pts), written), 1);
    const Image out = Read(plane, 64, 64);
    double samples = 0;
    for (uint32_t p : out) samples += SamplesOf(p);
    // Sixteen samples make one pixel of area, so the sum should come near the circle's 1963.5
    // pixels; the polygon itself is only about 0.08 smaller.
    EXPECT_NEAR(samples / 16.0, M_PI * 25 * 25, 5.0);
    EXPECT_EQ(out[32 * 64 + 32] >> 24, 0u);
    // The outline spans y from about 7.0008 to 56.9992, so rows 7 to 56 are touched.
    EXPECT_EQ(written.top, 7);
    EXPECT_EQ(written.bottom, 57);
}

TEST_F(TileOutlineRenderTest, RefusalsAreReported) {
    RIP::IPictureDatabase* plane = Plane(20, 20);
    const Im::TileOutline square = RenderOutline({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
    Im::TileOutline broken = square;
    // Without the closing point, count is still 4 but only 4 points remain instead of 5.
    broken.points.pop_back();
    Im::TileOutline far = square;
    // A single coordinate one past the limit is enough for a refusal; the bounds are still those
    // of the square.
    far.points[1].y = Im::kTileCoordinateLimit + 1;
    Im::TileOutlineRenderer r;
    Rect written{};
    EXPECT_EQ(r.render(*plane, square, written), 0); // not set up
    EXPECT_FALSE(r.setup(0, 20));
    EXPECT_FALSE(r.is_setup(20, 20));
    ASSERT_TRUE(r.setup(20, 20));
    EXPECT_TRUE(r.is_setup(20, 20));
    // The size must match exactly; one row more counts as not set up.
    EXPECT_FALSE(r.is_setup(20, 21));
    EXPECT_EQ(r.render(*plane, broken, written), 0);
    EXPECT_EQ(r.render(*plane, far, written), 0);
    // Four calls have been refused by now, three renders and the setup of width 0, yet three
    // alerts are expected: not every refusal raises one of its own.
    EXPECT_EQ(alerts.shown.size(), 3u);
    EXPECT_EQ(Read(plane, 20, 20), Image(400, kPlaneFill));
    r.terminate();
    EXPECT_FALSE(r.is_setup(20, 20));
}

} // namespace
} // namespace imaging_test
