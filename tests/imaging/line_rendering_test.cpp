// The line renderer: a capsule of two radii from one segment, polylines whose
// joins leave no gap and round their outer corners (also turning straight
// back), the solid and soft edges, coverage that only grows, a start disc
// wider than its segment, zero-length segments, the mask mode's profile
// tables and the undo-render colouring, the grey mode, refused row buffers,
// rows the picture cannot take, and the bounds of a segment.
#include "imaging_fixture.h"

#include "imaging/line_rendering.h"
#include "support/held_tiles.h"
#include "utility/color_mix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace RIP = Zantiq::Orvella::RIP;

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// The pictures are square, so this side serves as width, height and row stride wherever a pixel is
// indexed as y * kLineSide + x.
constexpr int kLineSide = 64;
constexpr uint32_t kInk = 0x2040C0u;

// Turns a coordinate or radius into 16.16 fixed point, where 65536 is one pixel: 3.25 becomes
// 212992. Halves round away from zero, and the value has to lie within about -32768 to 32768 to
// fit the 32 bits.
int32_t Fix(double v) { return int32_t(std::lround(v * 65536.0)); }
Im::FixedPoint At(double x, double y) { return {Fix(x), Fix(y)}; }

// Projects the point on the segment and clamps the foot to its ends, so past an end the distance
// is that to the end point, which is what makes the caps round. The two ends must differ, or the
// division is 0 by 0.
double SegmentDistance(double px, double py, std::pair<double, double> a, std::pair<double, double> b) {
    const double vx = b.first - a.first, vy = b.second - a.second;
    const double t = std::clamp(((px - a.first) * vx + (py - a.second) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(px - a.first - t * vx, py - a.second - t * vy);
}

// The mask byte a solid line of radius r gives a pixel d from its centre line.
int SolidMask(double d, double r) {
    // The radius passed in already holds the extra half pixel of a solid line. The edge falls from
    // 255 to 0 over the last pixel inside it.
    if (d >= r) return 0;
    if (r - d >= 1.0) return 255;
    // Rounds to nearest with an exact half going down: for d = 4 and r = 4.5 the product is 127.5
    // and the result 127, where lround would give 128.
    return int(std::ceil((r - d) * 255.0 - 0.5));
}

// Holds one renderer for the whole test, so that tests with several passes also show what a new
// start resets and what it keeps. Preview runs a complete pass: start, a render_line for each pair
// of neighbouring points, render_line_end for the segment still pending, then end_line_rendering.
class LineRenderingTest : public ImagingTest {
protected:
    // Draws a polyline into a fresh white preview and ends it.
    Image Preview(const std::vector<std::pair<double, double>>& points, double h1, double h2, bool solid,
                  Rect* bounds = nullptr) {
        Image image(size_t(kLineSide) * kLineSide);
        EXPECT_TRUE(renderer.start_preview_line_rendering(image.data(), kLineSide, kLineSide, kInk));
        Rect all{0, 0, 0, 0}, r{};
        // Tells whether a rectangle has been taken over yet. Joining the first one with the zero
        // rectangle instead would pull top and left to 0.
        bool any = false;
        for (size_t i = 1; i < points.size(); ++i)
            if (renderer.render_line(At(points[i - 1].first, points[i - 1].second),
                                     At(points[i].first, points[i].second), Fix(h1), Fix(h2), &r, solid, false)) {
                all = any ? Rect{std::min(all.top, r.top), std::min(all.left, r.left), std::max(all.bottom, r.bottom),
                                 std::max(all.right, r.right)}
                          : r;
                any = true;
            }
        // Ending the line reports a rectangle of its own, which has to be joined to the others or
        // the bounds would miss what is drawn for the last segment.
        if (renderer.render_line_end(&r, solid, false))
            all = any ? Rect{std::min(all.top, r.top), std::min(all.left, r.left), std::max(all.bottom, r.bottom),
                             std::max(all.right, r.right)}
                      : r;
        renderer.end_line_rendering();
        if (bounds != nullptr) *bounds = all;
        return image;
    }
    // The mask byte is the top byte of the word, the colour the lower three.
    static int Mask(const Image& image, int x, int y) { return int(image[size_t(y) * kLineSide + size_t(x)] >> 24); }

    Im::LineRenderer renderer;
};

TEST_F(LineRenderingTest, OneSegmentIsACapsuleOfItsTwoRadii) {
    Rect bounds{};
    // Solid adds half a pixel to both radii, so the discs measure 5.5 and 3.5 and the radius
    // between them runs evenly: at x = 30 it is 4.5. A pixel 4 away from the line there is half
    // covered, 0.5 * 255 rounded down to 127.
    const Image image = Preview({{20, 20}, {40, 20}}, 5, 3, true, &bounds);
    struct Case {
        int x, y, mask;
    } cases[] = {
        {30, 20, 255}, {20, 20, 255}, {40, 20, 255},
        {30, 24, 127},           // radius 4.5 half way, 4 from the centre line
        {15, 20, 127}, {14, 20, 0}, // the start disc, radius 5.5
        {43, 20, 127}, {44, 20, 0}, // the end disc, radius 3.5
        {20, 25, 127}, {20, 26, 0}, {40, 23, 127}, {40, 24, 0},
    };
    for (const Case& k : cases) EXPECT_EQ(Mask(image, k.x, k.y), k.mask) << k.x << "," << k.y;
    // A partly covered pixel is white moved towards the ink by its coverage.
    EXPECT_EQ(image[size_t(24) * kLineSide + 30],
              127u << 24 | Utility::mix_colors(0xFFFFFFu, kInk, 127 * 257));
    // This pixel lies on the centre line, so nothing of the white is left. The factor 257 above
    // spreads a mask byte over 16 bits: 255 * 257 is 65535, and 127 * 257 is 32639, just under
    // half.
    EXPECT_EQ(image[size_t(20) * kLineSide + 30], 0xFF000000u | kInk);
    EXPECT_EQ(image[0], 0x00FFFFFFu) << "the preview starts white of mask 0";
    // The bounds are the discs' edges rounded outwards, with bottom and right exclusive: 20 - 5.5
    // = 14.5 gives 14 at the top and left, 20 + 5.5 = 25.5 gives 26 at the bottom, and 40 + 3.5 =
    // 43.5 gives 44 at the right.
    EXPECT_EQ(bounds.top, 14);
    EXPECT_EQ(bounds.left, 14);
    EXPECT_EQ(bounds.bottom, 26);
    EXPECT_EQ(bounds.right, 44);
}

TEST_F(LineRenderingTest, APolylineHasNoGapsAndRoundJoins) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> points;
    } cases[] = {
        {"a right angle", {{10, 10}, {40, 12}, {42, 50}}},
        {"a sharp turn", {{8, 30}, {50, 20}, {12, 26}}},
        {"straight back", {{10, 32}, {50, 32}, {25, 32}}},
        {"a gentle zig-zag", {{5, 40}, {20, 30}, {35, 42}, {50, 28}, {60, 45}}},
        {"off the target's edge", {{-10, 5}, {30, 2}, {70, 60}}},
    };
    // Equal radii at both ends keep the expected shape a matter of distance alone. The renderer
    // gets h, the expectation uses r with the half pixel a solid line adds.
    const double h = 3.25, r = h + 0.5;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Image image = Preview(k.points, h, h, true);
        for (int y = 0; y < kLineSide; ++y)
            for (int x = 0; x < kLineSide; ++x) {
                // The smallest distance to any segment describes the union of the capsules. It
                // rounds the outer corners, leaves no gap at a join, and gives a stretch covered
                // twice, as in the straight turn back, the same mask as one covered once.
                double d = 1e9;
                for (size_t i = 1; i < k.points.size(); ++i)
                    d = std::min(d, SegmentDistance(x, y, k.points[i - 1], k.points[i]));
                // One step of the mask byte is allowed, since the expectation is worked out in
                // doubles and the renderer is given fixed-point values.
                EXPECT_NEAR(Mask(image, x, y), SolidMask(d, r), 1) << x << "," << y;
            }
    }
}

TEST_F(LineRenderingTest, ASoftEdgeFallsLinearlyAndCoverageOnlyGrows) {
    // A soft line gets no extra half pixel: coverage is 1 at the centre line and 0 at distance 6.
    // Three pixels away it is 0.5, so the mask is 127.
    const Image soft = Preview({{10, 30}, {50, 30}}, 6, 6, false);
    for (int d = 0; d <= 7; ++d)
        EXPECT_EQ(Mask(soft, 30, 30 + d), d >= 6 ? 0 : int(std::ceil((1.0 - d / 6.0) * 255.0 - 0.5))) << d;

    // A soft line laid over a solid one leaves its full pixels and only
    // raises the weaker ones.
    Image image(size_t(kLineSide) * kLineSide);
    // The renderer draws straight into this vector's memory, so it must keep its size and place
    // until the pass is over.
    ASSERT_TRUE(renderer.start_preview_line_rendering(image.data(), kLineSide, kLineSide, kInk));
    Rect r{};
    ASSERT_TRUE(renderer.render_line(At(10, 30), At(50, 30), Fix(2), Fix(2), &r, true, false));
    ASSERT_TRUE(renderer.render_line_end(&r, true, false));
    // The copy is taken after render_line_end, so that it holds the first line complete and any
    // later difference comes from the second one.
    const Image solid = image;
    // The second line crosses the first at (30, 30) within the same pass. A new start would turn
    // the image white again and leave nothing to compare.
    ASSERT_TRUE(renderer.render_line(At(30, 10), At(30, 50), Fix(6), Fix(6), &r, false, false));
    ASSERT_TRUE(renderer.render_line_end(&r, false, false));
    for (int y = 0; y < kLineSide; ++y)
        for (int x = 0; x < kLineSide; ++x) {
            const size_t i = size_t(y) * kLineSide + size_t(x);
            EXPECT_GE(image[i] >> 24, solid[i] >> 24) << x << "," << y;
            // A pixel already full must keep its colour bytes too, not just its mask, hence the
            // comparison of the whole word.
            if ((solid[i] >> 24) == 255) EXPECT_EQ(image[i], solid[i]) << x << "," << y;
        }
}

TEST_F(LineRenderingTest, AStartDiscWiderThanItsSegmentShowsWhole) {
    // The segment is 3 long, and its end disc reaches only to x = 34.5, while the start disc of
    // radius 9.5 reaches to 39.5. The pixels from 35 to 39 on this row therefore depend on the
    // start disc alone.
    const Image image = Preview({{30, 30}, {33, 30}}, 9, 1, true);
    // Ahead of the start point beyond the segment's end, within radius 9.5.
    EXPECT_EQ(Mask(image, 38, 30), 255);
    // Up, left and right of the start, a distance of 9 leaves half a pixel inside 9.5, so the mask
    // is 127 on each side. At x = 40 the distance is 10 and the pixel is outside.
    EXPECT_EQ(Mask(image, 30, 21), 127);
    EXPECT_EQ(Mask(image, 21, 30), 127);
    EXPECT_EQ(Mask(image, 39, 30), 127);
    EXPECT_EQ(Mask(image, 40, 30), 0);
}

TEST_F(LineRenderingTest, ASegmentOfNoLengthChangesNothingAndKeepsThePendingOne) {
    const Image plain = Preview({{10, 10}, {40, 40}}, 2, 2, true);
    Image image(size_t(kLineSide) * kLineSide);
    ASSERT_TRUE(renderer.start_preview_line_rendering(image.data(), kLineSide, kLineSide, kInk));
    // Four distinct values serve as a mark: a call that returns false must leave them alone, so a
    // caller can't take the rectangle as new.
    Rect r{1, 2, 3, 4};
    EXPECT_FALSE(renderer.render_line_end(&r, true, false)) << "nothing pending";
    EXPECT_FALSE(renderer.render_line(At(10, 10), At(10, 10), Fix(2), Fix(2), &r, true, false));
    EXPECT_FALSE(renderer.segment_pending());
    EXPECT_EQ(r.top, 1) << "the rectangle untouched";
    ASSERT_TRUE(renderer.render_line(At(10, 10), At(40, 40), Fix(2), Fix(2), &r, true, false));
    // Taken while the real segment is pending, to show that the empty one neither draws nor pushes
    // the pending one out.
    const Image started = image;
    EXPECT_FALSE(renderer.render_line(At(40, 40), At(40, 40), Fix(2), Fix(2), &r, true, false));
    EXPECT_EQ(image, started);
    EXPECT_TRUE(renderer.segment_pending());
    ASSERT_TRUE(renderer.render_line_end(&r, true, false));
    // The finished image must equal the one drawn without the empty segment, end cap included.
    EXPECT_EQ(image, plain);
}

TEST_F(LineRenderingTest, TheMaskModeRaisesMaskBytesThroughTheBrushProfile) {
    // The table is indexed by coverage, with 4096 standing for 1, so entry 2048 is what half
    // coverage becomes. The square gives 0.25 * 255 = 63.75, stored as 64. Kind 3 has no table and
    // leaves the coverage linear.
    struct Case {
        int kind;
        bool table;
        int entry2048;
    } cases[] = {
        {Im::kLineProfileSquare, true, 64},
        {Im::kLineProfileSmooth, true, 128},
        {Im::kLineProfileInverse, true, 191},
        {3, false, 0},
    };
    const Image pixels = Noise(kLineSide, kLineSide, 4, false);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        RIP::IPictureDatabase* picture = Database(kLineSide, kLineSide, pixels);
        Image cleared = pixels;
        for (uint32_t& p : cleared) p &= 0x00FFFFFFu;
        // The mask database holds colour in its lower bytes as well, so that the loop below can
        // see that the pass changes the mask byte and nothing else.
        RIP::IPictureDatabase* mask = Database(kLineSide, kLineSide, cleared);
        ASSERT_TRUE(renderer.start_picture_line_rendering(picture, kLineSide, kLineSide, mask, true, false, kInk, 0, k.kind));
        // Kind 3 comes last and must answer with no table although the kinds before it had one.
        ASSERT_EQ(renderer.profile_table() != nullptr, k.table);
        if (k.table) {
            EXPECT_EQ(renderer.profile_table()[2048], k.entry2048);
            EXPECT_EQ(renderer.profile_table()[0], 0);
            EXPECT_EQ(renderer.profile_table()[4096], 255);
        }
        Rect r{};
        ASSERT_TRUE(renderer.render_line(At(10, 30), At(50, 30), Fix(4), Fix(4), &r, false, false));
        ASSERT_TRUE(renderer.render_line_end(&r, false, false));
        renderer.end_line_rendering();
        EXPECT_EQ(Read(picture, kLineSide, kLineSide), pixels) << "the picture untouched";
        const Image out = Read(mask, kLineSide, kLineSide);
        // With radius 4 the coverage falls by a quarter per pixel. At d = 1 it is 0.75, which
        // reads entry 3072 of a table, or gives 191 without one.
        for (int d = 0; d <= 4; ++d) {
            const double c = 1.0 - d / 4.0;
            // Read after end_line_rendering: the table outlives the pass it was set up for.
            const uint8_t* table = renderer.profile_table();
            const int expect = d == 0   ? 255
                               : d == 4 ? 0
                               : table != nullptr ? table[size_t(std::ceil(c * 4096.0 - 0.5))]
                                                  : int(std::ceil(c * 255.0 - 0.5));
            EXPECT_EQ(int(out[size_t(30 + d) * kLineSide + 30] >> 24), expect) << d;
            EXPECT_EQ(out[size_t(30 + d) * kLineSide + 30] & 0xFFFFFFu, cleared[size_t(30 + d) * kLineSide + 30] & 0xFFFFFFu);
        }
    }
    // The square profile: coverage 0.5 at 2 pixels from the centre line.
    RIP::IPictureDatabase* picture = Database(kLineSide, kLineSide, pixels);
    RIP::IPictureDatabase* mask = Database(kLineSide, kLineSide, Image(size_t(kLineSide) * kLineSide, 0));
    // The last kind of the loop left no table, so this start has to build the square one anew. It
    // is also the table the last check expects to find kept.
    ASSERT_TRUE(renderer.start_picture_line_rendering(picture, kLineSide, kLineSide, mask, true, false, kInk, 0, 1));
    Rect r{};
    ASSERT_TRUE(renderer.render_line(At(10, 30), At(50, 30), Fix(4), Fix(4), &r, false, false));
    ASSERT_TRUE(renderer.render_line_end(&r, false, false));
    EXPECT_EQ(int(Read(mask, kLineSide, kLineSide)[size_t(32) * kLineSide + 30] >> 24), 64);
    // A kind outside 1 to 6 keeps the table as it is.
    ASSERT_TRUE(renderer.start_picture_line_rendering(picture, kLineSide, kLineSide, mask, true, false, kInk, 0, 9));
    ASSERT_NE(renderer.profile_table(), nullptr);
    EXPECT_EQ(renderer.profile_table()[2048], 64);
    renderer.end_line_rendering();
}

TEST_F(LineRenderingTest, UndoRenderColoursThePictureFromTheStoredPixelsByTheMask) {
    // Random mask bytes in the picture show that the colouring leaves them as they are. In the
    // mask database they start at 0, so what is there afterwards comes from the line.
    const Image pixels = Noise(kLineSide, kLineSide, 8, true);
    RIP::IPictureDatabase* picture = Database(kLineSide, kLineSide, pixels);
    Image stored = Noise(kLineSide, kLineSide, 9, false);
    for (uint32_t& p : stored) p &= 0x00FFFFFFu;
    RIP::IPictureDatabase* mask = Database(kLineSide, kLineSide, stored);
    // The mask database does two jobs here: its lower bytes are the stored colours to start from,
    // its top byte the coverage. 40000 is the weight of the ink, out of 65535, where the coverage
    // is full.
    ASSERT_TRUE(renderer.start_picture_line_rendering(picture, kLineSide, kLineSide, mask, true, true, kInk, 40000, 3));
    Rect r{};
    ASSERT_TRUE(renderer.render_line(At(10, 30), At(50, 30), Fix(4), Fix(4), &r, false, false));
    ASSERT_TRUE(renderer.render_line_end(&r, false, false));
    renderer.end_line_rendering();
    const Image m = Read(mask, kLineSide, kLineSide), out = Read(picture, kLineSide, kLineSide);
    for (int y = 20; y < 40; ++y)
        for (int x = 0; x < kLineSide; ++x) {
            const size_t i = size_t(y) * kLineSide + size_t(x);
            // Scales the weight by the mask byte, rounded to nearest: 255 gives 40000 and 127
            // gives 19922. It can't exceed 40000, so the narrowing to 16 bits below loses nothing.
            const uint32_t w = ((m[i] >> 24) * 40000 + 127) / 255;
            // Colouring goes by the reported rectangle, not by coverage. A pixel inside it with
            // mask 0 has weight 0 and takes the stored colour, while one outside keeps the
            // picture's own.
            const bool touched = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            const uint32_t expect =
                touched ? (pixels[i] & 0xFF000000u) | Utility::mix_colors(m[i], kInk, uint16_t(w))
                        : pixels[i];
            EXPECT_EQ(out[i], expect) << x << "," << y;
        }
    EXPECT_EQ(int(m[size_t(30) * kLineSide + 30] >> 24), 255);
}

TEST_F(LineRenderingTest, RowsThePictureCannotTakeAreToldAndOnlyThen) {
    // Memory runs out once the pass has started: the blank picture's cells
    // hold no tile of their own then, and the rows the line reaches cannot
    // be written; with memory to spare every row is.
    const Image blank(size_t(kLineSide) * kLineSide, 0xFF000000u);
    Image stored = Noise(kLineSide, kLineSide, 9, false);
    for (uint32_t& p : stored) p &= 0x00FFFFFFu;
    const struct {
        const char* name;
        bool undoRender;
    } cases[] = {{"the line's colour", false}, {"the undo-render colouring", true}};
    // One renderer runs through the four passes, so the refusal of the second must be forgotten by
    // the start of the third, which has memory to spare.
    for (const auto& k : cases)
        for (const bool shortOfMemory : {false, true}) {
            SCOPED_TRACE(testing::Message() << k.name << (shortOfMemory ? ", short of memory" : ""));
            RIP::IPictureDatabase* picture = Database(kLineSide, kLineSide, blank);
            RIP::IPictureDatabase* mask = k.undoRender ? Database(kLineSide, kLineSide, stored) : nullptr;
            ASSERT_TRUE(renderer.start_picture_line_rendering(picture, kLineSide, kLineSide, mask, k.undoRender,
                                                              k.undoRender, kInk, 40000, 3));
            orvella_test::HeldTiles held;
            if (shortOfMemory) held.HoldAll();
            Rect r{};
            // Both calls return true even when the rows can't be written. They tell that there was
            // something to draw, and a failed write shows in rows_refused alone.
            EXPECT_TRUE(renderer.render_line(At(10, 30), At(50, 30), Fix(4), Fix(4), &r, true, false));
            EXPECT_TRUE(renderer.render_line_end(&r, true, false));
            EXPECT_EQ(renderer.rows_refused(), shortOfMemory);
            // Tiles are given back before the pass ends and before the next round creates its
            // databases, which need them.
            held.ReleaseAll();
            renderer.end_line_rendering();
        }
}

TEST_F(LineRenderingTest, TheGreyModeRaisesAllFourBytesAndAFullPixelIsWhite) {
    Image image(size_t(kLineSide) * kLineSide);
    ASSERT_TRUE(renderer.start_preview_line_rendering(image.data(), kLineSide, kLineSide, kInk));
    Rect r{};
    // The last argument selects the grey mode, and start_preview has left the image white with
    // mask 0. A full pixel keeps that 0, while a partial one raises the mask byte along with the
    // colour, as the black image further down shows.
    ASSERT_TRUE(renderer.render_line(At(10, 30), At(50, 30), Fix(4), Fix(4), &r, false, true));
    ASSERT_TRUE(renderer.render_line_end(&r, false, true));
    EXPECT_EQ(image[size_t(30) * kLineSide + 30], 0x00FFFFFFu) << "full: the colour bytes white, the mask byte kept";
    // White's blue byte is already 255: nothing partial shows over it.
    EXPECT_EQ(image[size_t(32) * kLineSide + 30], 0x00FFFFFFu);
    // Blackens the buffer in the middle of the pass, because starting again would make it white.
    // At distance 2 of radius 4 the coverage is 0.5, and 127 is 0x7F in each of the four bytes.
    std::fill(image.begin(), image.end(), 0u);
    ASSERT_TRUE(renderer.render_line(At(10, 30), At(50, 30), Fix(4), Fix(4), &r, false, true));
    ASSERT_TRUE(renderer.render_line_end(&r, false, true));
    EXPECT_EQ(image[size_t(32) * kLineSide + 30], 0x7F7F7F7Fu) << "coverage 0.5 on black";
    renderer.end_line_rendering();
}

TEST_F(LineRenderingTest, RefusedRowBuffersDrawNothingAndBoundsAreClipped) {
    RIP::IPictureDatabase* picture = Database(kLineSide, kLineSide, Image(size_t(kLineSide) * kLineSide, 0));
    // The flag is not cleared in this test, yet the second start must succeed, so a refusal has to
    // hold for a single start.
    renderer.refuseRowBuffers = true;
    EXPECT_FALSE(renderer.start_picture_line_rendering(picture, kLineSide, kLineSide, nullptr, false, false, kInk, 0, 0));
    Rect r{};
    // Either call may be the one that declines after a failed start, so they are tested together.
    // The picture being unchanged is the real condition.
    EXPECT_FALSE(renderer.render_line(At(10, 10), At(20, 20), Fix(2), Fix(2), &r, true, false) &&
                 renderer.render_line_end(&r, true, false));
    EXPECT_EQ(Read(picture, kLineSide, kLineSide), Image(size_t(kLineSide) * kLineSide, 0));

    ASSERT_TRUE(renderer.start_picture_line_rendering(picture, kLineSide, kLineSide, nullptr, false, false, kInk, 0, 0));
    // Rectangles are top, left, bottom, right, rounded outwards and clipped to the 64 by 64
    // picture. In the first case the left edge is the smaller of 10 - 2 and 20 - 4, so 8, and the
    // bottom is 30 + 4 = 34; solid moves the edges half a pixel further, to 7 and 35. The last
    // case has radius 0, yet its rectangle is that of radius 0.5: 10.25 - 0.5 = 9.75 gives left 9.
    struct Case {
        double x1, y1, x2, y2, h1, h2;
        bool solid, inside;
        Rect rect;
    } cases[] = {
        {10, 10, 20, 30, 2, 4, false, true, {8, 8, 34, 24}},
        {10, 10, 20, 30, 2, 4, true, true, {7, 7, 35, 25}},
        {-20, -20, 70, 3, 1, 1, false, true, {0, 0, 4, 64}},
        {-20, -20, -5, -9, 2, 2, false, false, {}},
        {70, 10, 90, 30, 2, 2, true, false, {}},
        {10.25, 10.75, 10.75, 11.25, 0, 0, false, true, {10, 9, 12, 12}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x1 << "," << k.y1 << " to " << k.x2 << "," << k.y2);
        Rect out{};
        ASSERT_EQ(renderer.render_line_rect(At(k.x1, k.y1), At(k.x2, k.y2), Fix(k.h1), Fix(k.h2), &out, k.solid),
                  k.inside);
        // A segment wholly off the picture has no rectangle to compare.
        if (!k.inside) continue;
        EXPECT_EQ(out.top, k.rect.top);
        EXPECT_EQ(out.left, k.rect.left);
        EXPECT_EQ(out.bottom, k.rect.bottom);
        EXPECT_EQ(out.right, k.rect.right);
    }
    renderer.end_line_rendering();
}

} // namespace
} // namespace imaging_test
