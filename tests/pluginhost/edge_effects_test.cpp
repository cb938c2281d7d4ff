// The edge effects' settings record and engine: the packed form byte for
// byte, the defaults, the range checks, the dialogs' conversions and the
// profile preview, the shared numeric functions, contours traced on the
// grid of pixel corners, the stamp, and burnt, torn and bevelled renders
// that stay in range and repeat bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "plugins/builtin/edge_render.h"
#include "plugins/builtin/edge_settings.h"

namespace edge_effects_test {

using namespace Zantiq::Orvella::Plugins::Builtin::Edges;

// The size field is floored at 1 because a reference length of 0 is refused, so even a 0 x 0
// request gives a usable record. The sides must be in place before the kind's defaults are
// applied. A failed EXPECT_TRUE does not stop the test, so the record is returned either way.
EdgeRecord Defaults(int64_t kind, int16_t rows, int16_t cols) {
    EdgeRecord r;
    r.effectKind = kind;
    r.rows = rows;
    r.cols = cols;
    r.size = std::max<int16_t>({1, rows, cols});
    EXPECT_TRUE(set_builtin_defaults(r));
    return r;
}

// A layer of `rows` x `cols` transparent pixels with opaque `colour` pixels
// where `opaque` says so, rendered by the engine.
struct Layer {
    // The planes hold raw pointers into the vectors beside them. A Layer must stay where it was
    // built and its vectors must not be resized, because a copy's planes would still point at the
    // original's buffers.
    EdgeRecord record;
    EdgeParams p;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> vertices;
    std::vector<float> heights, edger, vertexZ, smooth;
    EdgePlanes planes;

    // The pixel test receives coordinates of the layer before any growth, with 0, 0 at its top
    // left. The colour's top byte counts transparency: 0x00 is opaque and 0xFF fully transparent.
    // The parameters come first because they give the size of each buffer.
    Layer(const EdgeRecord& r, bool (*opaque)(int x, int y), uint32_t colour = 0x00806040u) : record(r) {
        prepare_params(record, p);
        pixels.assign(size_t(p.pRows) * size_t(p.pCols), 0xFFFFFFFFu);
        // Centres the content in the grown plane. A 40 pixel side grown to 60 is shifted by 10,
        // and one of 100 grown to 125 by 12, the odd pixel falling to the right or bottom.
        const int dy = (p.pRows - r.rows) / 2, dx = (p.pCols - r.cols) / 2;
        for (int y = 0; y < r.rows; ++y)
            for (int x = 0; x < r.cols; ++x)
                if (opaque(x, y)) pixels[size_t(y + dy) * size_t(p.pCols) + size_t(x + dx)] = colour;
        vertices.assign(size_t(p.vRows) * size_t(p.vCols), 0);
        heights.assign(pixels.size(), 0);
        edger.assign(size_t(p.edgerSpan) * size_t(p.edgerSpan), 0);
        vertexZ.assign(vertices.size(), 0);
        // One line of scratch space, long enough for either a row or a column of the vertex grid.
        smooth.assign(size_t(std::max(p.vRows, p.vCols)), 0);
        planes.pRows = p.pRows;
        planes.pCols = p.pCols;
        planes.vRows = p.vRows;
        planes.vCols = p.vCols;
        planes.pixels = pixels.data();
        planes.vertices = vertices.data();
        planes.heights = heights.data();
        planes.edger = edger.data();
        planes.vertexZ = vertexZ.data();
        planes.smooth = smooth.data();
    }
    // The seed comes from the record, so two layers built from equal records draw the same random
    // edge. The pixels are overwritten in place, and a second call would work on the first one's
    // result.
    void render() { render_edges(record, p, planes, record_seed(record)); }
    uint8_t flag(int x, int y) const { return vertices[size_t(y) * size_t(p.vCols) + size_t(x)]; }
};

TEST(EdgeSettings, ThePackedRecordIsBigEndianWithTheKindInMachineOrderAndReopensByteForByte) {
    EdgeRecord r = Defaults(kBevel, 300, 200);
    r.floater = &r; // a host reference is never written
    uint8_t bytes[kRecordSize];
    pack(r, bytes);
    // The first eight bytes are the reference's place and stay zero although it was set above.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], 0) << i;
    int64_t kind = 0;
    std::memcpy(&kind, bytes + 8, 8);
    EXPECT_EQ(kind, kBevel);
    EXPECT_EQ(bytes[18], 1);
    // After the four 0xFF bytes come rows, columns and size, high byte first: 0x012C is 300,
    // 0x00C8 is 200, and the size is the longer side, 300 again.
    const uint8_t sizes[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x2C, 0x00, 0xC8, 0x01, 0x2C};
    EXPECT_EQ(std::memcmp(bytes + 22, sizes, sizeof sizes), 0);
    const uint8_t margin[] = {0x00, 0x00, 0x40, 0x00}, direction[] = {0x00, 0x78, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(bytes + 36, margin, 4), 0);
    EXPECT_EQ(std::memcmp(bytes + 60, direction, 4), 0);
    EXPECT_EQ(bytes[48], 0xE0);
    EXPECT_EQ(bytes[100], 0xF0);
    // Any bytes come back as they were, apart from the reference.
    uint8_t any[kRecordSize], again[kRecordSize];
    // The multiplier is odd, so no value repeats within 256 bytes and a swapped or misplaced field
    // shows up. It also puts odd values into the flags, which must be kept as read and not tidied
    // to 0 or 1.
    for (size_t i = 0; i < kRecordSize; ++i) any[i] = uint8_t(i * 37 + 11);
    EdgeRecord read;
    unpack(any, read);
    // The source bytes here start 11, 48, 85, so a null result shows that the reference is not
    // taken from the block.
    EXPECT_EQ(read.floater, nullptr);
    pack(read, again);
    EXPECT_EQ(std::memcmp(any + 8, again + 8, kRecordSize - 8), 0);
}

TEST(EdgeSettings, EachKindHasItsDefaultsAndAnUnknownKindOnlyTheCommonPart) {
    const EdgeRecord burn = Defaults(kBurn, 10, 10), tear = Defaults(kTear, 10, 10), bevel = Defaults(kBevel, 10, 10);
    EXPECT_EQ(burn.outerMargin, 3276);
    EXPECT_EQ(burn.usePaperTexture, 0);
    EXPECT_EQ(tear.usePaperTexture, 1);
    EXPECT_EQ(tear.colorRed, 0xD2D2);
    EXPECT_EQ(bevel.cliffSlope, degrees(45));
    EXPECT_EQ(bevel.lightHeight, degrees(60));
    for (const EdgeRecord* r : {&burn, &tear, &bevel}) EXPECT_EQ(record_fault(*r), nullptr);
    // A false return does not mean an untouched record: the common part is still filled in, while
    // a kind's own setting such as margin keeps its 777.
    EdgeRecord odd;
    odd.effectKind = 4;
    odd.margin = 777;
    EXPECT_FALSE(set_builtin_defaults(odd));
    EXPECT_EQ(odd.margin, 777);
    EXPECT_EQ(odd.interiorEdges, 1);
    // Stored defaults take the settings but not the kind or the sizes.
    uint8_t stored[kRecordSize];
    EdgeRecord other = Defaults(kTear, 50, 60);
    other.jaggedness = 0x1234;
    pack(other, stored);
    // The stored block is a tear of 50 x 60 and the target a burn of 10 x 20, so whatever leaks
    // across is visible. Only the jaggedness may arrive.
    EdgeRecord r = Defaults(kBurn, 10, 20);
    apply_stored_defaults(stored, r);
    EXPECT_EQ(r.effectKind, kBurn);
    EXPECT_EQ(r.rows, 10);
    EXPECT_EQ(r.jaggedness, 0x1234);
}

TEST(EdgeSettings, OutOfRangeRecordsAndBlocksAreRefusedBeforeAnyRender) {
    const struct {
        const char* what;
        void (*change)(EdgeRecord&);
    } cases[] = {
        {"kind 4", [](EdgeRecord& r) { r.effectKind = 4; }},
        {"kind 0", [](EdgeRecord& r) { r.effectKind = 0; }},
        {"a right-angled cliff", [](EdgeRecord& r) { r.cliffSlope = degrees(90); }},
        {"a right-angled base", [](EdgeRecord& r) { r.baseSlope = degrees(-90); }},
        {"a right-angled rim", [](EdgeRecord& r) { r.rimSlope = degrees(270); }},
        {"margin above 1", [](EdgeRecord& r) { r.margin = kFixedOne + 1; }},
        {"negative rows", [](EdgeRecord& r) { r.rows = -1; }},
        {"a zero reference length", [](EdgeRecord& r) { r.size = 0; }},
        {"negative intensity", [](EdgeRecord& r) { r.intensity = -1; }},
        {"growth past the largest layer", [](EdgeRecord& r) {
             // 30000 still fits a 16 bit side, so the sides alone are not at fault. With a full
             // margin wholly outside, growth on both sides would bring each to about 90000, which
             // no longer fits.
             r.rows = r.cols = r.size = 30000;
             r.margin = kFixedOne;
             r.overhang = kFixedOne;
         }},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh bevel whose defaults pass, so the single change is the
        // only possible cause of a fault.
        EdgeRecord r = Defaults(kBevel, 100, 100);
        c.change(r);
        EXPECT_NE(record_fault(r), nullptr) << c.what;
        uint8_t bytes[kRecordSize];
        // Packing does not check anything, so a bad record reaches the block check as bytes and
        // must be refused there as well.
        pack(r, bytes);
        EXPECT_NE(block_fault(bytes, kRecordSize), nullptr) << c.what;
    }
    uint8_t bytes[kRecordSize];
    pack(Defaults(kTear, 10, 10), bytes);
    EXPECT_EQ(block_fault(bytes, kRecordSize), nullptr);
    EXPECT_NE(block_fault(bytes, kRecordSize - 1), nullptr);
    EXPECT_NE(block_fault(nullptr, kRecordSize), nullptr);
}

TEST(EdgeSettings, TheDialogConversionsFollowTheDegreeTables) {
    EXPECT_EQ(getLightDirectionDegreeOf(1, 0), 0);
    EXPECT_EQ(getLightDirectionDegreeOf(0, 1), 90);
    EXPECT_EQ(getLightDirectionDegreeOf(-1, 0), 180);
    const RGBColor c = convertPixelToRGBColor(0x00FF8000u);
    EXPECT_EQ(c.red, 65535);
    // Eight bits widen to sixteen by multiplying by 257, so that 255 reaches 65535 exactly; 128
    // becomes 32896.
    EXPECT_EQ(c.green, 32896);
    EXPECT_EQ(c.blue, 0);
    EXPECT_EQ(convertRGBColorToPixel({65535, 65535, 65535}), 0x00FFFFFFu);
    float x, y, z;
    // A full negative turn must be accepted as a direction. At a height of 90 degrees the vector
    // points straight along z whatever the direction is.
    lightDirectionAndHeightToXYZ(-360, 90, x, y, z);
    EXPECT_NEAR(z, 1, 1e-5);
    EXPECT_EQ(getLightHeightDegreeOf(0.5f, 0, 0.5f), 45);
}

TEST(EdgeSettings, TheProfilePreviewDrawsAnyWidthWithinItsSamples) {
    const EdgeRecord r = Defaults(kBevel, 100, 100);
    // 22 is the narrowest picture accepted; 21 is refused below.
    for (int width : {22, 170, 171, 400}) {
        // The plateau is half the bevel width high: a square picture holds it.
        const int height = width;
        // The picture starts as zeros, so a top byte of 0xFF in every pixel proves that each one
        // was drawn.
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
        ASSERT_TRUE(draw_profile(r, width, height, pixels.data())) << width;
        for (uint32_t v : pixels) ASSERT_EQ(v >> 24, 0xFFu);
        // The plateau's columns on the right are grey at the bottom, white on top.
        EXPECT_EQ(pixels[size_t(height - 1) * size_t(width) + size_t(width - 1)] & 0xFFFFFF, 0x909090u) << width;
        EXPECT_EQ(pixels[size_t(width - 1)] & 0xFFFFFF, 0xFFFFFFu) << width;
    }
    std::vector<uint32_t> small(21 * 40);
    EXPECT_FALSE(draw_profile(r, 21, 40, small.data()));
}

TEST(EdgeNumbers, DegreeTablesDistancesAndAngles) {
    const DegreeTables& t = degree_tables();
    EXPECT_EQ(t.cosD[0], 1.0f);
    EXPECT_EQ(t.sinD[45], t.cosD[45]);
    EXPECT_NEAR(t.sinD[30], 0.5, 1e-4);
    EXPECT_NEAR(t.cosD[300], 0.5, 1e-4);
    EXPECT_NEAR(hypotenuse_float(3, 4), 5, 1e-5);
    EXPECT_EQ(hypotenuse_float(0, 0), 0);
    const struct {
        float x, y;
        int angle;
    } angles[] = {{1, 1, 45}, {0, 1, 90}, {-1, 0, 180}, {0, -1, 270}, {0, 0, 0}, {1, -0.001f, 360}, {1, 0, 0}};
    // The result is rounded to whole degrees, so it can be 360 as well as 0: a y of -0.001 is
    // about 359.94 degrees and rounds up, while exactly 0 gives 0. The zero vector also gives 0.
    for (const auto& a : angles) EXPECT_EQ(AngleOfXY(a.x, a.y), a.angle) << a.x << " " << a.y;
}

TEST(EdgeNumbers, TheTriangleSmoothingKeepsConstantsAndWeighsOneTwoOne) {
    std::vector<float> row(10, 3.0f), scratch(10);
    // The arguments after the data are the step between values and their count. The scratch buffer
    // is separate and here holds at least one full line.
    smooth_array(5, row.data(), 1, 10, scratch.data());
    for (float v : row) EXPECT_FLOAT_EQ(v, 3.0f);
    std::vector<float> ramp{0, 1, 2, 3, 4, 5};
    smooth_array(1, ramp.data(), 1, 6, scratch.data());
    // At an end the outermost value stands in for its missing neighbour: (0 + 2 * 0 + 1) / 4 =
    // 0.25. Inside a straight ramp the neighbours balance and nothing changes.
    EXPECT_FLOAT_EQ(ramp[0], 0.25f);
    for (int i = 1; i < 5; ++i) EXPECT_FLOAT_EQ(ramp[i], float(i));
    // A column: every other value.
    std::vector<float> column{4, 9, 0, 9, 8, 9};
    // A step of 2 over three values picks 4, 0 and 8. They become (4 + 8 + 0) / 4 = 3, (4 + 0 + 8)
    // / 4 = 3 and (0 + 16 + 8) / 4 = 6, and the 9s between them must not be touched.
    smooth_convolve(1, column.data(), 2, 3, scratch.data());
    EXPECT_FLOAT_EQ(column[0], 3.0f);
    EXPECT_FLOAT_EQ(column[2], 3.0f);
    EXPECT_FLOAT_EQ(column[4], 6.0f);
    EXPECT_EQ(column[1], 9);
}

TEST(EdgeContours, OnePixelAndTwoCornerPixelsMakeOneContourEach) {
    EdgeRecord r = Defaults(kTear, 3, 3);
    Layer one(r, [](int x, int y) { return x == 1 && y == 1; });
    build_vertex_grid(one.planes);
    // Vertex x, y is the top left corner of pixel x, y, so pixel 1, 1 owns the vertices from 1, 1
    // to 2, 2. Only the bottom right one carries the extra 0x04 that marks a contour's start.
    EXPECT_EQ(one.flag(1, 1), 0xFA);
    EXPECT_EQ(one.flag(2, 1), 0xFA);
    EXPECT_EQ(one.flag(1, 2), 0xFA);
    EXPECT_EQ(one.flag(2, 2), 0xFE);
    EXPECT_EQ(one.flag(0, 0), 0);
    // Measuring walks the four sides of the pixel and clears the start mark, so the flags have to
    // be checked before this call. The grid can still be followed afterwards.
    EXPECT_EQ(measure_contour(one.planes, 2, 2), 4);
    EXPECT_EQ(one.flag(2, 2) & 0x04, 0) << "the start mark is taken";
    // Direction and position are both input and output: each call goes on from where the last one
    // stopped.
    int16_t d = 0, x = 2, y = 2;
    follow_contour(one.planes, 1, &d, &x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1) << "bottom-right, then top-right";

    Layer two(Defaults(kTear, 4, 4), [](int x, int y) { return (x == 1 && y == 1) || (x == 2 && y == 2); });
    build_vertex_grid(two.planes);
    // The two pixels touch only at this vertex. The contour passes through it twice and joins
    // them, giving one length of 8 instead of two of 4.
    EXPECT_EQ(two.flag(2, 2), 0xFD);
    EXPECT_EQ(measure_contour(two.planes, 3, 3), 8);
    // 8 is a whole lap and 13 a lap and five steps more. A negative count must undo the walk
    // exactly, restoring the direction too, even through the shared corner.
    for (int n : {1, 3, 8, 13}) {
        int16_t dd = 0, xx = 3, yy = 3;
        follow_contour(two.planes, n, &dd, &xx, &yy);
        follow_contour(two.planes, -n, &dd, &xx, &yy);
        EXPECT_EQ(dd, 0);
        EXPECT_EQ(xx, 3);
        EXPECT_EQ(yy, 3) << n;
    }
}

TEST(EdgeStamps, TheTearAndBurnSlopesFallFromTheCore) {
    const struct {
        int64_t kind;
        float slope;
        // The expected heights at 2, 6, 11, 16 and 20 pixels from the centre, the last being the
        // full margin.
        float at[5];
    } cases[] = {{kTear, 1.0f, {0.963f, 0.809f, 0.594f, 0.332f, 0.073f}},
                 {kBurn, 0.7f, {0.956f, 0.775f, 0.522f, 0.214f, 0.011f}}};
    for (const auto& c : cases) {
        EdgeRecord r = Defaults(c.kind, 80, 80);
        r.margin = kFixedOne / 4; // 20 pixels
        r.outerMargin = 0;
        r.windStrength = 0;
        EdgeParams p;
        prepare_params(r, p);
        // The distances below are only right for this core, so the test stops here if it differs.
        ASSERT_EQ(p.edgerCore, 1.0f);
        std::vector<float> edger(size_t(p.edgerSpan) * size_t(p.edgerSpan));
        fill_edger(r, p, c.slope, edger.data());
        // Cell j of the centre row lies j - radius + 0.5 (and a little) from
        // the centre: the value at a whole distance d lies between the cells
        // either side of it, the profile falling outward.
        auto along = [&](int j) { return edger[size_t(p.edgerRadius) * size_t(p.edgerSpan) + size_t(j)]; };
        // -1 marks the core, apart from the slope's own values between 0 and 1.
        EXPECT_EQ(along(p.edgerRadius), -1.0f);
        const int distances[] = {2, 6, 11, 16, 20};
        for (int i = 0; i < 5; ++i) {
            const int d = distances[i];
            // For a distance of 2 the cells lie at about 1.5 and 2.5, so the inner one must be at
            // least the expected value and the outer one at most that, with 0.002 of slack for
            // rounding.
            EXPECT_GE(along(p.edgerRadius + d - 1) + 0.002f, c.at[i]) << c.kind << " " << d;
            EXPECT_LE(along(p.edgerRadius + d) - 0.002f, c.at[i]) << c.kind << " " << d;
        }
        // The stamp reaches 0 at its last cell, so it ends without a step.
        EXPECT_EQ(along(p.edgerSpan - 1), 0.0f);
    }
}

// 40 x 30 pixels, which leaves a transparent border of 10 on each side of the 50 x 60 layers used
// below.
bool Square(int x, int y) { return x >= 10 && x < 50 && y >= 10 && y < 40; }

TEST(EdgeRenders, BurnTearAndBevelChangeOnlyContentStayInRangeAndRepeatBitForBit) {
    for (int64_t kind : {kBurn, kTear, kBevel}) {
        SCOPED_TRACE(kind);
        EdgeRecord r = Defaults(kind, 50, 60);
        r.usePaperTexture = 0;
        Layer a(r, Square), b(r, Square);
        a.render();
        b.render();
        EXPECT_EQ(a.pixels, b.pixels);
        int changed = 0;
        for (int y = 0; y < a.p.pRows; ++y)
            for (int x = 0; x < a.p.pCols; ++x) {
                const uint32_t v = a.pixels[size_t(y) * size_t(a.p.pCols) + size_t(x)];
                // The square is looked up directly in plane coordinates, which is right only while
                // the record adds no growth round the layer. Transparent pixels must keep all four
                // bytes, not just the top one.
                if (!Square(x, y)) EXPECT_EQ(v, 0xFFFFFFFFu) << x << "," << y;
                else changed += v != 0x00806040u;
            }
        EXPECT_GT(changed, 100);
        // Another seed gives another ragged edge; a bevel has no random draws.
        Layer c(r, Square);
        // The engine is called directly because render() would always take the record's own seed.
        render_edges(r, c.p, c.planes, record_seed(r) + 1);
        if (kind == kBevel) EXPECT_EQ(c.pixels, a.pixels);
        else EXPECT_NE(c.pixels, a.pixels);
    }
}

TEST(EdgeRenders, StrongTearsStampCoresAndOverhangsStayInsideTheBytes) {
    // A tear three times as strong as the dialog allows: the top byte no
    // longer wraps past 255 (fully transparent stays fully transparent).
    EdgeRecord tear = Defaults(kTear, 50, 60);
    tear.intensity = 3 * kFixedOne;
    Layer strong(tear, Square, 0x40806040u);
    strong.render();
    // The content starts at 0x40 and a tear may only make it more transparent. A sum that wrapped,
    // such as 0x40 + 0xE0 = 0x120, would be stored as 0x20 and fail here.
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 50; ++x) EXPECT_GE(strong.pixels[size_t(y) * 60 + size_t(x)] >> 24, 0x40u);
    // A stamp of core alone (margin 0) leaves only -1 heights: the carved
    // pixels burn away instead of dividing by a zero depth.
    for (int64_t kind : {kBurn, kTear}) {
        EdgeRecord r = Defaults(kind, 50, 60);
        r.margin = 0;
        r.outerMargin = kFixedOne / 10;
        Layer cores(r, Square);
        cores.render();
        // Pixel 10, 10 is the square's corner, where the stamps pass; 30, 25 is its middle, out of
        // their reach, and keeps its colour.
        EXPECT_EQ(cores.pixels[size_t(10) * 60 + 10] >> 24, 0xFFu) << kind;
        EXPECT_EQ(cores.pixels[size_t(25) * 60 + 30], 0x00806040u) << kind;
    }
    // An outside portion larger than the coverage of soft pixels.
    EdgeRecord bevel = Defaults(kBevel, 40, 40);
    bevel.overhang = kFixedOne;
    bevel.margin = kFixedOne / 4;
    // A top byte of 0xF0 leaves a coverage of only 15 out of 255.
    Layer soft(bevel, [](int x, int y) { return x >= 8 && x < 32 && y >= 8 && y < 32; }, 0xF0FFFFFFu);
    // A quarter of 40 is 10 pixels, all of it outside, added on both sides.
    EXPECT_EQ(soft.p.pRows, 60);
    soft.render();
    for (uint32_t v : soft.pixels) EXPECT_LE((v >> 16) & 0xFF, 255u);
}

TEST(EdgeRenders, TheBevelGrowsByItsOutsidePortionAndLightsAFlatPlateauEvenly) {
    EdgeRecord r = Defaults(kBevel, 100, 100);
    r.overhang = kFixedOne / 2;
    EdgeParams p;
    prepare_params(r, p);
    // Half of the bevel width lies outside, which is 12.5 pixels a side and 25 in all.
    EXPECT_EQ(p.pRows, 125);
    EXPECT_EQ(p.pCols, 125);
    // Slopes: transition 0 leaves no cliff, transition 1 no rim.
    r.transition = 0;
    // The same parameters are prepared again, so values from the earlier call must be replaced and
    // not kept.
    prepare_params(r, p);
    EXPECT_EQ(p.cliffR1, 0);
    EXPECT_EQ(p.cliffR3, 0);
    r.transition = kFixedOne;
    prepare_params(r, p);
    EXPECT_FLOAT_EQ(bevel_heightOfR(p, 1.5f), p.heightFloat);
    // The middle of a large square is a flat plateau: every pixel there gets
    // the same light.
    EdgeRecord flat = Defaults(kBevel, 80, 80);
    // The bevel is a tenth of 80, 8 pixels wide. Both sampled plateau pixels are at least 25
    // pixels from the square's edge, well clear of it, while row 5 is the square's top row.
    flat.margin = kFixedOne / 10;
    Layer square(flat, [](int x, int y) { return x >= 5 && x < 75 && y >= 5 && y < 75; });
    square.render();
    const uint32_t centre = square.pixels[size_t(40) * size_t(square.p.pCols) + 40];
    EXPECT_EQ(square.pixels[size_t(30) * size_t(square.p.pCols) + 50], centre);
    EXPECT_NE(square.pixels[size_t(5) * size_t(square.p.pCols) + 40], centre) << "the rim is lit otherwise";
}

} // namespace edge_effects_test
