// Anti-aliased one-pixel lines: the watercolour pixel operations, the span
// loops' coverage rules on a block of their own, and whole segments drawn
// tile by tile into real pictures (rectangles, tile borders, picture edges,
// the selection, masks, watercolour layers, sampling, jitter, threads).
#include <omp.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/media/aa_line.h"
#include "brush/media/aa_line_mix.h"
#include "brush/media/wc_line_ops.h"
#include "picture/layers_neighbour.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"
#include "support/golden_image.h"
#include "utility/color_mix.h"
#include "utility/random.h"
#include "utility/simd_level.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace simd = Zantiq::Orvella::Utility::simd;

namespace aa_line_tests {

// ---- watercolour pixel operations

// Densities of the test's absorption table: four per channel step.
int D(int v) { return std::min(1023, 4 * v); }

// Calls the pixel operations directly on single words, with a table whose entries can be worked
// out by hand: channel value 0x40 is 64 and gives density 256. The operations read global
// settings, so these are saved and put back around each test.
class WcLineOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 256; ++i)
            table[size_t(i)] = int16_t(D(i));
        saved_settings = Brush::g_wc_line_settings;
    }
    void TearDown() override { Brush::g_wc_line_settings = saved_settings; }
    // A density word holds three ten-bit fields, red from bit 20, green from bit 10 and blue from
    // bit 0. The values are not masked, so each has to lie in 0..1023 or it spills into the next
    // field.
    static uint32_t Pack(int r, int g, int b) { return (uint32_t(r) << 20) | (uint32_t(g) << 10) | uint32_t(b); }
    // Water is a float kept as the bits of a 32-bit word. memcpy converts it because reading a
    // float through a pointer to an integer type is undefined.
    static uint32_t Water(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return bits;
    }
    static float Float(uint32_t bits) {
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    std::array<int16_t, 256> table{};
    Brush::wc_line_settings saved_settings;
};

TEST_F(WcLineOpsTest, GrainyOperationsDepositTheColoursDensities) {
    Brush::g_wc_line_settings.grainy_wetness = 2.0f;
    const uint32_t color = 0x00402010; // densities 256, 128, 64
    // Full coverage is 65536. Build-up adds the colour's density, so 900 + 256 and 1000 + 128 stop
    // at 1023 while 10 + 64 gives 74. Abrasion moves by the covered part of the gap: at half
    // coverage 300 goes to 300 - 44 / 2 = 278. The water gains wetness x coverage, 2 x 0.5 = 1.
    struct Case {
        Brush::wc_line_proc op;
        uint32_t density;
        int coverage;
        uint32_t density_after;
        float water_after;
    } cases[] = {
        {Brush::WCGrainyWetBuildup, 0, 65536, Pack(256, 128, 64), 2.0f},
        {Brush::WCGrainyWetAbrasive, 0, 65536, Pack(256, 128, 64), 2.0f},
        {Brush::WCGrainyWetBuildup, Pack(900, 1000, 10), 65536, Pack(1023, 1023, 74), 2.0f},   // limited at 1023
        {Brush::WCGrainyWetAbrasive, Pack(900, 1000, 10), 65536, Pack(256, 128, 64), 2.0f},   // moves to the colour
        {Brush::WCGrainyWetAbrasive, Pack(300, 0, 0), 32768, Pack(278, 64, 32), 1.0f},        // half way
        {Brush::WCGrainyWetBuildup, Pack(5, 6, 7), 0, Pack(5, 6, 7), 0.0f},                   // no coverage
        {Brush::WCGrainyWetAbrasive, Pack(5, 6, 7), 0, Pack(5, 6, 7), 0.0f},
    };
    for (const Case& c : cases) {
        uint32_t density = c.density, water = Water(0.0f);
        c.op(table.data(), color, &density, &water, c.coverage);
        EXPECT_EQ(density, c.density_after);
        EXPECT_FLOAT_EQ(Float(water), c.water_after);
    }
    // Repeated build-up keeps darkening up to the limit; abrasion stays put.
    uint32_t built = 0, abraded = 0, w1 = 0, w2 = 0;
    for (int i = 0; i < 10; ++i) {
        Brush::WCGrainyWetBuildup(table.data(), color, &built, &w1, 65536);
        Brush::WCGrainyWetAbrasive(table.data(), color, &abraded, &w2, 65536);
    }
    // Ten build-ups of 256, 128 and 64 come to 2560, 1280 and 640, so only the last field stays
    // below the limit. Abrasion has reached the colour after the first pass.
    EXPECT_EQ(built, Pack(1023, 1023, 640));
    EXPECT_EQ(abraded, Pack(256, 128, 64));
    EXPECT_FLOAT_EQ(Float(w1), 20.0f); // the grainy water has no limit
}

TEST_F(WcLineOpsTest, LatticeOperationsMixPigmentIntoTheWater) {
    Brush::g_wc_line_settings = {0.0f, 1.0f, 0.5f, 1.0f}; // wetness 1, concentration 0.5, opacity 1
    const uint32_t color = 0x00804020;             // densities 512, 256, 128
    // Into dry paper: the density is D x C x O whatever the coverage above 6.
    for (int coverage : {7, 1000, 65536}) {
        uint32_t density = 0, water = Water(0.0f);
        Brush::WCRealWetBuildup(table.data(), color, &density, &water, coverage);
        EXPECT_NEAR(double((density >> 20) & 0x3FF), 256.0, 1.0) << coverage;
        EXPECT_NEAR(double((density >> 10) & 0x3FF), 128.0, 1.0) << coverage;
        EXPECT_NEAR(double(density & 0x3FF), 64.0, 1.0) << coverage;
    }
    // The water moves toward 100 by 0.01 x amount of the gap (amount 10 here).
    uint32_t density = 0, water = Water(50.0f);
    Brush::WCRealWetBuildup(table.data(), color, &density, &water, 65536);
    EXPECT_FLOAT_EQ(Float(water), 55.0f);
    // Cover raises a channel toward the colour's density and never lowers one.
    density = Pack(500, 10, 0);
    water = Water(0.0f);
    Brush::WCRealWetCover(table.data(), color, &density, &water, 65536);
    EXPECT_EQ((density >> 20) & 0x3FF, 500u);
    EXPECT_NEAR(double((density >> 10) & 0x3FF), 128.0, 1.0);
    EXPECT_NEAR(double(density & 0x3FF), 64.0, 1.0);
    EXPECT_FLOAT_EQ(Float(water), 10.0f);
    // Coverage of 6 or less, no opacity or no wetness: nothing changes.
    struct Off {
        Brush::wc_line_settings s;
        int coverage;
    } offs[] = {{{0, 1, 0.5f, 1}, 6}, {{0, 1, 0.5f, 0}, 65536}, {{0, 0, 0.5f, 1}, 65536}};
    // Each row removes one of the three conditions: coverage, opacity, wetness. The water starts
    // at 5 and not 0, so an operation that touched only the water would be seen too.
    for (const Off& o : offs) {
        Brush::g_wc_line_settings = o.s;
        for (Brush::wc_line_proc op : {Brush::WCRealWetBuildup, Brush::WCRealWetCover}) {
            uint32_t d = Pack(1, 2, 3), w = Water(5.0f);
            op(table.data(), color, &d, &w, o.coverage);
            EXPECT_EQ(d, Pack(1, 2, 3));
            EXPECT_FLOAT_EQ(Float(w), 5.0f);
        }
    }
}

TEST_F(WcLineOpsTest, TheMethodTableFindsTheOperationsByName) {
    // The operations are found by string, so the names passed here are the ones that have to stay
    // registered. Comparing addresses shows that each name leads to its own function and not
    // merely to some entry.
    register_wc_line_ops(Brush::ActiveBrushOwner::get().engine());
    EXPECT_EQ(find_line_proc(Brush::ActiveBrushOwner::get().engine(), "WCGrainyWetBuildup"),
              &Brush::WCGrainyWetBuildup);
    EXPECT_EQ(find_line_proc(Brush::ActiveBrushOwner::get().engine(), "WCGrainyWetAbrasive"),
              &Brush::WCGrainyWetAbrasive);
    EXPECT_EQ(find_line_proc(Brush::ActiveBrushOwner::get().engine(), "WCRealWetBuildup"),
              &Brush::WCRealWetBuildup);
    EXPECT_EQ(find_line_proc(Brush::ActiveBrushOwner::get().engine(), "WCRealWetCover"),
              &Brush::WCRealWetCover);
}

// ---- span loops on a block of the test's own

class SpanTest : public ::testing::Test {
protected:
    // The line writes coverage bytes into a 32 x 32 block rather than into a picture, so each rule
    // can be read off as a number.
    void SetUp() override {
        block.assign(32 * 32, 0);
        line.mask_bytes = block.data();
        line.mask_row = 32;
        line.clip = Utility::CRect(0, 0, 32, 32);
        line.state = &active_brush().BSR;
        line.brush = &active_brush().bdef;
    }
    uint8_t At(int x, int y) const { return block[size_t(y) * 32 + size_t(x)]; }
    void Draw(float x0, float y0, float x1, float y1, float w = 1.0f) {
        Utility::CRect drawn;
        drawn.Nullify();
        line.LineTo(x0, y0, w, 0xFF, x1, y1, w, 0xFF, drawn, Brush::kBlendCover, 0, 0, nullptr,
                    false);
    }
    std::vector<uint8_t> block;
    Brush::CAntiAliasedLine line;
};

TEST_F(SpanTest, CoverageAcrossAHorizontalLineFollowsItsRowPosition) {
    // A line one pixel thick centred on y covers y - 0.5 to y + 0.5. At 10.25 that is 9.75 to
    // 10.75, a quarter of row 9 (64 of 256) and three quarters of row 10 (192). A whole row is
    // stored as 255, the largest byte.
    struct Case {
        float y, opacity;
        int row9, row10, row11;
    } cases[] = {
        {10.5f, 1.0f, 0, 255, 0},   // one whole row
        {10.0f, 1.0f, 128, 128, 0}, // two half rows
        {10.25f, 1.0f, 64, 192, 0},
        {10.5f, 0.5f, 0, 128, 0},   // opacity scales coverage
        {10.5f, 0.0f, 0, 0, 0},     // no opacity: the columns are skipped
    };
    for (const Case& c : cases) {
        // Called by hand to empty the block, or the rows of one case would still be there in the
        // next.
        SetUp();
        Draw(2.0f, c.y, 30.0f, c.y, c.opacity);
        EXPECT_EQ(At(15, 9), c.row9) << c.y << " " << c.opacity;
        EXPECT_EQ(At(15, 10), c.row10) << c.y << " " << c.opacity;
        EXPECT_EQ(At(15, 11), c.row11) << c.y << " " << c.opacity;
        EXPECT_EQ(At(1, 10), 0);
        EXPECT_EQ(At(30, 10), 0);
    }
}

TEST_F(SpanTest, ASlopeNearFortyFiveDegreesSpreadsOverThreeRows) {
    // dx 10, dy 9: half thickness 0.6727; in column 10 the line is at 10.5
    // and its outer rows get half of their covered part.
    Draw(5.0f, 6.0f, 15.0f, 15.0f);
    // The line covers 0.6727 to either side of 10.5, so 0.1727 of a row sticks out above and below
    // row 10. That is 44 of 256, and half of it is 22.
    EXPECT_EQ(At(10, 9), 22);
    EXPECT_EQ(At(10, 10), 255);
    EXPECT_EQ(At(10, 11), 22);
    EXPECT_EQ(At(10, 8), 0);
    EXPECT_EQ(At(10, 12), 0);
}

TEST_F(SpanTest, SteepLinesCoverTwoOrThreeColumnsAndKeepTheirWeight) {
    Draw(10.5f, 2.0f, 20.5f, 30.0f); // y-major
    for (int y = 4; y < 28; ++y) {
        int sum = 0, covered = 0;
        for (int x = 0; x < 32; ++x) {
            sum += At(x, y);
            covered += At(x, y) != 0;
        }
        EXPECT_GE(covered, 1) << y;
        EXPECT_LE(covered, 3) << y;
        // Measured along a row, a line one pixel thick is sqrt(1 + (10/28)^2) = 1.06 pixels wide,
        // about 272 in units of 1/256, which the bounds enclose with room for rounding.
        EXPECT_GE(sum, 250) << y; // about one pixel's worth in every row
        EXPECT_LE(sum, 300) << y;
    }
}

TEST_F(SpanTest, AStartInsideAPixelIsJoinedOnlyAtTheSegmentsStart) {
    // Drawn forwards, the start column takes the joined rule (full here);
    // drawn backwards the same column is the end, with the plain rule (half).
    Draw(10.5f, 5.5f, 20.0f, 5.5f);
    EXPECT_EQ(At(10, 5), 255);
    Draw(20.0f, 8.5f, 10.5f, 8.5f);
    EXPECT_EQ(At(10, 8), 128);
    EXPECT_EQ(At(15, 8), 255);
}

TEST_F(SpanTest, SegmentsOutsideTheClipDrawNothingAndClippedOnesStopAtIt) {
    Draw(-20.0f, 5.5f, -5.0f, 5.5f);
    Draw(5.0f, 40.5f, 20.0f, 40.5f);
    for (uint8_t v : block) ASSERT_EQ(v, 0);
    line.clip = Utility::CRect(0, 0, 32, 16); // top, left, bottom, right
    Draw(2.0f, 3.5f, 30.0f, 3.5f);
    EXPECT_EQ(At(15, 3), 255);
    // The clip's right side of 16 is exclusive: column 15 still gets full coverage and column 16
    // none.
    for (int x = 16; x < 32; ++x) ASSERT_EQ(At(x, 3), 0) << x;
}

// ---- whole segments on pictures

class LineHost : public Brush::IBrushHost {
public:
    Brush::drawing_mask main_drawing_mask() override { return mask; }
    bool main_drawing_undo() override { return undo; }
    Brush::drawing_mask mask;
    bool undo = false;
};

class TypedLayers : public Picture::ILayersModel {
public:
    // Only the picture stored in watercolour is reported as type 4, so a test turns a layer into a
    // watercolour layer by storing its pointer before drawing.
    int GetCruiserType(Picture::cruiser* c) override { return c == watercolour ? 4 : 0; }
    Picture::cruiser* watercolour = nullptr;
};

class AALineTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        // The brush state is global and the tests change it, so a copy is kept. Mode 1 paints
        // without regard to the selection, which lets the white canvas, with nothing selected, be
        // painted everywhere.
        saved_state = active_brush().BSR;
        active_brush().BSR.span_mode = 1;
        Brush::BrushHost::set(&host);
        Registered<Picture::ILayersModel>::set(&layers);
        doc = Document(300, 300, 0x00FFFFFFu);
        Picture::main_drawing_buffer = doc;
    }
    void TearDown() override {
        // The layers and the pointers to doc go before the base class is torn down, so that these
        // globals no longer refer to a picture of this test. The host is a member and has to be
        // unregistered for the same reason.
        for (Picture::layer* l : scraps)
            dispose_picture_scrap(l);
        Picture::main_drawing_buffer = nullptr;
        Picture::main_drawing_picture = nullptr;
        Brush::BrushHost::set(nullptr);
        active_brush().BSR = saved_state;
        UndoTest::TearDown();
    }
    // Binds a line to its target. The canvas is always doc, even when the target is a layer,
    // because that is where the selection is read. wet_line points at the fixture's slot, so the
    // line can write to it. Tests that need another state, canvas or slot change it after this
    // call.
    void Attach(Brush::CAntiAliasedLine& line, Picture::picture* target) {
        line.target = target;
        line.target_canvas = doc;
        line.bounds = Utility::CRect(0, 0, target->height, target->width);
        line.state = &active_brush().BSR;
        line.brush = &active_brush().bdef;
        line.wet_line = &wet_line;
    }
    Picture::layer* Layer(unsigned fill) {
        Picture::layer* l = Picture::make_picture_scrap(100, 100, fill, false);
        EXPECT_NE(l, nullptr);
        scraps.push_back(l);
        return l;
    }
    // Reads a whole plane into rows of p->width pixels. Without a database it takes the colour
    // plane; the watercolour tests pass the density or water plane, which are made the same size
    // as the layer.
    static std::vector<uint32_t> Pixels(Picture::picture* p, RIP::IPictureDatabase* db = nullptr) {
        std::vector<uint32_t> all(size_t(p->width) * size_t(p->height));
        for (int y = 0; y < p->height; ++y)
            EXPECT_TRUE(tile_store::get_row(db ? db : p->pixel_db.get(), y, 0, p->width,
                                            &all[size_t(y) * size_t(p->width)]));
        return all;
    }

    LineHost host;
    TypedLayers layers;
    Picture::canvas* doc = nullptr;
    std::vector<Picture::layer*> scraps;
    // The watercolour line slot of the lines Attach binds.
    Brush::wc_line_proc wet_line = nullptr;
    Brush::brush_state_record saved_state;
};

TEST_F(AALineTest, ASegmentReportsTheRectangleItPaintsAndPaintsNothingElse) {
    Brush::CAntiAliasedLine line;
    Attach(line, doc);
    Utility::CRect changed;
    // A horizontal line at y = 10 covers half of row 9 and half of row 10, so the reported rows
    // run from 9 up to but not including 11, and the columns from 10 to 20.
    ASSERT_TRUE(line.PictureLineTo(10, 10, 1, 0, 20, 10, 1, 0, changed, Brush::kBlendCover, false,
                                   false, false));
    EXPECT_EQ(changed.left, 10);
    EXPECT_EQ(changed.right, 20);
    EXPECT_EQ(changed.top, 9);
    EXPECT_EQ(changed.bottom, 11);
    const std::vector<uint32_t> px = Pixels(doc);
    int painted = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            const bool inside = x >= changed.left && x < changed.right && y >= changed.top && y < changed.bottom;
            const bool changed_pixel = (px[size_t(y) * 300 + size_t(x)] & 0xFFFFFF) != 0xFFFFFF;
            if (!inside) {
                ASSERT_FALSE(changed_pixel) << x << "," << y;
            }
            painted += changed_pixel;
        }
    EXPECT_GT(painted, 10);
    // A zero-length segment and one outside the picture report nothing.
    for (auto [x0, y0, x1, y1] : {std::array<float, 4>{5, 5, 5, 5}, {-50, -50, -10, -20}, {400, 10, 500, 10}}) {
        line.PictureLineTo(x0, y0, 1, 0, x1, y1, 1, 0, changed, Brush::kBlendCover, false, false,
                           false);
        EXPECT_TRUE(changed.IsEmpty() || changed.left >= changed.right);
    }
}

TEST_F(AALineTest, TilesAreSavedBeforeTheirFirstChangeAndUndoRestoresThem) {
    const std::vector<uint32_t> before = Pixels(doc);
    // With undo on, the lines themselves save each tile before changing it. init_undo opens the
    // step that takes the tiles, so it has to come before the first line.
    host.undo = true;
    ASSERT_TRUE(init_undo(doc, false, 1, nullptr));
    Brush::CAntiAliasedLine line;
    Attach(line, doc);
    Utility::CRect changed;
    line.PictureLineTo(10, 10.5f, 1, 0, 290, 250.5f, 1, 0, changed, Brush::kBlendCover, false,
                       false, false);
    const float segment[4] = {250, 20, 20, 280};
    // The second segment takes the other route: one segment of four floats has its tiles fetched
    // ahead, the line is told so by the true argument, and the tiles are released before the step
    // is closed.
    line.PreloadTiles(Brush::TSpeckleDef{segment, 1, 4}, false);
    line.PictureLineTo(250, 20, 1, 0x00FF0000, 20, 280, 1, 0x00FF0000, changed, Brush::kBlendCover,
                       false, true, false);
    line.UnlockTiles();
    Picture::done_with_undo();
    ASSERT_NE(Pixels(doc), before);
    Picture::undo(false);
    EXPECT_EQ(Pixels(doc), before);
}

TEST_F(AALineTest, SegmentsCrossTileBordersAndStopAtThePicturesEdge) {
    Brush::CAntiAliasedLine line;
    Attach(line, doc);
    Utility::CRect changed;
    line.PictureLineTo(200, 100.5f, 1, 0, 299.9f + 30, 100.5f, 1, 0, changed, Brush::kBlendCover,
                       false, false, false);
    EXPECT_EQ(changed.right, 300);
    line.PictureLineTo(100.5f, 200, 1, 0, 100.5f, 280, 1, 0, changed, Brush::kBlendCover, false,
                       false, false);
    const std::vector<uint32_t> px = Pixels(doc);
    // At 100.5 the line covers row 100 wholly, so each pixel on it has to be pure black; a gap
    // where two tiles meet would show as a lighter pixel.
    for (int x = 201; x < 300; ++x) ASSERT_EQ(px[100 * 300 + size_t(x)] & 0xFFFFFF, 0u) << x; // across column 240
    for (int y = 201; y < 279; ++y) ASSERT_EQ(px[size_t(y) * 300 + 100] & 0xFFFFFF, 0u) << y;   // across row 240
    EXPECT_EQ(px[99 * 300 + 250] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(AALineTest, LayersObeyTheSelectionWhereTheModeSaysSo) {
    // The canvas's top bytes hold the selection: the left half selected.
    std::vector<unsigned> row(300);
    for (int x = 0; x < 300; ++x) row[size_t(x)] = (x < 50 ? 0xFF000000u : 0u) | 0xFFFFFF;
    for (int y = 0; y < 300; ++y) ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, 300, row.data()));
    // Mode 1 paints columns 30 and 70 alike. Mode 2 paints only column 30, which lies over the
    // selected part of the canvas.
    struct Case {
        int mode;
        bool left, right;
    } cases[] = {{1, true, true}, {2, true, false}};
    for (const Case& c : cases) {
        active_brush().BSR.span_mode = uint8_t(c.mode);
        Picture::layer* l = Layer(0xFFFFFFFFu);
        Brush::CAntiAliasedLine line;
        Attach(line, l);
        Utility::CRect changed;
        line.PictureLineTo(10, 20.5f, 1, 0x00FF0000, 90, 20.5f, 1, 0x00FF0000, changed,
                           Brush::kBlendCover, false, false, false);
        const std::vector<uint32_t> px = Pixels(l);
        EXPECT_EQ(px[20 * 100 + 30] & 0xFFFFFF, c.left ? 0xFF0000u : 0xFFFFFFu) << c.mode;
        EXPECT_EQ(px[20 * 100 + 70] & 0xFFFFFF, c.right ? 0xFF0000u : 0xFFFFFFu) << c.mode;
    }
}

TEST_F(AALineTest, SamplingAveragesTheColourUnderTheLineAndWritesNothing) {
    Picture::layer* l = Layer(0xFF204060u);
    std::vector<unsigned> row(50, 0xFF0000FFu);
    for (int y = 0; y < 100; ++y) ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 50, 50, row.data()));
    const std::vector<uint32_t> before = Pixels(l);
    Brush::CAntiAliasedLine line;
    Attach(line, l);
    uint32_t sample = 0xDEADBEEF;
    line.sample_result = &sample;
    Utility::CRect changed;
    // Blend mode 0 together with sample_result turns the line into a reader. Columns 5 to 45 are
    // all in the left half, so the average is that colour itself.
    ASSERT_TRUE(line.PictureLineTo(5, 10.5f, 1, 0, 45, 10.5f, 1, 0, changed, Brush::BlendMode(0),
                                   false, false, false));
    EXPECT_EQ(sample & 0xFFFFFF, 0x204060u);
    // Columns 30 to 70 take twenty pixels from each half: red averages 0x20 and 0x00, blue 0x60
    // and 0xFF. The tolerance covers the rounding.
    ASSERT_TRUE(line.PictureLineTo(30, 30.5f, 1, 0, 70, 30.5f, 1, 0, changed, Brush::BlendMode(0),
                                   false, false, false));
    EXPECT_NEAR(double((sample >> 16) & 0xFF), 0x20 / 2.0, 1.5);
    EXPECT_NEAR(double(sample & 0xFF), (0x60 + 0xFF) / 2.0, 1.5);
    EXPECT_EQ(Pixels(l), before);
    // Nothing sampled: false, and the result is left alone.
    sample = 7;
    EXPECT_FALSE(line.PictureLineTo(150, 10, 1, 0, 160, 10, 1, 0, changed, Brush::BlendMode(0),
                                    false, false, false));
    EXPECT_EQ(sample, 7u);
}

TEST_F(AALineTest, MaskModesWriteTheMaskAndLeaveTheColour) {
    host.mask = Brush::drawing_mask{true, 1, nullptr};
    Picture::main_drawing_picture = doc;
    Brush::CAntiAliasedLine line;
    Attach(line, doc);
    Utility::CRect changed;
    // The colour 0xFF is taken as a mask value here and ends up in the top byte of the pixel. The
    // covered row goes from 0x00FFFFFF to 0xFFFFFFFF, and its white is kept.
    line.PictureLineTo(10, 40.5f, 1, 0xFF, 60, 40.5f, 1, 0xFF, changed, Brush::kBlendCover, false,
                       false, false);
    const std::vector<uint32_t> px = Pixels(doc);
    EXPECT_EQ(px[40 * 300 + 30], 0xFFFFFFFFu);
    EXPECT_EQ(px[41 * 300 + 30], 0x00FFFFFFu);
}

// A wet operation that marks every pixel it is handed.
void MarkDensity(const int16_t*, uint32_t, uint32_t* density, uint32_t*, int) {
    *density = 0x0ABCDEu;
}

TEST_F(AALineTest, WatercolourLayersTakeTheWetOperationAndFallBackToBuildUp) {
    Brush::wc_line_settings saved = Brush::g_wc_line_settings;
    Brush::g_wc_line_settings.grainy_wetness = 1.0f;
    struct Case {
        const char* name;
        bool has_slot;
        Brush::wc_line_proc in_slot;
        Brush::wc_line_proc slot_after; // what the slot holds after the line
    };
    const Case cases[] = {
        {"an empty slot takes the build-up", true, nullptr, &Brush::WCGrainyWetBuildup},
        {"the slot's operation lays the pigment", true, &MarkDensity, &MarkDensity},
        {"no slot: the build-up, kept nowhere", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture::layer* l = Layer(0u);
        // A watercolour layer needs its water, depth and wet planes, so all three are created at
        // the layer's size before it is announced as watercolour.
        for (Picture::picture_database* db : {&l->water_db, &l->depth_db, &l->wet_db})
            ASSERT_TRUE(Picture::picture_database::new_database(*db, l, l->width, l->height, 0,
                                                                RIP::tile_data_pixels, true, 0, 0));
        layers.watercolour = l;
        wet_line = c.in_slot;
        Brush::CAntiAliasedLine line;
        Attach(line, l);
        // Has to follow Attach, which points every line at the fixture's slot.
        if (!c.has_slot) line.wet_line = nullptr;
        Utility::CRect changed;
        line.PictureLineTo(10, 50.5f, 1, 0x00000000, 90, 50.5f, 1, 0x00000000, changed,
                           Brush::kBlendCover, false, false, false);
        EXPECT_EQ(wet_line, c.slot_after);
        const std::vector<uint32_t> density = Pixels(l, l->wet_db.get());
        const std::vector<uint32_t> water = Pixels(l, l->water_db.get());
        EXPECT_EQ(density[60 * 100 + 50], 0u);
        EXPECT_EQ(Pixels(l)[50 * 100 + 50], 0u); // the colour plane is not drawn
        if (c.in_slot == &MarkDensity) {
            EXPECT_EQ(density[50 * 100 + 50], 0x0ABCDEu);
            // The marking operation leaves the water alone, so the checks of pigment and water
            // below apply only to the build-up.
            continue;
        }
        EXPECT_NE(density[50 * 100 + 50], 0u); // black is the densest pigment
        float w;
        std::memcpy(&w, &water[50 * 100 + 50], 4);
        EXPECT_NEAR(w, 1.0f, 0.01f);
    }
    Brush::g_wc_line_settings = saved;
}

// The wet operation takes the absorption of the brush the line draws for, not
// a table of some other brush.
TEST_F(AALineTest, TheWetOperationReadsTheLinesOwnBrushTables) {
    Brush::wc_line_settings saved = Brush::g_wc_line_settings;
    Brush::g_wc_line_settings.grainy_wetness = 1.0f;
    for (int16_t absorption : {int16_t(400), int16_t(100)}) {
        Picture::layer* l = Layer(0u);
        for (Picture::picture_database* db : {&l->water_db, &l->depth_db, &l->wet_db})
            ASSERT_TRUE(Picture::picture_database::new_database(*db, l, l->width, l->height, 0,
                                                       RIP::tile_data_pixels, true, 0, 0));
        layers.watercolour = l;
        std::array<short, 256> table;
        // One value in all 256 entries makes the result independent of the colour, so each of the
        // three density fields has to show it.
        table.fill(absorption);
        // Only this copy of the state gets the test's table; the active brush keeps its own. A
        // line that looked there would miss the expected 400 or 100.
        Brush::brush_state_record own = active_brush().BSR;
        own.atab = table.data();
        Brush::CAntiAliasedLine line;
        Attach(line, l);
        line.state = &own;
        Utility::CRect changed;
        line.PictureLineTo(10, 50.5f, 1, 0x00000000, 90, 50.5f, 1, 0x00000000, changed,
                           Brush::kBlendCover, false, false, false);
        const uint32_t density = Pixels(l, l->wet_db.get())[50 * 100 + 50];
        for (int shift : {20, 10, 0})
            EXPECT_NEAR(double((density >> shift) & 0x3FF), double(absorption), 2.0)
                << absorption << " " << shift;
    }
    Brush::g_wc_line_settings = saved;
}

TEST_F(AALineTest, JitterMovesEndsByAnEighthOfAPixelAndRepeatsWithItsSeed) {
    auto draw = [&](int seed) {
        Picture::canvas* c = Document(64, 64, 0x00FFFFFFu);
        Brush::CAntiAliasedLine line;
        Attach(line, c);
        line.SeedJitter(seed);
        Utility::CRect changed;
        for (int i = 0; i < 20; ++i) {
            const float y = 3.5f + float(i) * 3;
            line.PictureLineTo(5, y, 1, 0, 60, y, 1, 0, changed, Brush::kBlendCover, false, false,
                               true);
            // The bounds allow for half the thickness, the jitter of 0.125 and one pixel of
            // rounding: for y = 3.5 the top may be 1 at the least and the bottom 6 at the most.
            EXPECT_GE(changed.top, int(std::floor(y - 0.5f - 0.125f - 1)));
            EXPECT_LE(changed.bottom, int(std::ceil(y + 0.5f + 0.125f + 1)));
        }
        return Pixels(c);
    };
    const std::vector<uint32_t> a = draw(11), b = draw(11), c = draw(12);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

// Many short paths drawn by per-thread line objects over preloaded tiles give
// the same pixels with one thread and with four.
TEST_F(AALineTest, PreloadedParallelDrawingIsTheSameOnAnyThreadCount) {
    auto draw = [&](int threads) {
        Picture::canvas* c = Document(300, 300, 0x00FFFFFFu);
        std::vector<float> segments;
        for (int i = 0; i < 70; ++i) {
            // The segments are four rows apart and each falls by half a row, so even with jitter
            // no two of them touch the same pixel and their order of drawing cannot matter. The
            // ends are staggered so that the lengths differ.
            const float y = 2.5f + float(i) * 4;
            segments.insert(segments.end(), {float(5 + i % 7), y, float(280 - i % 11), y + 0.5f});
        }
        Brush::CAntiAliasedLine preload;
        Attach(preload, c);
        preload.PreloadTiles(Brush::TSpeckleDef{segments.data(), 70, 4}, false);
        omp_set_num_threads(threads);
        // One line object per thread, since a line carries its own jitter state. The vector is
        // sized after the thread count is set, and is not resized while the threads use it.
        std::vector<Brush::CAntiAliasedLine> lines(static_cast<size_t>(omp_get_max_threads()));
        for (Brush::CAntiAliasedLine& l : lines) Attach(l, c);
#pragma omp parallel for schedule(static)
        for (int i = 0; i < 70; ++i) {
            Brush::CAntiAliasedLine& l = lines[size_t(omp_get_thread_num())];
            // Seeded by segment and not by thread, so a segment is jittered alike whichever thread
            // draws it.
            l.SeedJitter(1000 + i);
            const float* s = &segments[size_t(i) * 4];
            Utility::CRect changed;
            l.PictureLineTo(s[0], s[1], 1, 0x00103050, s[2], s[3], 0.5f, 0x00F0A000, changed,
                            Brush::kBlendCover, false, true, true);
        }
        // The parallel loop ends with a barrier, so all threads have finished with the preloaded
        // tiles before these are released and the picture is read.
        preload.UnlockTiles();
        return Pixels(c);
    };
    const int saved = omp_get_max_threads();
    const std::vector<uint32_t> one = draw(1), four = draw(4);
    omp_set_num_threads(saved);
    EXPECT_EQ(one, four);
    int painted = 0;
    for (uint32_t v : one) painted += (v & 0xFFFFFF) != 0xFFFFFF;
    // Each segment is about 260 to 275 pixels long, so 200 painted pixels apiece is a low bound
    // that an empty or mostly empty picture would fail.
    EXPECT_GT(painted, 70 * 200);
}

TEST_F(AALineTest, AFanOfLinesMatchesItsGoldenImage) {
    Picture::canvas* c = Document(64, 64, 0x00FFFFFFu);
    Brush::CAntiAliasedLine line;
    Attach(line, c);
    Utility::CRect changed;
    for (int i = 0; i < 24; ++i) {
        // The 24 spokes are 15 degrees apart and 29 pixels long, so flat and steep lines are drawn
        // in all four quadrants. They start a quarter of a pixel off the whole coordinates.
        const double a = i * 2 * 3.14159265358979 / 24;
        const float x1 = float(32 + 29 * std::cos(a)), y1 = float(32 + 29 * std::sin(a));
        // The end weights go through 0.3, 0.53, 0.77 and 1, so the spokes also fade at different
        // rates. Even spokes use cover and odd ones build-up.
        const float w1 = 0.3f + 0.7f * float(i % 4) / 3;
        line.PictureLineTo(32.25f, 31.75f, 1, 0x00200000, x1, y1, w1, 0x0000C0FF, changed,
                           i % 2 ? Brush::kBlendBuildUp : Brush::kBlendCover, false, false, false);
    }
    EXPECT_TRUE(orvella_test::MatchesGoldenImage(orvella_test::GoldenPath("media/aa_line_fan"), Pixels(c), 64, 64));
}

namespace {

// What lies beneath a layer: blue left of canvas column 250, red from it.
class BeneathHost : public Brush::IBrushDynamicsHost {
public:
    uint32_t load_pixel_composited_below_floater(Picture::picture* whole, Picture::picture* layer, short h,
                                                 short) override {
        // Calls are counted instead of being checked on the spot, so the test can also demand that
        // there were none. The column received is the canvas's, not the layer's.
        ++calls;
        if (whole != expected_canvas || layer != expected_layer) ++wrong_pictures;
        return h < 250 ? 0x000000FFu : 0x00FF0000u;
    }
    int calls = 0, wrong_pictures = 0;
    Picture::picture* expected_canvas = nullptr;
    Picture::picture* expected_layer = nullptr;
};

} // namespace

// The colour sums read a layer's pixel as the brush state asks: laid over
// what lies beneath the layer, over white, or as stored; an opaque pixel
// is always read as stored.
TEST_F(AALineTest, SamplingTakesTheLayersPixelsAsTheBrushStateAsks) {
    BeneathHost beneath;
    Brush::BrushDynamicsHost::set(&beneath);
    Picture::layer* l = Layer(0x80000000u); // half-clear black
    l->h = 200;                    // the layer's columns 0..99 are canvas columns 200..299
    std::vector<unsigned> opaque(100, 0x0000FF00u);
    ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), 60, 0, 100, opaque.data()));
    beneath.expected_canvas = doc;
    beneath.expected_layer = l;
    struct Case {
        const char* name;
        bool underlying, transparent;
        float x0, x1, y;
        uint32_t expected;
    };
    // The columns are the layer's: 5 to 45 are canvas columns 205 to 245, left of 250 and so over
    // blue, and 55 to 95 are 255 to 295, over red. Half-clear black over a channel of 255 leaves
    // about 0x80.
    const Case cases[] = {
        {"beneath, blue side", true, false, 5, 45, 10.5f, 0x000080u},
        {"beneath, red side", true, false, 55, 95, 10.5f, 0x800000u},
        {"beneath wins over white", true, true, 5, 45, 10.5f, 0x000080u},
        {"over white", false, true, 5, 45, 10.5f, 0x808080u},
        {"as stored", false, false, 5, 45, 10.5f, 0x000000u},
        {"opaque, beneath", true, false, 5, 45, 60.5f, 0x00FF00u},
        {"opaque, over white", false, true, 5, 45, 60.5f, 0x00FF00u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        active_brush().BSR.pick_up_underlying = c.underlying;
        active_brush().BSR.transparent_target = c.transparent;
        beneath.calls = 0;
        Brush::CAntiAliasedLine line;
        Attach(line, l);
        uint32_t sample = 0;
        line.sample_result = &sample;
        Utility::CRect changed;
        ASSERT_TRUE(line.PictureLineTo(c.x0, c.y, 1, 0, c.x1, c.y, 1, 0, changed,
                                       Brush::BlendMode(0), false, false, false));
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(double((sample >> shift) & 0xFF), double((c.expected >> shift) & 0xFF), 1.0) << shift;
        // Only pixels that are not opaque look beneath the layer.
        EXPECT_EQ(beneath.calls > 0, c.underlying && c.y < 50);
    }
    EXPECT_EQ(beneath.wrong_pictures, 0);
    Brush::BrushDynamicsHost::set(nullptr);
}


// The four-pixel cover mix: its scalar and SSE2 forms give NewBrushMix's
// pixels on seeded random rows, in every selection mode, weights from 0 to
// a whole pixel included.
TEST(AALineMix, FormsMatchTheSingleMixOnRandomRows) {
    const Brush::brush_state_record saved = active_brush().BSR;
    // The four-pixel forms are given only the group and the mode, not the brush state, so the
    // state's flag is cleared to compare like with like.
    active_brush().BSR.transparent_target = 0;
    Utility::CRandom rnd;
    rnd.Reset(20261217);
    auto next = [&] { return uint32_t(rnd.Random()); };
    for (int span_mode : {1, 2, 3}) {
        SCOPED_TRACE(span_mode);
        active_brush().BSR.span_mode = uint8_t(span_mode);
        constexpr int kRow = 4096;
        std::vector<uint32_t> row(kRow), colours(kRow);
        std::vector<int32_t> weights(kRow);
        for (int i = 0; i < kRow; ++i) {
            // One draw is moved up by 16 bits and combined with another so that the upper bytes
            // vary as well, the top one holding the selection.
            row[size_t(i)] = next() ^ (next() << 16);
            colours[size_t(i)] = next() ^ (next() << 16);
            const int32_t edges[] = {0, 1, 257, 65535, 65536};
            // Every seventh weight takes the next of the five edge values, at 0, 7, 14, 21 and 28
            // and then round again. The others run over 0..65536 inclusive, which is why the
            // remainder is by 65537.
            weights[size_t(i)] = i % 7 == 0 ? edges[(i / 7) % 5] : int32_t(next() % 65537u);
        }
        std::vector<uint32_t> single = row, scalar = row, sse2 = row;
        for (int i = 0; i < kRow; ++i)
            single[size_t(i)] = NewBrushMix(active_brush().BSR, int(active_brush().bdef.dab_type),
                                            colours[size_t(i)], row[size_t(i)], weights[size_t(i)],
                                            false, Brush::kBlendCover);
        for (int g = 0; g < kRow; g += 4) {
            Brush::aal_mix_quad a, b;
            for (int k = 0; k < 4; ++k) {
                // The group's pixels in an order other than the row's.
                const size_t i = size_t(g + (k + g / 4) % 4);
                // The two groups point into separate copies of the row, as each form writes its
                // result in place. Group 1, pixels 4 to 7, is handed over as 5, 6, 7, 4, so a form
                // that assumed neighbouring addresses would fail.
                a.pixel[k] = &scalar[i];
                b.pixel[k] = &sse2[i];
                a.colour[k] = b.colour[k] = colours[i];
                a.weight[k] = b.weight[k] = weights[i];
            }
            aal_cover_mix4_scalar(a, span_mode);
            aal_cover_mix4_sse2(b, span_mode);
        }
        EXPECT_EQ(scalar, single);
        EXPECT_EQ(sse2, single);
    }
    active_brush().BSR = saved;
}

// Whole segments: the line paints the same pixels whichever form the
// run-time level picks, with and without the selection.
TEST_F(AALineTest, SegmentsPaintAlikeInEveryForm) {
    const simd::Level detected = simd::detected_level();
    for (int span_mode : {1, 2}) {
        SCOPED_TRACE(span_mode);
        active_brush().BSR.span_mode = uint8_t(span_mode);
        std::vector<std::vector<uint32_t>> results;
        for (simd::Level level : {simd::Level::scalar, simd::Level::sse2}) {
            if (int(level) > int(detected)) continue;
            simd::set_active_level(level);
            Picture::canvas* c = Document(96, 96, 0x00FFFFFFu);
            // Half of the picture selected, in steps across it.
            for (int y = 0; y < 96; ++y)
                for (int x = 0; x < 96; ++x)
                    if ((x / 12 + y / 12) % 2 == 0) SetPixel(c, x, y, 0xFFFFFFFFu);
            Brush::CAntiAliasedLine line;
            Attach(line, c);
            // Attach binds doc as the canvas, but here the selection was written into c, so the
            // line has to read it from there.
            line.target_canvas = c;
            Utility::CRandom rnd;
            // The generator starts again for each level, so both draw the same 200 segments.
            // Coordinates run from -2 to just under 98 on a picture of 96, so segments can cross
            // its sides; end weights reach almost 1.25, past full.
            rnd.Reset(77);
            auto coord = [&] { return float(rnd.Random() % 10000) / 100.0f - 2.0f; };
            for (int i = 0; i < 200; ++i) {
                const float x0 = coord(), y0 = coord(), x1 = coord(), y1 = coord();
                const float w0 = float(rnd.Random() % 1000) / 800.0f, w1 = float(rnd.Random() % 1000) / 800.0f;
                const uint32_t c0 = uint32_t(rnd.Random()) & 0xFFFFFFu, c1 = uint32_t(rnd.Random()) & 0xFFFFFFu;
                Utility::CRect changed;
                line.PictureLineTo(x0, y0, w0, c0, x1, y1, w1, c1, changed, Brush::kBlendCover,
                                   false, false, false);
            }
            results.push_back(Pixels(c));
        }
        simd::set_active_level(detected);
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[0], results[1]);
        EXPECT_NE(results[0], std::vector<uint32_t>(96 * 96, 0x00FFFFFFu));
    }
}

// The rows one column of a line covers and their fractions, from the
// figures: a horizontal line at y = 10.5 covers row 10 whole; at y = 10 rows
// 9 and 10 by halves; at 10.25 a quarter and three quarters; a line of slope
// 9/10 (half-height 44085) centred at 10.5 three rows, the outer ones at half
// weight.
TEST(AaLineColumn, FractionsOfOneTwoAndThreeRows) {
    // Centre and half-height are fixed point with 16 fraction bits: 0x8000 is 0.5 and 44085 is
    // 0.6727. In the last case the line covers 9.327 to 10.673, which is 0.673 of rows 9 and 10,
    // or 172 of 256 each; the halving of outer rows is seen only with three rows.
    struct Case {
        double centre;
        int64_t half;
        int rows;
        int f[3];
    } cases[] = {
        {10.5, 0x8000, 1, {256, 0, 0}},
        {10.0, 0x8000, 2, {128, 128, 0}},
        {10.25, 0x8000, 2, {64, 192, 0}},
        {10.5, 44085, 3, {22, 255, 22}},
        {10.0, 44085, 2, {172, 172, 0}},
    };
    for (const Case& k : cases) {
        // Cleared first, since the loop compares all three entries even when fewer rows are
        // covered and expects zero in the rest.
        int f[3] = {0, 0, 0};
        EXPECT_EQ(Brush::aal_column_fractions(int64_t(k.centre * 65536), k.half, f), k.rows) << k.centre;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(f[i], k.f[i]) << k.centre << " row " << i;
    }
}

// The segment half-height's rounding gives the library's llround: halves
// away from zero, the doubles either side of a half, negatives, the edge of
// exact fractions and beyond it.
TEST(AaLineColumn, RoundingMatchesTheLibrarysLlround) {
    // The double just under 0.5 is the awkward one: adding 0.5 to it rounds up to 1.0, so a simple
    // add and truncate would give 1 where llround gives 0.
    const double below_half = std::nextafter(0.5, 0.0), above_half = std::nextafter(0.5, 1.0);
    // From 2^52 on a double has no fraction bits, so such values are whole already and must come
    // back unchanged.
    const double edge = 4503599627370496.0; // 2^52
    const double values[] = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, below_half, -below_half, above_half,
                             -above_half, 32768.0, 32767.5, 46340.95, 92681.9, 1.0e9 + 0.5, -1.0e9 - 0.5,
                             edge - 0.5, edge - 1.5, -(edge - 0.5), edge, edge + 2.0, -edge, 1.0e18, -1.0e18};
    for (double v : values) EXPECT_EQ(Brush::aal_llround(v), std::llround(v)) << v;
    // A sweep of the half-heights segments come to (0.5 * 65536 * sqrt(1 + m^2)).
    for (int i = 0; i <= 4096; ++i) {
        // Slopes from 0 to 4 in steps of 1/1024 give half-heights from 32768 to about 135108. Each
        // is also tried half a unit higher; for slope 0 that is 32768.5, an exact half that goes
        // up to 32769.
        const double m = i / 1024.0;
        const double v = 0.5 * std::sqrt(1.0 + m * m) * 65536.0;
        EXPECT_EQ(Brush::aal_llround(v), std::llround(v)) << m;
        EXPECT_EQ(Brush::aal_llround(v + 0.5), std::llround(v + 0.5)) << m;
    }
}

} // namespace aa_line_tests
